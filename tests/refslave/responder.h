// The reference slave's answers: the script a test sets and the replies it gives to each
// request code, with the state the requests change (lock, advertised name, console screen,
// password, stored terminate keys). Transport-free and not locked: RefSlave serialises it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "refslave/ref_slave.h"

namespace tqtest::refslave {

struct Script {
    RefScreen screen;
    std::string password;
    KeyReply key_reply;
    std::map<std::uint8_t, std::uint8_t> statuses;
    int sync_busy_left = 0;
    std::uint8_t sync_final_status = 0;
    ConsoleScript console;
    std::map<std::uint8_t, CommandReply> commands;
    KeyHook on_keys;
    ScreenHook on_screen;
    RequestHook on_request;
};

class Responder {
  public:
    Responder(Script script, KeyboardTable table, std::string sap_name);

    Script &script() { return script_; }
    const KeyboardTable &table() const { return table_; }
    bool locked() const { return locked_; }
    const std::string &sap_name() const { return sap_name_; }

    // Resets the per-connection state.
    void OnConnect();
    // Types the stored terminate keys, as an agent does when the master leaves.
    void OnDisconnect();
    // The reply packets for one request (empty: no reply); byte 0 is left to the sender.
    std::vector<Frame> Respond(const Frame &request);
    // A new password is owed again by the current connection (empty: none needed).
    void SetPassword(std::string password);
    // Replaces the console script and starts again at its first screen.
    void SetConsole(ConsoleScript console);

  private:
    std::vector<Frame> Keys(const Frame &request);
    std::vector<Frame> Screen(const Frame &request);
    std::vector<Frame> SwitchScreen(const Frame &request);
    std::vector<Frame> NextScreen();
    std::vector<Frame> ScreenExists(const Frame &request);
    std::vector<Frame> Command(const Frame &request);
    std::vector<Frame> ModuleCommand(const Frame &request);
    static Frame CommandFrame(const CommandReply &reply);
    static std::string CommandModule(const Frame &request);
    // True unless the slave keeps track of modules and this one is not loaded.
    bool ModuleLoaded(const std::string &module) const;
    std::uint8_t MissingReason(const Frame &request) const;
    Frame Status(std::uint8_t code);
    // The screen as sent: console fields follow the current console screen.
    RefScreen ScreenToSend();
    bool CheckPassword(const Frame &request, std::size_t offset, std::size_t size);
    std::optional<std::size_t> FindConsoleScreen(const Frame &request) const;
    bool Visible(std::size_t index) const;
    void TypeKeys(const Frame &request);

    Script script_;
    KeyboardTable table_;
    std::string sap_name_;
    bool locked_ = false;
    bool password_ok_ = true;
    int screen_requests_ = 0;
    std::size_t console_current_ = 0;
    std::vector<int> console_queries_;
    std::optional<Frame> terminate_keys_;
};

}  // namespace tqtest::refslave
