// Console screens of the current slave: asking whether a screen exists, switching to a screen
// (waiting for it to come up) and stepping to the next one, each keeping the portal stack of
// the screen left for when it is shown again.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/console_screens.h"
#include "tqmaster/core/console_wire.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/session.h"
#include "tqmaster/screen/wait_clock.h"
#include "text/dbcs.h"

namespace tq::console {
namespace {

constexpr std::chrono::milliseconds kQueryInterval{1000};
constexpr std::uint8_t kModuleNotLoaded = 3;

// An empty text names nothing, as a null one.
std::optional<std::string> given(const char *text) {
    if (!text || !*text) return std::nullopt;
    return std::string(text);
}

const char *shown(const std::optional<std::string> &name) {
    return name ? name->c_str() : "(null)";
}

struct Existence {
    short status = -1;  // the reply's status byte, or -1 when the query failed
    std::uint8_t reason = 0;
};

short fail_not_console() { return fail_with(227, 1012); }

bool console_slave() { return shows_console_screens(master().slaves.slave_type); }

// Writes the screen a request names into the cleared payload.
void put_screen(PacketBytes request, const std::optional<std::string> &name,
                const std::optional<std::string> &module, short engine) {
    std::fill(request.begin() + 2, request.end(), 0);
    put_text(request, wire::kScreenName, name.value_or(""), wire::kScreenNameField);
    put_text(request, wire::kModuleName, module.value_or(""), wire::kModuleNameField);
    request[wire::kEngine] = static_cast<std::uint8_t>(engine);
}

Existence query_existence(const std::optional<std::string> &name,
                          const std::optional<std::string> &module, short engine) {
    if (!console_slave()) {
        fail_not_console();
        return {};
    }
    put_screen(session::request_packet(), name, module, engine);
    if (session::exchange(wire::kScreenExists) != 0) return {};
    auto reply = session::reply_packet();
    return {reply[1], reply[wire::kReason]};
}

// Asks until the screen exists: once a second, as many times as the time-out has seconds
// (at least once, so a time-out of 0 still looks). 1 found, 0 not (with the last reason),
// -1 when a query failed.
int wait_for_screen(const std::optional<std::string> &name,
                    const std::optional<std::string> &module, short engine,
                    std::uint8_t &last_reason) {
    const unsigned tries = std::max(1u, master().waits.timeout_seconds);
    for (unsigned attempt = 0; attempt < tries; ++attempt) {
        if (attempt) screen::wait_clock().sleep(kQueryInterval);
        Existence answer = query_existence(name, module, engine);
        if (answer.status < 0) return -1;
        if (answer.status == 1) return 1;
        last_reason = answer.reason;
    }
    return 0;
}

// Request 6 for the screen wanted, naming the screen left when there is one.
short request_switch(const std::optional<std::string> &name,
                     const std::optional<std::string> &module, short engine,
                     const ConsoleScreenRecord *left) {
    PacketBytes request = session::request_packet();
    put_screen(request, name, module, engine);
    if (left) {
        put_text(request, wire::kPreviousScreenName, left->screen_name.value_or(""),
                 wire::kPreviousScreenNameField);
        put_text(request, wire::kPreviousModuleName, left->module_name.value_or(""),
                 wire::kPreviousModuleNameField);
        if (left->engine != 0)
            request[wire::kPreviousEngine] = static_cast<std::uint8_t>(left->engine);
    }
    return session::exchange(wire::kSwitchScreen);
}

void take_names_from(const ConsoleScreenRecord &shown_record) {
    auto &image = master().screen;
    image.console_screen_name = shown_record.screen_name.value_or("");
    image.console_module_name = shown_record.module_name.value_or("");
    image.console_engine = static_cast<std::uint8_t>(shown_record.engine);
}

short switch_to_screen(const char *screen_name, const char *module_name, short engine) {
    const auto name = given(screen_name), module = given(module_name);
    if (!name && !module) return 0;
    const short slave = master().slaves.current;
    if (slave < 0) return fail_with(39, 1143);
    const int index = find_or_add(slave, name, module, engine);
    if (index == -1) return -1;

    std::uint8_t reason = 0;
    int found = wait_for_screen(name, module, engine, reason);
    if (found < 0) return -1;
    if (found == 0) {
        short error = reason == kModuleNotLoaded ? 1148 : reason == 2 ? 1111 : 1009;
        return fail_with(228, error, {shown(name), shown(module)});
    }

    const int left = master().console_screens.current;
    const ConsoleScreenRecord *left_record = record(left);
    if (left_record && left_record->slave != slave) left_record = nullptr;
    select(index);  // adds no record: left_record stays valid until the screen arrives
    if (request_switch(name, module, engine, left_record) != 0) {
        select(left);
        return -1;
    }
    const std::uint8_t status = session::reply_packet()[1];
    if (status == 0) {
        // The slave still shows the screen left: its portals are the live ones again.
        select(left);
        std::uint8_t why = session::reply_packet()[wire::kReason];
        short error = why == kModuleNotLoaded ? 1148 : why == 1 ? 1009 : 1111;
        return fail_with(228, error, {shown(name), shown(module)});
    }
    if (status == 2 && left != index) {
        if (ConsoleScreenRecord *discarded = record(left)) discarded->portals = {};
    }
    if (tqGetScreen() != 0) return -1;
    const int now = master().console_screens.current;
    if (const ConsoleScreenRecord *current = record(now)) take_names_from(*current);
    return 0;
}

short fold(short result) { return result == 0 ? 0 : -1; }

}  // namespace
}  // namespace tq::console

