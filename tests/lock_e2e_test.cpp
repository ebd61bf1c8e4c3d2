// Slaves found through the directory, end to end: a directory daemon and two reference
// slaves on their own loopback addresses, and a C test program that locks one by name,
// types, reads its screen back, locks and switches to the other, and quits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/directory/directory_protocol.h"
#include "platform/directory/zvcal.h"
#include "platform/net/ipx_datagram.h"
#include "refslave/ref_slave.h"
#include "support/child_process.h"
#include "support/directory_daemon.h"
#include "support/file_text.h"
#include "support/log_match.h"
#include "support/master_in_process.h"
#include "support/temp_dir.h"
#include "tqmaster.h"
#include "tqmaster/core/slave_directory.h"

namespace {

using namespace std::chrono_literals;
using tqtest::refslave::KeyInput;
using tqtest::refslave::RefScreen;
using tqtest::refslave::RefSlave;
using tqtest::refslave::RecordedRequest;

tq::net::Ipv4Address address(const char *text) { return *tq::net::parse_ipv4(text); }

using tqtest::listed_slaves;

RefScreen ready_screen(const char *banner, std::uint32_t attribute) {
    RefScreen screen = tqtest::refslave::TextScreen({banner});
    screen.Paint(0, 0, 1, attribute);
    screen.cursor_row = 1;
    return screen;
}

// The codes of one slave's requests, connection by connection ("1:8 2:3 2:2 ...").
std::string codes(const RefSlave &slave) {
    std::string out;
    for (const RecordedRequest &r : slave.Requests()) {
        if (!out.empty()) out += ' ';
        out += std::to_string(r.connection) + ":" + std::to_string(r.code());
    }
    return out;
}

// Each test has a directory daemon of its own address: the tests run in parallel, and a
// daemon that finds its address taken would leave its test talking to another test's.
class LockEndToEnd : public ::testing::Test {
protected:
    bool start_directory(const char *own) {
        daemon_address_ = own;
        daemon_.emplace(address(own));
        return daemon_->ready();
    }

    tqtest::refslave::Options slave_options(const char *own, const char *name, const char *banner,
                                    std::uint32_t attribute) {
        tqtest::refslave::Options options;
        options.address = own;
        options.screen = ready_screen(banner, attribute);
        options.sap_name = name;
        options.sap_destination = daemon_address_;
        options.sap_interval = 200ms;
        return options;
    }

    static void start_library_here() { ASSERT_TRUE(tqtest::start_master_in_process()); }

