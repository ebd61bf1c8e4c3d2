// Module and protocol commands on a server console: load and unload a module, bind and
// unbind a protocol. The slave answers with a result (0 or its own error number) and texts;
// each known result is reported with its message and kept as the library's error number.
#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/console_screens.h"
#include "tqmaster/core/console_wire.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/session.h"

namespace tq::console {
namespace {

// Which reply text a message shows.
enum class Text { kNone, kFirst, kSecond };

// What a result of the slave turns into: a message (0 for none) and the error number.
struct Outcome {
    std::uint16_t result;
    int message;
    Text text;
    short error;
};

// Results of the protocol commands shared by bind and unbind; the error number is the result.
constexpr Outcome kProtocolOutcomes[] = {
    {1117, 394, Text::kNone, 1117},   {1118, 393, Text::kFirst, 1118},
    {1119, 389, Text::kNone, 1119},   {1120, 390, Text::kSecond, 1120},
    {1121, 391, Text::kSecond, 1121}, {1122, 397, Text::kSecond, 1122},
    {1123, 398, Text::kNone, 1123},   {1124, 399, Text::kNone, 1124},
    {1125, 400, Text::kNone, 1125},   {1126, 401, Text::kNone, 1126},
    {1127, 402, Text::kNone, 1127},   {1128, 405, Text::kNone, 1128},
};
constexpr Outcome kBindOnlyOutcomes[] = {
    {1129, 392, Text::kFirst, 1129},
    {1130, 403, Text::kNone, 1130},
};
constexpr Outcome kUnbindOnlyOutcomes[] = {
    {1133, 395, Text::kFirst, 1129},
};
constexpr Outcome kLoadOutcomes[] = {
    {1096, 396, Text::kFirst, 1096},
    {1132, 408, Text::kNone, 1132},
};
constexpr Outcome kUnloadOutcomes[] = {
    {1096, 396, Text::kFirst, 1096},
    {1135, 0, Text::kNone, 1135},
    {1136, 0, Text::kNone, 1136},
};

// A command's handling of its results.
struct Command {
    std::uint8_t request;
    bool console_only;
    int done_message;  // written to the log with the first text on result 0; 0: none
    std::span<const Outcome> outcomes;
    std::span<const Outcome> more_outcomes;
    // Any other result: this message (with the first text) and error; message 0: -1 alone.
    int other_message;
    short other_error;
};

std::optional<Outcome> outcome_for(const Command &command, std::uint16_t result) {
    for (auto list : {command.outcomes, command.more_outcomes})
        for (const Outcome &o : list)
            if (o.result == result) return o;
    return std::nullopt;
}

std::string reply_text(Text which) {
    auto reply = session::reply_packet();
    switch (which) {
        case Text::kFirst:
            return get_text(reply, wire::kReplyText, wire::kReplyTextField);
        case Text::kSecond:
            return get_text(reply, wire::kReplySecondText, wire::kReplySecondTextField);
        case Text::kNone:
            break;
    }
    return {};
}

short run(const Command &command, const char *text) {
    if (command.console_only && !shows_console_screens(master().slaves.slave_type))
        return fail_with(227, 1012);
    PacketBytes request = session::request_packet();
    std::fill(request.begin() + 2, request.end(), 0);
    put_text(request, wire::kCommandText, text ? text : "", request.size() - wire::kCommandText);
    if (session::exchange(command.request) != 0) return -1;
    const std::uint16_t result = get_u16(session::reply_packet(), wire::kResult);
    if (result == 0) {
        if (command.done_message)
            log_library_text(message(command.done_message, {reply_text(Text::kFirst).c_str()}));
        return 0;
    }
    if (auto known = outcome_for(command, result)) {
        if (known->message == 0) return MyMasterQuit(known->error);
        if (known->text == Text::kNone) return fail_with(known->message, known->error);
        std::string shown = reply_text(known->text);
        return fail_with(known->message, known->error, {shown.c_str()});
    }
    if (command.other_message == 0) return -1;
    std::string shown = reply_text(Text::kFirst);
    return fail_with(command.other_message, command.other_error, {shown.c_str()});
}

constexpr Command kLoad{wire::kLoadModule, false, 0, kLoadOutcomes, {}, 0, 0};
constexpr Command kUnload{wire::kUnloadModule, false, 0, kUnloadOutcomes, {}, 0, 0};
constexpr Command kBind{wire::kBindProtocol, true, 388, kProtocolOutcomes, kBindOnlyOutcomes, 404, 1131};
constexpr Command kUnbind{wire::kUnbindProtocol, false, 411, kProtocolOutcomes, kUnbindOnlyOutcomes, 406, 1134};

}  // namespace
}  // namespace tq::console

extern "C" {

short tqLoadZVX(const char *command) {
    tq::LibraryCall call;
    return tq::console::run(tq::console::kLoad, command);
}

short tqUnloadZVX(const char *command) {
    tq::LibraryCall call;
    return tq::console::run(tq::console::kUnload, command);
}

short tqBindProtocol(const char *command) {
    tq::LibraryCall call;
    return tq::console::run(tq::console::kBind, command);
}

short tqUnbindProtocol(const char *command) {
    tq::LibraryCall call;
    return tq::console::run(tq::console::kUnbind, command);
}

}  // extern "C"
