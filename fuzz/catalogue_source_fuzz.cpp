// The catalogue compiler's source reader fed any text: a source it accepts must come back
// whole from the image it builds, in each of the three header forms, through the library's
// own reader (every text at its number, every other number empty).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "catalogue_source.h"
#include "tqmaster/core/catalogue_format.h"

namespace cat = tq::catalogue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::istringstream source(std::string(reinterpret_cast<const char *>(data), size));
    std::map<std::uint32_t, std::string> messages;
    try {
        messages = tq::tools::read_catalogue_source(source);
    } catch (const tq::tools::SourceError &error) {
        if (error.line < 1 || error.what.empty()) std::abort();
        return 0;
    }
    for (const char *form : {"master", "bastor", "zelvar"}) {
        std::string built = tq::tools::build_catalogue_image(messages, form);
        std::span<const std::uint8_t> image(reinterpret_cast<const std::uint8_t *>(built.data()),
                                            built.size());
        auto header = cat::read_header(image);
        if (header.kind != cat::HeaderKind::Valid) std::abort();
        std::uint32_t last = messages.empty() ? 0 : messages.rbegin()->first;
        // The format gives the offset table no length: a number past the last entry reads
        // whatever follows the table (bounded, but not meaningful), so only the table's own
        // entries are compared.
        for (std::uint32_t number = 0; number <= last; ++number) {
            auto found = messages.find(number);
            std::string_view expected =
                found == messages.end() ? std::string_view() : std::string_view(found->second);
            if (cat::lookup_text(image, header.table_offset, number) != expected) std::abort();
        }
    }
    return 0;
}
