// The config-table module inside the GUI library: its own tables and text state, reports
// through the string table like gLogError (nothing under error mode 3), failures through
// the library's failure step, and the gr forms that copy a value into a caller's buffer.
#include <cstring>

#include "config/config_host.h"
#include "config/config_state.h"
#include "text/text_state.h"
#include "tqconfig.h"
#include "wyndrack.h"
#include "wyndrack/library_state.h"
#include "wyndrack/reporting.h"
#include "wyndrack/string_table.h"

namespace tq::config {
namespace {

void log(int number, MessageArgs args) {
    if (wr::library().reports.error_mode == 3) return;
    wr::error_text(wr::string_table_report(number, args));
}
short fail(short error_number) { return wr::fail_with_error(error_number); }
int argc() { return tqGetArgc(); }
const char* argv(int index) { return tqGetArgv(static_cast<short>(index)); }
// Not "/CONFIG": the library's own options are read over their first two characters, and
// "/C..." is its config-file option.
const char* config_keyword() { return "/XCONFIG"; }

}  // namespace

const ConfigHost& config_host() {
    static const ConfigHost host{log, fail, argc, argv, config_keyword};
    return host;
}

ConfigState& config_state() {
    static ConfigState state;
    return state;
}

}  // namespace tq::config

namespace tq::text {

TextState& text_state() {
    static TextState state;
    return state;
}

}  // namespace tq::text

namespace {

char* copy_value(const char* value, char* buffer) {
    if (!value || !buffer) return nullptr;
    std::strcpy(buffer, value);
    return buffer;
}

}  // namespace

extern "C" {

short grSetupConfigTable(const char* file_name) { return tqSetupConfigTable(file_name); }

#define WR_CONFIG_COPY(Op)                                                                    \
    char* grGet##Op##TableData(const char* template_name, const char* field, char* buffer) {  \
        return copy_value(tqGet##Op##TableData(template_name, field), buffer);                 \
    }                                                                                         \
    char* grTryToGet##Op##TableData(const char* template_name, const char* field,             \
                                    char* buffer) {                                           \
        return copy_value(tqTryToGet##Op##TableData(template_name, field), buffer);            \
    }
WR_CONFIG_COPY(First)
WR_CONFIG_COPY(Last)
WR_CONFIG_COPY(Next)
WR_CONFIG_COPY(Prev)
#undef WR_CONFIG_COPY

char* grGetCurrentTableData(const char* template_name, const char* field, char* buffer) {
    return copy_value(tqGetCurrentTableData(template_name, field), buffer);
}

char* grGetSpecificTableData(const char* template_name, const char* field, const char* key_field,
                             const char* key_value, short restore, char* buffer) {
    return copy_value(tqGetSpecificTableData(template_name, field, key_field, key_value, restore),
                      buffer);
}

char* grTryToGetSpecificTableData(const char* template_name, const char* field,
                                  const char* key_field, const char* key_value, short restore,
                                  char* buffer) {
    return copy_value(
        tqTryToGetSpecificTableData(template_name, field, key_field, key_value, restore), buffer);
}

// The stepping forms keep the row they find.
#define WR_CONFIG_STEP_COPY(Op)                                                               \
    char* grGet##Op##SpecificTableData(const char* template_name, const char* field,          \
                                       const char* key_field, const char* key_value,          \
                                       char* buffer) {                                        \
        return copy_value(                                                                    \
            tqGet##Op##SpecificTableData(template_name, field, key_field, key_value, 0),       \
            buffer);                                                                          \
    }                                                                                         \
    char* grTryToGet##Op##SpecificTableData(const char* template_name, const char* field,     \
                                            const char* key_field, const char* key_value,     \
                                            char* buffer) {                                   \
        return copy_value(                                                                    \
            tqTryToGet##Op##SpecificTableData(template_name, field, key_field, key_value, 0),  \
            buffer);                                                                          \
    }
WR_CONFIG_STEP_COPY(Next)
WR_CONFIG_STEP_COPY(Prev)
#undef WR_CONFIG_STEP_COPY

}  // extern "C"
