// Typing on a reference slave: the key records sent byte for byte, shift handling and Caps
// Lock, the typing replies (refusals, password, screens while typing), the workstation
// requests and the limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master_fixture.h"
#include "refslave/ref_slave.h"
#include "tqmaster.h"
#include "tqmaster/core/master_state.h"

namespace {

using namespace tqtest::refslave;

// Fixture for typing tests. It adds two helpers that turn the requests recorded by the reference
// slave back into key records, so each test can compare records instead of raw bytes.
class Keys : public tqtest::MasterFixture {
  protected:
    // The records of the last typing request (code 2, 4 or 10) as (character, scan, shift).
    static std::vector<std::array<int, 3>> Records(const Frame &frame) {
        std::vector<std::array<int, 3>> records;
        int length = GetU16(frame, 2);
        // The record count comes from the 16-bit length at offset 2, and records start at offset
        // 4, four bytes each. For example, length 8 gives records at offsets 4 and 8. The loop
        // also stops at byte 512, so a length larger than the frame cannot walk past it.
        for (int at = 4; at + 4 <= 4 + length && at + 4 <= 512; at += 4)
            records.push_back({frame[at], frame[at + 1], GetU16(frame, at + 2)});
        return records;
    }
    // Returns the newest recorded request with this code, or an empty Frame when the slave
    // recorded none.
    Frame LastRequest(RefSlave &slave, std::uint8_t code) {
        auto requests = slave.RequestsWithCode(code);
        return requests.empty() ? Frame{} : requests.back().frame;
    }
};

using Recs = std::vector<std::array<int, 3>>;

// Each case makes one typing call and decodes the code-2 request it produced. Every text ends with
// a key-zero record, so "a" gives two records and a length of 8.
TEST_F(Keys, TextsBecomeKeyRecordsEndedByKeyZero) {
    RefSlave slave({.address = "127.23.12.1"});
    ASSERT_GE(Attach("127.23.12.1"), 0);
    struct Case {
        const char *name;
        short (*type)();
        Recs expected;
    };
    const Case cases[] = {
        {"\"a\" sends L = 8", [] { return tqSimpleType("a"); }, {{'a', 30, 0}, {0, 0, 0}}},
        {"shifted characters",
         [] { return tqSimpleType("A!"); },
         {{'A', 30, 1}, {'!', 2, 1}, {0, 0, 0}}},
        {"a formatted text",
         [] { return tqSimpleType("%d%%", 5); },
         {{'5', 6, 0}, {'%', 6, 1}, {0, 0, 0}}},
        {"tqEnter adds the line end, typed as Enter",
         [] { return tqEnter("ls"); },
         {{'l', 38, 0}, {'s', 31, 0}, {13, 28, 0}, {0, 0, 0}}},
        {"key code 10 is typed as 13",
         [] { return tqSimpleTypeInt(10); },
         {{13, 28, 0}, {0, 0, 0}}},
        {"a named key", [] { return tqTypeInt(KEY_F4); }, {{0, 62, 0}, {0, 0, 0}}},
        {"codes past the table are empty",
         [] { return tqSimpleTypeInt(5000); },
         {{0, 0, 0}, {0, 0, 0}}},
        {"empty entry below 256 sends the code",
         [] { return tqSimpleTypeInt(200); },
         {{200, 0, 0}, {0, 0, 0}}},
        {"three times",
         [] { return tqMultipleTypeInt('z', 3); },
         {{'z', 44, 0}, {'z', 44, 0}, {'z', 44, 0}, {0, 0, 0}}},
    };
    // Clearing before each case makes sure LastRequest sees only this case's frame and not one
    // left over from an earlier case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        slave.ClearRequests();
        ASSERT_EQ(c.type(), 0) << Errors();
        Frame frame = LastRequest(slave, 2);
        // The length field counts bytes, four per record, terminator included. For example, "A!"
        // gives three records and a length of 12.
        EXPECT_EQ(GetU16(frame, 2), 4 * c.expected.size());
        EXPECT_EQ(Records(frame), c.expected);
    }
    // Texts typed with tqType fetch the screen after the keys; tqSimpleType does not.
    slave.ClearRequests();
    ASSERT_EQ(tqType("x"), 0);
    ASSERT_EQ(tqType("%s", ""), 0) << "an empty text does nothing";
    // Waits until both requests have been recorded before counting them.
    ASSERT_TRUE(slave.WaitForRequests(2));
    auto requests = slave.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].code(), 2);
    EXPECT_EQ(requests[1].code(), 3);
}

