// Walking the rows of a template: the First/Last/Next/Prev/Current/Specific families, each
// as a try form (null at the end of the data), a plain form (the end of the data is an
// error too) and a copy form of both.
#include <algorithm>
#include <cstring>
#include <optional>

#include "config/config_host.h"
#include "config/config_report.h"
#include "config/config_state.h"
#include "config/config_tables.h"
#include "tqmaster.h"
#include "text/dbcs.h"

namespace tq::config {
namespace {

// Host error numbers passed to config_report as its last argument; the parser uses the same 1062
// for an undefined template.
constexpr short kErrorUndefinedTemplate = 1062;
constexpr short kErrorNoDataForTemplate = 1066;
constexpr short kErrorNoCurrentData = 1067;
constexpr short kErrorNoConfigFile = 1068;
constexpr short kErrorNoSuchField = 1069;
constexpr short kErrorNoMatchingRow = 1070;
constexpr short kErrorNoCurrentRow = 1071;
constexpr short kErrorNoMoreData = 1072;
constexpr short kErrorNoPreviousData = 1073;

// The macros below paste each family name into Step::Op or Walk::Op, so every exported family
// needs an enumerator spelled the same way here.
enum class Step { First, Last, Next, Prev, Current };
enum class Walk { Specific, NextSpecific, PrevSpecific };

// Lookups receive the empty string for a null name, while the messages are still given the pointer
// the caller passed.
const char *or_empty(const char *text) {
    return text ? text : "";
}

// A missing file is reported (212) before any lookup, and an unknown name is reported as 202. Both
// paths go through config_report, which sets the config-error flag that plain_form checks so it
// does not add a second message.
TemplateEntry *validated_template(const char *template_name) {
    ConfigState &state = config_state();
    if (state.file_name.empty()) {
        config_report(212, {}, kErrorNoConfigFile);
        return nullptr;
    }
    TemplateEntry *entry = find_template(state.tables, or_empty(template_name));
    if (!entry) config_report(202, {template_name}, kErrorUndefinedTemplate);
    return entry;
}

// The index works both for entry.field_names and for a row's values, because the parser sizes
// every row's values to the template's field count.
std::optional<std::size_t> validated_field(const TemplateEntry &entry, const char *field_name) {
    std::optional<std::size_t> index = find_field(entry, or_empty(field_name));
    if (!index) config_report(201, {field_name, entry.name.c_str()}, kErrorNoSuchField);
    return index;
}

// A template and a field index, both already checked.
struct Target {
    TemplateEntry *entry;
    std::size_t field;
};

// The template is checked before the field, so when both are wrong only the template failure is
// reported.
std::optional<Target> validated_target(const char *template_name, const char *field_name) {
    TemplateEntry *entry = validated_template(template_name);
    if (!entry) return std::nullopt;
    std::optional<std::size_t> field = validated_field(*entry, field_name);
    if (!field) return std::nullopt;
    return Target{entry, *field};
}

// Makes `row_number` the template's current row and copies the field's value (empty for a
// value the line left out) into the value buffer.
char *take_value(TemplateEntry &entry, std::size_t field, std::size_t row_number) {
    // `row_number` is an absolute index into the shared rows vector, which holds every template's
    // rows. The result points at the module's single value buffer, so the next lookup overwrites
    // the text a caller was given before.
    ConfigState &state = config_state();
    const DataRow &row = state.tables.rows[row_number];
    entry.current_row = static_cast<long>(row_number);
    const char *value = field < row.values.size() ? row.values[field].c_str() : "";
    text::copy_bounded(state.value_buffer.data(), value, state.value_buffer.size());
    return state.value_buffer.data();
}

// The first row of the template after row `from`. Any `from` is safe: a position set by
// the caller or restored from a changed file may lie outside the table.
char *search_forward(TemplateEntry &entry, std::size_t field, long from) {
    const std::vector<DataRow> &rows = config_state().tables.rows;
    const long count = static_cast<long>(rows.size());
    // For example, with 5 rows and from = 4 or from = 10, the search returns at once. This early
    // return also keeps from + 1 below from overflowing. A negative from, such as the -1 used by
    // Step::First, starts the scan at row 0 through std::max.
    if (from >= count - 1) return nullptr;
    for (long r = std::max(from + 1, 0L); r < count; ++r) {
        if (rows[r].template_name == entry.name) return take_value(entry, field, r);
    }
    return nullptr;
}

// The last row of the template before row `from`.
char *search_backward(TemplateEntry &entry, std::size_t field, long from) {
    const std::vector<DataRow> &rows = config_state().tables.rows;
    const long count = static_cast<long>(rows.size());
    // With 5 rows, Step::Last passes from = 5, and std::min starts the scan at row 4. A stale from
    // of 9 is clamped the same way.
    if (from <= 0) return nullptr;
    for (long r = std::min(from - 1, count - 1); r >= 0; --r) {
        if (rows[r].template_name == entry.name) return take_value(entry, field, r);
    }
    return nullptr;
}

// Next and Prev need a current row (-1, the parser's initial value, means none), and each reports
// its own message when it is missing. Reaching the end of the data is not reported here; that is
// left to the plain forms. Current searches forward from current_row - 1, so with current_row = 3
// it looks at row 3 first. A restored row that now belongs to another template moves on to the
// template's next row after it, or reports 203 when there is none.
char *try_step(TemplateEntry &entry, std::size_t field, Step step) {
    const long count = static_cast<long>(config_state().tables.rows.size());
    const bool has_current_row = entry.current_row >= 0;
    switch (step) {
        case Step::First:
            return search_forward(entry, field, -1);
        case Step::Last:
            return search_backward(entry, field, count);
        case Step::Next:
            if (!has_current_row) {
                config_report(205, {entry.name.c_str()}, kErrorNoCurrentRow);
                return nullptr;
            }
            return search_forward(entry, field, entry.current_row);
        case Step::Prev:
            if (!has_current_row) {
                config_report(217, {entry.name.c_str()}, kErrorNoCurrentRow);
                return nullptr;
            }
            return search_backward(entry, field, entry.current_row);
        case Step::Current:
            // Having no current row is a silent null here; the plain form then reports "no current
            // data".
            if (!has_current_row) return nullptr;
            if (char *value = search_forward(entry, field, entry.current_row - 1)) return value;
            config_report(203, {entry.name.c_str()}, kErrorNoDataForTemplate);
            return nullptr;
    }
    return nullptr;
}

char *try_value(const char *template_name, const char *field_name, Step step) {
    std::optional<Target> target = validated_target(template_name, field_name);
    return target ? try_step(*target->entry, target->field, step) : nullptr;
}

// The field is chosen by its position rather than by name, and the read is always Step::Current. A
// negative short fails the range check just like an index past the last field.
char *try_value_by_sub(const char *template_name, short field_index) {
    TemplateEntry *entry = validated_template(template_name);
    if (!entry) return nullptr;
    if (field_index < 0 || static_cast<std::size_t>(field_index) >= entry->field_names.size()) {
        config_report(178, {field_index, entry->name.c_str()}, kErrorNoSuchField);
        return nullptr;
    }
    return try_step(*entry, static_cast<std::size_t>(field_index), Step::Current);
}

// Walks rows by the key field until its value equals `key_value` exactly. On a match the
// wanted field of that row is the result, and `restore` puts the template back where it
// was; without a match the template's position is unchanged.
char *try_specific(Walk walk, const char *template_name, const char *field_name,
                   const char *key_field, const char *key_value, short restore) {
    std::optional<Target> target = validated_target(template_name, field_name);
    if (!target) return nullptr;
    TemplateEntry &entry = *target->entry;
    std::optional<std::size_t> key = validated_field(entry, key_field);
    if (!key) return nullptr;

    // Every successful try_step moves current_row, so the starting position must be captured
    // before the walk.
    const long remembered = entry.current_row;
    const char *wanted = or_empty(key_value);
    const Step step = walk == Walk::PrevSpecific ? Step::Prev : Step::Next;
    // Specific starts at the template's first row, while NextSpecific and PrevSpecific start one
    // row away from the current one, so the current row itself is never a candidate for them. For
    // example, with the template's rows at indices 2, 5 and 8 holding keys "a", "b" and "a",
    // current row 2 and key "a", NextSpecific visits 5 and then matches at 8.
    char *value = try_step(entry, *key, walk == Walk::Specific ? Step::First : step);
    while (value && std::strcmp(value, wanted) != 0) value = try_step(entry, *key, step);
    // This also undoes the position after try_step has reported an error, such as a missing
    // current row.
    if (!value) {
        entry.current_row = remembered;
        return nullptr;
    }
    // The key value in the value buffer is replaced by the wanted field of the matched row.
    value = take_value(entry, target->field, static_cast<std::size_t>(entry.current_row));
    if (restore) entry.current_row = remembered;
    return value;
}

// A plain form: the try form, then the operation's own message when the try form came back
// empty without having reported anything itself.
template <class TryForm, class ReportNotFound>
char *plain_form(TryForm try_form, ReportNotFound report_not_found) {
    // The flag is cleared first so that a failure left over from an earlier call cannot suppress
    // this call's message. For example, Next at the end of the data returns null without
    // reporting, so the plain form reports 204. Next without a current row has already reported
    // 205 and set the flag, so nothing more is added.
    config_state().config_error = false;
    char *value = try_form();
    if (!value && !config_state().config_error) report_not_found();
    return value;
}

// First and Last share the "no data" message that Step::Current also uses when its row is gone.
void report_not_found(Step step, const char *template_name) {
    switch (step) {
        case Step::First:
        case Step::Last:
            config_report(203, {template_name}, kErrorNoDataForTemplate);
            break;
        case Step::Next:
            config_report(204, {template_name}, kErrorNoMoreData);
            break;
        case Step::Prev:
            config_report(216, {template_name}, kErrorNoPreviousData);
            break;
        case Step::Current:
            config_report(209, {template_name}, kErrorNoCurrentData);
            break;
    }
}

// The key field and key value go into the message as the caller passed them.
void report_no_match(const char *template_name, const char *key_field, const char *key_value) {
    config_report(226, {template_name, key_field, key_value}, kErrorNoMatchingRow);
}

// The copy forms: nothing is copied when nothing was found or the buffer has no room;
// a buffer of one byte receives the empty string.
char *copy_out(const char *value, char *buffer, short buffer_size) {
    // The result is the caller's buffer, not the value buffer, so a hit with a null buffer also
    // comes back as null, just like a miss.
    if (!value) return nullptr;
    if (buffer && buffer_size >= 1)
        text::copy_bounded(buffer, value, static_cast<std::size_t>(buffer_size));
    return buffer;
}

}  // namespace
}  // namespace tq::config

