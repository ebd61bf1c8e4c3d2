// Responder: what the reference slave answers to each request code.
#include "refslave/responder.h"

#include <algorithm>
#include <cctype>

#include "refslave/screen_encoder.h"

namespace tqtest::refslave {

namespace {

// Request payload fields.
constexpr std::size_t kPasswordSize = 48;  // request 3, bytes 2-49
// Requests 6 and 16 carry the name at bytes 2-82, the module at 83-103, and the engine at 104;
// byte 106 carries the reason in replies.
constexpr std::size_t kNameSize = 81;      // requests 6, 16: bytes 2-82
constexpr std::size_t kModuleOffset = 83;  // requests 6, 7, 16
constexpr std::size_t kModuleSize = 21;
constexpr std::size_t kEngineOffset = 104;
constexpr std::size_t kReasonOffset = 106;
constexpr std::size_t kSapNameSize = 49;  // request 21, bytes 2-50

// ranges::equal with a predicate also requires equal lengths. The cast to unsigned char keeps
// toupper defined for bytes above 127.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// Every byte is zero except the status in byte 1; byte 0 is left for the sender's sequence.
Frame StatusFrame(std::uint8_t status) {
    Frame f{};
    f[1] = status;
    return f;
}

}  // namespace

// console_queries_ holds one query count per console screen, by index, and must be resized
// whenever the screens change.
Responder::Responder(Script script, KeyboardTable table, std::string sap_name)
    : script_(std::move(script)), table_(std::move(table)), sap_name_(std::move(sap_name)) {
    console_queries_.assign(script_.console.screens.size(), 0);
}

// Replacing the console makes the first screen current and restarts every appears_after count.
void Responder::SetConsole(ConsoleScript console) {
    script_.console = std::move(console);
    console_current_ = 0;
    console_queries_.assign(script_.console.screens.size(), 0);
}

// An empty password is accepted at once. A new non-empty one must be matched again by request 3 or
// 34, even if an earlier one had matched.
void Responder::SetPassword(std::string password) {
    script_.password = std::move(password);
    password_ok_ = script_.password.empty();
}

// Each new master starts unauthenticated when a password is set.
void Responder::OnConnect() {
    password_ok_ = script_.password.empty();
}

// A request 4 whose keys Keys held back is typed here, once, and then forgotten.
void Responder::OnDisconnect() {
    if (!terminate_keys_) return;
    TypeKeys(*terminate_keys_);
    terminate_keys_.reset();
}

void Responder::TypeKeys(const Frame &request) {
    if (script_.on_keys) script_.on_keys(DecodeKeys(request, table_), script_.screen);
}

// The request hook goes first: an empty vector it returns means no reply at all, while nullopt
// falls through to the built-in handling below.
std::vector<Frame> Responder::Respond(const Frame &request) {
    if (script_.on_request) {
        if (auto packets = script_.on_request(request)) return *packets;
    }
    const std::uint8_t code = request[1];
    switch (code) {
        case 2:
        case 4:
            return Keys(request);
        case 3:
            return Screen(request);
        case 6:
            return SwitchScreen(request);
        case 7:
            return NextScreen();
        // Lock and unlock change state only on status 0, so a non-zero SetStatus refuses them.
        case 8: {
            Frame f = Status(code);
            if (f[1] == 0) locked_ = true;
            return {f};
        }
        case 9: {
            Frame f = Status(code);
            if (f[1] == 0) locked_ = false;
            return {f};
        }
        // Request 10 types its keys without the password check that Keys applies.
        case 10:
            TypeKeys(request);
            return {Status(code)};
        // Example: SetSyncLead(2, 0) answers 2, 2, then 0 for every later request 13, since the
        // count stays at 0.
        case 13:
            if (script_.sync_busy_left > 0) {
                --script_.sync_busy_left;
                return {StatusFrame(2)};
            }
            return {StatusFrame(script_.sync_final_status)};
        case 16:
            return ScreenExists(request);
        case 17:
        case 18:
        case 19: {
            // On success, codes 17, 18 and 19 set keyboard_mode to 0, 1 and 2.
            Frame f = Status(code);
            if (f[1] == 0) script_.screen.keyboard_mode = static_cast<std::uint8_t>(code - 17);
            return {f};
        }
        case 21:
            // Later advertisements use this name, since Advertise reads sap_name() each time.
            sap_name_ = GetText(request, 2, kSapNameSize);
            return {Status(code)};
        case 30:
        case 31:
        case 32:
        case 33:
            return Command(request);
        case 34:
            return {StatusFrame(CheckPassword(request, 2, kFrameSize - 2) ? 0 : 1)};
        case 100:
            return {};
        default:
            return {Status(code)};
    }
}

Frame Responder::Status(std::uint8_t code) {
    const auto it = script_.statuses.find(code);
    return StatusFrame(it == script_.statuses.end() ? 0 : it->second);
}

// This updates password_ok_ as a side effect, so a failed screen request revokes an earlier
// acceptance.
bool Responder::CheckPassword(const Frame &request, std::size_t offset, std::size_t size) {
    password_ok_ = script_.password.empty() ||
                   EqualsIgnoringCase(GetText(request, offset, size), script_.password);
    return password_ok_;
}

// Without the password, a single frame with status 0 and byte 10 = 1 is returned: no screens and
// no typing. Status 1 never types. Request 4 is held until disconnect, while request 2 is typed
// now, before the screen copies are built, so they show its effect. Byte 10 lies inside the text
// area (up to 104 bytes from byte 2), so the flag is written after the text.
std::vector<Frame> Responder::Keys(const Frame &request) {
    const KeyReply &reply = script_.key_reply;
    Frame final{};
    if (!password_ok_) {
        final[10] = 1;  // keys refused until the password is given
        return {final};
    }
    if (reply.status != 1) {
        if (request[1] == 4) {
            terminate_keys_ = request;
        } else {
            TypeKeys(request);
        }
    }
    std::vector<Frame> packets;
    for (int i = 0; i < reply.screens_first; ++i) {
        RefScreen screen = ScreenToSend();
        screen.status = reply.screen_status;
        for (const Frame &f : EncodeScreenReply(screen)) packets.push_back(f);
    }
    final[1] = reply.status;
    if (!reply.text.empty()) PutCString(final, 2, reply.text, kReasonOffset - 2);
    final[kReasonOffset] = reply.reason;
    if (reply.password_flag != 0) final[10] = reply.password_flag;
    packets.push_back(final);
    return packets;
}

// The password is checked before the hook runs, and the hook edits the kept screen, so its changes
// persist into later replies.
std::vector<Frame> Responder::Screen(const Frame &request) {
    const bool refused = !CheckPassword(request, 2, kPasswordSize);
    ++screen_requests_;
    if (script_.on_screen) script_.on_screen(screen_requests_, script_.screen);
    RefScreen screen = ScreenToSend();
    if (refused) screen.password_flag = 1;
    // Slaves that check passwords (consoles and terminal hosts) answer a refused one with
    // the header alone, as the master stops reading there.
    if (refused && (screen.slave_type == 3 || screen.slave_type == 10)) return {screen.Header()};
    return EncodeScreenReply(screen);
}

// Console fields and draw apply only to this copy, so script_.screen never keeps them.
RefScreen Responder::ScreenToSend() {
    RefScreen screen = script_.screen;
    if (!script_.console.screens.empty()) {
        const ConsoleScreen &current = script_.console.screens[console_current_];
        screen.console_info = 1;
        screen.console_screen = current.name;
        screen.console_module = current.module;
        screen.engine = current.engine;
        if (current.draw) current.draw(screen);
    }
    return screen;
}

// With no module list, or an empty module name, every module counts as loaded.
bool Responder::ModuleLoaded(const std::string &module) const {
    const auto &loaded = script_.console.modules;
    return !loaded || module.empty() || std::ranges::find(*loaded, module) != loaded->end();
}

// Why a screen a request names is missing: its module is not loaded (3), else the script's.
std::uint8_t Responder::MissingReason(const Frame &request) const {
    // Returns 3 if the requested module is not loaded, or if a screen with the requested non-empty
    // name has an unloaded module.
    const std::string name = GetText(request, 2, kNameSize);
    const std::string module = GetText(request, kModuleOffset, kModuleSize);
    if (!ModuleLoaded(module)) return 3;
    for (const ConsoleScreen &screen : script_.console.screens)
        if (!name.empty() && screen.name == name && !ModuleLoaded(screen.module)) return 3;
    return script_.console.missing_reason;
}

// The module a command text names: its first word, upper case.
std::string Responder::CommandModule(const Frame &request) {
    std::string text = GetText(request, 2, kFrameSize - 2);
    // Without a space, find gives npos and substr keeps the whole text. Example: "monitor x" gives
    // "MONITOR".
    std::string word = text.substr(0, text.find(' '));
    for (char &c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

// Command calls this only when modules is set, which the dereference relies on. Request 32 loads a
// module and request 33 unloads it.
std::vector<Frame> Responder::ModuleCommand(const Frame &request) {
    auto &loaded = *script_.console.modules;
    const std::string module = CommandModule(request);
    const auto found = std::ranges::find(loaded, module);
    CommandReply reply;
    if (request[1] == 32) {
        if (found != loaded.end()) {
            reply = {1132, module + " is already loaded"};
        } else {
            loaded.push_back(module);
            reply = {0, module + " loaded"};
        }
    } else if (found == loaded.end()) {
        reply = {1096, module + " is not loaded"};
    } else {
        loaded.erase(found);
        reply = {0, module + " unloaded"};
    }
    return {CommandFrame(reply)};
}

// Returns the first matching screen in request-7 order, skipping screens whose module is not
// loaded. An empty name or module, or engine 0, matches anything.
std::optional<std::size_t> Responder::FindConsoleScreen(const Frame &request) const {
    const std::string name = GetText(request, 2, kNameSize);
    const std::string module = GetText(request, kModuleOffset, kModuleSize);
    const std::uint8_t engine = request[kEngineOffset];
    const auto &screens = script_.console.screens;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (!ModuleLoaded(screens[i].module)) continue;
        if ((name.empty() || name == screens[i].name) &&
            (module.empty() || module == screens[i].module) &&
            (engine == 0 || engine == screens[i].engine)) {
            return i;
        }
    }
    return std::nullopt;
}

// Example: with appears_after 2, queries 1 and 2 report missing and the third finds the screen.
// With 0, the first query already finds it.
bool Responder::Visible(std::size_t index) const {
    return console_queries_[index] > script_.console.screens[index].appears_after;
}

std::vector<Frame> Responder::ScreenExists(const Frame &request) {
    // A slave without scripted console screens has every screen.
    if (script_.console.screens.empty()) return {StatusFrame(1)};
    const auto found = FindConsoleScreen(request);
    // Only a found screen's count advances, so queries for unknown names never bring a screen
    // closer to appearing.
    if (found) ++console_queries_[*found];
    if (found && Visible(*found)) return {StatusFrame(1)};
    Frame f = StatusFrame(0);
    f[kReasonOffset] = MissingReason(request);
    return {f};
}

std::vector<Frame> Responder::SwitchScreen(const Frame &request) {
    const ConsoleScript &console = script_.console;
    const auto found = FindConsoleScreen(request);
    // A screen with appears_after 0 can be switched to without ever having been queried. With no
    // console screens, every switch uses switch_status and leaves the current screen alone.
    if (!console.screens.empty() &&
        !(found && (Visible(*found) || console.screens[*found].appears_after == 0))) {
        Frame f = StatusFrame(0);
        f[kReasonOffset] = MissingReason(request);
        return {f};
    }
    Frame f = StatusFrame(console.switch_status);
    if (console.switch_status == 0) {
        f[kReasonOffset] = console.switch_reason;
    } else if (found) {
        console_current_ = *found;
    }
    return {f};
}

std::vector<Frame> Responder::NextScreen() {
    Frame f{};
    const auto &screens = script_.console.screens;
    if (screens.empty()) return {f};
    // The index advances before the reply, so the first request 7 names the second screen,
    // wrapping back to the first after the last.
    console_current_ = (console_current_ + 1) % screens.size();
    const ConsoleScreen &current = screens[console_current_];
    PutCString(f, 2, current.name, 80);
    PutCString(f, kModuleOffset, current.module, kModuleSize);
    f[kEngineOffset] = current.engine;
    return {f};
}

std::vector<Frame> Responder::Command(const Frame &request) {
    const std::uint8_t code = request[1];
    const auto it = script_.commands.find(code);
    // A scripted reply for the code wins over module tracking. A code with neither gets result 0
    // and empty texts.
    if (it == script_.commands.end() && script_.console.modules && (code == 32 || code == 33))
        return ModuleCommand(request);
    return {CommandFrame(it == script_.commands.end() ? CommandReply{} : it->second)};
}

Frame Responder::CommandFrame(const CommandReply &reply) {
    Frame f{};
    PutU16(f, 1, reply.result);
    // The sizes include the NUL, giving at most 89 characters at byte 10 and 199 at byte 100.
    PutCString(f, 10, reply.text, 90);
    PutCString(f, 100, reply.text2, 200);
    return f;
}

}  // namespace tqtest::refslave
