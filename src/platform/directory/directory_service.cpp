// Applying advertisements and answering requests for tqdird.
#include "platform/directory/directory_service.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/directory/name_pattern.h"
#include "platform/net/sap.h"

namespace tq::directory {

std::optional<ReplyDatagram> DirectoryService::handle(std::span<const std::uint8_t> datagram,
                                                      net::Ipv4Address source,
                                                      Clock::time_point now) {
    // Datagrams of exactly the SAP advertisement size go to the store and never get a reply. Every
    // other datagram is either a valid request or dropped without an answer.
    if (datagram.size() == net::kSapAdvertisementSize) {
        handle_advertisement(datagram, source, now);
        return std::nullopt;
    }
    auto request = decode_request(datagram);
    if (!request) return std::nullopt;
    // Expired entries are removed and logged before the answer is built, so the answer is looked
    // up in the store after that removal.
    expire(now);
    return encode_reply(answer(*request));
}

void DirectoryService::handle_advertisement(std::span<const std::uint8_t> datagram,
                                            net::Ipv4Address source, Clock::time_point now) {
    auto advertisement = net::parse_sap_datagram(datagram);
    if (!advertisement) return;
    // The whole fixed-size name field is passed on, NULs included. A name that directory_name
    // rejects is logged as refused and not stored.
    auto name = directory_name(std::string_view(advertisement->name.data(), net::kSapNameSize));
    if (!name) {
        log_refused_name(*advertisement, source);
        return;
    }
    // Built in advance as a refused withdrawal with no holder, for the check below. With no
    // holder, the log line says the withdrawal was not sent from the address it names.
    const EntryEvent heard{EntryChange::kRefusedWithdrawal,
                           {0, advertisement->service_type, *name, advertisement->address,
                            advertisement->hops, now, source},
                           std::nullopt};
    // A hop count at or above the withdrawal value marks a withdrawal. It is ignored unless the
    // IPv4 address taken from the node part of the advertised IPX address equals the sender's
    // address.
    if (advertisement->hops >= net::kSapHopsWithdraw &&
        net::ipv4_from_node(advertisement->address.data() + net::kIpxNodeOffset) != source) {
        log_event(heard, source, false);
        return;
    }
    auto event = store_.advertise(advertisement->service_type, *name, advertisement->address,
                                  advertisement->hops, source, now);
    // No event means the store has nothing to report, so nothing is logged.
    if (!event) return;
    // A full field has no NUL: its 48th character is not part of the name.
    const bool cut = std::find(advertisement->name.begin(), advertisement->name.end(), '\0') ==
                     advertisement->name.end();
    log_event(*event, source, cut);
}

void DirectoryService::expire(Clock::time_point now) {
    // Each removal is logged against the address that held the name, not against the requester.
    for (const EntryEvent &event : store_.expire(now)) log_event(event, event.entry.holder, false);
}

DirectoryReply DirectoryService::answer(const DirectoryRequest &request) const {
    // The request id and operation are echoed back so the client can match the reply. Cases with
    // no entry leave found false and the other fields at their defaults.
    DirectoryReply reply;
    reply.request_id = request.request_id;
    reply.operation = request.operation;
    const DirectoryEntry *entry = nullptr;
    switch (request.operation) {
        case Operation::kScan:
            // A scan passes the pattern unchanged and looks for the first match whose id is above
            // request.object_id.
            entry = store_.next_matching(request.object_id, request.name, request.service_type);
            break;
        case Operation::kLookup:
            // A lookup name goes through the same directory_name check as advertised names, and a
            // name that check rejects is simply not found.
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

namespace {

// A name as the log shows it: printable ASCII as it is, every other byte (and the quote and
// backslash) as \xNN, so that a refused name cannot break or forge a log line.
std::string escaped(std::string_view text) {
    // For example, a tab becomes \x09 and a double quote becomes \x22, while "AB" stays AB.
    std::string out;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            out += c;
        } else {
            // The four characters of \xNN plus the terminating NUL fit in eight bytes.
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            out += code;
        }
    }
    return out;
}

std::string described(std::uint16_t service_type, std::string_view quoted_name,
                      const net::IpxAddress &address) {
    char type[8];
    // Four upper-case hex digits, so service type 4 prints as 0004.
    std::snprintf(type, sizeof type, "%04X", service_type);
    return std::string("type ") + type + " \"" + std::string(quoted_name) + "\" at " +
           net::identifier_text(address.data());
}

std::string so_far(std::uint64_t count, const char *one, const char *many) {
    // A count of 1 gives " (1 refused name so far)" and a count of 2 gives " (2 refused names so
    // far)".
    return " (" + std::to_string(count) + " " + (count == 1 ? one : many) + " so far)";
}

}  // namespace

void DirectoryService::log_refused_name(const net::SapAdvertisement &advertisement,
                                        net::Ipv4Address source) {
    std::string_view field(advertisement.name.data(), advertisement.name.size());
    // Cut at the first NUL, or at kMaxNameLength when there is none: find then returns npos, which
    // min discards.
    field = field.substr(0, std::min(field.find('\0'), kMaxNameLength));
    // An empty remainder is reported as an empty name; any other refusal is put down to control
    // characters.
    const char *why = field.empty() ? "the name is empty" : "the name has control characters";
    // The count rises before the sink check, so the total includes refusals made while log_ is
    // unset.
    ++refused_names_;
    if (log_)
        log_("refused advertisement of " +
             described(advertisement.service_type, escaped(field), advertisement.address) +
             " from " + net::to_text(source) + ": " + why +
             so_far(refused_names_, "refused name", "refused names"));
}

void DirectoryService::log_event(const EntryEvent &event, net::Ipv4Address source,
                                 bool name_cut) {
    const DirectoryEntry &entry = event.entry;
    const std::string what = described(entry.service_type, entry.name, entry.address);
    std::string line;
    switch (event.change) {
        case EntryChange::kAdded:
            line = "added id " + std::to_string(entry.id) + " " + what;
            if (name_cut) line += " (advertised with 48 characters: the name is its first 47)";
            break;
        case EntryChange::kWithdrawn:
        case EntryChange::kExpired:
            // A removal frees a place, so the next refusal for a full table is logged again.
            // kRefusedFull therefore gives one line per stretch of fullness.
            full_reported_ = false;
            line = std::string(event.change == EntryChange::kWithdrawn ? "removed (withdrawn)"
                                                                       : "removed (expired)") +
                   " id " + std::to_string(entry.id) + " " + what;
            break;
        case EntryChange::kRefusedFull:
            // Further refusals while the table is still full leave no log line.
            if (full_reported_) return;
            full_reported_ = true;
            line = "table full (" + std::to_string(store_.capacity()) +
                   " entries): new names are not added until entries leave; first refused: " +
                   what;
            break;
        case EntryChange::kRefusedWithdrawal:
            ++refused_withdrawals_;
            // With a holder, the name belongs to another address; without one, the withdrawal
            // named an address other than its sender.
            line = "ignored withdrawal of " + what + " from " + net::to_text(source) +
                   (event.holder ? ": the name is held by " + net::to_text(*event.holder)
                                 : std::string(": not sent from the address it names")) +
                   so_far(refused_withdrawals_, "ignored withdrawal", "ignored withdrawals");
            break;
        case EntryChange::kRefusedConflict:
            ++refused_conflicts_;
            line = "refused advertisement of " + what + " from " + net::to_text(source) +
                   ": the name is held by " + net::to_text(event.holder.value_or(source)) +
                   " until it withdraws it or it expires" +
                   so_far(refused_conflicts_, "name conflict", "name conflicts");
            break;
    }
    // The line is built even without a sink, so the counters and the full flag change the same way
    // either way.
    if (log_) log_(line);
}

}  // namespace tq::directory
