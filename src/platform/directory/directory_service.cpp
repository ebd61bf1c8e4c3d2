// Applying advertisements and answering requests for tqdird.
#include "platform/directory/directory_service.h"

#include <cstdio>
#include <string>

#include "platform/directory/name_pattern.h"
#include "platform/net/sap.h"

namespace tq::directory {

std::optional<ReplyDatagram> DirectoryService::handle(std::span<const std::uint8_t> datagram,
                                                      net::Ipv4Address source,
                                                      Clock::time_point now) {
    if (datagram.size() == net::kSapAdvertisementSize) {
        handle_advertisement(datagram, source, now);
        return std::nullopt;
    }
    auto request = decode_request(datagram);
    if (!request) return std::nullopt;
    expire(now);
    return encode_reply(answer(*request));
}

void DirectoryService::handle_advertisement(std::span<const std::uint8_t> datagram,
                                            net::Ipv4Address source, Clock::time_point now) {
    auto advertisement = net::parse_sap_datagram(datagram);
    if (!advertisement) return;
    auto name = directory_name(std::string_view(advertisement->name.data(), net::kSapNameSize));
    if (!name) return;
    if (advertisement->hops >= net::kSapHopsWithdraw &&
        net::ipv4_from_node(advertisement->address.data() + net::kIpxNodeOffset) != source) {
        log_event({EntryChange::kRefusedWithdrawal,
                   {0, advertisement->service_type, *name, advertisement->address,
                    advertisement->hops, now}});
        return;
    }
    auto event = store_.advertise(advertisement->service_type, *name, advertisement->address,
                                  advertisement->hops, now);
    if (event) log_event(*event);
}

void DirectoryService::expire(Clock::time_point now) {
    for (const EntryEvent &event : store_.expire(now)) log_event(event);
}

DirectoryReply DirectoryService::answer(const DirectoryRequest &request) const {
    DirectoryReply reply;
    reply.request_id = request.request_id;
    reply.operation = request.operation;
    const DirectoryEntry *entry = nullptr;
    switch (request.operation) {
        case Operation::kScan:
            entry = store_.next_matching(request.object_id, request.name, request.service_type);
            break;
        case Operation::kLookup:
            if (auto name = directory_name(request.name))
                entry = store_.find(*name, request.service_type);
            break;
        case Operation::kById:
            entry = store_.find(request.object_id);
            break;
    }
    if (entry == nullptr) return reply;
    reply.found = true;
    reply.service_type = entry->service_type;
    reply.object_id = entry->id;
    reply.name = entry->name;
    reply.address = entry->address;
    reply.hops = entry->hops;
    return reply;
}

void DirectoryService::log_event(const EntryEvent &event) {
    const DirectoryEntry &entry = event.entry;
    char type[8];
    std::snprintf(type, sizeof type, "%04X", entry.service_type);
    const std::string what = std::string("type ") + type + " \"" + entry.name + "\" at " +
                             net::identifier_text(entry.address.data());
    std::string line;
    switch (event.change) {
        case EntryChange::kAdded:
            line = "added id " + std::to_string(entry.id) + " " + what;
            break;
        case EntryChange::kWithdrawn:
        case EntryChange::kExpired:
            full_reported_ = false;
            line = std::string(event.change == EntryChange::kWithdrawn ? "removed (withdrawn)"
                                                                       : "removed (expired)") +
                   " id " + std::to_string(entry.id) + " " + what;
            break;
        case EntryChange::kRefusedFull:
            if (full_reported_) return;
            full_reported_ = true;
            line = "table full (" + std::to_string(store_.capacity()) +
                   " entries): new names are not added until entries leave; first refused: " +
                   what;
            break;
        case EntryChange::kRefusedWithdrawal:
            line = "ignored withdrawal of " + what +
                   ": not sent from the entry's own address";
            break;
    }
    if (log_) log_(line);
}

}  // namespace tq::directory
