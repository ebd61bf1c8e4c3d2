// The communications process's request handling, on a screen block of the test's own and a
// port that records what would go to the master and the pseudo-terminal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "agent_harness/screen_decoder.h"
#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/vt100/emulator.h"
#include "ttyagent/serve/key_records.h"
#include "ttyagent/serve/session_requests.h"
#include "ttyagent/serve/status_line.h"

namespace {

using namespace tq::ttyagent;

// Stands in for the master connection and the pseudo-terminal. It keeps each packet accepted, the
// bytes that would be typed and the report text, so tests can assert on all three after
// Session::handle.
class RecordingPort : public SessionPort {
  public:
    // Once gone_after is zero or more and that many packets are held, every later send returns
    // kGone and records nothing. With gone_after = 1 the screen header is kept and the first
    // stream packet is refused.
    SendOutcome send(const Packet &packet) override {
        if (gone_after >= 0 && static_cast<int>(sent.size()) >= gone_after)
            return SendOutcome::kGone;
        sent.push_back(packet);
        return SendOutcome::kSent;
    }
    // Appends rather than replaces, so typed holds everything typed so far in order; "q" and then
    // three "z" read back as "qzzz".
    void type(std::string_view bytes) override { typed += bytes; }
    void report(std::string_view text) override { reports += text; }

    std::vector<Packet> sent;
    std::string typed;
    std::string reports;
    int gone_after = -1;  // packets accepted before the master "goes"
};

class TerminalAgentRequests : public ::testing::Test {
  protected:
    // The emulator is local, but it writes into block_, which outlives it. Each test therefore
    // starts on a started screen showing "$ " on row 0, with the cursor in column 2.
    TerminalAgentRequests() {
        Emulator emulator(block_);
        emulator.start();
        emulator.feed("$ ");
    }

    // Builds a zero-filled packet: byte 0 is the running sequence, which wraps from 255 to 0
    // because it is a uint8_t, and byte 1 is the request code. The payload starts at byte 2 and is
    // cut at 510 bytes, so the copy never runs past byte 511.
    Packet request(std::uint8_t code, std::string_view payload = {}) {
        Packet packet{};
        packet[0] = sequence_++;
        packet[1] = code;
        if (!payload.empty())
            std::memcpy(&packet[2], payload.data(), std::min<std::size_t>(payload.size(), 510));
        return packet;
    }
    // Encodes text as 4-byte key records, each the character followed by three zero bytes, then
    // one all-zero record. A two-byte little-endian length that counts the terminator comes first.
    // "ls\r" gives 12 + 4 = 16 bytes, so the payload starts 16, 0. The low length byte is one
    // char, so the total must stay below 256.
    Packet keys(std::string_view text, std::uint8_t code = request::kKeys) {
        std::string records;
        for (char c : text) records += std::string{c, 0, 0, 0};
        records += std::string(4, '\0');
        std::string payload = {static_cast<char>(records.size()), 0};
        return request(code, payload + records);
    }
    // Every request in a fixture test runs against the same block_ and port_, so replies pile up
    // in port_.sent across calls.
    SendOutcome handle(Session &session, const Packet &packet) {
        return session.handle(packet, block_, port_);
    }
    // The screen in the packets sent since `first`.
    std::optional<agenttest::DecodedScreen> decoded(std::size_t first) {
        // Decodes the screen reply whose header is sent[first]. The callback hands out the packets
        // after it one by one and returns nullopt past the end. The check after decoding requires
        // the decoder to have used every one of them.
        std::size_t next = first + 1;
        std::string error;
        auto screen = agenttest::decode_screen(
            port_.sent.at(first),
            [&]() -> std::optional<Packet> {
                if (next >= port_.sent.size()) return std::nullopt;
                return port_.sent[next++];
            },
            error);
        EXPECT_EQ(next, port_.sent.size()) << "packets the master would never read";
        EXPECT_EQ(error, "");
        return screen;
    }

