// One screen request against a reference slave on loopback: the request, the header and the
// decode of a full 80 x 25 screen (every cell a different character and attribute than its
// neighbour, so the stream is literal runs across several packets), as requests per second and
// as a multiple of a raw 512-byte TCP round trip measured in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "refslave/ref_slave.h"
#include "screen_requests.h"

namespace {

tqtest::refslave::RefScreen busy_screen() {
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) {
        std::string row;
        for (int c = 0; c < 80; ++c) row += static_cast<char>('!' + (r * 80 + c) % 90);
        rows.push_back(row);
    }
    auto screen = tqtest::refslave::TextScreen(rows);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) screen.Paint(r, c, 1, 0x10 + (r + c) % 7);
    return screen;
}

void BM_RawTcpRoundTrip(benchmark::State &state) {
    roundtrip::measure_raw_round_trips(state, "127.26.0.2");
}
BENCHMARK(BM_RawTcpRoundTrip)->UseRealTime();

void BM_ScreenRequest(benchmark::State &state) {
    tqtest::refslave::Options options;
    options.address = "127.26.0.1";
    options.screen = busy_screen();
    tqtest::refslave::RefSlave slave(options);
    measure_screen_requests(state, "00000000/00007F1A0001");
}
BENCHMARK(BM_ScreenRequest)->UseRealTime();

}  // namespace

int main(int argc, char **argv) {
    return roundtrip::run_and_report_ratio(argc, argv, "80 x 25 screen request");
}
