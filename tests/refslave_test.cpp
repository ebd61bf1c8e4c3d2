// The reference slave itself: its stream encoder against the packet rules and a decoder
// written from them, and its serving, scripting, faults and advertising seen from a plain
// TCP client and a UDP "directory" socket.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "refslave/ref_slave.h"
#include "refslave/unique_fd.h"

namespace {

using namespace tqtest::refslave;
constexpr int kBoundMs = 5000;

// ---- a tiny stream decoder, following the master's algorithm ---------------------------------

struct Image {
    std::vector<std::uint8_t> attributes;
    std::vector<std::uint8_t> text;
    bool ok = false;
    std::size_t packets_used = 0;
};

// Decodes both passes of `cells` cells from the packets `next` hands out; fails on a run
// beyond the image or a missing packet.
template <typename Next>
Image Decode(Next next, std::size_t cells, unsigned width) {
    Image image;
    image.attributes.assign(cells * width, 0);
    image.text.assign(cells, 0);
    std::optional<Frame> packet = next();
    std::size_t p = 1;
    auto boundary = [&] {
        if (p > 507) {
            packet = next();
            ++image.packets_used;
            p = 1;
        }
        return packet.has_value();
    };
    if (!packet) return image;
    image.packets_used = 1;
    std::vector<std::uint8_t> *dest = &image.attributes;
    std::size_t at = 0;
    unsigned multiplier = width;
    for (;;) {
        const auto count = static_cast<std::int16_t>(GetU16(*packet, p));
        p += 2;
        if (count == 0) {
            if (dest == &image.text) break;
            dest = &image.text;
            at = 0;
            multiplier = 1;
            if (!boundary()) return image;
            continue;
        }
        std::size_t bytes = static_cast<std::size_t>(std::abs(count)) * multiplier;
        if (at + bytes > dest->size()) return image;  // a run beyond the image
        if (count < 0) {
            std::fill_n(dest->begin() + static_cast<std::ptrdiff_t>(at), bytes, (*packet)[p]);
            at += bytes;
            ++p;
            if (!boundary()) return image;
        } else {
            if (!boundary()) return image;
            while (bytes > 0) {
                const std::size_t n = std::min(bytes, 508 - p);
                std::copy_n(packet->begin() + static_cast<std::ptrdiff_t>(p), n,
                            dest->begin() + static_cast<std::ptrdiff_t>(at));
                at += n;
                p += n;
                bytes -= n;
                if (!boundary()) return image;
            }
        }
    }
    image.ok = true;
    return image;
}

Image DecodeFrames(const std::vector<Frame> &frames, std::size_t cells, unsigned width) {
    std::size_t i = 0;
    return Decode(
        [&]() -> std::optional<Frame> {
            if (i < frames.size()) return frames[i++];
            return std::nullopt;
        },
        cells, width);
}

std::int16_t CountAt(const Frame &f, std::size_t offset) {
    return static_cast<std::int16_t>(GetU16(f, offset));
}

std::vector<std::uint8_t> Distinct(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 2 == 0 ? i % 251 : 0xFF);
    return bytes;
}

// ---- the packet rules at their boundaries -------------------------------------------------------

TEST(RefSlaveStream, TwoThousandEqualCellsTravelInOnePacket) {
    RefScreen screen = TextScreen({});
    screen.text.assign(25, std::string(80, 'A'));
    const std::vector<Frame> stream = EncodeStream(screen);
    ASSERT_EQ(stream.size(), 1u);
    const Frame &f = stream[0];
    EXPECT_EQ(CountAt(f, 1), -2000);
    EXPECT_EQ(f[3], 0x07);
    EXPECT_EQ(CountAt(f, 4), 0);
    EXPECT_EQ(CountAt(f, 6), -2000);
    EXPECT_EQ(f[8], 'A');
    EXPECT_EQ(CountAt(f, 9), 0);
}

struct BoundaryCase {
    const char *name;
    std::size_t literal;  // data bytes of a first literal record (count at 1-2, data from 3)
    bool then_repeat;     // a repeat record of 7 cells (0x42) follows the literal
    std::size_t packets;  // packets the stream must take
    std::size_t end_packet, end_at;        // where the first pass's end record lands
    std::size_t repeat_packet, repeat_at;  // and the second pass's one-cell repeat
};

