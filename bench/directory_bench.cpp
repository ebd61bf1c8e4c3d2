// The directory daemon's request handling with a large table: a look-up and a scan by
// pattern among live entries, the one-time cost of a mass expiry, and look-ups once the
// entries have expired. A request should cost the same whatever the table holds (no walk over
// every entry per request), except a scan whose pattern starts with a wildcard.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/directory/directory_protocol.h"
#include "platform/directory/directory_service.h"
#include "platform/net/ipv4_address.h"
#include "platform/net/spx.h"
#include "platform/net/sap.h"

namespace {

namespace dir = tq::directory;
using namespace std::chrono_literals;

constexpr auto kMaxAge = 180s;
const auto kAdvertiser = tq::net::Ipv4Address::from_octets(10, 0, 0, 1);

std::string entry_name(int number) {
    char text[24];
    std::snprintf(text, sizeof text, "LAB-%06d", number);
    return text;
}

// A table of `count` entries, all heard at `heard`.
std::unique_ptr<dir::DirectoryService> filled(int count, dir::Clock::time_point heard) {
    auto service = std::make_unique<dir::DirectoryService>(
        kMaxAge, [](std::string_view) {}, static_cast<std::size_t>(count));
    tq::net::SapAdvertisement advertisement;
    advertisement.address = tq::net::make_ipx_address(0, kAdvertiser, tq::net::kSlaveSocket);
    for (int i = 0; i < count; ++i) {
        advertisement.set_name(entry_name(i));
        service->handle_advertisement(build_sap_datagram(advertisement), kAdvertiser, heard);
    }
    return service;
}

dir::RequestDatagram lookup(int number) {
    dir::DirectoryRequest request;
    request.operation = dir::Operation::kLookup;
    request.service_type = tq::net::kSlaveServiceType;
    request.name = entry_name(number);
    return dir::encode_request(request);
}

void BM_LookupAmongLiveEntries(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    const auto heard = dir::Clock::time_point{} + 1h;
    auto service = filled(count, heard);
    const auto request = lookup(count / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(service->handle(request, kAdvertiser, heard + 1s));
}
BENCHMARK(BM_LookupAmongLiveEntries)->Arg(1000)->Arg(100000);

// The first step of a lock: the scan from the start for the first name matching a pattern.
// The wanted entry has withdrawn and advertised again (a slave locked and unlocked before),
// so it stands last in the order the table was filled.
enum class ScanPattern { kExactName, kLiteralBeginning, kLeadingWildcard };

void BM_ScanByPatternAmongLiveEntries(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    const auto kind = static_cast<ScanPattern>(state.range(1));
    const auto heard = dir::Clock::time_point{} + 1h;
    auto service = filled(count, heard);
    const int wanted = count / 2;
    tq::net::SapAdvertisement advertisement;
    advertisement.address = tq::net::make_ipx_address(0, kAdvertiser, tq::net::kSlaveSocket);
    advertisement.set_name(entry_name(wanted));
    advertisement.hops = tq::net::kSapHopsWithdraw;
    service->handle_advertisement(build_sap_datagram(advertisement), kAdvertiser, heard);
    advertisement.hops = 0;
    service->handle_advertisement(build_sap_datagram(advertisement), kAdvertiser, heard);

    dir::DirectoryRequest request;
    request.operation = dir::Operation::kScan;
    request.service_type = tq::net::kSlaveServiceType;
    const std::string name = entry_name(wanted);
    switch (kind) {
        case ScanPattern::kExactName: request.name = name; break;
        case ScanPattern::kLiteralBeginning: request.name = name + "*"; break;
        case ScanPattern::kLeadingWildcard: request.name = "*" + name.substr(3); break;
    }
    state.SetLabel(request.name);
    const auto datagram = dir::encode_request(request);
    for (auto _ : state) {
        auto reply = service->handle(datagram, kAdvertiser, heard + 1s);
        if (!reply) state.SkipWithError("no reply");
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_ScanByPatternAmongLiveEntries)
    ->ArgsProduct({{10, 100000},
                   {static_cast<int>(ScanPattern::kExactName),
                    static_cast<int>(ScanPattern::kLiteralBeginning),
                    static_cast<int>(ScanPattern::kLeadingWildcard)}});

void BM_ExpireAllAtOnce(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    const auto heard = dir::Clock::time_point{} + 1h;
    for (auto _ : state) {
        state.PauseTiming();
        auto service = filled(count, heard);
        state.ResumeTiming();
        service->expire(heard + kMaxAge + 1s);
    }
}
BENCHMARK(BM_ExpireAllAtOnce)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LookupAfterEntriesExpired(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    const auto heard = dir::Clock::time_point{} + 1h;
    auto service = filled(count, heard);
    const auto later = heard + kMaxAge + 1s;
    service->expire(later);
    const auto request = lookup(count / 2);
    for (auto _ : state) benchmark::DoNotOptimize(service->handle(request, kAdvertiser, later));
}
BENCHMARK(BM_LookupAfterEntriesExpired)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
