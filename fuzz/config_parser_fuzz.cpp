// Feeds arbitrary bytes to the config parser as a file, then walks every template of what it
// built with each navigation operation. The first byte is not part of the file: when it is
// odd, double-byte characters are on.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "config/config_parser.h"
#include "config/config_state.h"
#include "tqmaster.h"
#include "text/dbcs.h"
#include "text/text_state.h"

namespace {

// Runs each navigation call over one template: forward and backward through all rows keyed on the
// first field, then the specific look-ups keyed on the first row's value; `copy` is 16 bytes, so
// longer values reach the copy forms cut short.
void walk(const std::string &name, const std::vector<std::string> &fields) {
    const char *t = name.c_str();
    const char *first_field = fields.front().c_str();
    char copy[16];
    for (char *v = tqGetFirstTableData(t, first_field); v;
         v = tqTryToGetNextTableData(t, first_field))
        tqGetCurrentDataBySub(t, static_cast<short>(fields.size() - 1), copy, sizeof copy);
    for (char *v = tqGetLastTableData(t, first_field); v;
         v = tqTryToGetPrevTableData(t, first_field))
        ;
    // `key` keeps the value as its own string, so the three look-ups below are keyed on it rather
    // than on the library's returned pointer.
    if (char *v = tqTryToGetFirstTableData(t, first_field)) {
        std::string key = v;
        tqGetSpecificData(t, fields.back().c_str(), first_field, key.c_str(), 0, copy, sizeof copy);
        tqGetNextSpecificTableData(t, first_field, first_field, key.c_str(), 1);
        tqGetPrevSpecificTableData(t, first_field, first_field, key.c_str(), 0);
    }
    // The sub here is the field count itself, one more than the sub used in the forward walk.
    tqGetCurrentTableDataBySub(t, static_cast<short>(fields.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace tq::config;
    // Both states are reset before every input, so no tables or lead bytes of an earlier input
    // carry over.
    release_config_state();
    tq::text::text_state() = tq::text::TextState{};
    if (size == 0) return 0;
    if (data[0] & 1) tq::text::set_lead_bytes_for_slave(2, "PC98");

    // A single byte is the mode alone, with no file to parse.
    if (size == 1) return 0;
    std::FILE *file = fmemopen(const_cast<std::uint8_t *>(data + 1), size - 1, "r");
    if (!file) return 0;
    ConfigState &state = config_state();
    ParseResult result = parse_config(file, "/fuzz/input.cfg", state.tables);
    std::fclose(file);
    if (result != ParseResult::Parsed) return 0;

    state.file_name = "input.cfg";
    std::vector<std::pair<std::string, std::vector<std::string>>> templates;
    for (const TemplateEntry &entry : state.tables.templates)
        templates.emplace_back(entry.name, entry.field_names);
    // Walks over the copied names and field lists rather than state.tables itself.
    for (const auto &[name, fields] : templates) walk(name, fields);
    return 0;
}