// A literal, maybe a repeat, the end record; then a one-cell repeat and the end record.
TEST(RefSlaveStream, RecordsLandWhereTheRulesPutThem) {
    const BoundaryCase cases[] = {
        // 600 bytes from byte 3: bytes 3-507 (505 bytes), the other 95 at 1-95 of packet 2.
        {"literal continues at byte 1", 600, false, 2, 1, 96, 1, 98},
        // 504 bytes fill 3-506: the repeat's count is at 507-508, its data byte at 509.
        {"repeat count at 507", 504, true, 2, 1, 1, 1, 3},
        // 503 bytes fill 3-505: the end record at 506-507 must send the packet.
        {"end record at 506", 503, false, 2, 0, 506, 1, 1},
        // 502 bytes fill 3-504: the end record at 505-506, the next repeat at 507-509.
        {"end record at 505", 502, false, 2, 0, 505, 0, 507},
    };
    for (const BoundaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> data = Distinct(c.literal);
        StreamWriter w;
        w.Literal(static_cast<std::int16_t>(c.literal), data);
        if (c.then_repeat) w.Repeat(7, 0x42);
        w.End();
        w.Repeat(1, 'x');
        w.End();
        const std::vector<Frame> packets = w.Finish();
        ASSERT_EQ(packets.size(), c.packets);

        const std::size_t first = std::min<std::size_t>(c.literal, 505);
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + first, packets[0].begin() + 3));
        if (c.literal > 505) {
            EXPECT_TRUE(std::equal(data.begin() + 505, data.end(), packets[1].begin() + 1));
        }
        if (c.then_repeat) {
            EXPECT_EQ(CountAt(packets[0], 507), -7);
            EXPECT_EQ(packets[0][509], 0x42);
        }
        EXPECT_EQ(CountAt(packets[c.end_packet], c.end_at), 0);
        EXPECT_EQ(CountAt(packets[c.repeat_packet], c.repeat_at), -1);
        EXPECT_EQ(packets[c.repeat_packet][c.repeat_at + 2], 'x');

        // The master's decoder reads it back in step, using up every packet.
        const Image image = DecodeFrames(packets, c.literal + (c.then_repeat ? 7 : 0), 1);
        EXPECT_TRUE(image.ok);
        EXPECT_EQ(image.packets_used, packets.size());
    }
}

// Random screens of every attribute width survive the encoder and the master's decoder,
// and the stream uses up exactly the packets sent.
TEST(RefSlaveStream, EncodedScreensDecodeToTheImage) {
    std::mt19937 random(7);
    struct Shape {
        std::uint16_t rows, columns;
        unsigned width;
        int alphabet;  // small alphabets make runs, large ones literals
    };
    const Shape shapes[] = {{25, 80, 1, 2}, {25, 80, 1, 200}, {25, 80, 2, 3},   {50, 132, 4, 2},
                            {1, 1, 1, 1},   {0, 0, 2, 200},   {43, 80, 4, 256}, {100, 300, 1, 3}};
    for (const Shape &s : shapes) {
        SCOPED_TRACE(testing::Message() << s.rows << "x" << s.columns << " width " << s.width);
        RefScreen screen = TextScreen({});
        screen.rows = s.rows;
        screen.columns = s.columns;
        screen.machine_type = "PS55";
        screen.attribute_width = static_cast<std::uint8_t>(s.width);
        std::uniform_int_distribution<int> pick(0, s.alphabet - 1);
        for (int r = 0; r < screen.ImageRows(); ++r) {
            std::string row;
            std::vector<std::uint32_t> attrs;
            for (int c = 0; c < screen.ImageColumns(); ++c) {
                row.push_back(static_cast<char>('a' + pick(random) % 26));
                const auto a = static_cast<std::uint32_t>(pick(random));
                // Some uniform multi-byte cells, so repeats of wide cells occur too.
                attrs.push_back(a % 2 ? a * 0x01010101u : a);
            }
            screen.text.push_back(row);
            screen.attributes.push_back(attrs);
        }
        const std::vector<Frame> stream = EncodeStream(screen);
        const std::size_t cells =
            static_cast<std::size_t>(screen.ImageRows()) * screen.ImageColumns();
        const Image image = DecodeFrames(stream, cells, s.width);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(image.packets_used, stream.size());
        EXPECT_EQ(std::string(image.text.begin(), image.text.end()), screen.AllText());
        // A cell carries the attribute's low `width` bytes.
        const std::uint32_t mask = s.width >= 4 ? ~0u : (1u << (8 * s.width)) - 1;
        for (std::size_t i = 0; i < cells; ++i) {
            std::uint32_t a = 0;
            for (unsigned b = 0; b < s.width; ++b) {
                a |= static_cast<std::uint32_t>(image.attributes[i * s.width + b]) << (8 * b);
            }
            const auto row = static_cast<int>(i / static_cast<std::size_t>(screen.ImageColumns()));
            const auto column =
                static_cast<int>(i % static_cast<std::size_t>(screen.ImageColumns()));
            ASSERT_EQ(a, screen.Attribute(row, column) & mask) << "cell " << i;
        }
    }
}

