// A master library connected to a reference slave of a chosen type (a server console unless
// told), switched to through tqSwitchSlave as a test program would: the set-up the console
// tests share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "master_fixture.h"
#include "refslave/ref_slave.h"

namespace tqtest {

// A double-framed, titled portal of a console screen.
struct Portal {
    int x, y, width, height;
    std::string title;
};

// Draws an IBM colour screen (shade on the last row) with the portals, the cursor in the
// last one.
void DrawPortals(refslave::RefScreen &screen, const std::vector<Portal> &portals);

// The text at `offset` of a recorded request, up to its NUL or `size` bytes.
std::string FrameText(const refslave::Frame &frame, std::size_t offset, std::size_t size);

class ConsoleFixture : public MasterFixture {
  protected:
    // The slave at `address` with the console script, registered (advertised name
    // "CONSOLE_<address>") and switched to; the result of tqSwitchSlave. A slave started
    // before is let go first.
    short Start(const std::string &address, refslave::ConsoleScript script = {},
                std::uint8_t type = 3);
    void TearDown() override;

    std::unique_ptr<refslave::RefSlave> slave_;
    short index_ = -1;
};

}  // namespace tqtest
