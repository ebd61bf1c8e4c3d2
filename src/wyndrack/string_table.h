// The library's own string table: the texts of the config-table module's messages, by
// number, each at most 100 characters, filled with the message's typed arguments (never
// handed to printf as a format).
#pragma once

#include <string>

#include "text/message_arg.h"

namespace wr {

inline constexpr std::size_t kStringTableTextLimit = 100;

// The text of message `number` with its arguments in place, or "String id N does not
// exist" for a number the table lacks.
std::string string_table_report(int number, tq::MessageArgs args);

}  // namespace wr
