// The config file parser. Pass 1 collects the templates, pass 2 the data rows; both run
// over the logical lines read once, so the two passes always see the same file.
#include "config/config_parser.h"

#include <string_view>
#include <vector>

#include "config/config_lines.h"
#include "config/config_report.h"
#include "config/config_tables.h"
#include "config/config_tokens.h"

namespace tq::config {
namespace {

// Compared exactly with a line's first token, so the match is case-sensitive.
constexpr std::string_view kTemplateKeyword = "TEMPLATE";

// Host error numbers passed to config_report as its last argument.
constexpr short kErrorDuplicateTemplate = 1061;
constexpr short kErrorUndefinedTemplate = 1062;
constexpr short kErrorIllegalQuotes = 1063;
constexpr short kErrorUnmatchedQuotes = 1064;
constexpr short kErrorUnquotedField = 1065;

// The parser holds references to the lines, the path and the tables, so it must not outlive them.
// collect_templates has to finish before collect_rows, because every row looks up its template.
class Parser {
  public:
    Parser(const std::vector<LogicalLine> &lines, const std::string &full_path,
           ConfigTables &tables)
        : lines_(lines), full_path_(full_path), tables_(tables) {}

    bool collect_templates() {
        for (const LogicalLine &line : lines_) {
            if (!collect_template(line)) return false;
        }
        return true;
    }

    bool collect_rows() {
        for (const LogicalLine &line : lines_) {
            if (!collect_row(line)) return false;
        }
        return true;
    }

  private:
    // Lines other than TEMPLATE lines are skipped in this pass, but a quoted first token still
    // fails here, before pass 2 sees it. For example, "TEMPLATE host name port" adds the template
    // host with the fields name and port. A name already collected is a duplicate, but a template
    // without fields is never stored, so it cannot clash with a later one.
    bool collect_template(const LogicalLine &line) {
        Tokenizer tokens(line.text);
        Token first = tokens.next();
        if (first.kind == Token::Kind::None) return true;
        if (first.kind != Token::Kind::Unquoted) return illegal_quotes(line);
        if (first.text != kTemplateKeyword) return true;

        Token name = tokens.next();
        if (name.kind == Token::Kind::None) return true;
        if (name.kind != Token::Kind::Unquoted) return illegal_quotes(line);
        if (find_template(tables_, name.text)) {
            config_report(197, {full_path_.c_str(), line.line_number, name.text.c_str()},
                          kErrorDuplicateTemplate);
            return false;
        }
        std::vector<std::string> fields;
        for (Token field = tokens.next(); field.kind != Token::Kind::None; field = tokens.next()) {
            if (field.kind != Token::Kind::Unquoted) return illegal_quotes(line);
            reserve_one_more(fields);
            fields.push_back(std::move(field.text));
        }
        if (fields.empty()) return true;  // a template without fields is ignored

        reserve_one_more(tables_.templates);
        // The -1 means the template has no current row yet, which Next, Prev and Current check.
        tables_.templates.push_back({std::move(name.text), -1, std::move(fields)});
        return true;
    }

    // Every value must be quoted, and an unterminated quote gets its own message. For example,
    // with the fields name and port, the line `host "a"` stores {"a", ""}, and in `host "a" "1"
    // "x"` the "x" is never read.
    bool collect_row(const LogicalLine &line) {
        Tokenizer tokens(line.text);
        Token first = tokens.next();
        if (first.kind == Token::Kind::None) return true;
        if (first.kind != Token::Kind::Unquoted) return illegal_quotes(line);
        if (first.text == kTemplateKeyword) return true;

        const TemplateEntry *entry = find_template(tables_, first.text);
        if (!entry) {
            config_report(198, {full_path_.c_str(), line.line_number, first.text.c_str()},
                          kErrorUndefinedTemplate);
            return false;
        }
        DataRow row{first.text, {}, line.line_number};
        std::size_t field_count = entry->field_names.size();
        try {
            row.values.resize(field_count);
        } catch (const std::bad_alloc &) {
            throw OutOfMemory{field_count * sizeof(std::string)};
        }
        // Values beyond the template's fields are not read; missing ones stay empty.
        for (std::string &value : row.values) {
            Token token = tokens.next();
            if (token.kind == Token::Kind::None) break;
            if (token.kind == Token::Kind::Unquoted) {
                config_report(207, {full_path_.c_str(), line.line_number}, kErrorUnquotedField);
                return false;
            }
            if (token.kind == Token::Kind::Unterminated) {
                config_report(206, {full_path_.c_str(), line.line_number}, kErrorUnmatchedQuotes);
                return false;
            }
            value = std::move(token.text);
        }
        reserve_one_more(tables_.rows);
        tables_.rows.push_back(std::move(row));
        return true;
    }

    // Returns false so that callers can return its result directly.
    bool illegal_quotes(const LogicalLine &line) {
        config_report(208, {full_path_.c_str(), line.line_number}, kErrorIllegalQuotes);
        return false;
    }

    const std::vector<LogicalLine> &lines_;
    const std::string &full_path_;
    ConfigTables &tables_;
};

}  // namespace

ParseResult parse_config(std::FILE *file, const std::string &full_path, ConfigTables &tables) {
    std::vector<LogicalLine> lines;
    // A read error leaves the tables untouched, and a template error stops the parse before any
    // rows are collected.
    if (!read_logical_lines(file, lines)) return ParseResult::ReadError;
    Parser parser(lines, full_path, tables);
    if (!parser.collect_templates() || !parser.collect_rows()) return ParseResult::Failed;
    return ParseResult::Parsed;
}

}  // namespace tq::config
