// A whole lock as a test program does it, among 10 and among 100,000 advertised names: the
// master library in this process asks a real tqdird on loopback for the slave (by exact name
// and by a pattern with a literal beginning), reads its address, connects to a reference
// slave and locks it. Between locks the slave is unlocked and has advertised again, so its
// entry is the newest in the table, as it is in a lab after the first run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/directory/directory_client.h"
#include "platform/net/ipx_datagram.h"
#include "platform/net/sap.h"
#include "platform/net/spx.h"
#include "refslave/ref_slave.h"
#include "support/child_process.h"
#include "support/directory_daemon.h"
#include "support/master_in_process.h"
#include "tqmaster.h"

namespace {

using namespace std::chrono_literals;
namespace dir = tq::directory;

constexpr const char *kDaemonAddress = "127.26.3.1";
constexpr const char *kSlaveAddress = "127.26.3.2";
const auto kFillerAddress = tq::net::Ipv4Address::from_octets(127, 26, 3, 3);
constexpr const char *kSlaveName = "BENCH-LOCKED-SLAVE";

bool listed(const std::string &name) {
    dir::DirectoryRequest request;
    request.operation = dir::Operation::kLookup;
    request.service_type = tq::net::kSlaveServiceType;
    request.name = name;
    auto reply = dir::ask_directory(request);
    return reply && reply->found;
}

std::string filler_name(int number) {
    char text[24];
    std::snprintf(text, sizeof text, "LAB-%06d", number);
    return text;
}

// A daemon holding `names` other advertised names, then the slave's.
class Lab {
  public:
    explicit Lab(int names)
        : names_(names),
          daemon_(*tq::net::parse_ipv4(kDaemonAddress),
                  {"--no-broadcast", "--expire", "3600", "--max-entries", "200000"}) {
        if (!daemon_.ready()) return;
        tq::net::IpxDatagramSocket filler;
        if (!filler.open(kFillerAddress, 0).ok()) return;
        tq::net::SapAdvertisement advertisement;
        advertisement.address =
            tq::net::make_ipx_address(0, kFillerAddress, tq::net::kSapSenderSocket);
        // In portions the kernel's receive buffer holds, each waited for.
        constexpr int kPortion = 2000;
        for (int i = 0; i < names; ++i) {
            advertisement.set_name(filler_name(i));
            if (!filler.send_to(*tq::net::parse_ipv4(kDaemonAddress), dir::kDirectoryPort,
                                build_sap_datagram(advertisement))
                     .ok())
                return;
            if ((i + 1) % kPortion == 0 || i + 1 == names) {
                if (!tqtest::wait_until([&] { return listed(filler_name(i)); })) return;
            }
        }
        tqtest::refslave::Options options;
        options.address = kSlaveAddress;
        options.sap_name = kSlaveName;
        options.sap_destination = kDaemonAddress;
        options.sap_interval = 1s;
        slave_ = std::make_unique<tqtest::refslave::RefSlave>(options);
        ready_ = tqtest::wait_until([] { return listed(kSlaveName); }) &&
                 tqtest::start_master_in_process();
    }

    int names() const { return names_; }
    bool ready() const { return ready_; }
    tqtest::refslave::RefSlave &slave() { return *slave_; }

  private:
    int names_;
    tqtest::DirectoryDaemon daemon_;
    std::unique_ptr<tqtest::refslave::RefSlave> slave_;
    bool ready_ = false;
};

std::unique_ptr<Lab> lab;

void BM_WholeLock(benchmark::State &state) {
    const int names = static_cast<int>(state.range(0));
    const bool by_pattern = state.range(1) != 0;
    if (!lab || lab->names() != names) {
        lab.reset();
        lab = std::make_unique<Lab>(names);
    }
    if (!lab->ready()) {
        state.SkipWithError("the directory or the slave did not start");
        return;
    }
    const char *wanted = by_pattern ? "bench-locked-*" : "bench-locked-slave";
    state.SetLabel(wanted);
    for (auto _ : state) {
        // Withdrawn at the last lock, advertised again at the unlock: the newest entry.
        state.PauseTiming();
        if (!tqtest::wait_until([] { return listed(kSlaveName); })) {
            state.SkipWithError("the slave did not advertise again");
            break;
        }
        state.ResumeTiming();
        short locked = tqLockSlaves(wanted, 1, 0);
        state.PauseTiming();
        if (locked != 1 || !lab->slave().Locked()) {
            state.SkipWithError("the lock failed");
            break;
        }
        tqUnlockSlaves();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WholeLock)
    ->ArgsProduct({{10, 100000}, {0, 1}})
    ->Iterations(40)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    lab.reset();
    benchmark::Shutdown();
    return 0;
}
