// Work on several reference slaves: a function run on each slave in turn, and synchronised
// typing with a lead slave and the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master_fixture.h"
#include "refslave/ref_slave.h"
#include "tqmaster.h"

namespace {

using namespace tqtest::refslave;

class MultiSlave : public tqtest::MasterFixture {
  protected:
    // Registers without connecting, so a slave with nothing listening on its address fails only
    // when it is made current.
    short Register(const std::string &ipv4) {
        return tqRegisterSlave(Identifier(ipv4).c_str(), "", "", "", "", "");
    }
};

// Global because the callback takes no arguments; each run clears it first.
std::vector<short> visited;
void note_current_slave() {
    visited.push_back(tqGetCurrentSlaveID());
    // One typing request per visit, which is what gives slave a exactly one code-2 request below.
    tqSimpleType("x");
}

TEST_F(MultiSlave, ExecuteOnEachSlaveThenReturnToTheCurrentOne) {
    RefSlave a({.address = "127.23.13.1"}), b({.address = "127.23.13.2"}),
        c({.address = "127.23.13.3"});
    short ia = Register("127.23.13.1"), ib = Register("127.23.13.2"), ic = Register("127.23.13.3");
    ASSERT_EQ(tqDeRegisterSlave(ib), 0);
    // Leaves ia and ic registered with ic current, so the run has to skip ib and then restore ic.
    ASSERT_EQ(tqSwitchSlave(ic), 0);

    visited.clear();
    ASSERT_EQ(tqExecuteAllSlaves(note_current_slave), 0);
    EXPECT_EQ(visited, (std::vector<short>{ia, ic})) << "deregistered slaves are skipped";
    EXPECT_EQ(tqGetCurrentSlaveID(), ic);
    EXPECT_EQ(a.RequestsWithCode(2).size(), 1u);
    EXPECT_EQ(b.Requests().size(), 0u);

    visited.clear();
    ASSERT_EQ(tqExecuteSelectedSlaves(note_current_slave, ic, ia, -1), 0);
    EXPECT_EQ(visited, (std::vector<short>{ic, ia}));
    EXPECT_EQ(tqGetCurrentSlaveID(), ic);

    // A slave that cannot be made current stops the run.
    short gone = Register("127.23.13.4");
    visited.clear();
    EXPECT_EQ(tqExecuteSelectedSlaves(note_current_slave, ia, gone, ic, -1), -1);
    EXPECT_EQ(visited, (std::vector<short>{ia}));
}

TEST_F(MultiSlave, SynchronisedTyping) {
    RefSlave lead({.address = "127.23.13.5"}), other({.address = "127.23.13.6"});
    short il = Register("127.23.13.5"), io = Register("127.23.13.6");
    ASSERT_EQ(tqSwitchSlave(il), 0);
    lead.SetSyncLead(2);  // busy twice, then ready
    // Drops the requests made so far, so only those of the synchronised typing are counted.
    lead.ClearRequests();
    ASSERT_EQ(tqSyncTypeInt("release", 'a'), 0) << Errors();
    EXPECT_EQ(tqGetCurrentSlaveID(), il);

    // Two busy answers plus the ready one make three code-13 requests.
    auto syncs = lead.RequestsWithCode(13);
    ASSERT_EQ(syncs.size(), 3u) << "repeated while the lead is busy";
    // The request holds the name in 48 bytes from offset 2 and the lead's identifier in 462 bytes
    // from offset 50, ending at byte 512.
    EXPECT_EQ(GetText(syncs[0].frame, 2, 48), "release");
    EXPECT_EQ(GetText(syncs[0].frame, 50, 462), Identifier("127.23.13.5"));
    // 8 bytes is the 4-byte record of 'a' plus the closing record; the other slaves get 4.
    auto lead_keys = lead.RequestsWithCode(2);
    ASSERT_EQ(lead_keys.size(), 1u);
    EXPECT_EQ(GetU16(lead_keys[0].frame, 2), 8) << "the lead types the key with tqTypeInt";

    // The other slave sees a screen request, then code 14 naming the lead, then the bare key
    // record.
    ASSERT_TRUE(other.WaitForRequests(3));
    auto other_requests = other.Requests();
    std::vector<int> codes;
    for (const auto &r : other_requests) codes.push_back(r.code());
    EXPECT_EQ(codes, (std::vector<int>{3, 14, 2}));
    EXPECT_EQ(GetText(other_requests[1].frame, 50, 462), Identifier("127.23.13.5"));
    EXPECT_EQ(GetU16(other_requests[2].frame, 2), 4) << "one record, no closing key 0";
    EXPECT_EQ(other_requests[2].frame[4], 'a');

    // Refusals by the lead or by another slave.
    lead.SetSyncLead(0, 1);
    // A refusal by the lead fails with error 1016. A refusal of code 14 by another slave also
    // fails with 1016 and writes the refusal message.
    EXPECT_EQ(tqSyncTypeInt("release", 'a'), -1);
    EXPECT_EQ(tqGetErrno(), 1016);
    lead.SetSyncLead(0, 0);
    other.SetStatus(14, 1);
    ASSERT_EQ(tqSwitchSlave(il), 0);
    EXPECT_EQ(tqSyncTypeInt("release", 'a'), -1);
    EXPECT_EQ(tqGetErrno(), 1016);
    EXPECT_NE(Errors().find("Synchronised typing release was refused"), std::string::npos);

    // The selected form returns to the slave that was current before it.
    other.SetStatus(14, 0);
    ASSERT_EQ(tqSwitchSlave(io), 0);
    lead.ClearRequests();
    EXPECT_EQ(tqSyncTypeIntSelectedSlaves("go", 'b', -1, io, -1), 0);
    EXPECT_TRUE(lead.Requests().empty()) << "a lead of -1 does nothing";
    // Afterwards io is current again. The lead was reset to answer ready at once, so it gets
    // exactly one code-13 request.
    EXPECT_EQ(tqSyncTypeIntSelectedSlaves("go", 'b', il, io, -1), 0);
    EXPECT_EQ(tqGetCurrentSlaveID(), io);
    EXPECT_EQ(lead.RequestsWithCode(13).size(), 1u);
}

}  // namespace
