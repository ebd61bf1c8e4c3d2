// The master library started inside a test or benchmark process (linked statically): the
// shipped catalogue from the build's bin folder, error mode 2, errors into a scratch file.
#pragma once

#include <cstdio>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/catalogue.h"

namespace tqtest {

// True when the master catalogue could be opened. May be called again (a benchmark runs
// its function several times).
inline bool start_master_in_process() {
    MyLoadDirectory(TQ_TEST_BIN_DIR "/x");
    tq::catalogue::set_keep_in_memory(true);
    tq::catalogue::close_slot(tq::catalogue::kMasterSlot);
    std::string explanation;
    if (tq::catalogue::open_catalogue(tq::catalogue::kMasterSlot, "TQMSG.MSG", explanation) !=
        tq::catalogue::kMasterSlot)
        return false;
    tqSetErrorMode(2);
    tqSetErrorHandle(std::tmpfile());
    return true;
}

}  // namespace tqtest