// ---- a plain TCP master ----------------------------------------------------------------------

class Client {
  public:
    explicit Client(const std::string &ip) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(kSessionPort);
        inet_pton(AF_INET, ip.c_str(), &sa.sin_addr);
        connected_ = ::connect(fd_.get(), reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0;
        error_ = connected_ ? 0 : errno;
    }
    bool connected() const { return connected_; }
    int error() const { return error_; }

    void Send(std::uint8_t code, Frame request = {}) {
        request[0] = sequence_++;
        request[1] = code;
        ASSERT_EQ(::send(fd_.get(), request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(kFrameSize));
    }
    // One whole frame; nullopt at the end of the connection or after the bound.
    std::optional<Frame> Read() {
        Frame f{};
        std::size_t have = 0;
        while (have < kFrameSize) {
            pollfd p{fd_.get(), POLLIN, 0};
            if (::poll(&p, 1, kBoundMs) != 1) return std::nullopt;
            const ssize_t n = ::recv(fd_.get(), f.data() + have, kFrameSize - have, 0);
            if (n <= 0) return std::nullopt;
            have += static_cast<std::size_t>(n);
        }
        return f;
    }
    // True when the slave closed the connection (within the bound) with no frame pending.
    bool SeesClose() {
        pollfd p{fd_.get(), POLLIN, 0};
        if (::poll(&p, 1, kBoundMs) != 1) return false;
        char byte;
        return ::recv(fd_.get(), &byte, 1, 0) <= 0;
    }
    Image ReadScreen(const RefScreen &expected_shape) {
        const std::size_t cells =
            static_cast<std::size_t>(expected_shape.ImageRows()) * expected_shape.ImageColumns();
        return Decode([this] { return Read(); }, cells, expected_shape.StreamAttributeWidth());
    }

  private:
    UniqueFd fd_;
    bool connected_ = false;
    int error_ = 0;
    std::uint8_t sequence_ = 0;
};

Frame KeysRequest(const std::vector<std::array<std::uint8_t, 4>> &records) {
    Frame f{};
    PutU16(f, 2, static_cast<std::uint16_t>(4 * records.size()));
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::copy(records[i].begin(), records[i].end(), f.begin() + 4 + 4 * i);
    }
    return f;
}

TEST(RefSlaveServe, ScreenReplyIsTheHeaderAndTheStreamInStep) {
    RefScreen screen = TextScreen({"Hello", "", "  world"});
    screen.Paint(2, 2, 5, 0x70);
    screen.cursor_column = 7;
    screen.cursor_row = 2;
    screen.net_message = "hi";
    RefSlave slave({.address = "127.22.0.1", .screen = screen});
    Client master("127.22.0.1");
    ASSERT_TRUE(master.connected());
    for (int round = 0; round < 2; ++round) {  // a second screen proves the first left nothing
        master.Send(3);
        const auto header = master.Read();
        ASSERT_TRUE(header);
        EXPECT_EQ((*header)[0], 2 * round);  // the slave's own sequence, one per packet
        EXPECT_EQ((*header)[2], 7);
        EXPECT_EQ((*header)[3], 2);
        EXPECT_EQ((*header)[6], 2);
        EXPECT_EQ(GetText(*header, 7, 83), "hi");
        EXPECT_EQ(GetText(*header, 90, 256), "STANDARD.TQK");
        EXPECT_EQ(GetText(*header, 360, 40), "IBM");
        EXPECT_EQ((*header)[508], '2');
        EXPECT_EQ(GetU16(*header, 506), 25);
        EXPECT_EQ(GetU16(*header, 509), 80);
        const Image image = master.ReadScreen(screen);
        ASSERT_TRUE(image.ok);
        EXPECT_EQ(std::string(image.text.begin(), image.text.end()), screen.AllText());
        EXPECT_EQ(image.attributes[2 * 80 + 2], 0x70);
        EXPECT_EQ(image.attributes[2 * 80 + 7], 0x07);
    }
}

