// The console fixture: a reference slave started, registered by name and switched to.
#include "console_fixture.h"

#include "tqmaster.h"

namespace tqtest {

// Clears the text, sets mode 3 and attribute 0x1F, shades row 24, then draws each portal as top
// edge, side rows and bottom edge with its title at row y+1, column x+1; each portal moves the
// cursor, so the last one's position stays.
void DrawPortals(refslave::RefScreen &s, const std::vector<Portal> &portals) {
    constexpr char kTl = '\xC9', kTr = '\xBB', kBl = '\xC8', kBr = '\xBC', kH = '\xCD',
                   kV = '\xBA', kShade = '\xB0';
    s.text.clear();
    s.video_mode = 3;
    s.fill_attribute = 0x1F;
    s.Write(24, 0, std::string(80, kShade));
    for (const Portal &p : portals) {
        // The border takes two columns: width 30 leaves 28 inside.
        const auto inner = static_cast<std::size_t>(p.width - 2);
        s.Write(p.y, p.x, std::string(1, kTl) + std::string(inner, kH) + kTr);
        for (int r = 1; r < p.height - 1; ++r)
            s.Write(p.y + r, p.x, std::string(1, kV) + std::string(inner, ' ') + kV);
        s.Write(p.y + p.height - 1, p.x, std::string(1, kBl) + std::string(inner, kH) + kBr);
        s.Write(p.y + 1, p.x + 1, p.title);
        s.cursor_column = static_cast<std::uint8_t>(p.x + 1);
        s.cursor_row = static_cast<std::uint8_t>(p.y + 2);
    }
}

std::string FrameText(const refslave::Frame &frame, std::size_t offset, std::size_t size) {
    std::string text;
    // Stops at the first NUL, after `size` bytes, or at the frame's end, whichever comes first.
    for (std::size_t i = offset; i < offset + size && i < frame.size() && frame[i]; ++i)
        text.push_back(static_cast<char>(frame[i]));
    return text;
}

short ConsoleFixture::Start(const std::string &address, refslave::ConsoleScript script,
                            std::uint8_t type) {
    // The connection is shut before the old slave is destroyed, and the old slave goes before the
    // new one is created.
    tqShutDownConnection();
    slave_.reset();
    refslave::RefScreen screen = refslave::TextScreen({"SERVER> ready"});
    screen.slave_type = type;
    slave_ = std::make_unique<refslave::RefSlave>(
        refslave::Options{.address = address, .screen = screen});
    slave_->SetConsole(std::move(script));
    const std::string identifier = Identifier(address);
    index_ = tqRegisterSlave(identifier.c_str(), "", "", "", "", "");
    tqRegisterSlaveName(identifier.c_str(), ("CONSOLE_" + address).c_str());
    return tqSwitchSlave(index_);
}

// The hook is removed and the connection shut before the slave is destroyed, then the base
// tear-down runs.
void ConsoleFixture::TearDown() {
    tqInstallScreenHook(nullptr);
    tqShutDownConnection();
    slave_.reset();
    MasterFixture::TearDown();
}

}  // namespace tqtest
