// The library's open snap file and the operations the comparisons build on: opening by
// name, reading a record's reference, storing the actual screen beside it. Each reports its
// own failures with the snap file's messages and error numbers and returns -1 (or ends the
// program in the ending error mode).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tqmaster/screen/snap_format.h"

namespace tq::screen {

// The descriptor of the named snap file, opening it (and closing another) when it is not
// the one open: -1 after message 6 and error 1053.
int snap_descriptor(const char *name);

// Closes the open snap file (the shutdown does).
void close_snap_file();

// Logs the message of `fault` for screen `number` of `name` and fails with its error number.
short report_snap_fault(snap::Fault fault, const char *name, int number);

// A record's head and reference blocks, each read into `buffer_size` zero-filled bytes.
struct StoredReference {
    snap::RecordHead head{};
    std::vector<std::uint8_t> text;
    std::vector<std::uint8_t> attributes;
};

// Reads the reference of screen `number`; its block length must be below `buffer_size`.
// 0, or -1 after the report.
short read_reference(const char *name, int number, std::size_t buffer_size,
                     StoredReference &reference);

// Writes the actual text and attributes into the record of `number` in place, each cut or
// zero-padded to the stored length; the head and the reference stay. 0, or -1 after the
// report.
short store_actual(const char *name, int number, snap::BlockData text, snap::BlockData attributes);

}  // namespace tq::screen
