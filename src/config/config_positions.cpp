// Saving and restoring template positions by config file name.
#include "config/config_positions.h"

#include "config/config_tables.h"

namespace tq::config {
namespace {

// A plain linear search. There is at most one record per file and template pair, because
// save_positions updates a match in place.
SavedPosition *find_record(std::vector<SavedPosition> &records, const std::string &file_name,
                           const std::string &template_name) {
    for (SavedPosition &record : records) {
        if (record.file_name == file_name && record.template_name == template_name) return &record;
    }
    return nullptr;
}

}  // namespace

void save_positions(ConfigState &state) {
    for (const TemplateEntry &entry : state.tables.templates) {
        // An earlier record for this template is then kept as it stands.
        if (entry.current_row < 0) continue;  // no current row
        if (SavedPosition *record =
                find_record(state.saved_positions, state.file_name, entry.name)) {
            record->row = entry.current_row;
        } else {
            reserve_one_more(state.saved_positions);
            state.saved_positions.push_back({state.file_name, entry.name, entry.current_row});
        }
    }
}

// Records for templates absent from the new parse are skipped. A restored row is not
// range-checked, because the searches clamp any position.
void restore_positions(ConfigState &state) {
    for (const SavedPosition &record : state.saved_positions) {
        if (record.file_name != state.file_name) continue;
        if (TemplateEntry *entry = find_template(state.tables, record.template_name))
            entry->current_row = record.row;
    }
}

}  // namespace tq::config
