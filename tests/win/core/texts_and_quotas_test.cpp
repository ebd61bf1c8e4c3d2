// Texts of every size between processes, and the bounds one application meets: each case
// runs real processes on a private desktop.
#include "support/file_text.h"
#include "support/private_desktop.h"

#include "platform/win/proto/wire.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using w32test::PrivateDesktop;

// The longest text the wire carries whole; longer ones are cut to it.
constexpr std::size_t kLongest = w32::wire::kMaxText - 1;

struct Peer {
    HWND frame = nullptr;
    HWND target = nullptr;  // the Edit child in "edit" mode, else the frame
    std::filesystem::path log;
};

Peer start_peer(PrivateDesktop& desktop, const std::string& name, const std::string& mode) {
    Peer p;
    p.log = desktop.file(name + ".log");
    std::vector<std::string> args{"Peer" + name, name, p.log.string()};
    if (!mode.empty()) args.push_back(mode);
    desktop.start_app("w32peer", args);
    p.frame = desktop.wait_for_window(("Peer" + name).c_str(), name.c_str());
    EXPECT_TRUE(desktop.wait_for_text(p.log, "ready"));
    p.target = mode == "edit" ? GetDlgItem(p.frame, 100) : p.frame;
    return p;
}

// A text whose every position is recognisable, so a shifted or cut copy shows.
std::string patterned(std::size_t n) {
    std::string s(n, ' ');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return s;
}

enum class Read { WmGetText, GetWindowText, EmGetLine };

