// The screen-request measurement shared by the benchmarks against a reference slave and
// against a live terminal agent: the master library in this process, connected to the slave
// with `identifier`, fetching screens as fast as they come.
#pragma once

#include <benchmark/benchmark.h>

#include "support/master_in_process.h"
#include "tqmaster.h"

inline void measure_screen_requests(benchmark::State &state, const char *identifier) {
    if (!tqtest::start_master_in_process()) {
        state.SkipWithError("no message catalogue");
        return;
    }
    short index = tqRegisterSlave(identifier, "", "", "", "", "");
    if (tqSwitchSlave(index) != 0) {
        state.SkipWithError("cannot connect to the slave");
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
