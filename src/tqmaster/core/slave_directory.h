// The slave directory's internal helpers.
#pragma once

#include <string>

namespace tq {

// Registers the slaves of a node file; returns the index of the first one, or -1 when the
// file cannot be opened (no message) or a registration failed.
short read_node_file(const std::string &file_name);

// Makes the slave current and connects to it, checking while connecting that it still
// advertises `advertised_name` (when not null). 0, or -1 with the current slave -1.
short connect_as_current(short index, const char *advertised_name);

// True when the directory lists `name` with the address of `identifier`.
bool advertised_name_matches(const char *name, const char *identifier);

// Fails with message 225 / error 1008 unless the index names a record in use; 0 when it does.
short check_slave_index(short index);

// The password the program gives the slave: its own, else the default one (command line or
// environment). Empty when there is none.
std::string slave_password(short index);

}  // namespace tq
