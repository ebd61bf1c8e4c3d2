// Reading a secret from the environment or from a file named there.
#include "platform/secrets/environment.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/net/unique_fd.h"
#include "platform/secrets/process_areas.h"

namespace tq::secrets {
namespace {

// Longer than any password a program takes; the rest of a longer first line is cut anyway.
constexpr std::size_t kLongestLine = 4096;

// Reads the variable. Its entry in the environment the process was started with is blanked,
// name and all, once the environment no longer points at it; an entry the program set itself
// belongs to the C library.
std::optional<std::string> take_variable(const char *name, AfterReading after) {
    const char *found = std::getenv(name);
    if (found == nullptr) return std::nullopt;
    std::string value = found;
    char *entry = const_cast<char *>(found) - std::strlen(name) - 1;
    if (after == AfterReading::kKeep)
        ::setenv(name, value.c_str(), 1);
    else
        ::unsetenv(name);
    std::optional<ProcessAreas> areas = process_areas();
    if (areas && areas->environment.holds(entry))
        std::memset(entry, '\0', std::strlen(name) + 1 + value.size());
    return value;
}

std::optional<std::string> first_line(const std::string &path, int &error) {
    net::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        error = errno;
        return std::nullopt;
    }
    std::string text(kLongestLine, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
        ssize_t n = ::read(file.get(), text.data() + length, text.size() - length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return std::nullopt;
        }
        if (n == 0) break;
        length += static_cast<std::size_t>(n);
    }
    text.resize(length);
    text.resize(std::min(text.find_first_of("\r\n"), text.size()));
    return text;
}

}  // namespace

EnvironmentSecret secret_from_environment(const char *value_variable, const char *file_variable,
                                          AfterReading after) {
    EnvironmentSecret secret;
    std::optional<std::string> value = take_variable(value_variable, after);
    std::optional<std::string> file = take_variable(file_variable, after);
    if (value) {
        secret.source = EnvironmentSecret::Source::kValue;
        secret.value = std::move(*value);
    } else if (file) {
        secret.file = *file;
        if (std::optional<std::string> line = first_line(*file, secret.error)) {
            secret.source = EnvironmentSecret::Source::kFile;
            secret.value = std::move(*line);
        } else {
            secret.source = EnvironmentSecret::Source::kUnreadableFile;
        }
    }
    return secret;
}

}  // namespace tq::secrets
