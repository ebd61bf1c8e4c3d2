// Finds this process's sockets connected to a desktop, shuts them down, and fences: a short
// control exchange made afterwards is answered only after the desktop has taken the hang-ups.
#include "support/leave_desktop.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/proto/wire.h"

namespace w32test {
namespace {

bool connected_to(int fd, const std::string& socket_path) {
    sockaddr_un peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return false;
    if (peer.sun_family != AF_UNIX || length <= offsetof(sockaddr_un, sun_path)) return false;
    std::size_t path_length = ::strnlen(peer.sun_path, length - offsetof(sockaddr_un, sun_path));
    return std::string(peer.sun_path, path_length) == socket_path;
}

// Shuts down this process's connections to the desktop; how many there were.
int shut_connections(const std::string& socket_path) {
    std::vector<int> fds;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (dirent* entry = ::readdir(dir)) {
            char* end;
            long fd = std::strtol(entry->d_name, &end, 10);
            if (*end == 0 && end != entry->d_name && fd != ::dirfd(dir)) fds.push_back(int(fd));
        }
        ::closedir(dir);
    }
    int shut = 0;
    for (int fd : fds) {
        if (connected_to(fd, socket_path) && ::shutdown(fd, SHUT_RDWR) == 0) ++shut;
    }
    return shut;
}

// The fence runs in a child process that is reaped before the caller goes on: the desktop
// answers the child's greeting in the same round of events in which it takes the hang-ups
// (they were pending before the child connected), and a desktop that stops right after
// finds no live process behind the child's connection.
void fence(const std::string& socket_path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket_path.size() >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    w32::wire::Writer hello(w32::wire::Op::Hello, 1);
    hello.u32(static_cast<uint32_t>(w32::wire::Role::Control)).i32(0).str("test fence");
    const std::vector<uint8_t>& frame = hello.finish();

    pid_t child = ::fork();
    if (child < 0) return;
    if (child == 0) {
        // System calls only: the parent has threads.
        int fd = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(1);
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) ::_exit(1);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) ::_exit(1);
        char reply[256];
        ::_exit(::recv(fd, reply, sizeof reply, 0) > 0 ? 0 : 1);
    }
    int status;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

void leave_desktop(const std::string& socket_path) {
    if (shut_connections(socket_path) > 0) fence(socket_path);
}

}  // namespace w32test
