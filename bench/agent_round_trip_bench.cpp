// Screen requests per second from the master library to a live terminal agent on loopback:
// the agent's request handling, its stream encoder over the shared screen, the transport
// both ways, and the master's decoder. The agent's screen is full (24 rows of 79 different
// characters and the prompt), and the time per request is reported as a multiple of a raw
// 512-byte TCP round trip measured in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "agent_harness/agent_under_test.h"
#include "platform/net/ipv4_address.h"
#include "screen_requests.h"

namespace {

// Prints 24 rows whose characters all differ from their neighbours, so the character pass
// is literal runs, as on a busy screen; the last row is waited for.
constexpr const char *kFillScreen =
    "clear; awk 'BEGIN{for(r=0;r<24;r++){s=\"\";for(c=0;c<79;c++)"
    "s=s sprintf(\"%c\",33+(r*80+c)%90);print s}}'\r";
std::string last_row() {
    std::string row;
    for (int c = 0; c < 79; ++c) row += static_cast<char>(33 + (23 * 80 + c) % 90);
    return row;
}

void BM_RawTcpRoundTrip(benchmark::State &state) {
    roundtrip::measure_raw_round_trips(state, "127.26.1.2");
}
BENCHMARK(BM_RawTcpRoundTrip)->UseRealTime();

void BM_AgentScreenRequest(benchmark::State &state) {
    agenttest::AgentUnderTest agent(*tq::net::parse_ipv4("127.26.1.1"));
    if (!agent.started() || !agent.wait_for_shell()) {
        state.SkipWithError("the terminal agent did not start");
        return;
    }
    agent.type(kFillScreen);
    if (!agent.wait_for_output(last_row())) {
        state.SkipWithError("the screen was not filled");
        return;
    }
    measure_screen_requests(state, "00000000/00007F1A0101");
}
BENCHMARK(BM_AgentScreenRequest)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    return roundtrip::run_and_report_ratio(argc, argv, "80 x 25 screen request to the agent");
}
