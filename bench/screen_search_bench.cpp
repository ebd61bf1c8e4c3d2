// The screen searches on a full 80 x 25 screen, each beside a well-kept library doing the
// same work on the same text in the same run: EquivalentWindow with several wildcards and a
// line break beside a JIT-compiled PCRE2 expression that means the same, and the plain
// contains search beside memmem. Both sides run in alternating batches; each is reported by
// its fastest batch, so a busy machine slows both alike, and as their ratio (ours / theirs).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "tqmaster.h"
#include "tqmaster/screen/text_search.h"

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr int kBatch = 200;

// A directory listing filling the screen, its total on row 22, the phrase's second half on
// row 23 and a prompt on the last row: the search runs over nearly the whole screen.
std::string listing_screen() {
    std::string text;
    auto row = [&text](std::string line) {
        line.resize(kColumns, ' ');
        text += line;
    };
    for (int r = 0; r < 22; ++r) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "-rw-r--r-- 1 tester staff %6d Dec 14 05:%02d report_%03d.txt", 1000 + r * 37,
                      r, r);
        row(line);
    }
    row("Total 22 files");
    row("Next step: upload, then done");
    row("$ ");
    return text;
}

// The wildcard pattern and a PCRE2 expression with the same meaning on this text: "*" any
// run, "?" any character, letters ignoring case, and the line break "rest of this 80-cell
// line blank, go on at the start of the next" as blanks followed by a line boundary (a
// fixed-length look-behind for each of the 24 boundaries).
const char *const kPattern = "*T?tal * files\nNext*done*";

std::string equivalent_expression() {
    std::string boundaries;
    for (int r = 1; r < kRows; ++r) {
        if (!boundaries.empty()) boundaries += '|';
        boundaries += "(?<=^.{" + std::to_string(r * kColumns) + "})";
    }
    return "(?is)^.*?t.tal .*? files *(?:" + boundaries + ")next.*?done.*\\z";
}

class Pcre2 {
  public:
    explicit Pcre2(const std::string &expression) {
        int error = 0;
        PCRE2_SIZE offset = 0;
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.c_str()),
                              PCRE2_ZERO_TERMINATED, 0, &error, &offset, nullptr);
        if (!code_) return;
        jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
        data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }
    ~Pcre2() {
        pcre2_match_data_free(data_);
        pcre2_code_free(code_);
    }
    Pcre2(const Pcre2 &) = delete;
    Pcre2 &operator=(const Pcre2 &) = delete;

    bool ready() const { return code_ && data_ && jit_; }
    bool matches(const std::string &text) const {
        return pcre2_jit_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
                               0, data_, nullptr) >= 0;
    }

  private:
    pcre2_code *code_ = nullptr;
    pcre2_match_data *data_ = nullptr;
    bool jit_ = false;
};

// Nanoseconds a call of the fastest batch.
double batch_ns(const std::function<bool()> &call) {
    auto start = std::chrono::steady_clock::now();
    bool all = true;
    for (int i = 0; i < kBatch; ++i) all &= call();
    benchmark::DoNotOptimize(all);
    std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / kBatch;
}

// Runs both sides in alternating batches and reports the fastest batch of each.
void compare(benchmark::State &state, const std::function<bool()> &ours,
             const std::function<bool()> &theirs) {
    if (!ours() || !theirs()) {
        state.SkipWithError("the two sides disagree on the screen");
        return;
    }
    double best_ours = 1e18, best_theirs = 1e18;
    for (auto _ : state) {
        best_ours = std::min(best_ours, batch_ns(ours));
        best_theirs = std::min(best_theirs, batch_ns(theirs));
    }
    state.counters["ours_ns"] = best_ours;
    state.counters["theirs_ns"] = best_theirs;
    state.counters["ratio"] = best_ours / best_theirs;
}

void BM_WildcardBesidePcre2Jit(benchmark::State &state) {
    const std::string screen = listing_screen();
    Pcre2 pcre2(equivalent_expression());
    if (!pcre2.ready()) {
        state.SkipWithError("PCRE2 could not compile or JIT the expression");
        return;
    }
    compare(
        state,
        [&] { return EquivalentWindow(screen.c_str(), kPattern, kColumns, 1, nullptr, nullptr) == 1; },
        [&] { return pcre2.matches(screen); });
}

void BM_PlainSearchBesideMemmem(benchmark::State &state) {
    const std::string screen = listing_screen();
    const std::string needle = "upload, then done";
    compare(
        state, [&] { return tq::screen::text_contains(screen.c_str(), kColumns, needle) == 1; },
        [&] {
            return ::memmem(screen.data(), screen.size(), needle.data(), needle.size()) != nullptr;
        });
}

BENCHMARK(BM_WildcardBesidePcre2Jit)->Iterations(50);
BENCHMARK(BM_PlainSearchBesideMemmem)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