    std::string daemon_address_;
    std::optional<tqtest::DirectoryDaemon> daemon_;
    tqtest::TempDir dir;
};

TEST_F(LockEndToEnd, TwoSlavesAreLockedTypedOnAndUnlocked) {
    ASSERT_TRUE(start_directory("127.24.0.1"));
    RefSlave a(slave_options("127.24.0.2", "LAB-A-SLAVE", "A ready", 0x1F));
    RefSlave b(slave_options("127.24.0.3", "LAB-B-SLAVE", "B ready", 0x4E));
    for (RefSlave *slave : {&a, &b})
        slave->OnKeys([](const KeyInput &in, RefScreen &s) { s.Type(in.text); });
    ASSERT_TRUE(tqtest::wait_until([] { return listed_slaves("LAB-*") == 2; }));

    tqtest::ChildOptions options;
    options.working_directory = dir.path().string();
    options.environment = {{"TQ_DIRECTORY", daemon_address_}};
    auto r = tqtest::run_child({TQ_TEST_BIN_DIR "/two_slaves", "/LOCK=lab-a*", "--second=LAB-B*",
                                "/LOG=run.log", "/ERR=run.log"},
                               options);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    std::string log = tqtest::read_file(dir / "run.log");
    EXPECT_TRUE(tqtest::log_matches(
        log, "Tarquill master runtime\nBegan program " TQ_TEST_BIN_DIR "/two_slaves on <TIME>\n"
             "first: row 0 \"A ready\" attribute 0x1F cursor 5,1\n"
             "second: row 0 \"B ready\" attribute 0x4E cursor 5,1\n"
             "Program finished SUCCESSFULLY on <TIME>\n"))
        << log;
    EXPECT_EQ(a.Screen().Row(1).substr(0, 5), "hello");
    EXPECT_EQ(b.Screen().Row(1).substr(0, 5), "world");

    // Lock on its own connection; then the session (screen, keys, screen); unlock at quit.
    // Locking B reconnects A (the current slave) without a request; unlocking A at quit
    // reconnects B, whose unlock then uses that connection.
    EXPECT_EQ(codes(a), "1:8 2:3 2:2 2:3 4:9") << codes(a);
    EXPECT_EQ(codes(b), "1:8 2:3 2:2 2:3 3:9") << codes(b);
    for (const RefSlave *slave : {&a, &b}) {
        auto requests = slave->Requests();
        ASSERT_EQ(requests.size(), 5u);
        // Sequences restart at every connect.
        EXPECT_EQ(requests[0].sequence(), 0);
        EXPECT_EQ(requests[1].sequence(), 0);
        EXPECT_EQ(requests[2].sequence(), 1);
        EXPECT_EQ(requests[3].sequence(), 2);
        EXPECT_EQ(requests[4].sequence(), 0);
        EXPECT_FALSE(slave->Locked());
    }
    // The typing request: 5 key records and the closing record of key code 0, 24 bytes.
    const auto a_requests = a.Requests();
    const auto &keys = a_requests[2].frame;
    EXPECT_EQ(keys[2] | (keys[3] << 8), 24);
    EXPECT_EQ(keys[4], 'h');
    EXPECT_EQ(keys[4 + 20], 0);
    EXPECT_EQ(a.DecodeKeys(keys).text, "hello");
}

TEST_F(LockEndToEnd, TooFewSlavesWithoutForceLeavesNothingLocked) {
    ASSERT_TRUE(start_directory("127.24.0.11"));
    RefSlave a(slave_options("127.24.0.4", "POOL-A", "A", 0x07));
    RefSlave b(slave_options("127.24.0.5", "POOL-B", "B", 0x07));
    ASSERT_TRUE(tqtest::wait_until([] { return listed_slaves("POOL-*") == 2; }));

    start_library_here();

    EXPECT_EQ(tqLockSlaves("pool-*", 3, 0), -1);
    EXPECT_EQ(tqGetErrno(), 1145);
    EXPECT_FALSE(a.Locked());
    EXPECT_FALSE(b.Locked());
    EXPECT_EQ(codes(a), "1:8 2:9");
    EXPECT_EQ(codes(b), "1:8 2:9");
    EXPECT_EQ(tqTryToGetFirstSlaveIDUsingName("POOL-*"), -1);

    // Unlocked slaves advertise again. With force the two that exist are locked and stay locked until unlocked.
    ASSERT_TRUE(tqtest::wait_until([] { return listed_slaves("POOL-*") == 2; }));
    EXPECT_EQ(tqLockSlaves("POOL-*", 3, 1), 2);
    EXPECT_TRUE(a.Locked());
    EXPECT_TRUE(b.Locked());
    EXPECT_EQ(tqUnlockSlaves(), 0);
    EXPECT_FALSE(a.Locked());
    EXPECT_FALSE(b.Locked());
}

TEST_F(LockEndToEnd, AttachDetachAndAdvertisingControl) {
    ASSERT_TRUE(start_directory("127.24.0.12"));
    RefSlave a(slave_options("127.24.0.6", "DESK-A", "A", 0x07));
    ASSERT_TRUE(tqtest::wait_until([] { return listed_slaves("DESK-A") == 1; }));
    start_library_here();

    // Attach locks the advertised slave, keeps the password and makes it current.
    short index = tqAttachSlaveWithPassword("desk-a", "pw");
    ASSERT_GE(index, 0);
    EXPECT_TRUE(a.Locked());
    EXPECT_EQ(tqGetCurrentSlaveID(), index);
    auto screens = a.RequestsWithCode(3);
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&screens.back().frame[2])), "pw");

    EXPECT_EQ(tqChangeSAPStr("DESK-A-RENAMED"), 0);
    EXPECT_EQ(a.SapName(), "DESK-A-RENAMED");

    EXPECT_EQ(tqDetachSlave("DESK-*"), 0);
    EXPECT_FALSE(a.Locked());
    EXPECT_EQ(tqTryToGetFirstSlaveIDUsingName("DESK-*"), -1);
    EXPECT_EQ(tqDetachSlave("NOTHING-*"), 0);

    // Turning advertising off and on by address leaves nothing registered; a slave that
    // refuses to stop (locked by someone else) is a failure.
    EXPECT_EQ(tqTurnOffSAP("00000000/00007F180006"), 0);
    EXPECT_TRUE(a.Locked());
    EXPECT_EQ(tqTurnOnSAP("00000000/00007F180006"), 0);
    EXPECT_FALSE(a.Locked());
    a.SetStatus(8, 1);
    EXPECT_EQ(tqTurnOffSAP("00000000/00007F180006"), -1);
    EXPECT_EQ(tqTryToGetFirstSlaveID(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

// One pattern goes to the directory (which slaves to lock) and to the program's own list
// (which of them to use): the escape character means the same to both.
TEST_F(LockEndToEnd, AnEscapedWildcardSelectsTheSameSlaveInTheDirectoryAndTheProgram) {
    ASSERT_TRUE(start_directory("127.24.0.20"));
    RefSlave star(slave_options("127.24.0.21", "LAB*1", "S", 0x07));
    RefSlave other(slave_options("127.24.0.22", "LABX1", "X", 0x07));
    ASSERT_TRUE(tqtest::wait_until([] { return listed_slaves("LAB?1") == 2; }));
    start_library_here();

    short index = tqAttachSlave("lab/*1");
    ASSERT_GE(index, 0) << tqGetErrno();
    EXPECT_TRUE(star.Locked());
    EXPECT_FALSE(other.Locked());
    EXPECT_EQ(tqTryToGetFirstSlaveIDUsingName("LAB/*1"), index);
    EXPECT_EQ(tqTryToGetFirstSlaveIDUsingName("LABX1"), -1);
    EXPECT_EQ(tqDetachSlave("LAB/*1"), 0);
    EXPECT_FALSE(star.Locked());
}

TEST_F(LockEndToEnd, TimedLockGivesUpOnASlaveThatRefuses) {
    ASSERT_TRUE(start_directory("127.24.0.13"));
    RefSlave busy(slave_options("127.24.0.7", "BUSY-A", "A", 0x07));
    busy.SetStatus(8, 1);  // locked by another master
    // The first refusal comes slowly: the first try alone outlasts the time-out.
    busy.OnRequest([first_lock = true](const tqtest::refslave::Frame &request) mutable
                       -> std::optional<std::vector<tqtest::refslave::Frame>> {
        if (request[1] == 8 && std::exchange(first_lock, false))
            std::this_thread::sleep_for(1200ms);
        return std::nullopt;
    });
    ASSERT_TRUE(tqtest::wait_until([] { return listed_slaves("BUSY-A") == 1; }));
    start_library_here();
    // With 0 seconds: a try, exactly one more a second later however long the first took,
    // then the failure; the refusing slave is dropped from the program's list each time.
    EXPECT_EQ(tqTimeOutLockSlaves("BUSY-*", 1, 0), -1);
    EXPECT_EQ(tqGetErrno(), 1145);
    EXPECT_EQ(busy.RequestsWithCode(8).size(), 2u);
    EXPECT_FALSE(busy.Locked());
    EXPECT_EQ(tqTryToGetFirstSlaveIDUsingName("BUSY-*"), -1);
}

// While a connect is pending the slave's name is looked up on every poll; only a definite
// answer may end the connect, never a directory too busy to answer in time.
TEST_F(LockEndToEnd, OnlyADefiniteAnswerSaysASlaveStoppedAdvertising) {
    ASSERT_TRUE(start_directory("127.24.0.14"));
    RefSlave a(slave_options("127.24.0.15", "CHECK-A", "A", 0x07));
    ASSERT_TRUE(tqtest::wait_until([] { return listed_slaves("CHECK-A") == 1; }));
    start_library_here();
    struct Row {
        const char *name;
        const char *identifier;
        bool still_advertised;
    };
    for (const Row &row : {Row{"CHECK-A", "00000000/00007F18000F", true},
                           Row{"CHECK-A", "00000000/00007F180010", false},  // listed elsewhere
                           Row{"CHECK-GONE", "00000000/00007F18000F", false}}) {
        SCOPED_TRACE(std::string(row.name) + " " + row.identifier);
        // A loaded daemon may miss a look-up's time (which reads as still advertised); its
        // answer comes in the end.
        EXPECT_TRUE(tqtest::wait_until([&] {
            return tq::advertised_name_matches(row.name, row.identifier) == row.still_advertised;
        }));
    }
    // A directory that takes the look-up and never answers says nothing about the slave.
    tq::net::IpxDatagramSocket silent;
    ASSERT_TRUE(silent.open(address("127.24.0.16"), tq::directory::kDirectoryPort).ok());
    ::setenv("TQ_DIRECTORY", "127.24.0.16", 1);
    EXPECT_TRUE(tq::advertised_name_matches("CHECK-A", "00000000/00007F18000F"));
}

TEST_F(LockEndToEnd, WithoutADirectoryNothingIsFoundAndNothingHangs) {
    ::setenv("TQ_DIRECTORY", "127.24.0.99", 1);  // nothing listens there
    start_library_here();
    EXPECT_EQ(tqLockSlaves("ANY-*", 1, 1), 0);
    EXPECT_EQ(tqLockSlaves("ANY-*", 1, 0), -1);
    EXPECT_EQ(tqGetErrno(), 1145);
}

}  // namespace
