// Feeds arbitrary frames to the desktop server's request handling, as several in-process
// connections would send them. The input is: one byte choosing how many connections there
// are (1 to 4), then records of a connection byte, a 2-byte little-endian length and that
// many bytes, each record handled as one datagram (header included, so headers are fuzzed
// too). Each connection has greeted the desktop first; all are dropped at the end, so what
// one input builds is taken down again before the next.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/proto/socket_io.h"
#include "platform/win/proto/wire.h"
#include "platform/win/server/desktop.h"

namespace wire = w32::wire;
namespace server = w32::server;

namespace {

constexpr std::size_t kMaxConnections = 4;

server::Desktop& desktop() {
    static server::Desktop* d = [] {
        server::Options options;
        options.screen_width = 640;
        options.screen_height = 480;
        return new server::Desktop(options);  // lives for the whole run, as a server would
    }();
    return *d;
}

void feed(server::ConnId conn, std::vector<uint8_t> bytes) {
    wire::Datagram datagram;
    datagram.bytes = std::move(bytes);
    desktop().handle_frame(conn, datagram);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    server::Desktop& d = desktop();
    std::size_t count = data[0] % kMaxConnections + 1;
    std::vector<server::ConnId> conns;
    for (std::size_t i = 0; i < count; ++i) {
        // Two threads of one process and others of their own, so per-process state is shared.
        int32_t pid = 1000 + static_cast<int32_t>(i / 2);
        int32_t tid = 2000 + static_cast<int32_t>(i);
        server::ConnId conn = d.add_connection(wire::UniqueFd(), pid, tid);
        conns.push_back(conn);
        // The last connection is the process's service thread, so journal hooks can be set.
        uint32_t role = i + 1 == count && count > 1 ? 1 : 0;
        wire::Writer hello(wire::Op::Hello, 1);
        hello.u32(role).i32(tid).str("fuzz.exe");
        feed(conn, hello.finish());
    }
    std::size_t pos = 1;
    while (pos + 3 <= size) {
        server::ConnId conn = conns[data[pos] % conns.size()];
        std::size_t length = data[pos + 1] | (std::size_t{data[pos + 2]} << 8);
        pos += 3;
        length = std::min({length, size - pos, wire::kMaxFrame});
        feed(conn, std::vector<uint8_t>(data + pos, data + pos + length));
        pos += length;
    }
    for (server::ConnId conn : conns) d.drop_connection(conn);
    return 0;
}
