// The test program's own message catalogue: switching it and reading its texts by number.
#include "tqmaster.h"
#include "tqmaster/core/catalogue.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/reporting.h"

extern "C" {

// The program slot is closed before the new file is tried, so a failed open leaves no program
// catalogue in that slot. The failure is logged either as the explanation text from open_catalogue
// or, when there is none, as message 6 with the file name.
short tqSwitchMessageFile(const char *file_name) {
    tq::LibraryCall call;
    namespace catalogue = tq::catalogue;
    const std::string name = file_name ? file_name : "";
    catalogue::close_slot(catalogue::kProgramSlot);
    std::string explanation;
    if (catalogue::open_catalogue(catalogue::kProgramSlot, name, explanation) >= 0) return 0;
    if (!explanation.empty())
        tqLogError("%s", explanation.c_str());
    else
        tq::log_error_message(false, 6, {name.c_str()});
    // A failed switch always ends in MyMasterQuit(1011), whichever way it was logged.
    return MyMasterQuit(1011);
}

char *tqGetMessage(short message_number) {
    tq::LibraryCall call;
    const char *text = tq::catalogue::slot_text(tq::catalogue::kProgramSlot,
                                                static_cast<std::uint16_t>(message_number));
    // The text belongs to the catalogue. The const is dropped only to fit the C return type.
    return const_cast<char *>(text);
}

char *GetMessageText(short message_number) {
    tq::LibraryCall call;
    // Same result as tqGetMessage, for the older name.
    return tqGetMessage(message_number);
}

}  // extern "C"
