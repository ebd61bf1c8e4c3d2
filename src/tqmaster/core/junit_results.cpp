// The JUnit results file. The texts come from screens, slaves and the program: anything may
// be in them, so every byte goes through xml_text and the file is always well formed. The
// file is written beside its final name and renamed, so a reader never sees half of it.
#include "tqmaster/core/junit_results.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"

namespace tq::results {
namespace {

// Message numbers of the two end lines; only 106 makes the run count as passed.
constexpr int kFailedEndLine = 105;
constexpr int kSucceededEndLine = 106;

ResultsState &state() { return master().results; }

// A byte shown as a backslash, "x" and two uppercase hex digits: 0x1B becomes "\x1B".
void append_hex(std::string &out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

// Continuation bytes have the bit pattern 10xxxxxx.
bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at `text[i]` that XML allows, or 0.
std::size_t utf8_length(std::string_view text, std::size_t i) {
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut off at the
    // end yields 0 instead of reading beyond the text.
    auto at = [&](std::size_t k) -> unsigned char {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    unsigned char lead = at(0);
    // Leads C0 and C1 are excluded because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(at(1)) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        unsigned char second = at(1);
        if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
        if (lead == 0xED && second > 0x9F) return 0;  // surrogates
        if (!continuation(second) || !continuation(at(2))) return 0;
        // U+FFFE and U+FFFF are not characters of XML.
        if (lead == 0xEF && second == 0xBF && (at(2) == 0xBE || at(2) == 0xBF)) return 0;
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        unsigned char second = at(1);
        // A lead of F0 with a second byte below 90 is overlong; a lead of F4 with a second byte
        // above 8F lies beyond U+10FFFF.
        if (lead == 0xF0 && second < 0x90) return 0;
        if (lead == 0xF4 && second > 0x8F) return 0;
        return continuation(second) && continuation(at(2)) && continuation(at(3)) ? 4 : 0;
    }
    // Leads 80 to C1 and F5 to FF never start a sequence.
    return 0;
}

std::string seconds_text(double seconds) {
    // Rounds to the nearest millisecond: 1.2346 s gives 1235 ms, written as "1.235".
    long long milliseconds = static_cast<long long>(seconds * 1000.0 + 0.5);
    char text[40];
    // Formatted by hand: the program's locale may write a decimal comma.
    std::snprintf(text, sizeof text, "%lld.%03lld", milliseconds / 1000, milliseconds % 1000);
    return text;
}

std::string local_timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = "";
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

std::string host_name() {
    char name[256] = "";
    // One byte is kept back so the name stays terminated if gethostname truncates it; on failure
    // the name is "localhost".
    if (gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

std::string base_name(std::string_view path) {
    // Both separators count: "C:\tools\run" and "bin/run" both give "run".
    std::size_t cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string attribute(const char *name, std::string_view value) {
    return std::string(" ") + name + "=\"" + xml_text(value, true) + "\"";
}

bool write_file(const std::string &path, const std::string &text) {
    // The part name carries the process id, so two processes writing the same results name never
    // share a part file; the rename then replaces the final file in one step.
    std::string part = path + ".part" + std::to_string(getpid());
    std::FILE *file = std::fopen(part.c_str(), "w");
    if (!file) return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // A failing fclose counts as a failed write, since buffered data is flushed there.
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(part.c_str(), path.c_str()) == 0) return true;
    // On any failure the part file is removed and any earlier file at the path stays as it was.
    std::remove(part.c_str());
    return false;
}

}  // namespace

std::string xml_text(std::string_view text, bool in_attribute) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '&': out += "&amp;"; break;
                case '<': out += "&lt;"; break;
                case '>': out += "&gt;"; break;
                case '"': out += "&quot;"; break;
                case '\'': out += "&apos;"; break;
                // A literal newline or tab in an attribute would be turned into a space by XML
                // attribute normalization, so attributes get character references; a carriage
                // return is always a reference because parsers turn it into a newline.
                case '\n': out += in_attribute ? "&#10;" : "\n"; break;
                case '\r': out += "&#13;"; break;
                case '\t': out += in_attribute ? "&#9;" : "\t"; break;
                default:
                    // Other control characters and DEL cannot stand in XML: 0x07 is written as
                    // "\x07".
                    if (c < 0x20 || c == 0x7F) append_hex(out, c);
                    else out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        // A valid sequence is copied whole; otherwise only the lead byte is escaped and the next
        // byte is tried again, so "\xC3(" keeps its "(".
        if (std::size_t length = utf8_length(text, i)) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            append_hex(out, c);
            ++i;
        }
    }
    return out;
}

std::string results_file_name(std::string_view pattern, std::string_view program) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Any other "%", including one at the end, is copied as is: "out/%p-%%.xml" for program
        // "run" gives "out/run-%.xml".
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'p') {
            out += program;
            ++i;
        } else if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string results_xml(const RunSummary &run, const ResultsState &collected) {
    const std::string time = seconds_text(run.seconds);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<testsuite" + attribute("name", run.program) + " tests=\"1\"" +
           " failures=\"" + (run.passed ? "0" : "1") + "\" errors=\"0\" skipped=\"0\"" +
           attribute("time", time) + attribute("timestamp", run.timestamp) +
           attribute("hostname", run.hostname) + ">\n";
    xml += "  <testcase" + attribute("name", run.program) + attribute("classname", run.program) +
           attribute("time", time) + ">\n";
    // One failure per error line, typed "message N", or "error" for number 0; with no error lines,
    // a single failure carries the end line's text.
    if (!run.passed) {
        auto failure = [&](const std::string &type, const std::string &text) {
            xml += "    <failure" + attribute("message", text) + attribute("type", type) + ">" +
                   xml_text(text) + "</failure>\n";
        };
        for (const ErrorLine &line : collected.error_lines)
            failure(line.number ? "message " + std::to_string(line.number) : "error", line.text);
        if (collected.error_lines.empty())
            failure("end line", run.end_line_text);
    }
    xml += "  </testcase>\n";
    xml += "  <system-out>" + xml_text(collected.log_text) + "</system-out>\n";
    xml += "  <system-err>" + xml_text(collected.error_text) + "</system-err>\n";
    xml += "</testsuite>\n";
    return xml;
}

