// VT100 emulator throughput on recorded terminal output (a coloured directory listing and a
// session of full-screen programs), beside the reference terminal library on the same bytes.
// Each iteration feeds the whole recording again to the same screen.
#include <benchmark/benchmark.h>
#include <vterm.h>

#include <fstream>
#include <iterator>
#include <string>

#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/vt100/emulator.h"

namespace vt = tq::ttyagent;

namespace {

std::string recording(const char *name) {
    std::ifstream in(std::string(TQ_BENCH_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_Emulator(benchmark::State &state, const char *name) {
    const std::string bytes = recording(name);
    if (bytes.empty()) state.SkipWithError("recording missing");
    vt::SharedSegment segment{};
    vt::Emulator emulator(segment.screen);
    emulator.start();
    for (auto _ : state) {
        emulator.feed(bytes);
        benchmark::DoNotOptimize(segment.screen.characters.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_Reference(benchmark::State &state, const char *name) {
    const std::string bytes = recording(name);
    if (bytes.empty()) state.SkipWithError("recording missing");
    VTerm *vterm = vterm_new(vt::kRows, vt::kColumns);
    vterm_set_utf8(vterm, 0);
    VTermScreen *screen = vterm_obtain_screen(vterm);
    vterm_screen_reset(screen, 1);
    for (auto _ : state) {
        vterm_input_write(vterm, bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    vterm_free(vterm);
}

BENCHMARK_CAPTURE(BM_Emulator, ls_colour, "ls_colour.bytes");
BENCHMARK_CAPTURE(BM_Reference, ls_colour, "ls_colour.bytes");
BENCHMARK_CAPTURE(BM_Emulator, full_screen, "full_screen.bytes");
BENCHMARK_CAPTURE(BM_Reference, full_screen, "full_screen.bytes");

}  // namespace

BENCHMARK_MAIN();