    // Zero-filled before the constructor runs the emulator over it; Session::handle reads the
    // image from here.
    ScreenBlock block_{};
    RecordingPort port_;
    std::uint8_t sequence_ = 0;
};

TEST_F(TerminalAgentRequests, RepliesCarryTheirOwnSequenceAndAnOffSequenceIsStillServed) {
    Session session("", "NAME");
    // Three hundred requests use sequences 0 to 255 and then 0 to 43. The reply at index 256
    // carries 0 again because each reply echoes byte 0 of its request.
    for (int i = 0; i < 300; ++i) handle(session, request(10));
    ASSERT_EQ(port_.sent.size(), 300u);
    EXPECT_EQ(port_.sent[0][0], 0);
    EXPECT_EQ(port_.sent[255][0], 255);
    EXPECT_EQ(port_.sent[256][0], 0);
    EXPECT_EQ(port_.reports, "");

    handle(session, keys("q"));  // sequence 300 % 256 = 44: in order
    // Every frame out of step is served; only the first of the connection is reported.
    for (std::uint8_t received : {99, 98, 97}) {
        // keys() still advances sequence_ to 45, 46 and 47, but byte 0 is overwritten. The session
        // expected 45 and got 99; the later 98 and 97 are also off but add no report.
        Packet off = keys("z");
        off[0] = received;
        handle(session, off);
    }
    EXPECT_EQ(port_.reports, "TA: recID is off.  Received 99 and expected 45\n");
    EXPECT_EQ(port_.typed, "qzzz");

    // A new master starts both sequences again, and its first slip is reported again.
    session.begin();
    // Clearing makes sent.back() the first reply to the new master, and resetting sequence_ keeps
    // the fixture in step with the session.
    port_.sent.clear();
    sequence_ = 0;
    handle(session, request(10));
    EXPECT_EQ(port_.sent.back()[0], 0);
    Packet off = request(10);
    off[0] = 7;
    handle(session, off);
    EXPECT_EQ(port_.reports, "TA: recID is off.  Received 99 and expected 45\n"
                             "TA: recID is off.  Received 7 and expected 1\n");
}

TEST_F(TerminalAgentRequests, AScreenReplyIsTheHeaderAndTheStream) {
    Session session("", "NAME");
    handle(session, request(request::kScreen));
    ASSERT_GE(port_.sent.size(), 2u);
    const Packet &header = port_.sent[0];
    // The header carries status 0 in byte 1, the cursor column in byte 2 and the row in byte 3.
    // Byte 10 is the password flag, which is 0 because this session has no password.
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(header[2], 2);  // cursor column after "$ "
    EXPECT_EQ(header[3], 0);
    EXPECT_EQ(header[4], 7);
    EXPECT_EQ(header[6], 10);
    EXPECT_EQ(header[10], 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(&header[90]), "STANDARD.TQK");
    // Rows and columns are two-byte little-endian fields at 506-507 and 509-510: 25 rows of 80
    // columns.
    EXPECT_EQ(header[506] | header[507] << 8, 25);
    EXPECT_EQ(header[508], '2');
    EXPECT_EQ(header[509] | header[510] << 8, 80);
    // The attribute pass is always one record: -2000, 7.
    EXPECT_EQ(port_.sent[1][1] | port_.sent[1][2] << 8, 0x10000 - 2000);
    EXPECT_EQ(port_.sent[1][3], 7);
    auto screen = decoded(0);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->row(0), "$");
}

TEST_F(TerminalAgentRequests, KeysAreTypedAndRepliedTo) {
    Session session("", "NAME");
    EXPECT_EQ(handle(session, keys("ls\r")), SendOutcome::kSent);
    EXPECT_EQ(port_.typed, "ls\r");
    // A key reply is a single packet whatever was typed: byte 1 is status 0, and byte 10 shows no
    // password is outstanding.
    ASSERT_EQ(port_.sent.size(), 1u);
    EXPECT_EQ(port_.sent[0][1], 0);
    EXPECT_EQ(port_.sent[0][10], 0);
}

