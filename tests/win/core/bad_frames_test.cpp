// Frames from outside: whatever a client sends, the desktop answers with an error or drops
// that client, and goes on serving the others.
#include "platform/win/proto/socket_io.h"
#include "platform/win/proto/wire.h"
#include "support/private_desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

using namespace w32::wire;

class RawClient {
  public:
    explicit RawClient(const std::string& path) : socket_(connect_desktop(path.c_str())) {}
    bool connected() const { return static_cast<bool>(socket_); }
    void send(std::vector<uint8_t> frame) {
        send_frame(socket_.get(), frame, {}, false);
    }
    // The next reply's status, or -1 when the desktop closed the connection or said nothing
    // within a bound.
    int status() {
        pollfd p{socket_.get(), POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return -1;
        Datagram d;
        if (receive_frame(socket_.get(), d, false) != IoResult::Done) return -1;
        Header h;
        if (!parse_header(d.bytes, h) || d.bytes.size() < kHeaderSize + 4) return -1;
        uint32_t s;
        std::memcpy(&s, d.bytes.data() + kHeaderSize, 4);
        return static_cast<int>(s);
    }
    bool hello() {
        Writer w(Op::Hello, 1);
        w.u32(0).i32(::getpid()).str("raw");
        send(w.finish());
        return status() == 0;
    }
    int fd() const { return socket_.get(); }

  private:
    UniqueFd socket_;
};

bool desktop_serves(const std::string& path) {
    RawClient probe(path);
    if (!probe.hello()) return false;
    Writer w(Op::GetForeground, 2);
    probe.send(w.finish());
    return probe.status() == 0;
}

TEST(DesktopBadInput, MalformedRequestsGetAnErrorAndTheDesktopGoesOn) {
    w32test::PrivateDesktop desktop;
    RawClient client(desktop.socket_path());
    ASSERT_TRUE(client.hello());
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
        int status;
    };
    std::vector<Case> cases;
    {
        Writer w(Op::CreateWindow, 2);
        w.u32(0xFFFFFFF0u);  // a class name longer than the frame
        cases.push_back({"forged string length", w.finish(), static_cast<int>(Status::BadFrame)});
    }
    {
        Writer w(Op::WindowInfo, 3);
        w.u32(0x7777);
        cases.push_back({"unknown window", w.finish(), static_cast<int>(Status::NoWindow)});
    }
    {
        Writer w(Op::Send, 4);
        w.u32(0x12345).u32(0x400).u64(0).i64(0).u32(0).bytes({});
        cases.push_back({"send to nobody", w.finish(), static_cast<int>(Status::NoWindow)});
    }
    {
        Writer w(Op::SetWindowPos, 5);
        w.u32(1);  // truncated
        cases.push_back({"truncated", w.finish(), static_cast<int>(Status::BadFrame)});
    }
    {
        Writer w(static_cast<Op>(0x77), 6);
        cases.push_back({"unknown request", w.finish(), static_cast<int>(Status::Unknown)});
    }
    {
        Writer w(Op::Hello, 7);
        w.u32(0).i32(1).str("again");
        cases.push_back({"second hello", w.finish(), static_cast<int>(Status::BadFrame)});
    }
    for (auto& c : cases) {
        client.send(c.frame);
        EXPECT_EQ(client.status(), c.status) << c.what;
    }
    EXPECT_TRUE(desktop_serves(desktop.socket_path()));
}

TEST(DesktopBadInput, AClientThatKeepsSendingGarbageIsDropped) {
    w32test::PrivateDesktop desktop;
    RawClient client(desktop.socket_path());
    ASSERT_TRUE(client.hello());
    std::vector<uint8_t> lying(32, 0xAB);  // its length field disagrees with its size
    std::vector<uint8_t> oversized(kMaxFrame + 100, 0);
    for (int i = 0; i < 20; ++i) client.send(i % 2 ? lying : oversized);
    // Dropped: the connection ends (no reply ever comes for garbage).
    EXPECT_EQ(client.status(), -1);
    EXPECT_TRUE(desktop_serves(desktop.socket_path()));
}

TEST(DesktopBadInput, AClientThatStopsReadingIsDisconnected) {
    w32test::PrivateDesktop desktop;
    RawClient client(desktop.socket_path());
    ASSERT_TRUE(client.hello());
    // Requests whose answers it never reads, until the desktop gives up on it: then the
    // connection is closed under it.
    Writer w(Op::CtlTree, 9);
    std::vector<uint8_t> frame = w.finish();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    IoResult last = IoResult::Done;
    while (last != IoResult::Closed && last != IoResult::Failed && std::chrono::steady_clock::now() < deadline) {
        last = send_frame(client.fd(), frame, {}, true);
        if (last == IoResult::WouldBlock) {
            pollfd p{client.fd(), POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
    EXPECT_EQ(last, IoResult::Closed);
    EXPECT_TRUE(desktop_serves(desktop.socket_path()));
}

}  // namespace
