// Catalogue slots: reading a catalogue file whole, checking its texts against the
// arguments the library passes, and bounded look-up.
#include "tqmaster/core/catalogue.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include "tqmaster/core/catalogue_format.h"
#include "tqmaster/core/catalogue_search.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/message_format.h"
#include "tqmaster/core/message_signatures.h"

namespace tq::catalogue {
namespace {

// Every function here shares the catalogue part of the master state: the slot array and the
// initialised and keep-in-memory flags.
CatalogueState &state() { return master().catalogue; }

// Runs its reset only once; close_all clears the flag, so the next open_catalogue resets every
// slot again.
void initialise() {
    if (state().initialised) return;
    for (auto &slot : state().slots) slot = CatalogueSlot{};
    state().initialised = true;
}

// open_catalogue stores a table offset clamped into 0..INT32_MAX, so a slot it fills never counts
// as free until close_slot resets it.
bool is_free(const CatalogueSlot &slot) { return slot.table_offset < 0; }

// Notes every library message of this catalogue whose text would not fit its arguments.
void check_signatures(int slot_number, CatalogueSlot &slot) {
    // Only the master and utility slots are checked. A signature carrying kUtilityBit belongs to
    // the utility slot, and any other signature belongs to the master slot.
    if (slot_number != kMasterSlot && slot_number != kUtilitySlot) return;
    for (const auto &signature : message_signatures()) {
        bool utility = signature.number & kUtilityBit;
        if (utility != (slot_number == kUtilitySlot)) continue;
        // The look-up uses the number without the bit. The unfit list keeps the full number,
        // because message_fits searches for it as passed.
        std::uint32_t number = signature.number & ~kUtilityBit;
        auto text = lookup_text(slot.image, static_cast<std::size_t>(slot.table_offset), number);
        if (!text_fits_signature(text, signature.args))
            slot.unfit_messages.push_back(signature.number);
    }
}

// Automatic choice scans from slot 1 upward, so slot 0 is only ever filled on explicit request. A
// full table gives -5; an out-of-range or occupied requested slot gives -6.
int choose_slot(int requested, const std::string &file_name, std::string &explanation) {
    if (requested == kAnySlot) {
        for (int i = 1; i < kSlotCount; ++i)
            if (is_free(state().slots[i])) return i;
        explanation = "The number of open message files is already at the maximum of " +
                      std::to_string(kSlotCount) + ".\n";
        return -5;
    }
    if (requested < 0 || requested >= kSlotCount || !is_free(state().slots[requested])) {
        explanation = "The message file " + file_name + "\ncannot be stored in the requested slot.";
        return -6;
    }
    return requested;
}

std::string not_found_text(const std::string &file_name) {
    return "The message file " + file_name +
           " could not be found.\nThe directories specified by the SEARCH drives were searched";
}

}  // namespace

void set_keep_in_memory(bool keep) { state().keep_in_memory = keep; }

// Returns the slot number or a negative code. -7 means no load directory, -1 not found, -2 open
// failed, -3 too large, -4 a read error or unknown type. Every check runs before a slot is chosen,
// so a failure leaves all slots untouched.
int open_catalogue(int requested, const std::string &file_name, std::string &explanation) {
    initialise();
    StartupState &startup = master().startup;
    if (!startup.load_directory_set) {
        startup.load_directory.clear();
        return -7;
    }
    auto path = find_catalogue(file_name, startup.load_directory, explanation);
    if (!path) {
        explanation = not_found_text(file_name);
        return -1;
    }
    UniqueFile file(std::fopen(path->c_str(), "rb"));
    if (!file) {
        // A file that is found by the search but vanishes before opening is reported as not found
        // rather than as an open error.
        if (errno == ENOENT) {
            explanation = not_found_text(file_name);
            return -1;
        }
        explanation = "The message file\n" + *path + " could not be opened. errno is " +
                      std::to_string(errno) + "\n";
        return -2;
    }
    std::fseek(file.get(), 0, SEEK_END);
    long length = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);
    // A failed ftell yields -1, which becomes 0: the image is then empty and the header reader
    // decides what it is.
    if (length < 0) length = 0;
    std::vector<std::uint8_t> image;
    try {
        image.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc &) {
        explanation = "Memory allocation error: The message file \n" + *path + " is too large.\n";
        return -3;
    }
    if (std::fread(image.data(), 1, image.size(), file.get()) != image.size()) {
        explanation = "A read error occurred when attempting to read \n" + *path + ".\n";
        return -4;
    }
    HeaderResult header = read_header(image);
    if (header.kind == HeaderKind::Invalid) {
        std::printf("\"%s\" is an invalid message file\n", file_name.c_str());
        // _exit skips the normal stdio flush at exit, so the message is flushed here or it could
        // be lost.
        std::fflush(nullptr);
        _exit(1);
    }
    if (header.kind == HeaderKind::Unknown) {
        explanation = "Unknown Message file type\n" + *path + ".\n";
        return -4;
    }
    int slot_number = choose_slot(requested, file_name, explanation);
    if (slot_number < 0) return slot_number;
    CatalogueSlot &slot = state().slots[slot_number];
    slot.table_offset = static_cast<std::int32_t>(std::min<std::size_t>(header.table_offset, INT32_MAX));
    slot.path = *path;
    slot.image = std::move(image);
    slot.unfit_messages.clear();
    // The open file moves into the slot only when texts are not kept in memory; otherwise it stays
    // in the local handle.
    if (!state().keep_in_memory) slot.file = std::move(file);
    // Runs after the image and offset are stored, since the check reads them from the slot.
    check_signatures(slot_number, slot);
    return slot_number;
}

void close_slot(int slot) {
    if (slot < 0 || slot >= kSlotCount) return;
    state().slots[slot] = CatalogueSlot{};
}

void close_all() {
    for (int i = 0; i < kSlotCount; ++i) close_slot(i);
    // With the flag cleared, slot_text returns "" and message_fits returns true until a catalogue
    // is opened again.
    state().initialised = false;
}

const char *slot_text(int slot_number, std::uint32_t number) {
    if (slot_number < 0 || slot_number >= kSlotCount || !state().initialised) return "";
    // The utility bit redirects any request to the utility slot, after the range check on the slot
    // number that was passed.
    if (number & kUtilityBit) {
        slot_number = kUtilitySlot;
        number &= ~kUtilityBit;
    }
    const CatalogueSlot &slot = state().slots[slot_number];
    // Texts are served only in keep-in-memory mode; otherwise an open slot still yields "".
    if (is_free(slot) || !state().keep_in_memory) return "";
    auto text = lookup_text(slot.image, static_cast<std::size_t>(slot.table_offset), number);
    return text.empty() ? "" : text.data();
}

const char *message_text(std::uint32_t number) { return slot_text(kMasterSlot, number); }

bool message_fits(std::uint32_t number) {
    // Before any catalogue is opened, every message counts as fitting its arguments.
    if (!state().initialised) return true;
    int slot_number = (number & kUtilityBit) ? kUtilitySlot : kMasterSlot;
    const auto &unfit = state().slots[slot_number].unfit_messages;
    return std::find(unfit.begin(), unfit.end(), number) == unfit.end();
}

}  // namespace tq::catalogue
