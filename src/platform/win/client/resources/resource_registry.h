// The process's resource tables, by module: what W32RegisterResources was given, found by
// instance, type and name (an ID or a case-insensitive name).
#pragma once

#include <windows.h>

namespace w32::client {

// The resource, or null with ERROR_RESOURCE_NAME_NOT_FOUND (or ..._TYPE_NOT_FOUND).
const W32_RESOURCE* find_resource(HINSTANCE instance, LPCSTR type, LPCSTR name);

// A string of the module's string tables, or null.
const char* find_string(HINSTANCE instance, UINT id);

// The instance a loader looks in when given none: the executable's.
HINSTANCE instance_or_executable(HINSTANCE instance);

}  // namespace w32::client
