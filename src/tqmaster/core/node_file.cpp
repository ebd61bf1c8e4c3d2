// Reading the node file: a config file whose one table lists the slaves to use, with table
// and column names taken from the catalogue.
#include <cstdio>
#include <string>

#include "config/config_state.h"
#include "config/config_tables.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/slave_address.h"
#include "tqmaster/core/slave_directory.h"

namespace tq {
namespace {

constexpr short kIdentifierNotHex = 1153;

// The file line of the table's current row.
int current_row_line(const std::string &table) {
    auto &state = config::config_state();
    const config::TemplateEntry *entry = config::find_template(state.tables, table);
    if (!entry || entry->current_row < 0) return 0;
    return state.tables.rows[static_cast<std::size_t>(entry->current_row)].line_number;
}

}  // namespace

short read_node_file(const std::string &file_name) {
    if (std::FILE *probe = std::fopen(file_name.c_str(), "r")) {
        std::fclose(probe);
    } else {
        return -1;
    }
    if (tqSetupConfigTable(file_name.c_str()) != 0) return -1;
    std::string table = message(252);
    // Copied at once: the next look-up overwrites the library's value buffer.
    auto column = [&](int number) -> std::string {
        const char *text = tqTryToGetCurrentTableData(table.c_str(), message(number).c_str());
        return text ? text : "";
    };
    short first = -1;
    for (const char *row = tqTryToGetFirstTableData(table.c_str(), message(258).c_str()); row;
         row = tqTryToGetNextTableData(table.c_str(), message(258).c_str())) {
        std::string identifier = row;
        // Read leniently, a mistyped identifier would connect to address 0.0.0.0, this host.
        if (!session::is_identifier(identifier))
            return fail_with(479, kIdentifierNotHex,
                             {config::config_state().full_path.c_str(), current_row_line(table),
                              identifier.c_str()});
        std::string short_name = column(253), os = column(254), shell = column(255),
                    driver = column(256), field = column(257), full_name = column(370);
        short index = tqRegisterSlave(identifier.c_str(), short_name.c_str(), os.c_str(),
                                      shell.c_str(), driver.c_str(), field.c_str());
        if (index == -1 || tqRegisterSlaveName(identifier.c_str(), full_name.c_str()) == -1)
            return -1;
        if (first == -1) first = index;
    }
    return first;
}

}  // namespace tq
