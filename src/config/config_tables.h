// Looking up templates and fields in the tables of the loaded config file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "config/config_report.h"
#include "config/config_state.h"

namespace tq::config {

// The template named `name` (exact comparison), or null.
TemplateEntry *find_template(ConfigTables &tables, std::string_view name);

// The index of the field named `name` (exact comparison).
std::optional<std::size_t> find_field(const TemplateEntry &entry, std::string_view name);

// Makes room for one more entry, growing by kTableGrowth entries or more at a time.
// Throws OutOfMemory with the size asked for.
template <class Entry>
void reserve_one_more(std::vector<Entry> &table) {
    if (table.size() < table.capacity()) return;
    std::size_t wanted = table.capacity() + std::max(kTableGrowth, table.capacity() / 2);
    try {
        table.reserve(wanted);
    } catch (const std::bad_alloc &) {
        throw OutOfMemory{wanted * sizeof(Entry)};
    }
}

}  // namespace tq::config