struct TextCase {
    const char* name;
    const char* mode;        // the peer's mode
    std::size_t set_length;  // text set by WM_SETTEXT from this process (0: none)
    Read read;
    std::size_t buffer;       // bytes lent to the read
    LRESULT result;           // what the read returns
    std::string copied;       // what lands in the buffer (terminated, unless EM_GETLINE)
    int repeat = 1;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextSizes : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextSizes, TravelWholeUpToTheLimitAndNoReplyIsLost) {
    const TextCase& c = GetParam();
    PrivateDesktop desktop;
    Peer peer = start_peer(desktop, "Texts", c.mode);
    ASSERT_NE(peer.target, nullptr);
    std::string text = patterned(c.set_length);
    if (c.set_length) {
        DWORD_PTR set = 0;
        ASSERT_NE(SendMessageTimeout(peer.target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                                     SMTO_NORMAL, 10000, &set),
                  0);
        EXPECT_EQ(set, DWORD_PTR(TRUE));
        // The desktop's copy, which other processes read, holds as much.
        EXPECT_EQ(GetWindowTextLength(peer.target), int(std::min(c.set_length, kLongest)));
    }
    for (int round = 0; round < c.repeat; ++round) {
        // One guard byte past the buffer shows any write beyond it.
        std::vector<char> buffer(c.buffer + 1, '#');
        LRESULT result = -1;
        switch (c.read) {
        case Read::WmGetText: {
            DWORD_PTR r = 0;
            ASSERT_NE(SendMessageTimeout(peer.target, WM_GETTEXT, c.buffer, reinterpret_cast<LPARAM>(buffer.data()),
                                         SMTO_NORMAL, 10000, &r),
                      0)
                << "no answer, error " << GetLastError();
            result = LRESULT(r);
            break;
        }
        case Read::GetWindowText: result = GetWindowText(peer.target, buffer.data(), int(c.buffer)); break;
        case Read::EmGetLine: {
            WORD size = static_cast<WORD>(c.buffer);
            std::memcpy(buffer.data(), &size, sizeof size);
            DWORD_PTR r = 0;
            ASSERT_NE(SendMessageTimeout(peer.target, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer.data()),
                                         SMTO_NORMAL, 10000, &r),
                      0)
                << "no answer in round " << round << ", error " << GetLastError();
            result = LRESULT(r);
            break;
        }
        }
        EXPECT_EQ(result, c.result);
        ASSERT_LE(c.copied.size(), c.buffer);
        EXPECT_TRUE(std::string(buffer.data(), c.copied.size()) == c.copied) << "copied text differs";
        if (c.read != Read::EmGetLine) {
            EXPECT_EQ(buffer[c.copied.size()], '\0');
        }
        EXPECT_EQ(buffer[c.buffer], '#') << "written past the buffer";
    }
    // The application is still connected and answers.
    DWORD_PTR length = 0;
    ASSERT_NE(SendMessageTimeout(peer.target, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length), 0);
    if (c.set_length) {
        EXPECT_EQ(length, DWORD_PTR(std::min(c.set_length, kLongest)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextSizes,
    ::testing::Values(
        TextCase{"gettext_whole_60000", "edit", 60000, Read::WmGetText, 60001, 60000, patterned(60000)},
        TextCase{"gettext_cut_to_the_buffer", "edit", 60000, Read::WmGetText, 60000, 59999, patterned(59999)},
        TextCase{"gettext_small_buffer", "edit", 60000, Read::WmGetText, 8, 7, patterned(7)},
        TextCase{"getwindowtext_whole_60000", "edit", 60000, Read::GetWindowText, 60001, 60000, patterned(60000)},
        TextCase{"getwindowtext_of_a_frame_cut", "", 60000, Read::GetWindowText, 100, 99, patterned(99)},
        TextCase{"getline_65535_ten_times", "edit", 65535, Read::EmGetLine, 65535, 65535, patterned(65535), 10},
        TextCase{"getline_cut_to_its_word", "edit", 65535, Read::EmGetLine, 1000, 1000, patterned(1000)},
        TextCase{"longest_text_travels_whole", "edit", kLongest, Read::WmGetText, kLongest + 1, LRESULT(kLongest),
                 patterned(kLongest)},
        TextCase{"beyond_the_wire_is_cut_not_lost", "edit", 200000, Read::WmGetText, 200001, LRESULT(kLongest),
                 patterned(kLongest)},
        TextCase{"unterminated_answer_stays_in_the_buffer", "unterminated", 0, Read::WmGetText, 16, 16,
                 std::string(15, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

// What one kind of resource allows a process, and the error when it is used up.
struct QuotaCase {
    const char* name;
    const char* kind;  // for w32quotaprobe
    std::string logged;
};

void PrintTo(const QuotaCase& c, std::ostream* os) { *os << c.name; }

class Quotas : public ::testing::TestWithParam<QuotaCase> {};

TEST_P(Quotas, RefuseWithTheQuotaErrorAndTheDesktopGoesOn) {
    PrivateDesktop desktop;
    auto log = desktop.file("probe.log");
    auto& probe = desktop.start_app("w32quotaprobe", {GetParam().kind, log.string()});
    ASSERT_TRUE(probe.wait_exit(120s));
    EXPECT_EQ(probe.exit_code(), 0);
    EXPECT_EQ(tqtest::read_file(log.string()), GetParam().logged + "\n");
    // Everything it held went with it; another application starts and is served.
    auto peer = start_peer(desktop, "After", "");
    EXPECT_NE(peer.frame, nullptr);
    char text[16];
    EXPECT_EQ(GetWindowText(peer.frame, text, sizeof text), 5);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, Quotas,
    ::testing::Values(QuotaCase{"windows_per_process", "windows", "windows 10000 1816 again"},
                      QuotaCase{"hooks_per_process", "hooks", "hooks 32 1816 again"},
                      QuotaCase{"sections_per_process", "sections", "sections 256 1816 again"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quotas, PostsToASleepingReaderStopAtTheQueueQuotaAndTheReaderLives) {
    PrivateDesktop desktop;
    Peer reader = start_peer(desktop, "Sleeper", "");
    ASSERT_TRUE(PostMessage(reader.frame, WM_USER + 11, 0, 0));
    ASSERT_TRUE(desktop.wait_for_text(reader.log, "sleeping"));
    int accepted = 0;
    while (accepted < 20000 && PostMessage(reader.frame, WM_USER + 12, 0, 0)) ++accepted;
    EXPECT_EQ(accepted, 10000);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_QUOTA));
    // A post to a thread's own queue counts against that thread only.
    EXPECT_TRUE(PostMessage(nullptr, WM_USER + 12, 0, 0));
    std::ofstream(reader.log.string() + ".wake").put('\n');
    ASSERT_TRUE(desktop.wait_for_text(reader.log, "awake"));
    // Once the reader has taken its queue, posts are accepted again.
    bool posted = false;
    for (auto deadline = std::chrono::steady_clock::now() + 20s; !posted && std::chrono::steady_clock::now() < deadline;)
        posted = PostMessage(reader.frame, WM_USER + 13, 0, 0);
    ASSERT_TRUE(posted);
    EXPECT_TRUE(desktop.wait_for_text(reader.log, "counted 10000"));
    EXPECT_TRUE(IsWindow(reader.frame));
}

}  // namespace