// After a screen reply the send buffer holds stream data; byte 10 of the next reply must
// still say whether a password is needed, or the master fails correct typing.
TEST_F(TerminalAgentRequests, AKeyReplyAfterAScreenNeverClaimsAPassword) {
    Emulator emulator(block_);
    // Starts over from a fresh screen, so the image is "ab", then 255 "c", then blanks, not the
    // fixture's prompt.
    emulator.reset(true);
    // "ab" then 255 "c": the repeat count -255 (0x01 0xFF) lands on byte 10 of the packet.
    emulator.feed("ab" + std::string(255, 'c'));
    Session session("", "NAME");
    handle(session, request(request::kScreen));
    // The header plus one stream packet go out. The stream packet stays in the session's send
    // buffer, and the key reply below reuses it.
    ASSERT_EQ(port_.sent.size(), 2u);
    ASSERT_EQ(port_.sent.back()[10], 0x01);

    handle(session, keys("x"));
    EXPECT_EQ(port_.sent.back()[10], 0);
    EXPECT_EQ(port_.typed, "x");
    // Otherwise the reply is the buffer as last sent.
    EXPECT_EQ(port_.sent.back()[11], port_.sent[1][11]);
    // Code 77 is answered the same way as keys. It gets the buffer last sent with bytes 1 and 10
    // set to zero, and other bytes such as byte 6 unchanged.
    handle(session, request(77));
    EXPECT_EQ(port_.sent.back()[1], 0);
    EXPECT_EQ(port_.sent.back()[10], 0);
    EXPECT_EQ(port_.sent.back()[6], port_.sent[1][6]);
}

TEST_F(TerminalAgentRequests, PasswordRules) {
    Session session("Secret", "NAME");
    // No password yet: the header alone says so, and keys are not typed.
    handle(session, request(request::kScreen));
    // With a password required and none given, the header goes alone with byte 10 set to 1, and no
    // stream packets follow.
    ASSERT_EQ(port_.sent.size(), 1u);
    EXPECT_EQ(port_.sent[0][10], 1);
    handle(session, keys("rm -rf x\r"));
    EXPECT_EQ(port_.sent.back()[10], 1);
    EXPECT_EQ(port_.typed, "");
    // End keys are refused too: the reply carries the flag and nothing is stored for the
    // disconnect.
    handle(session, keys("later\r", request::kEndKeys));
    EXPECT_EQ(port_.sent.back()[10], 1);
    EXPECT_FALSE(session.take_end_keys());
    // Nor may the slave be locked, unlocked or renamed: status 1 and the flag, nothing done.
    for (std::uint8_t code : {request::kLock, request::kUnlock, request::kNewName}) {
        SCOPED_TRACE(static_cast<int>(code));
        handle(session, request(code, "JUNK"));
        EXPECT_EQ(port_.sent.back()[1], 1);
        EXPECT_EQ(port_.sent.back()[10], 1);
    }
    EXPECT_TRUE(session.advertising_wanted());
    EXPECT_EQ(session.sap_name(), "NAME");

    struct Case {
        std::string password;
        bool accepted;
    };
    // The comparison ignores letter case and needs the whole password with nothing more after it.
    // Only the 48-byte field is read.
    const std::vector<Case> cases = {
        {"SECRET", true},
        {"nope", false},
        {"secret", true},  // another letter case
        {"", false},
        {"Secre", false},
        {"Secrets", false},
        // Only the 48 bytes of the field count; what follows is another field.
        {std::string("Secret") + std::string(42, '\0') + "trailing", true},
        {std::string(48, 'S') + "ecret", false},
    };
    // Each case is first tried as a screen request, judged on the password it carries, so "nope"
    // right after "SECRET" is still refused. It is then tried as a password check, whose status is
    // 0 for right and 1 for wrong.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password);
        std::size_t first = port_.sent.size();
        handle(session, request(request::kScreen, c.password));
        EXPECT_EQ(port_.sent[first][10], c.accepted ? 0 : 1);
        // An accepted screen is the header and one stream packet, since the prompt screen fits one
        // packet; a refused one is the header only.
        EXPECT_EQ(port_.sent.size() - first, c.accepted ? 2u : 1u);
        handle(session, request(request::kPasswordCheck, c.password));
        EXPECT_EQ(port_.sent.back()[1], c.accepted ? 0 : 1);
    }

    // The last case was refused, so a correct screen request comes first to let the keys, the new
    // name and the lock through.
    handle(session, request(request::kScreen, "secret"));
    handle(session, keys("ok\r"));
    EXPECT_EQ(port_.typed, "ok\r");
    EXPECT_EQ(port_.sent.back()[10], 0);
    handle(session, request(request::kNewName, "GIVEN"));
    EXPECT_EQ(port_.sent.back()[1], 0);
    EXPECT_EQ(session.sap_name(), "GIVEN");
    handle(session, request(request::kLock));
    EXPECT_EQ(port_.sent.back()[1], 0);
    EXPECT_FALSE(session.advertising_wanted());

    // The next master has to give the password again.
    session.begin();
    // Nothing more is typed and byte 10 is 1 again: begin() drops the accepted password for the
    // next master.
    handle(session, keys("after\r"));
    EXPECT_EQ(port_.typed, "ok\r");
    EXPECT_EQ(port_.sent.back()[10], 1);
}

