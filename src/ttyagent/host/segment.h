// The System V segment that carries the screen block from the output process to the
// communications process: 2152 bytes, private, created exclusively with owner read/write.
// The start-up process attaches it once and initialises the emulator on it before the
// forks, so the output and communications processes inherit the mapping and the output
// process the emulator itself, its parser state and tab stops included.
#pragma once

#include "ttyagent/vt100/screen_block.h"

namespace tq::ttyagent {

class Segment {
  public:
    // Creates the segment; on failure id() is -1 and error() holds errno.
    static Segment create();
    int id() const { return id_; }
    int error() const { return error_; }

    // Attaches it (zero-filled when new); null on failure with error() set.
    SharedSegment *attach();
    // 0, or the errno of a failed detach.
    static int detach(SharedSegment *segment);
    // Removes it (once); 0, or the errno of a failed removal.
    int remove();

  private:
    int id_ = -1;
    int error_ = 0;
};

}  // namespace tq::ttyagent