TEST(RefSlaveServe, RecordsEveryFrameWithItsConnection) {
    RefSlave slave({.address = "127.22.0.2"});
    for (int connection = 1; connection <= 2; ++connection) {
        Client master("127.22.0.2");
        ASSERT_TRUE(master.connected());
        Frame request{};
        request[511] = 0xA5;  // the whole frame is kept, not just the payload
        for (int i = 0; i < 257; ++i) {
            master.Send(15, request);
            ASSERT_TRUE(master.Read());
        }
    }
    const auto requests = slave.Requests();
    ASSERT_EQ(requests.size(), 514u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].connection, i < 257 ? 1 : 2);
        EXPECT_EQ(requests[i].sequence(), (i % 257) % 256);
        EXPECT_EQ(requests[i].frame[511], 0xA5);
    }
}

TEST(RefSlaveServe, TypedKeysDecodeAndChangeTheScreen) {
    RefSlave slave({.address = "127.22.0.3"});
    slave.OnKeys([](const KeyInput &in, RefScreen &s) { s.Type(in.text); });
    Client master("127.22.0.3");
    ASSERT_TRUE(master.connected());
    // 'h' 'i', Down (no character, scan 80), Alt+F10 (scan 113 with Alt), the closing key 0.
    master.Send(
        2, KeysRequest(
               {{'h', 35, 0, 0}, {'i', 23, 0, 0}, {0, 80, 0, 0}, {0, 113, 8, 0}, {0, 0, 0, 0}}));
    const auto reply = master.Read();
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)[1], 0);
    EXPECT_EQ(slave.DecodeKeys(slave.Requests().at(0).frame).keys,
              (std::vector<int>{'h', 'i', 276, 615}));
    master.Send(3);
    ASSERT_TRUE(master.Read());
    const Image image = master.ReadScreen(slave.Screen());
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(std::string(image.text.begin(), image.text.begin() + 3), "hi ");
}

TEST(RefSlaveServe, AnswersWithScreensBeforeTheFinalReply) {
    RefSlave slave({.address = "127.22.0.4"});
    slave.SetKeyReply({.screens_first = 2, .screen_status = 2});
    Client master("127.22.0.4");
    ASSERT_TRUE(master.connected());
    master.Send(2, KeysRequest({{'a', 30, 0, 0}, {0, 0, 0, 0}}));
    for (int i = 0; i < 2; ++i) {
        const auto header = master.Read();
        ASSERT_TRUE(header);
        EXPECT_EQ((*header)[1], 2);
        ASSERT_TRUE(master.ReadScreen(slave.Screen()).ok);
    }
    const auto final_reply = master.Read();
    ASSERT_TRUE(final_reply);
    EXPECT_EQ((*final_reply)[1], 0);
}

TEST(RefSlaveServe, RawRepliesGoOutAsGiven) {
    RefSlave slave({.address = "127.22.0.5"});
    Frame hostile{};
    hostile[0] = 0x99;
    PutU16(hostile, 506, 65535);
    hostile[505] = 3;
    std::fill(hostile.begin() + 90, hostile.end(), 'K');  // no NUL anywhere
    slave.QueueRawReply({hostile}, 3);
    Client master("127.22.0.5");
    ASSERT_TRUE(master.connected());
    master.Send(9);  // not a 3: answered by the script
    ASSERT_TRUE(master.Read());
    master.Send(3);
    EXPECT_EQ(master.Read(), hostile);
}

TEST(RefSlaveServe, FaultsCloseWhereTheyAreCued) {
    struct Case {
        Fault fault;
        std::size_t whole_frames;  // frames the master gets before the close
    };
    const Case cases[] = {
        {{FaultKind::kCloseBeforeReply}, 0},
        {{FaultKind::kCloseAfterPackets, 3, 1}, 1},
        {{FaultKind::kClosePartialPacket, 3, 1, 100}, 1},
    };
    RefSlave slave({.address = "127.22.0.6"});
    int connection = 0;
    for (const Case &c : cases) {
        Client master("127.22.0.6");
        ASSERT_TRUE(master.connected());
        ASSERT_TRUE(slave.WaitForConnections(++connection));
        slave.InjectFault(c.fault);
        master.Send(3);
        for (std::size_t i = 0; i < c.whole_frames; ++i) EXPECT_TRUE(master.Read());
        EXPECT_FALSE(master.Read());  // a partial frame never completes
        ASSERT_TRUE(slave.WaitForDisconnect());
    }
}