TEST_F(TerminalAgentRequests, WithoutAPasswordEveryScreenIsServed) {
    Session session("", "NAME");
    // With an empty password every screen request passes, whatever payload it carries, and so does
    // every password check.
    handle(session, request(request::kScreen, "anything"));
    EXPECT_EQ(port_.sent[0][10], 0);
    handle(session, request(request::kPasswordCheck, "anything"));
    EXPECT_EQ(port_.sent.back()[1], 0);
}

TEST_F(TerminalAgentRequests, EndKeysWaitForTheDisconnect) {
    Session session("", "NAME");
    handle(session, keys("first\r", request::kEndKeys));
    // A second end-keys request replaces the first, and neither is typed now. take_end_keys hands
    // the stored keys out once and returns nothing after that.
    handle(session, keys("echo bye\r", request::kEndKeys));
    EXPECT_EQ(port_.typed, "");
    EXPECT_EQ(port_.sent.back()[1], 0);
    EXPECT_EQ(session.take_end_keys(), "echo bye\r");
    EXPECT_FALSE(session.take_end_keys());
}

TEST_F(TerminalAgentRequests, LockAndUnlockSwitchAdvertising) {
    Session session("", "NAME");
    // Advertising starts wanted: lock turns it off, unlock turns it on, and kCleared leaves it as
    // it was.
    handle(session, request(request::kScreen));
    EXPECT_TRUE(session.advertising_wanted());
    struct Case {
        std::uint8_t code;
        bool advertising;
    };
    for (const Case &c : std::vector<Case>{{request::kLock, false},
                                           {request::kCleared, false},
                                           {request::kUnlock, true},
                                           {request::kCleared, true},
                                           {request::kLock, false}}) {
        handle(session, request(c.code));
        EXPECT_EQ(session.advertising_wanted(), c.advertising);
        const Packet &reply = port_.sent.back();
        // Unlike a key reply, these replies are zero in every byte after byte 0, even though the
        // screen request left stream data in the send buffer.
        for (std::size_t i = 1; i < reply.size(); ++i) ASSERT_EQ(reply[i], 0) << i;
    }
    // A new master does not undo a lock.
    session.begin();
    EXPECT_FALSE(session.advertising_wanted());
}

TEST_F(TerminalAgentRequests, ANewNameIsKeptToFortyNineCharacters) {
    Session session("", "NAME");
    handle(session, request(request::kNewName, "NEWNAME"));
    EXPECT_EQ(session.sap_name(), "NEWNAME");
    EXPECT_EQ(port_.sent.back()[1], 0);
    // Names are cut to 49 characters, both a new name from a request and one given to the
    // constructor.
    handle(session, request(request::kNewName, std::string(80, 'L')));
    EXPECT_EQ(session.sap_name(), std::string(49, 'L'));
    Session long_name("", std::string(60, 'Q'));
    EXPECT_EQ(long_name.sap_name().size(), 49u);
}

TEST_F(TerminalAgentRequests, AMasterThatGoesMidScreenStopsTheReply) {
    Session session("", "NAME");
    // The header goes out and the first stream packet is refused; the kGone from the port comes
    // back as the result of handle.
    port_.gone_after = 1;
    EXPECT_EQ(handle(session, request(request::kScreen)), SendOutcome::kGone);
    EXPECT_EQ(port_.sent.size(), 1u);
}

