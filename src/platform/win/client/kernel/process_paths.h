// Where this process's files are: the executable and the client library itself.
#pragma once

#include <filesystem>

namespace w32::kernel {

// The running executable's path (empty if it cannot be read).
std::filesystem::path executable_path();

// The path of the shared library that holds this code (libw32.so).
std::filesystem::path own_library_path();

}  // namespace w32::kernel
