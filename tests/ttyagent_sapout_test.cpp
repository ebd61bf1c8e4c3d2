// The SAP sender's rounds on an endpoint whose results the test chooses: failure counting,
// closing after more than three failures in a row, reopening, withdrawing; and the
// advertisement's bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "platform/net/sap.h"
#include "ttyagent/serve/sap_sender.h"

namespace {

using namespace tq::ttyagent;
using tq::net::NetResult;
using tq::net::NetStatus;

// Each open and send takes the next queued result. An empty queue gives a default NetResult, the
// same as kOk, so unscripted calls succeed. is_open follows the result of the last open until
// close clears it.
class ScriptedEndpoint : public SapEndpoint {
  public:
    bool is_open() const override { return open_; }
    NetResult open() override {
        ++opens;
        NetResult result = open_results.empty() ? NetResult{} : open_results.front();
        if (!open_results.empty()) open_results.pop_front();
        open_ = result.ok();
        return result;
    }
    NetResult send(const tq::net::SapDatagram &datagram) override {
        // Recorded before the result is chosen, so failed sends are counted in sent as well.
        sent.push_back(datagram);
        NetResult result = send_results.empty() ? NetResult{} : send_results.front();
        if (!send_results.empty()) send_results.pop_front();
        return result;
    }
    void close() override {
        ++closes;
        open_ = false;
    }

    std::deque<NetResult> open_results;
    std::deque<NetResult> send_results;
    std::vector<tq::net::SapDatagram> sent;
    int opens = 0;
    int closes = 0;