// Lengths come from the network: only records that lie whole inside the packet are typed.
TEST(TerminalAgentKeys, TheLengthNeverReachesPastThePacket) {
    struct Case {
        int length;
        std::size_t typed;
    };
    // A length is rounded up to whole 4-byte records, so 6 gives 2, covering bytes 4 to 11. It is
    // then capped at the 127 records that fit from byte 4 to the end of the packet, so 512 and
    // 65535 both give 127.
    const std::vector<Case> cases = {
        {0, 0},     {4, 1},     {6, 2},     {8, 2},       {484, 121},
        {504, 126}, {508, 127}, {512, 127}, {65535, 127},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        Packet request;
        // Filling with 'z' leaves no all-zero record in the packet. Each record types "z" because
        // a non-zero character wins over its scan code.
        request.fill('z');
        request[1] = 2;
        request[2] = static_cast<std::uint8_t>(c.length & 0xFF);
        request[3] = static_cast<std::uint8_t>(c.length >> 8);
        EXPECT_EQ(typed_bytes(request), std::string(c.typed, 'z'));
    }
}

TEST(TerminalAgentKeys, ScanCodesBecomeTerminalSequences) {
    const std::string esc = "\x1b";
    struct Case {
        std::uint8_t character;
        std::uint8_t scan;
        std::string bytes;
    };
    // A non-zero character is sent as itself. With character 0 the scan code picks the bytes:
    // several scan codes share one sequence (59, 94 and 104 all give ESC O P), and 83 gives DEL.
    // Unknown codes such as 1 and 200 give a lone ESC, and 0 with 0 gives nothing.
    const std::vector<Case> cases = {
        {'a', 30, "a"},       {'\r', 28, "\r"},     {4, 32, "\x04"},
        {'x', 83, "x"},  // a character wins over its scan code
        {0, 83, "\x7f"},      {0, 59, esc + "OP"},  {0, 68, esc + "OY"},
        {0, 94, esc + "OP"},  {0, 103, esc + "OY"}, {0, 104, esc + "OP"},
        {0, 113, esc + "OY"}, {0, 63, esc + "OT"},  {0, 133, esc + "OZ"},
        {0, 137, esc + "OZ"}, {0, 139, esc + "OZ"}, {0, 134, esc + "OA"},
        {0, 138, esc + "OA"}, {0, 140, esc + "OA"}, {0, 71, esc + "[H"},
        {0, 72, esc + "[A"},  {0, 73, esc + "[V"},  {0, 75, esc + "[D"},
        {0, 77, esc + "[C"},  {0, 79, esc + "[Y"},  {0, 80, esc + "[B"},
        {0, 81, esc + "[U"},  {0, 82, esc + "[2~"}, {0, 1, esc},
        {0, 200, esc},        {0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scan));
        EXPECT_EQ(key_bytes(c.character, c.scan), c.bytes);
    }
}

TEST(TerminalAgentStatus, TheStatusLineAndTheFirstRow) {
    // The name comes first, then the two values in brackets, split by a slash.
    EXPECT_EQ(status_text("SAPX", "00000000", "00007F190001"), "SAPX [00000000/00007F190001]");
    // A name from the network never reaches the terminal as a control sequence.
    EXPECT_EQ(status_text("A\x1b[2J\x9b", "0", "1"), "A?[2J? [0/1]");
    // ESC 7 saves the cursor and ESC [1;78H moves to row 1, column 78. The text is written, then
    // ESC 8 puts the cursor back where the program had it.
    EXPECT_EQ(status_line("abc"), "\0337\x1b[1;78Habc\0338");

    ScreenBlock block{};
    Emulator emulator(block);
    emulator.start();
    emulator.feed("top\x1b(0q");  // a line-drawing code (0x12) in the image
    std::string line = first_row_line(block);
    // The row is redrawn from column 1 with all 80 cells: "top", a blank where the line-drawing
    // code was, and 76 more blanks.
    EXPECT_EQ(line, "\0337\x1b[1;1Htop " + std::string(76, ' ') + "\0338");

    SharedSegment segment{};
    // Status text is cut to 83 characters and reads back as a NUL-terminated string.
    store_status_text(segment, std::string(100, 's'));
    EXPECT_EQ(std::string(segment.status_text.data()), std::string(83, 's'));
}

}  // namespace
