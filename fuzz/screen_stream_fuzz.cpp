// Feeds arbitrary bytes to screen reception as a reply: the first 512 bytes are the header
// packet, the rest the stream packets. The header is read and checked, the image sized from
// it, and the stream decoded into that image (or read through when the header is refused).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tqmaster/screen/screen_header.h"
#include "tqmaster/screen/screen_stream.h"

namespace screen = tq::screen;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::vector<std::array<std::uint8_t, 512>> packets((size + 511) / 512);
    for (std::size_t i = 0; i < packets.size(); ++i)
        std::memcpy(packets[i].data(), data + i * 512, std::min<std::size_t>(512, size - i * 512));
    if (packets.empty()) return 0;

    auto header = screen::parse_screen_header(packets[0]);
    if (!screen::stream_follows(header)) return 0;
    auto geometry = screen::image_geometry(header);
    std::vector<std::uint8_t> text, attributes;
    if (screen::geometry_problem(geometry).empty()) {
        text.resize(geometry.cells());
        attributes.resize(geometry.cells() * geometry.attribute_width);
    }
    std::size_t next = 1;
    screen::NextPacket source = [&]() -> const std::uint8_t * {
        return next < packets.size() ? packets[next++].data() : nullptr;
    };
    screen::decode_screen_stream(source, attributes, geometry.attribute_width, text);
    return 0;
}