void begin(std::string file_pattern) {
    ResultsState &results = state();
    bool seen = results.file_seen;
    // The whole state is replaced, so anything collected earlier is dropped; only file_seen
    // survives.
    results = ResultsState{};
    results.file_seen = seen;
    results.file_pattern = std::move(file_pattern);
    results.started = std::chrono::steady_clock::now();
    results.started_at = local_timestamp();
}

bool collecting() { return !state().file_pattern.empty(); }

void record_log(std::string_view text) {
    if (collecting()) state().log_text.append(text);
}

void record_error_output(std::string_view text) {
    if (collecting()) state().error_text.append(text);
}

void record_error_line(int number, std::string text) {
    if (!collecting()) return;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    state().error_lines.push_back({number, std::move(text)});
}

void finish(int end_line, const std::string &now, int code) {
    if (!collecting()) return;
    // The state is moved out and reset before writing, so collecting has stopped and the error 478
    // logged below is not added to this run's output.
    ResultsState collected = std::move(state());
    state() = ResultsState{};
    RunSummary run;
    run.program = base_name(master().startup.program_name);
    // Only the end line says a run succeeded: a program that ended without one (it returned
    // from main, or quit with a code that writes none) did not show that it passed.
    run.passed = end_line == kSucceededEndLine;
    // Only the two end lines have message text; the message's trailing newlines are dropped.
    if (end_line == kFailedEndLine || end_line == kSucceededEndLine) {
        run.end_line_text = message(end_line, {now.c_str()});
        while (!run.end_line_text.empty() && run.end_line_text.back() == '\n')
            run.end_line_text.pop_back();
    } else {
        run.end_line_text = "The program ended without an end line (quit code " +
                            std::to_string(code) + ")";
    }
    // Measured on the steady clock from begin, so changes to the wall clock do not affect the
    // time.
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                collected.started).count();
    run.timestamp = collected.started_at;
    run.hostname = host_name();
    std::string path = results_file_name(collected.file_pattern, run.program);
    if (!write_file(path, results_xml(run, collected))) log_error_message(false, 478, {path.c_str()});
}

}  // namespace tq::results
