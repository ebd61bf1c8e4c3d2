// The node file as the slave scan utility writes and reads it: where it lies, its template
// line, one data line per locked slave, and the identifier of a data line when unlocking.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tq::slavescan {

// The node file's path: a given path that names a directory ("\", "/" or ":") or any path
// when TQWORK is unset stays as it is; otherwise it goes below TQWORK. Without a path:
// NODE.CFG, below TQWORK when that is set. `work` is TQWORK's value, or null; empty counts as
// unset.
std::string node_file_path(const std::optional<std::string> &given, const char *work);

// "TEMPLATE SAP_TEMPLATE NODE: SHORTNAME: OSNAME: SHELL: DRIVER: FIELD: FULLNAME:\n"
std::string template_line();

// The data line of a locked slave with this identifier and advertised name. The name's
// parts go into their columns when its address positions carry the identifier, else the
// middle columns are empty. Every quoted value is escaped the way the config reader undoes
// it, so any name reads back exactly as it was advertised.
std::string data_line(std::string_view identifier, std::string_view sap_name);

// The identifier of a piece of a node file line read for unlocking: the 21 characters after
// the first double quote of a piece that starts with the table name (any case); nothing for
// any other piece, or one without a quote.
std::optional<std::string> unlock_identifier(std::string_view piece);

}  // namespace tq::slavescan
