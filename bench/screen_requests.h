// The screen-request measurement shared by the benchmarks against a reference slave and
// against a live terminal agent: the master library in this process, connected to the slave
// with `identifier`, fetching screens as fast as they come, in rounds beside raw round trips
// (raw_round_trip.h).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>

#include "raw_round_trip.h"
#include "support/master_in_process.h"
#include "tqmaster.h"

// Starts the library here and connects it to the slave; false after a message on stderr.
inline bool connect_master(const char *identifier) {
    if (!tqtest::start_master_in_process()) {
        std::fprintf(stderr, "no message catalogue\n");
        return false;
    }
    short index = tqRegisterSlave(identifier, "", "", "", "", "");
    if (tqSwitchSlave(index) != 0) {
        std::fprintf(stderr, "cannot connect to the slave: error %d\n", tqGetErrno());
        return false;
    }
    return true;
}

// One screen request and the text of the screen it brought.
inline bool screen_request() {
    if (tqGetScreen() != 0) return false;
    benchmark::DoNotOptimize(tqGetScreenText());
    return true;
}
