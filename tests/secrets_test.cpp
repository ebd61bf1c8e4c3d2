// Secrets from the environment: the value variable, or the first line of the file another
// variable names; both variables are gone from the environment once read, or kept.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "platform/secrets/environment.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using tq::secrets::EnvironmentSecret;
using tq::secrets::secret_from_environment;
using Source = EnvironmentSecret::Source;

// The variable holding the secret itself. When it is set, even to an empty string, it wins over
// the file variable, as the "empty value" and "value wins over file" cases expect.
constexpr const char *kValue = "TQ_TEST_SECRET";
constexpr const char *kFile = "TQ_TEST_SECRET_FILE";

TEST(EnvironmentSecrets, TakenFromTheValueOrTheFileAndRemovedFromTheEnvironment) {
    tqtest::TempDir dir;
    // Each file covers one line-ending case. "two-lines" must yield only its first line, "crlf"
    // must lose the trailing CR, and "no-line-end" must still give "bare".
    std::ofstream(dir / "two-lines") << "first line\nsecond line\n";
    std::ofstream(dir / "crlf") << "dos\r\n";
    std::ofstream(dir / "no-line-end") << "bare";
    std::ofstream(dir / "empty") << "";
    // Nothing creates this path, so reading it must fail with ENOENT.
    const std::string missing = (dir / "missing").string();
    struct Case {
        const char *what;
        std::optional<std::string> value;
        std::optional<std::string> file;
        Source source;
        std::string secret;
        int error;
    };
    // The "a folder" case names the temp directory itself, which cannot be read as a file. That
    // gives kUnreadableFile with an empty secret and EISDIR.
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt, Source::kNone, "", 0},
        {"value", "Open Sesame", std::nullopt, Source::kValue, "Open Sesame", 0},
        {"empty value", "", std::nullopt, Source::kValue, "", 0},
        {"value wins over file", "v", (dir / "two-lines").string(), Source::kValue, "v", 0},
        {"first line", std::nullopt, (dir / "two-lines").string(), Source::kFile, "first line", 0},
        {"CR LF", std::nullopt, (dir / "crlf").string(), Source::kFile, "dos", 0},
        {"no line end", std::nullopt, (dir / "no-line-end").string(), Source::kFile, "bare", 0},
        {"empty file", std::nullopt, (dir / "empty").string(), Source::kFile, "", 0},
        {"missing file", std::nullopt, missing, Source::kUnreadableFile, "", ENOENT},
        {"a folder", std::nullopt, dir.path().string(), Source::kUnreadableFile, "", EISDIR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A null pointer means the variable is unset, as in the "neither" case.
        tqtest::ScopedEnvironment value(kValue, c.value ? c.value->c_str() : nullptr);
        tqtest::ScopedEnvironment file(kFile, c.file ? c.file->c_str() : nullptr);
        EnvironmentSecret secret =
            secret_from_environment(kValue, kFile, tq::secrets::AfterReading::kRemove);
        EXPECT_EQ(secret.source, c.source);
        EXPECT_EQ(secret.value, c.secret);
        EXPECT_EQ(secret.error, c.error);
        // The path is checked only when the file was consulted. When a value is present, the file
        // is ignored.
        if (c.file && !c.value) {
            EXPECT_EQ(secret.file, *c.file);
        }
        // Under kRemove both variables must be gone after every case, including failed reads and
        // cases where the file was never opened.
        EXPECT_EQ(std::getenv(kValue), nullptr);
        EXPECT_EQ(std::getenv(kFile), nullptr);
    }
}

// With kKeep both variables stay, even the file variable, which the winning value leaves unread.
TEST(EnvironmentSecrets, KeptForThisProcessAndItsChildrenWhenAsked) {
    tqtest::ScopedEnvironment value(kValue, "kept");
    tqtest::ScopedEnvironment file(kFile, "/nowhere");
    EnvironmentSecret secret =
        secret_from_environment(kValue, kFile, tq::secrets::AfterReading::kKeep);
    EXPECT_EQ(secret.value, "kept");
    EXPECT_STREQ(std::getenv(kValue), "kept");
    EXPECT_STREQ(std::getenv(kFile), "/nowhere");
}

}  // namespace
