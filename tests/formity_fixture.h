// A master library connected to a reference slave that shows the text-UI simulator, with the
// hook installed: the set-up the text-UI query and operation tests share, the utility they
// drive, and a clock that lets time-outs pass at once.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "master_fixture.h"
#include "refslave/formity_sim.h"
#include "refslave/ref_slave.h"
#include "tqmaster/screen/wait_clock.h"

namespace tqtest {

// Time that passes only by sleeping, so waits that expire do at once.
class QuickClock final : public tq::screen::WaitClock {
  public:
    QuickClock();
    ~QuickClock() override;
    std::int64_t now_seconds() override { return 1'000'000 + elapsed_ms_ / 1000; }
    void sleep(std::chrono::milliseconds duration) override { elapsed_ms_ += duration.count(); }

  private:
    std::int64_t elapsed_ms_ = 0;
};

// The utility the tests and the tour program drive: "Main Menu" opening a 30-item data
// list "Files" (FILE01.TXT ...; F6 opens its "Mark Pattern" form), the form "Settings" (typed "Name:", cycled "Mode:" of Fast,
// Safe, Off) that asks "Save Changes" (Yes, No) on Escape, the information box "About", the
// display-only list "Users", the edit screen "Notes", the column list "Columns" and the
// list "Ring" whose Down wraps round.
std::vector<refslave::PortalLayout> TourPortals();

class FormityFixture : public MasterFixture {
  protected:
    // The simulator on a reference slave at `address`, connected, the hook installed.
    void Start(const std::string &address, std::vector<refslave::PortalLayout> portals = TourPortals(),
               const std::string &first = "main",
               refslave::FormitySim::Machine machine = refslave::FormitySim::Machine::kIbm);
    // A fixed screen instead of the simulator.
    void Show(const std::string &address, const refslave::RefScreen &screen);
    void TearDown() override;
    // The keys the slave received since the last call.
    std::vector<int> KeysTyped();

    std::unique_ptr<refslave::FormitySim> sim_;
    std::unique_ptr<refslave::RefSlave> slave_;
};

}  // namespace tqtest
