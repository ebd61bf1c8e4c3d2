// The terminal agent's request handler fed any sequence of request packets, without sockets:
// a screen from the input, then 512-byte requests. Every screen reply must decode (by the
// master library's decoder) to exactly that screen, every packet must be whole, and typing
// never yields more than the packet's records can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tqmaster/screen/screen_stream.h"
#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/serve/session_requests.h"

namespace {

using namespace tq::ttyagent;

class CheckingPort : public SessionPort {
  public:
    SendOutcome send(const Packet &packet) override {
        sent.push_back(packet);
        return SendOutcome::kSent;
    }
    void type(std::string_view bytes) override {
        // 127 records at most, each at most 4 bytes ("ESC [ 2 ~").
        if (bytes.size() > 127 * 4) std::abort();
    }
    void report(std::string_view) override {}
    std::vector<Packet> sent;
};

void check_screen_reply(const std::vector<Packet> &sent, const ScreenBlock &block) {
    if (sent.empty()) std::abort();
    if (sent[0][kPasswordFlagOffset] != 0) {
        if (sent.size() != 1) std::abort();  // a refused password gets the header alone
        return;
    }
    std::size_t next = 1;
    std::vector<std::uint8_t> attributes(kCells), text(kCells);
    auto outcome = tq::screen::decode_screen_stream(
        [&]() -> const std::uint8_t * {
            return next < sent.size() ? sent[next++].data() : nullptr;
        },
        attributes, 1, text);
    if (outcome != tq::screen::StreamOutcome::kComplete || next != sent.size()) std::abort();
    if (std::memcmp(text.data(), block.characters.data(), kCells) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    const bool with_password = data[0] & 1;
    ++data;
    --size;
    ScreenBlock block{};
    block.last_row = kRows - 1;
    block.last_column = kColumns - 1;
    block.characters.fill(' ');
    const std::size_t screen_bytes = std::min<std::size_t>(size, 256);
    for (std::size_t i = 0; i < screen_bytes; ++i)  // spread over the image
        block.characters[(i * 7919) % kCells] = data[i];
    data += screen_bytes;
    size -= screen_bytes;

    Session session(with_password ? "Secret" : "", "FUZZ");
    session.begin();
    CheckingPort port;
    while (size > 0) {
        Packet request{};
        const std::size_t take = std::min(size, request.size());
        std::memcpy(request.data(), data, take);
        data += take;
        size -= take;
        port.sent.clear();
        session.handle(request, block, port);
        if (request[1] == request::kScreen)
            check_screen_reply(port.sent, block);
        else if (port.sent.size() != 1)
            std::abort();
        if (session.sap_name().size() > 49) std::abort();
    }
    if (auto keys = session.take_end_keys(); keys && keys->size() > 127 * 4) std::abort();
    return 0;
}
