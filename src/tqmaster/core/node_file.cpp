// Reading the node file: a config file whose one table lists the slaves to use, with table
// and column names taken from the catalogue.
#include <cstdio>
#include <string>

#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/slave_directory.h"

namespace tq {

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
