// One screen request against a reference slave on loopback: the request, the header and the
// decode of a full 80 x 25 screen (every cell a different character and attribute than its
// neighbour, so the stream is literal runs across several packets), as a multiple of a raw
// 512-byte TCP round trip measured in the same run.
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

}  // namespace

int main(int argc, char **argv) {
    tqtest::refslave::Options options;
    options.address = "127.26.0.1";
    options.screen = busy_screen();
    tqtest::refslave::RefSlave slave(options);
    if (!connect_master("00000000/00007F1A0001")) return 1;
    int status = roundtrip::run_alternating_rounds(argc, argv, "80 x 25 screen request",
                                                   "127.26.0.2", screen_request);
    DeRegisterAllSlaves();
    return status;
}
