// The tables of the loaded config file as the exported template functions show them, and
// their release at shutdown.
#include "config/config_tables.h"

#include "config/config_host.h"
#include "config/config_report.h"
#include "tqmaster.h"
#include "text/dbcs.h"

namespace tq::config {
namespace {

constexpr short kErrorUndefinedTemplate = 1062;
constexpr short kErrorNoSuchField = 1069;

// A null name is looked up as the empty string instead of being dereferenced.
std::string_view text_or_empty(const char *text) {
    return text ? text : "";
}

// For exported calls that must complain about an unknown name: it reports the name (message 202)
// and returns null, which those callers turn into -1.
TemplateEntry *declared_template(const char *name) {
    TemplateEntry *entry = find_template(config_state().tables, text_or_empty(name));
    if (!entry) config_report(202, {name}, kErrorUndefinedTemplate);
    return entry;
}

}  // namespace

// A linear search in file order, so with duplicate names the first one wins. The pointer stays
// valid only until templates reallocates or the state is released.
TemplateEntry *find_template(ConfigTables &tables, std::string_view name) {
    for (TemplateEntry &entry : tables.templates) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// Returns the first match by position, so the index lines up with DataRow::values, which has one
// entry per field of the template.
std::optional<std::size_t> find_field(const TemplateEntry &entry, std::string_view name) {
    for (std::size_t i = 0; i < entry.field_names.size(); ++i) {
        if (entry.field_names[i] == name) return i;
    }
    return std::nullopt;
}

void release_config_state() {
    // Assigning a fresh ConfigState also puts switch_arg_index back to 1 and clears config_error,
    // so argument scanning starts over after a release.
    config_state() = ConfigState{};
}

}  // namespace tq::config

using namespace tq::config;

extern "C" {

TQ_API void *GetTemplate(const char *template_name) {
    tq::config::HostCall call;
    // Unlike the calls below, an unknown or null name gives null here with no report.
    return find_template(config_state().tables, text_or_empty(template_name));
}

TQ_API short GetTemplateFieldName(const char *template_name, short field_index, char *buffer,
                                  short buffer_size) {
    tq::config::HostCall call;
    TemplateEntry *entry = declared_template(template_name);
    if (!entry) return -1;
    // The index is checked before the buffer, so a bad index is reported even when no buffer is
    // given: index 2 of a two-field template is refused.
    if (field_index < 0 || static_cast<std::size_t>(field_index) >= entry->field_names.size())
        return config_report(178, {field_index, entry->name.c_str()}, kErrorNoSuchField);
    // A null buffer or a size below 1 skips the copy, but the call still returns 0.
    if (buffer && buffer_size >= 1) {
        tq::text::copy_bounded(buffer, entry->field_names[field_index].c_str(),
                               static_cast<std::size_t>(buffer_size));
    }
    return 0;
}

TQ_API long GetTemplatePos(const char *template_name) {
    tq::config::HostCall call;
    TemplateEntry *entry = declared_template(template_name);
    return entry ? entry->current_row : -1;
}

// An unknown name is ignored without a report, and the row is stored unchecked. The result is 0 in
// every case.
TQ_API short SetTemplatePos(const char *template_name, long row) {
    tq::config::HostCall call;
    if (TemplateEntry *entry = find_template(config_state().tables, text_or_empty(template_name)))
        entry->current_row = row;
    return 0;
}

TQ_API long tqGetNumberOfRows(void) {
    tq::config::HostCall call;
    // Counts the rows of all templates together, not of one template.
    return static_cast<long>(config_state().tables.rows.size());
}

}  // extern "C"