using namespace tq::config;

// The exported families, one macro use per operation, in the order of the public header.
#define TQ_DEFINE_CONFIG_FAMILY(Op)                                                               \
    TQ_API char *tqTryToGet##Op##TableData(const char *template_name, const char *field) {        \
        tq::config::HostCall call;                                                                \
        return try_value(template_name, field, Step::Op);                                         \
    }                                                                                             \
    TQ_API char *tqGet##Op##TableData(const char *template_name, const char *field) {             \
        tq::config::HostCall call;                                                                \
        return plain_form([&] { return try_value(template_name, field, Step::Op); },              \
                          [&] { report_not_found(Step::Op, template_name); });                    \
    }                                                                                             \
    TQ_API char *tqGet##Op##Data(const char *template_name, const char *field, char *buffer,      \
                                 short buffer_size) {                                             \
        tq::config::HostCall call;                                                                \
        return copy_out(tqGet##Op##TableData(template_name, field), buffer, buffer_size);         \
    }                                                                                             \
    TQ_API char *tqTryToGet##Op##Data(const char *template_name, const char *field, char *buffer, \
                                      short buffer_size) {                                        \
        tq::config::HostCall call;                                                                \
        return copy_out(tqTryToGet##Op##TableData(template_name, field), buffer, buffer_size);    \
    }

// The same four forms as above, with the key field, key value and restore flag passed through. The
// plain form reports the no-match message, and the copy forms call the exported table forms, so
// they construct a second HostCall inside their own.
#define TQ_DEFINE_CONFIG_SPECIFIC_FAMILY(Op)                                                       \
    TQ_API char *tqTryToGet##Op##TableData(const char *template_name, const char *field,           \
                                           const char *key_field, const char *key_value,           \
                                           short restore) {                                        \
        tq::config::HostCall call;                                                                 \
        return try_specific(Walk::Op, template_name, field, key_field, key_value, restore);        \
    }                                                                                              \
    TQ_API char *tqGet##Op##TableData(const char *template_name, const char *field,                \
                                      const char *key_field, const char *key_value,                \
                                      short restore) {                                             \
        tq::config::HostCall call;                                                                 \
        return plain_form(                                                                         \
            [&] {                                                                                  \
                return try_specific(Walk::Op, template_name, field, key_field, key_value,          \
                                    restore);                                                      \
            },                                                                                     \
            [&] { report_no_match(template_name, key_field, key_value); });                        \
    }                                                                                              \
    TQ_API char *tqGet##Op##Data(const char *template_name, const char *field,                     \
                                 const char *key_field, const char *key_value, short restore,      \
                                 char *buffer, short buffer_size) {                                \
        tq::config::HostCall call;                                                                 \
        return copy_out(tqGet##Op##TableData(template_name, field, key_field, key_value, restore), \
                        buffer, buffer_size);                                                      \
    }                                                                                              \
    TQ_API char *tqTryToGet##Op##Data(const char *template_name, const char *field,                \
                                      const char *key_field, const char *key_value, short restore, \
                                      char *buffer, short buffer_size) {                           \
        tq::config::HostCall call;                                                                 \
        return copy_out(                                                                           \
            tqTryToGet##Op##TableData(template_name, field, key_field, key_value, restore),        \
            buffer, buffer_size);                                                                  \
    }

