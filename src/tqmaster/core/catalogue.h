// The message catalogue slots: opening a catalogue into a slot, looking texts up by number,
// closing slots. Slot 0 holds the utility catalogue during start-up, slot 2 the test
// program's own catalogue and slot 3 the master catalogue.
#pragma once

#include <cstdint>
#include <string>

namespace tq::catalogue {

inline constexpr int kUtilitySlot = 0;
inline constexpr int kProgramSlot = 2;
inline constexpr int kMasterSlot = 3;
inline constexpr int kAnySlot = -1;
inline constexpr int kSlotCount = 5;
inline constexpr std::uint16_t kUtilityBit = 0x8000;

void set_keep_in_memory(bool keep);

// Returns the slot used, or -1 not found, -2 cannot open, -3 out of memory, -4 read error or
// unknown type, -5 no slot free, -6 slot occupied, -7 no load directory. `explanation`
// receives the reader's text when there is one. An invalid file ends the process.
int open_catalogue(int slot, const std::string &file_name, std::string &explanation);

void close_slot(int slot);
void close_all();

// The text of message `number` in `slot` ("" when missing). Numbers with the utility bit
// read slot 0 whatever the slot asked for.
const char *slot_text(int slot, std::uint32_t number);

// A library message: master catalogue, or utility catalogue for numbers with the utility bit.
const char *message_text(std::uint32_t number);

// True when the library may use the text of `number` as a format for its arguments.
bool message_fits(std::uint32_t number);

}  // namespace tq::catalogue
