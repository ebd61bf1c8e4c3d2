// Message look-up and formatting cost (every error line pays it), and config set-up of a
// large data file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/catalogue.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"

namespace {

// Each benchmark calls this first, so the catalogue is closed and reopened in the master slot from
// the bench directory, with keep-in-memory set before the open, and every run starts from the same
// loaded state.
void open_master_catalogue() {
    MyLoadDirectory(TQ_BENCH_BIN_DIR "/bench");
    tq::catalogue::set_keep_in_memory(true);
    std::string explanation;
    tq::catalogue::close_all();
    tq::catalogue::open_catalogue(tq::catalogue::kMasterSlot, "TQMSG.MSG", explanation);
}

void BM_MessageLookup(benchmark::State &state) {
    open_master_catalogue();
    for (auto _ : state) benchmark::DoNotOptimize(tq::catalogue::message_text(197));
}
BENCHMARK(BM_MessageLookup);

void BM_MessageFormat(benchmark::State &state) {
    open_master_catalogue();
    for (auto _ : state)
        benchmark::DoNotOptimize(tq::message(197, {"/tmp/data.cfg", 42, "Login"}));
}
BENCHMARK(BM_MessageFormat);

void BM_ConfigSetup(benchmark::State &state) {
    open_master_catalogue();
    tqSetErrorMode(3);
    char path[] = "/tmp/tqbench-XXXXXX";
    int fd = mkstemp(path);
    std::FILE *f = fdopen(fd, "w");
    std::fputs("TEMPLATE Login user password\n", f);
    // One Login line per argument value follows the TEMPLATE line: Arg(1000) gives 1000 lines,
    // each with its own user and a password holding an escaped tab.
    for (int i = 0; i < state.range(0); ++i) std::fprintf(f, "Login \"user%d\" \"pw\\t%d\"\n", i, i);
    std::fclose(f);
    for (auto _ : state) benchmark::DoNotOptimize(tqSetupConfigTable(path));
    // Items are lines set up, so the report reads as config lines per second for both file sizes.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    unlink(path);
}
BENCHMARK(BM_ConfigSetup)->Arg(1000)->Arg(20000);

}  // namespace

BENCHMARK_MAIN();