extern "C" {

// Each use defines four exported functions, for example tqTryToGetFirstTableData,
// tqGetFirstTableData, tqGetFirstData and tqTryToGetFirstData.
TQ_DEFINE_CONFIG_FAMILY(First)
TQ_DEFINE_CONFIG_FAMILY(Last)
TQ_DEFINE_CONFIG_FAMILY(Next)
TQ_DEFINE_CONFIG_FAMILY(Prev)
TQ_DEFINE_CONFIG_FAMILY(Current)

TQ_DEFINE_CONFIG_SPECIFIC_FAMILY(Specific)
TQ_DEFINE_CONFIG_SPECIFIC_FAMILY(NextSpecific)
TQ_DEFINE_CONFIG_SPECIFIC_FAMILY(PrevSpecific)

TQ_API char *tqTryToGetCurrentTableDataBySub(const char *template_name, short field_index) {
    tq::config::HostCall call;
    return try_value_by_sub(template_name, field_index);
}

// A miss here reports the same "no current data" message as tqGetCurrentTableData.
TQ_API char *tqGetCurrentTableDataBySub(const char *template_name, short field_index) {
    tq::config::HostCall call;
    return plain_form([&] { return try_value_by_sub(template_name, field_index); },
                      [&] { report_not_found(Step::Current, template_name); });
}

// The copy forms go through the exported table forms, just as the macro families do.
TQ_API char *tqGetCurrentDataBySub(const char *template_name, short field_index, char *buffer,
                                   short buffer_size) {
    tq::config::HostCall call;
    return copy_out(tqGetCurrentTableDataBySub(template_name, field_index), buffer, buffer_size);
}

TQ_API char *tqTryToGetCurrentDataBySub(const char *template_name, short field_index, char *buffer,
                                        short buffer_size) {
    tq::config::HostCall call;
    return copy_out(tqTryToGetCurrentTableDataBySub(template_name, field_index), buffer,
                    buffer_size);
}

}  // extern "C"

#undef TQ_DEFINE_CONFIG_FAMILY
#undef TQ_DEFINE_CONFIG_SPECIFIC_FAMILY
