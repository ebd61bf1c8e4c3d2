#include "wyndrack/string_table.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace wr {
namespace {

constexpr std::pair<int, std::string_view> kTexts[] = {
    {6, "Error opening file %s"},
    {8, "Out of memory: %ld bytes could not be allocated"},
    {178, "There is no field number %d for template %s"},
    {197, "%s - Line #%d: Template %s has already been defined"},
    {198, "%s - Line #%d: Template %s has not been defined"},
    {201, "Field %s does not exist in template %s"},
    {202, "Template %s is not defined"},
    {203, "No data has been defined for template %s"},
    {204, "No more data has been defined for template %s"},
    {205, "Cannot get next data because there is no current row for template %s"},
    {206, "%s - Line #%d: Unmatched double quotes"},
    {207, "%s - Line #%d: Fields must be enclosed in quotes"},
    {208, "%s - Line #%d: Illegal use of double quotes"},
    {209, "Cannot get current data because there is no current row for template %s"},
    {212, "No config file has been designated"},
    {214, "There is no further config file on the command line"},
    {216, "No previous data has been defined for template %s"},
    {217, "Cannot get previous data because there is no current row for template %s"},
    {226, "Unable to find row where the template is %s and field %s equals %s"},
};

std::string argument_text(const tq::MessageArg& arg) {
    if (arg.kind == tq::MessageArg::Kind::Text) return arg.text;
    return std::to_string(arg.number);
}

// Puts the arguments in place of the text's conversions, in order: %s, %d and %ld take
// the next argument whatever its kind, %% is a percent sign; a conversion without an
// argument is left as it stands.
std::string fill(std::string_view text, tq::MessageArgs args) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        if (text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < text.size() && text[end] == 'l') ++end;
        if (end < text.size() && (text[end] == 's' || text[end] == 'd') && next < args.size()) {
            out += argument_text(args[next++]);
            i = end;
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::string string_table_report(int number, tq::MessageArgs args) {
    auto it = std::find_if(std::begin(kTexts), std::end(kTexts),
                           [&](const auto& entry) { return entry.first == number; });
    if (it == std::end(kTexts)) return "String id " + std::to_string(number) + " does not exist";
    return fill(it->second.substr(0, kStringTableTextLimit), args);
}

}  // namespace wr
