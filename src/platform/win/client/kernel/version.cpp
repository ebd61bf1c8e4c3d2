// GetVersion: the system version that programs see, 3.51 unless W32_VERSION ("major.minor")
// asks for another. Low byte major, next byte minor; the high word (build) is 0.
#include <windows.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

constexpr BYTE kDefaultMajor = 3;
constexpr BYTE kDefaultMinor = 51;

std::optional<BYTE> parse_byte(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || value > 255)
        return std::nullopt;
    return BYTE(value);
}

}  // namespace

DWORD GetVersion(void) {
    BYTE major = kDefaultMajor;
    BYTE minor = kDefaultMinor;
    if (const char *value = std::getenv("W32_VERSION")) {
        const std::string_view text(value);
        const auto dot = text.find('.');
        if (dot != std::string_view::npos) {
            const auto parsed_major = parse_byte(text.substr(0, dot));
            const auto parsed_minor = parse_byte(text.substr(dot + 1));
            if (parsed_major && parsed_minor) {
                major = *parsed_major;
                minor = *parsed_minor;
            }
        }
    }
    return DWORD(major) | (DWORD(minor) << 8);
}