// 120 keys is the limit. The accepted text sends 121 records, the terminator included, so the
// length is 484. One key more is refused with errno 1015, both for texts and for repeat counts.
TEST_F(Keys, LongestTextAndCount) {
    RefSlave slave({.address = "127.23.12.2"});
    ASSERT_GE(Attach("127.23.12.2"), 0);
    slave.ClearRequests();
    std::string longest(120, 'k');
    EXPECT_EQ(tqSimpleType("%s", longest.c_str()), 0);
    EXPECT_EQ(GetU16(LastRequest(slave, 2), 2), 4 * 121);
    EXPECT_EQ(tqSimpleType("%s", (longest + "k").c_str()), -1);
    EXPECT_EQ(tqGetErrno(), 1015);
    EXPECT_EQ(tqMultipleTypeInt('k', 121), -1);
    EXPECT_EQ(tqGetErrno(), 1015);
    EXPECT_EQ(tqSetTerminateString("%s", (longest + "k").c_str()), -1);
    // Only the accepted 120-key text reached the slave. Each refused call fails before anything is
    // sent.
    EXPECT_EQ(slave.RequestsWithCode(2).size(), 1u) << "nothing sent for refused texts";
    EXPECT_NE(Errors().find("at most 120 keys"), std::string::npos);
}

// The shift word holds flags, as the case names show: 0x01 for Shift, 0x04 for Ctrl, 0x08 for Alt
// and 0x40 for Caps Lock. Entry 765 is 700 + 'A', so it sits in the Ctrl range.
TEST_F(Keys, ShiftFlagsAndCapsLock) {
    RefSlave slave({.address = "127.23.12.3"});
    ASSERT_GE(Attach("127.23.12.3"), 0);
    struct Case {
        const char *name;
        short (*type)();
        std::array<int, 3> first;
    };
    const Case cases[] = {
        {"Ctrl with 'A' uses entry 765",
         [] { return tqSimpleShiftTypeInt(0x04, 'A'); },
         {1, 30, 4}},
        {"Ctrl with an empty entry keeps the key and adds the flag",
         [] { return tqSimpleShiftTypeInt(0x04, '1'); },
         {'1', 2, 4}},
        {"Shift with a listed character does not add a second Shift",
         [] { return tqSimpleShiftTypeInt(0x02, '!'); },
         {'!', 2, 2}},
        {"Alt range", [] { return tqSimpleShiftTypeInt(0x08, KEY_F10); }, {0, 113, 8}},
        {"Shift range", [] { return tqShiftTypeInt(0x01, '1'); }, {'!', 2, 1}},
        {"Caps Lock: listed capital without Shift",
         [] {
             // The shift state set here carries over into the cases below it. The Caps Lock cases
             // therefore depend on their order in the array.
             tqSetShiftState(0x40);
             return tqSimpleTypeInt('A');
         },
         {'A', 30, 0x40}},
        {"Caps Lock: lower-case letter with Shift",
         [] { return tqSimpleTypeInt('a'); },
         {'a', 30, 0x41}},
        {"Caps Lock: digits unchanged", [] { return tqSimpleTypeInt('1'); }, {'1', 2, 0x40}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        slave.ClearRequests();
        ASSERT_EQ(c.type(), 0) << Errors();
        Recs records = Records(LastRequest(slave, 2));
        // Each single key produces its own record plus the key-zero terminator.
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0], c.first);
    }
    // Clears Caps Lock so that later tests start with an empty shift state.
    tqSetShiftState(0);
}

