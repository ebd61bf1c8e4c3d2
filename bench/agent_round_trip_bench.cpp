// Screen requests per second from the master library to a live terminal agent on loopback:
// the agent's request handling, its stream encoder over the shared screen, the transport
// both ways, and the master's decoder.
#include <benchmark/benchmark.h>

#include "agent_harness/agent_under_test.h"
#include "platform/net/ipv4_address.h"
#include "tqmaster.h"
#include "tqmaster/core/catalogue.h"

namespace {

void BM_AgentScreenRequest(benchmark::State &state) {
    MyLoadDirectory(TQ_BENCH_BIN_DIR "/bench");
    tq::catalogue::set_keep_in_memory(true);
    std::string explanation;
    tq::catalogue::open_catalogue(tq::catalogue::kMasterSlot, "TQMSG.MSG", explanation);
    tqSetErrorMode(2);

    agenttest::AgentUnderTest agent(*tq::net::parse_ipv4("127.26.1.1"));
    if (!agent.started() || !agent.wait_for_shell()) {
        state.SkipWithError("the terminal agent did not start");
        return;
    }
    short index = tqRegisterSlave("00000000/00007F1A0101", "", "", "", "", "");
    if (tqSwitchSlave(index) != 0) {
        state.SkipWithError("cannot connect to the terminal agent");
        return;
    }
    for (auto _ : state) {
        if (tqGetScreen() != 0) {
            state.SkipWithError("screen request failed");
            break;
        }
        benchmark::DoNotOptimize(tqGetScreenText());
    }
    state.counters["requests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    DeRegisterAllSlaves();
}
BENCHMARK(BM_AgentScreenRequest)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
