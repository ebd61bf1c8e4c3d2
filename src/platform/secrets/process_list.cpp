// Rewriting the argument area the kernel shows for this process.
#include "platform/secrets/process_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/secrets/process_areas.h"

namespace tq::secrets {
namespace {

bool inside_secret(std::size_t position, const ProcessArea &area, int argc, char **argv,
                   std::span<const ArgumentSecret> secrets) {
    for (const ArgumentSecret &secret : secrets) {
        if (secret.index < 0 || secret.index >= argc || !area.holds(argv[secret.index])) continue;
        std::size_t start = static_cast<std::size_t>(argv[secret.index] - area.begin);
        std::size_t length = std::strlen(argv[secret.index]);
        if (position >= start + std::min(secret.offset, length) && position < start + length)
            return true;
    }
    return false;
}

}  // namespace

bool hide_in_process_list(int argc, char **argv, std::span<const ArgumentSecret> secrets) {
    std::optional<ProcessAreas> areas = process_areas();
    if (!areas) return false;
    const ProcessArea *area = &areas->arguments;
    bool any = std::any_of(secrets.begin(), secrets.end(), [&](const ArgumentSecret &s) {
        return s.index >= 0 && s.index < argc && area->holds(argv[s.index]) &&
               s.offset < std::strlen(argv[s.index]);
    });
    if (!any) return true;

    // The line shown from now on: the area's words without the secrets, blank-separated.
    std::string line;
    for (std::size_t p = 0; p + 1 < area->size; ++p) {
        if (inside_secret(p, *area, argc, argv, secrets)) continue;
        line += area->begin[p] == '\0' ? ' ' : area->begin[p];
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();

    // The program's own view: copies that live as long as the process, as its arguments do.
    char *copies = static_cast<char *>(std::malloc(area->size));
    if (copies == nullptr) return false;
    std::memcpy(copies, area->begin, area->size);
    for (int i = 0; i < argc; ++i)
        if (area->holds(argv[i])) argv[i] = copies + (argv[i] - area->begin);

    // At least one secret byte went, so the line and its NUL leave the last byte free.
    std::memset(area->begin, '\0', area->size);
    std::memcpy(area->begin, line.data(), line.size());
    area->begin[area->size - 1] = ' ';
    return true;
}

}  // namespace tq::secrets
