// How a module name of a Win32 program ("WYNDRACK.DLL", "scrivhk") becomes the file names
// of a shared library ("libWYNDRACK.so", "libwyndrack.so"). Pure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace w32::kernel {

// A name with a '/' is a path, used as given.
bool is_module_path(std::string_view name);

// The file names to look for, best first: "x.dll" and "x" give "libx.so" (and the
// lower-case form when it differs); a path or a name that already ends in ".so" (or has a
// ".so." version) is the only candidate. Empty for an empty name.
std::vector<std::string> module_file_names(std::string_view name);

// The name without its directory.
std::string_view file_name_part(std::string_view path);

}  // namespace w32::kernel
