// Where a desktop's socket is. W32_DESKTOP names the desktop: a value with a '/' is the
// socket's path (as it always was); any other value is a desktop name, whose socket lies in
// a directory of the user's own ($XDG_RUNTIME_DIR/w32, else /tmp/w32-UID). Without
// W32_DESKTOP the desktop is the user's one named "default", so two users, or two desktops
// of different names, never meet on one shared path.
#pragma once

#include <string>

namespace w32::wire {

struct DesktopPath {
    std::string path;         // the socket; empty when `error` says why not
    std::string error;
    bool in_user_directory = false;  // named, so the directory may need making
};

// `value`: W32_DESKTOP's value, or null when it is not set.
DesktopPath desktop_socket_path(const char* value);

// The directory of the user's named desktops.
std::string user_desktop_directory();

// Makes the user's directory (mode 0700) when it is missing; refuses one that is not a
// directory of this user's, closed to others (someone else could have made it first).
bool prepare_user_desktop_directory(std::string& error);

}  // namespace w32::wire
