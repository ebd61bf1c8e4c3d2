// Screen requests per second from the master library to a live terminal agent on loopback:
// the agent's request handling, its stream encoder over the shared screen, the transport
// both ways, and the master's decoder. The agent's screen is full (24 rows of 79 different
// characters and the prompt), and the time per request is reported as a multiple of a raw
// 512-byte TCP round trip measured in alternating rounds of the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "agent_harness/agent_under_test.h"
#include "platform/net/ipv4_address.h"
#include "screen_requests.h"
#include "support/child_process.h"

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

}  // namespace

int main(int argc, char **argv) {
    const tq::net::Ipv4Address address = *tq::net::parse_ipv4("127.26.1.1");
    agenttest::AgentUnderTest agent(address);
    if (!agent.started() || !agent.wait_for_shell()) {
        std::fprintf(stderr, "the terminal agent did not start\n");
        return 1;
    }
    agent.type(kFillScreen);
    if (!agent.wait_for_output(last_row())) {
        std::fprintf(stderr, "the screen was not filled\n");
        return 1;
    }
    // The shell may run before the agent's communications process listens.
    if (!tqtest::wait_until([&] { return agenttest::agent_listening(address); }) ||
        !connect_master("00000000/00007F1A0101"))
        return 1;
    int status = roundtrip::run_alternating_rounds(
        argc, argv, "80 x 25 screen request to the agent", "127.26.1.2", screen_request);
    DeRegisterAllSlaves();
    return status;
}
