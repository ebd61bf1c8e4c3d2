// The console fixture: a reference slave started, registered by name and switched to.
#include "console_fixture.h"

#include "tqmaster.h"

namespace tqtest {

std::string FrameText(const refslave::Frame &frame, std::size_t offset, std::size_t size) {
    std::string text;
    for (std::size_t i = offset; i < offset + size && i < frame.size() && frame[i]; ++i)
        text.push_back(static_cast<char>(frame[i]));
    return text;
}

short ConsoleFixture::Start(const std::string &address, refslave::ConsoleScript script,
                            std::uint8_t type) {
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

void ConsoleFixture::TearDown() {
    tqInstallScreenHook(nullptr);
    tqShutDownConnection();
    slave_.reset();
    MasterFixture::TearDown();
}

}  // namespace tqtest
