// Feeds arbitrary bytes to the catalogue reader as a whole file image: header recognition,
// look-ups of any message number, and the check and formatting of every text found.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tqmaster/core/catalogue_format.h"
#include "tqmaster/core/message_format.h"
#include "tqmaster/core/message_signatures.h"

namespace cat = tq::catalogue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::span<const std::uint8_t> image(data, size);
    auto header = cat::read_header(image);
    if (header.kind != cat::HeaderKind::Valid) return 0;
    for (std::uint32_t number : {0u, 1u, 6u, 197u, 441u, 1000u, 0x7FFFu, 0xFFFFFFFFu}) {
        auto text = cat::lookup_text(image, header.table_offset, number);
        const char *signature = cat::message_args(static_cast<std::uint16_t>(number));
        cat::text_fits_signature(text, signature ? signature : "");
        cat::format_message(static_cast<int>(number), text, {"path", 42, 7l, "name"});
    }
    return 0;
}
