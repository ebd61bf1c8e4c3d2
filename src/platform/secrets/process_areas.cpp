// Fields 48 to 51 of /proc/self/stat: arg_start, arg_end, env_start, env_end.
#include "platform/secrets/process_areas.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace tq::secrets {

std::optional<ProcessAreas> process_areas() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name (field 2) may itself hold blanks and parentheses.
    std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(name_end + 1));
    unsigned long address[4] = {};
    std::string field;
    // Field numbers count from 3, the first one after the name; reading stops after field 51 or
    // when the text runs out, and fields 48 to 51 land in address[0] to address[3] in that order.
    for (int number = 3; number <= 51 && fields >> field; ++number)
        if (number >= 48) address[number - 48] = std::strtoul(field.c_str(), nullptr, 10);
    // Fields that were missing stay 0 and fail here; an empty environment range, env_end equal to
    // env_start, still passes with size 0.
    if (address[0] == 0 || address[1] <= address[0] || address[3] < address[2]) return std::nullopt;
    return ProcessAreas{{reinterpret_cast<char *>(address[0]), address[1] - address[0]},
                        {reinterpret_cast<char *>(address[2]), address[3] - address[2]}};
}

}  // namespace tq::secrets
