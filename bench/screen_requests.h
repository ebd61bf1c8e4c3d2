// The screen-request measurement shared by the benchmarks against a reference slave and
// against a live terminal agent: the master library in this process, connected to the slave
// with `identifier`, fetching screens as fast as they come. The time per request is kept for
// the ratio to the raw round trip (raw_round_trip.h).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "raw_round_trip.h"

#include "support/master_in_process.h"
#include "tqmaster.h"

inline void measure_screen_requests(benchmark::State &state, const char *identifier) {
    if (!tqtest::start_master_in_process()) {
        state.SkipWithError("no message catalogue");
        return;
    }
    short index = tqRegisterSlave(identifier, "", "", "", "", "");
    if (tqSwitchSlave(index) != 0) {
        std::string error = "cannot connect to the slave: error " + std::to_string(tqGetErrno());
        state.SkipWithError(error.c_str());
        return;
    }
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (tqGetScreen() != 0) {
            state.SkipWithError("screen request failed");
            break;
        }
        benchmark::DoNotOptimize(tqGetScreenText());
    }
    roundtrip::record(state, std::chrono::steady_clock::now() - start, roundtrip::times().screen_ns);
    state.counters["requests/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    DeRegisterAllSlaves();
}