TEST(RefSlaveServe, RefusesUntilListening) {
    RefSlave slave({.address = "127.22.0.7", .listen = false});
    Client refused("127.22.0.7");
    EXPECT_FALSE(refused.connected());
    EXPECT_EQ(refused.error(), ECONNREFUSED);
    slave.SetListening(true);
    Client master("127.22.0.7");
    EXPECT_TRUE(master.connected());
}

TEST(RefSlaveServe, ConsoleScriptAnswersQueriesAndSwitches) {
    RefSlave slave({.address = "127.22.0.8"});
    slave.SetConsole({.screens = {{"Console", "SERVER.ZVX", 0, 0}, {"Monitor", "MON.ZVX", 2, 1}},
                      .missing_reason = 3});
    Client master("127.22.0.8");
    ASSERT_TRUE(master.connected());
    auto ask = [&](std::uint8_t code, const char *name) {
        Frame f{};
        PutCString(f, 2, name, 80);
        master.Send(code, f);
        return master.Read().value_or(Frame{});
    };
    struct Step {
        std::uint8_t code;
        const char *name;
        std::uint8_t status;
        std::uint8_t reason;
    };
    const Step steps[] = {
        {16, "Monitor", 0, 3},  // appears after one query
        {16, "Monitor", 1, 0}, {16, "Nothing", 0, 3}, {6, "Monitor", 1, 0}, {6, "Nothing", 0, 3},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << int{s.code} << " " << s.name);
        const Frame reply = ask(s.code, s.name);
        EXPECT_EQ(reply[1], s.status);
        EXPECT_EQ(reply[106], s.reason);
    }
    master.Send(3);
    const auto header = master.Read();
    ASSERT_TRUE(header);
    EXPECT_EQ((*header)[400], 1);
    EXPECT_EQ(GetText(*header, 401, 80), "Monitor");
    EXPECT_EQ(GetText(*header, 481, 20), "MON.ZVX");
    EXPECT_EQ((*header)[500], 2);
    ASSERT_TRUE(master.ReadScreen(slave.Screen()).ok);
    const Frame next = ask(7, "");
    EXPECT_EQ(GetText(next, 2, 80), "Console");  // cycles back to the first
}

TEST(RefSlaveServe, PasswordGuardsScreensAndKeys) {
    RefSlave slave({.address = "127.22.0.9"});
    slave.SetPassword("Secret");
    Client master("127.22.0.9");
    ASSERT_TRUE(master.connected());
    auto with_password = [](const char *password) {
        Frame f{};
        PutCString(f, 2, password, 48);
        return f;
    };
    struct Step {
        std::uint8_t code;
        const char *password;
        std::size_t byte;  // the reply byte that tells
        std::uint8_t value;
    };
    const Step steps[] = {
        {2, "", 10, 1},        // keys before any password: refused
        {34, "wrong", 1, 1},   // refused
        {3, "", 10, 1},        // screen without one: flagged
        {34, "SECRET", 1, 0},  // accepted, ignoring case
        {2, "", 10, 0},        // now keys are typed
        {3, "secret", 10, 0},  // and screens are not flagged
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << int{s.code} << " '" << s.password << "'");
        master.Send(s.code, s.code == 2 ? KeysRequest({{0, 0, 0, 0}}) : with_password(s.password));
        const auto reply = master.Read();
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)[s.byte], s.value);
        if (s.code == 3) {
            ASSERT_TRUE(master.ReadScreen(slave.Screen()).ok);
        }
    }
}

