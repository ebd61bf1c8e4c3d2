// Screen requests per second from the master library to a live terminal agent on loopback:
// the agent's request handling, its stream encoder over the shared screen, the transport
// both ways, and the master's decoder.
#include <benchmark/benchmark.h>

#include "agent_harness/agent_under_test.h"
#include "platform/net/ipv4_address.h"
#include "screen_requests.h"

namespace {

void BM_AgentScreenRequest(benchmark::State &state) {
    agenttest::AgentUnderTest agent(*tq::net::parse_ipv4("127.26.1.1"));
    if (!agent.started() || !agent.wait_for_shell()) {
        state.SkipWithError("the terminal agent did not start");
        return;
    }
    measure_screen_requests(state, "00000000/00007F1A0101");
}
BENCHMARK(BM_AgentScreenRequest)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
