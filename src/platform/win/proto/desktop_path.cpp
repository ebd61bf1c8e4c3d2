/*
 * Turns W32_DESKTOP's value into a socket path and readies the per-user directory for named
 * desktops. A value containing '/' is used verbatim; an unset or empty value becomes "default";
 * any other value must pass is_desktop_name and becomes NAME.sock under user_desktop_directory,
 * which prepare_user_desktop_directory makes and checks.
 */
#include "platform/win/proto/desktop_path.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace w32::wire {
namespace {

constexpr std::size_t kMaxNameLength = 64;

bool is_desktop_name(const std::string& name) {
    // Names of 1 to 64 characters are accepted: "my-desk" passes, while ".x" and "a b" fail.
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '.') return false;
    for (char c : name) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

std::string user_desktop_directory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative XDG_RUNTIME_DIR is ignored; the /tmp fallback embeds the uid, so each user gets a
    // separate directory.
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/w32";
    return "/tmp/w32-" + std::to_string(::getuid());
}

DesktopPath desktop_socket_path(const char* value) {
    DesktopPath out;
    std::string given = value ? value : "";
    if (given.find('/') != std::string::npos) {
        out.path = given;
        return out;
    }
    if (given.empty()) given = "default";
    if (!is_desktop_name(given)) {
        out.error = "W32_DESKTOP \"" + given +
                    "\" is neither a socket path (it has no '/') nor a desktop name (up to 64 "
                    "letters, digits, '.', '_' and '-', not starting with '.')";
        return out;
    }
    out.path = user_desktop_directory() + "/" + given + ".sock";
    out.in_user_directory = true;
    return out;
}

bool prepare_user_desktop_directory(std::string& error) {
    const std::string dir = user_desktop_directory();
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot make " + dir + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // lstat does not follow symbolic links, so a link standing in the directory's place fails
    // S_ISDIR below even if it points at a directory.
    if (::lstat(dir.c_str(), &st) != 0) {
        error = "cannot look at " + dir + ": " + std::strerror(errno);
        return false;
    }
    // Any group or other permission bit fails: mode 0700 passes, 0750 does not.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        error = dir + " is not a directory of this user's closed to others; remove it or set W32_DESKTOP to a path";
        return false;
    }
    return true;
}

}  // namespace w32::wire