  private:
    bool open_ = false;
};

class CollectingReport : public SapReport {
  public:
    void out(std::string_view text) override { out_text += text; }
    void err(std::string_view text) override { err_text += text; }
    std::string out_text;
    std::string err_text;
};

// A result that fails with errno ENETUNREACH.
const NetResult kFailed{NetStatus::kError, ENETUNREACH};
const NetResult kOk{};

SapSettings settings() {
    return {tq::net::Ipv4Address::from_octets(127, 25, 9, 1), 0x1234,
            tq::net::Ipv4Address::from_octets(127, 25, 9, 2), std::chrono::milliseconds(60000)};
}

std::string repeated(const std::string &text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// Rounds one to three fail and count 1, 2 and 3 while the endpoint stays open. The fourth makes 4,
// more than three, so the endpoint is closed and the limit line is printed. The fifth round finds
// it closed and reopens it, then sends with the queue empty, which succeeds and resets the count.
// Each round sent once, hence five datagrams but only two opens.
TEST(TerminalAgentSapRounds, FourFailuresInARowCloseTheEndpointAndTheFifthRoundReopens) {
    ScriptedEndpoint endpoint;
    CollectingReport report;
    SapRounds rounds(endpoint, report);
    const auto advertisement = make_advertisement("slave", settings());
    endpoint.send_results = {kFailed, kFailed, kFailed};
    for (int round = 0; round < 3; ++round) rounds.advertise(advertisement);
    EXPECT_EQ(endpoint.closes, 0);
    EXPECT_EQ(report.out_text, repeated("SAPOUT: t_sndudata failed\n", 3));

    endpoint.send_results = {kFailed};
    rounds.advertise(advertisement);
    EXPECT_EQ(endpoint.closes, 1);
    EXPECT_FALSE(endpoint.is_open());
    EXPECT_EQ(report.out_text, repeated("SAPOUT: t_sndudata failed\n", 4) +
                                   "SAPOUT: reached max fail count.  Exiting\n");
    EXPECT_NE(report.err_text.find("SAPOUT: "), std::string::npos);
    EXPECT_EQ(endpoint.opens, 1);

    rounds.advertise(advertisement);  // succeeds
    EXPECT_EQ(endpoint.opens, 2);
    EXPECT_TRUE(endpoint.is_open());
    EXPECT_EQ(rounds.failures(), 0);
    EXPECT_EQ(endpoint.sent.size(), 5u);
}

TEST(TerminalAgentSapRounds, ASuccessResetsTheCount) {
    ScriptedEndpoint endpoint;
    CollectingReport report;
    SapRounds rounds(endpoint, report);
    const auto advertisement = make_advertisement("slave", settings());
    // The fourth result succeeds and resets the count, so the last three failures leave it at 3,
    // short of the limit.
    endpoint.send_results = {kFailed, kFailed, kFailed, kOk, kFailed, kFailed, kFailed};
    for (int round = 0; round < 7; ++round) rounds.advertise(advertisement);
    EXPECT_EQ(rounds.failures(), 3);
    EXPECT_EQ(endpoint.closes, 0);
    EXPECT_EQ(report.out_text.find("reached max"), std::string::npos);
}

TEST(TerminalAgentSapRounds, AnEndpointThatCannotOpenGivesUpTheRound) {
    struct Case {
        int error;
        std::string text;
    };
    // The errno chooses the message: address errors report the bind, and running out of
    // descriptors reports the open. A failed open sends nothing and is not counted. The next
    // round, with no result queued, opens and sends.
    for (const Case &c : std::vector<Case>{{EADDRINUSE, "SAPOUT: t_bind failed: "},
                                           {EADDRNOTAVAIL, "SAPOUT: t_bind failed: "},
                                           {EMFILE, "SAPOUT: t_open failed: "}}) {
        ScriptedEndpoint endpoint;
        CollectingReport report;
        SapRounds rounds(endpoint, report);
        endpoint.open_results = {{NetStatus::kError, c.error}};
        rounds.advertise(make_advertisement("slave", settings()));
        EXPECT_TRUE(endpoint.sent.empty());
        EXPECT_EQ(report.err_text.rfind(c.text, 0), 0u) << report.err_text;
        EXPECT_EQ(rounds.failures(), 0);
        rounds.advertise(make_advertisement("slave", settings()));
        EXPECT_EQ(endpoint.sent.size(), 1u);
    }
}

TEST(TerminalAgentSapRounds, WithdrawingSendsHops16OnceAndOnlyWhenOpen) {
    ScriptedEndpoint endpoint;
    CollectingReport report;
    SapRounds rounds(endpoint, report);
    const auto advertisement = make_advertisement("slave", settings());
    // Nothing has been opened yet, so the withdrawal sends nothing.
    rounds.withdraw(advertisement);
    EXPECT_TRUE(endpoint.sent.empty());

    rounds.advertise(advertisement);
    // After a round, the withdrawal sends one datagram with byte 65 set to 16 where the
    // advertisement had 0, and then closes the endpoint.
    rounds.withdraw(advertisement);
    ASSERT_EQ(endpoint.sent.size(), 2u);
    EXPECT_EQ(endpoint.sent[0][65], 0);
    EXPECT_EQ(endpoint.sent[1][64], 0);
    EXPECT_EQ(endpoint.sent[1][65], 16);
    EXPECT_EQ(endpoint.closes, 1);

    // A failed withdrawal counts, and closes only past the limit.
    ScriptedEndpoint failing;
    SapRounds counted(failing, report);
    // Two failed rounds and a failed withdrawal make three failures, which leave the endpoint
    // open. The fourth failure, from the next round, closes it.
    failing.send_results = {kFailed, kFailed, kFailed, kFailed};
    counted.advertise(advertisement);
    counted.advertise(advertisement);
    counted.withdraw(advertisement);
    EXPECT_EQ(failing.closes, 0);
    counted.advertise(advertisement);
    EXPECT_EQ(failing.closes, 1);
}

TEST(TerminalAgentSapRounds, TheAdvertisementsBytes) {
    auto datagram = tq::net::build_sap_datagram(make_advertisement("my slave", settings()));
    const std::vector<std::uint8_t> head = {0x00, 0x02, 0x02, 0x22};
    // The name follows the four head bytes, uppercased. The zeros up to byte 51 fill the 48-byte
    // name field, and they also end the string read from byte 4.
    EXPECT_TRUE(std::equal(head.begin(), head.end(), datagram.begin()));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&datagram[4])), "MY SLAVE");
    for (std::size_t i = 4 + 8; i < 52; ++i) ASSERT_EQ(datagram[i], 0) << i;
    // Twelve bytes starting at byte 52, right behind the name field.
    const std::vector<std::uint8_t> address = {0x00, 0x00, 0x12, 0x34, 0x00, 0x00,
                                               0x7F, 0x19, 0x09, 0x01, 0x90, 0x22};
    EXPECT_TRUE(std::equal(address.begin(), address.end(), datagram.begin() + 52));
    EXPECT_EQ(datagram[64], 0);
    EXPECT_EQ(datagram[65], 0);

    // The name field is 48 bytes: a longer name never reaches the address behind it.
    auto long_name =
        tq::net::build_sap_datagram(make_advertisement(std::string(49, 'n'), settings()));
    // 49 characters fill all 48 bytes of the name field with no terminator left, and byte 52 still
    // starts the address.
    EXPECT_EQ(long_name[51], 'N');
    EXPECT_EQ(long_name[52], 0x00);
    EXPECT_EQ(long_name[54], 0x12);
}

TEST(TerminalAgentSapRounds, TheIntervalFromTheEnvironment) {
    struct Case {
        const char *value;
        long long milliseconds;
    };
    // The variable is read as seconds, and fractions are allowed, so "0.05" gives 50 ms. Unset,
    // empty, non-numeric, negative, zero or trailing text all give the 60000 ms default.
    for (const Case &c : std::vector<Case>{{nullptr, 60000},
                                           {"", 60000},
                                           {"2", 2000},
                                           {"0.05", 50},
                                           {"abc", 60000},
                                           {"-1", 60000},
                                           {"0", 60000},
                                           {"5s", 60000}}) {
        if (c.value)
            setenv("TQ_SAP_INTERVAL", c.value, 1);
        else
            unsetenv("TQ_SAP_INTERVAL");
        EXPECT_EQ(sap_interval_from_environment().count(), c.milliseconds)
            << (c.value ? c.value : "unset");
    }
    // Unset again so that later tests start without the variable.
    unsetenv("TQ_SAP_INTERVAL");
}

}  // namespace