using tq::master;
namespace console = tq::console;

extern "C" {

short tqScreenExistsOnEngine(const char *screen_name, const char *module_name, short engine) {
    tq::LibraryCall call;
    auto name = console::given(screen_name), module = console::given(module_name);
    if (!name && !module && engine == 0) return 1;
    return console::query_existence(name, module, engine).status;
}

short tqScreenExists(const char *screen_name) {
    tq::LibraryCall call;
    return tqScreenExistsOnEngine(screen_name, nullptr, 0);
}

short tqScreenAndZVXExist(const char *screen_name, const char *module_name) {
    tq::LibraryCall call;
    return tqScreenExistsOnEngine(screen_name, module_name, 0);
}

short tqSwitchToScreenOnEngine(const char *screen_name, const char *module_name, short engine) {
    tq::LibraryCall call;
    return console::switch_to_screen(screen_name, module_name, engine);
}

short tqSwitchScreen(const char *screen_name) {
    tq::LibraryCall call;
    return tqSwitchToScreenOnEngine(screen_name, nullptr, 0);
}

short tqSwitchScreenAndZVX(const char *screen_name, const char *module_name) {
    tq::LibraryCall call;
    return tqSwitchToScreenOnEngine(screen_name, module_name, 0);
}

short tqActivateScreenAndZVX(const char *screen_name, const char *module_name) {
    tq::LibraryCall call;
    return console::fold(tqSwitchToScreenOnEngine(screen_name, module_name, 0));
}

short tqActivateScreenOnEngine(const char *screen_name, const char *module_name, short engine) {
    tq::LibraryCall call;
    return console::fold(tqSwitchToScreenOnEngine(screen_name, module_name, engine));
}

short tqNextScreenAndEngine(char *screen_name, char *module_name, short *engine) {
    tq::LibraryCall call;
    if (!console::console_slave()) return console::fail_not_console();
    if (tq::session::exchange(console::wire::kNextScreen) != 0) return -1;
    auto reply = tq::session::reply_packet();
    const std::string name = tq::get_text(reply, console::wire::kScreenName,
                                          console::kScreenNameWidth);
    const std::string module = tq::get_text(reply, console::wire::kModuleName,
                                            console::kModuleNameWidth);
    const std::uint8_t shown_engine = reply[console::wire::kEngine];
    if (screen_name) tq::text::copy_bounded(screen_name, name.c_str(), 80);
    if (module_name) tq::text::copy_bounded(module_name, module.c_str(), 21);
    if (engine) *engine = shown_engine;
    // The record is found by the names the slave gave, whether or not the caller wanted
    // them: without them any screen of the slave would do, and stacks would mix.
    int index = console::find_or_add(master().slaves.current, console::given(name.c_str()),
                                     console::given(module.c_str()), shown_engine);
    if (index == -1) return -1;
    console::select(index);
    return tqGetScreen() == 0 ? 0 : -1;
}

short tqNextScreen(char *screen_name, char *module_name) {
    tq::LibraryCall call;
    return tqNextScreenAndEngine(screen_name, module_name, nullptr);
}

}  // extern "C"