// Each slave reply is tried against three kinds of typing call. A refusal with reason 1 maps to
// 1009, any other reason maps to 1111, and a password flag maps to 1140. Screens that arrive
// before the final reply still give success.
TEST_F(Keys, TypingReplies) {
    RefSlave slave({.address = "127.23.12.4"});
    ASSERT_GE(Attach("127.23.12.4"), 0);
    struct Case {
        const char *name;
        KeyReply reply;
        short error;
    };
    const Case cases[] = {
        {"refused, reason 1", {.status = 1, .text = "keyboard locked", .reason = 1}, 1009},
        {"refused, other reason", {.status = 1, .text = "busy", .reason = 7}, 1111},
        {"password required", {.password_flag = 1}, 1140},
        {"screens while typing", {.screens_first = 2}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        slave.SetKeyReply(c.reply);
        // The unary + turns each captureless lambda into a plain function pointer, so the braced
        // list has a single element type.
        for (auto type : {+[] { return tqSimpleType("ab"); }, +[] { return tqSimpleTypeInt('a'); },
                          +[] { return tqMultipleTypeInt('a', 2); }}) {
            // Resetting errno first makes the check of error 0 on success meaningful, since a
            // failure from an earlier case would otherwise still be visible.
            tqSetErrno(0);
            EXPECT_EQ(type(), c.error ? -1 : 0);
            EXPECT_EQ(tqGetErrno(), c.error);
        }
        // After the typing reply, a fresh screen request must return the new screen. This shows
        // the master read the whole reply and is still in step with the slave.
        slave.SetKeyReply({});
        slave.SetScreen(TextScreen({"next"}));
        ASSERT_EQ(tqGetScreen(), 0) << "in step after the typing reply";
        EXPECT_EQ(std::string(tqGetScreenText(), 4), "next");
    }
    // The refusal text sent by the slave is included in the logged message.
    EXPECT_NE(Errors().find("The slave refused the request: keyboard locked"), std::string::npos);
    // The screens that came while typing reached the image.
    slave.SetKeyReply({.screens_first = 1});
    // The slave writes the typed text onto its screen and sends that screen before the final
    // reply. The image therefore shows "typed" without any separate tqGetScreen call.
    slave.OnKeys([](const KeyInput &in, RefScreen &s) { s.Write(0, 0, in.text); });
    ASSERT_EQ(tqSimpleType("typed"), 0);
    EXPECT_EQ(std::string(tqGetScreenText(), 5), "typed");

    // A refused screen among them fails the typing, and the final reply is still read.
    RefScreen bad = TextScreen({"bad"});
    // This machine type combined with attribute width 3 makes the master refuse the screen. The
    // typing call then fails with 1146.
    bad.machine_type = "PS55";
    bad.attribute_width = 3;
    slave.SetScreen(bad);
    EXPECT_EQ(tqSimpleType("k"), -1);
    EXPECT_EQ(tqGetErrno(), 1146);
    slave.SetKeyReply({});
    slave.SetScreen(TextScreen({"fine"}));
    // Succeeds only if the refused typing call still consumed its final reply.
    ASSERT_EQ(tqGetScreen(), 0);
    EXPECT_EQ(std::string(tqGetScreenText(), 4), "fine");
}

// Covers delayed typing (code 10), the hardware delay (code 19) and keyboard modes. It also covers
// how a keyboard mode reported by the slave and a slave of type 10 change typing.
TEST_F(Keys, WorkstationRequests) {
    RefSlave slave({.address = "127.23.12.5"});
    ASSERT_GE(Attach("127.23.12.5"), 0);
    slave.ClearRequests();
    ASSERT_EQ(tqDelayTypeInt('a', 1000), 0);
    Frame delayed = LastRequest(slave, 10);
    EXPECT_EQ(delayed[2], 'a');
    EXPECT_EQ(delayed[3], 30);
    // The delay is sent in timer ticks: 1000 ms at 18.2 Hz is 18.2 ticks, which is sent as 18.
    EXPECT_EQ(GetU32(delayed, 4), 18u) << "1000 ms in 18.2 Hz timer ticks";

    EXPECT_EQ(tqGetSlaveHardwareDelay(), 1);
    ASSERT_EQ(tqSetSlaveHardwareDelay(0), 0);
    // The request carries the 0 as given, even though the stored value stays 1.
    EXPECT_EQ(GetU32(LastRequest(slave, 19), 2), 0u);
    EXPECT_EQ(tqGetSlaveHardwareDelay(), 1) << "0 is stored as 1";
    ASSERT_EQ(tqSetSlaveHardwareDelay(7), 0);
    // Mode m is sent as request code 17 + m, so modes 0, 1 and 2 use codes 17, 18 and 19. Each
    // mode request is followed by a screen request.
    for (short mode : {1, 2, 0}) {
        SCOPED_TRACE(mode);
        slave.ClearRequests();
        ASSERT_EQ(tqSetSlaveKeyboardMode(mode), 0);
        auto requests = slave.Requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].code(), 17 + mode);
        if (mode == 1) {
            // The mode-1 request carries the hardware delay of 7 that was set above.
            EXPECT_EQ(GetU32(requests[0].frame, 2), 7u);
        }
        EXPECT_EQ(requests[1].code(), 3) << "the new mode comes with the screen";
        EXPECT_EQ(tqGetSlaveKeyboardMode(), mode);
    }
    EXPECT_EQ(tqSetSlaveKeyboardMode(3), -1);
    EXPECT_EQ(tqGetErrno(), 1096);

    // In keyboard mode 1 the slave's shift state replaces the master's.
    RefScreen mode1 = TextScreen({""});
    mode1.keyboard_mode = 1;
    mode1.shift_state = 0x0004;
    slave.SetScreen(mode1);
    ASSERT_EQ(tqGetScreen(), 0);
    slave.ClearRequests();
    // In mode 1, code 765 folds onto 'A'. 'A' is a listed character and gets Shift (0x01), which
    // is then combined with the slave's Ctrl (0x04) to give 0x05.
    ASSERT_EQ(tqSimpleTypeInt(700 + 'A'), 0) << "folded onto 'A' in mode 1";
    EXPECT_EQ(Records(LastRequest(slave, 2))[0], (std::array<int, 3>{'A', 30, 0x05}));

    RefScreen unix_host = TextScreen({"$ "});
    // A slave of type 10 refuses delayed typing and keyboard-mode changes with 1144.
    unix_host.slave_type = 10;
    slave.SetScreen(unix_host);
    ASSERT_EQ(tqGetScreen(), 0);
    for (auto call :
         {+[] { return tqDelayTypeInt('a', 10); }, +[] { return tqSetSlaveKeyboardMode(0); }}) {
        EXPECT_EQ(call(), -1);
        EXPECT_EQ(tqGetErrno(), 1144);
    }
}

TEST_F(Keys, TerminateString) {
    RefSlave slave({.address = "127.23.12.6"});
    ASSERT_GE(Attach("127.23.12.6"), 0);
    // The terminate string is sent as code 4 in the same record layout, and its '\n' becomes Enter
    // (character 13, scan code 28).
    ASSERT_EQ(tqSetTerminateString("exit%c", '\n'), 0);
    Frame frame = LastRequest(slave, 4);
    EXPECT_EQ(
        Records(frame),
        (Recs{{'e', 18, 0}, {'x', 45, 0}, {'i', 23, 0}, {'t', 20, 0}, {13, 28, 0}, {0, 0, 0}}));
}

}  // namespace