TEST(RefSlaveKeys, RecordsMapBackToKeyCodes) {
    const auto table = KeyboardTable::Load(TQ_TEST_BIN_DIR "/STANDARD.TQK");
    ASSERT_TRUE(table);
    struct Case {
        std::uint8_t character, scan;
        std::uint16_t shift;
        int code;
    };
    const Case cases[] = {
        {0, 0, 0x08, 0},    // the closing record, whatever the shift state
        {'a', 30, 0, 'a'},  // a plain character
        {'A', 30, 1, 'A'},  // a shifted character stays plain (not Shift+'a')
        {13, 28, 0, 13},    // Enter (key 10 is typed as 13)
        {0, 72, 0, 274},    // Up
        {0, 113, 8, 615},   // Alt+F10
        {0, 15, 4, 1006},   // Ctrl+Shift+Tab has no entry: the plain key plus Ctrl
        {200, 0, 0, 200},   // an empty entry below 256: the code is the character
        {0, 250, 0, -1},    // nothing sends this
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(table->KeyCode(c.character, c.scan, c.shift), c.code);
        if (c.code > 0) {
            EXPECT_TRUE(table->IsKey(c.character, c.scan, c.shift, c.code));
        }
    }
    EXPECT_FALSE(table->IsKey(0, 113, 0, 615));  // Alt+F10 without the Alt bit
}

// ---- advertising --------------------------------------------------------------------------

class Directory {
  public:
    explicit Directory(const std::string &ip) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(kSapPort);
        inet_pton(AF_INET, ip.c_str(), &sa.sin_addr);
        bound_ = ::bind(fd_.get(), reinterpret_cast<sockaddr *>(&sa), sizeof sa) == 0;
    }
    bool bound() const { return bound_; }
    // The next datagram and its source, or nullopt after the bound.
    std::optional<std::pair<std::string, sockaddr_in>> Next() {
        pollfd p{fd_.get(), POLLIN, 0};
        if (::poll(&p, 1, kBoundMs) != 1) return std::nullopt;
        char buffer[256];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd_.get(), buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr *>(&from), &length);
        if (n < 0) return std::nullopt;
        return std::pair{std::string(buffer, static_cast<std::size_t>(n)), from};
    }
    // Skips repeated advertisements until one with these hops arrives.
    std::optional<std::string> NextWithHops(int hops) {
        for (int i = 0; i < 50; ++i) {
            auto d = Next();
            if (!d) return std::nullopt;
            if (d->first.size() == kAdvertSize && static_cast<unsigned char>(d->first[65]) == hops)
                return d->first;
        }
        return std::nullopt;
    }

  private:
    UniqueFd fd_;
    bool bound_ = false;
};

TEST(RefSlaveAdvertising, AdvertisesUntilLockedAndAgainAfterUnlock) {
    Directory directory("127.22.1.1");
    ASSERT_TRUE(directory.bound());
    const std::string name = "REF_LINUX_0000000000000000007F160102";
    RefSlave slave({.address = "127.22.1.2",
                    .sap_name = name,
                    .sap_destination = "127.22.1.1",
                    .sap_interval = std::chrono::milliseconds(50)});
    const auto first = directory.Next();
    ASSERT_TRUE(first);
    const std::string &a = first->first;
    ASSERT_EQ(a.size(), kAdvertSize);
    const std::string expected_head("\x00\x02\x02\x22", 4);
    EXPECT_EQ(a.substr(0, 4), expected_head);
    EXPECT_EQ(a.substr(4, 48), name + std::string(48 - name.size(), '\0'));
    EXPECT_EQ(a.substr(52, 14), std::string("\x00\x00\x00\x00\x00\x00\x7F\x16\x01\x02\x90\x22"
                                            "\x00\x00",
                                            14));
    EXPECT_EQ(ntohs(first->second.sin_port), kAdvertPort);
    EXPECT_EQ(first->second.sin_addr.s_addr, inet_addr("127.22.1.2"));

    Client master("127.22.1.2");
    ASSERT_TRUE(master.connected());
    master.Send(8);
    ASSERT_TRUE(master.Read());
    EXPECT_TRUE(slave.Locked());
    EXPECT_TRUE(directory.NextWithHops(kHopsWithdraw));

    Frame rename{};
    PutCString(rename, 2, "RENAMED", 50);
    master.Send(21, rename);
    master.Send(9);
    ASSERT_TRUE(master.Read());
    ASSERT_TRUE(master.Read());
    EXPECT_FALSE(slave.Locked());
    master = Client("127.22.1.2");  // leave; the slave serves the next master
    ASSERT_TRUE(slave.WaitForConnections(2));
    const auto again = directory.NextWithHops(0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->substr(4, 8), std::string("RENAMED\0", 8));

    slave.Stop();
    EXPECT_TRUE(directory.NextWithHops(kHopsWithdraw));
}

}  // namespace
