// One screen request against a reference slave on loopback: the request, the header and the
// decode of a full 80 x 25 screen (every cell a different character and attribute than its
// neighbour, so the stream is literal runs across several packets), as requests per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "refslave/ref_slave.h"
#include "tqmaster.h"
#include "tqmaster/core/catalogue.h"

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

void BM_ScreenRequest(benchmark::State &state) {
    MyLoadDirectory(TQ_BENCH_BIN_DIR "/bench");
    tq::catalogue::set_keep_in_memory(true);
    std::string explanation;
    tq::catalogue::open_catalogue(tq::catalogue::kMasterSlot, "TQMSG.MSG", explanation);
    tqSetErrorMode(2);

    tqtest::refslave::Options options;
    options.address = "127.26.0.1";
    options.screen = busy_screen();
    tqtest::refslave::RefSlave slave(options);
    short index = tqRegisterSlave("00000000/00007F1A0001", "", "", "", "", "");
    if (tqSwitchSlave(index) != 0) {
        state.SkipWithError("cannot connect to the reference slave");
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
    tqShutDownConnection();
    DeRegisterAllSlaves();
}
BENCHMARK(BM_ScreenRequest)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
