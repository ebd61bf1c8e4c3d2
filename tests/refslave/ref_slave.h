// RefSlave: a scriptable slave agent that the master library's tests run in-process. It
// listens on its own loopback address at port 36897, serves one master at a time with exact
// 512-byte frames, records every request, and answers from a script: screens (with its own
// encoder), key, lock, console and command replies, raw hand-built packets, and transport
// faults on cue. It can advertise itself to a directory daemon like a real agent.
//
// Everything is thread-safe: a test scripts and inspects from its own thread while the slave
// serves on its thread. Hooks run on the slave's thread and must not call the RefSlave back.
//
//   RefSlave slave({.address = "127.22.0.1"});
//   slave.SetScreen(TextScreen({"C:\\>"}));
//   slave.OnKeys([](const KeyInput &in, RefScreen &s) { s.Type(in.text); });
//   ... the master connects to node 00 00 7F 16 00 01 and types ...
//   ASSERT_TRUE(slave.WaitForRequests(3));
//   EXPECT_EQ(slave.Requests()[0].sequence(), 0);
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "refslave/frame.h"
#include "refslave/key_decoder.h"
#include "refslave/ref_screen.h"
#include "refslave/sap_advert.h"
#include "refslave/screen_encoder.h"
#include "refslave/stream_writer.h"

namespace tqtest::refslave {

// ---- script pieces ------------------------------------------------------------------------

// Reply to the typing requests 2 and 4.
struct KeyReply {
    std::uint8_t status = 0;  // 0 done, 1 failed
    std::string text{};       // at byte 2 (at most 103 characters), sent with status 1
    std::uint8_t reason = 0;  // byte 106, sent with status 1
    // Byte 10 ("a password is required"); 0 leaves byte 10 to the text. A slave password
    // that has not been given (SetPassword) sets it too, and the keys are then not typed.
    std::uint8_t password_flag = 0;
    // "Answers with screens": before the final reply, send this many screen replies (the
    // current screen, after the key hook) whose status byte is screen_status.
    int screens_first = 0;
    std::uint8_t screen_status = 2;
};

// A console screen of a server-console slave (requests 6, 7 and 16).
struct ConsoleScreen {
    std::string name{};
    std::string module{};
    std::uint8_t engine = 0;
    // Request 16 says "missing" for this many queries of the screen before it exists.
    int appears_after = 0;
    // Draws the screen's contents over the screen sent while it is current (none: the
    // slave's one screen serves every console screen). Runs on the slave's thread.
    std::function<void(RefScreen &)> draw{};
};

struct ConsoleScript {
    // The screens in request-7 order; the first one is current at the start. While there are
    // any, every screen reply's console fields (400 = 1, 401 name, 481 module, 500 engine)
    // follow the current one.
    std::vector<ConsoleScreen> screens{};
    // Byte 106 when requests 16 or 6 name a screen that does not (yet) exist.
    std::uint8_t missing_reason = 1;
    // Status of request 6 for an existing screen: 1 done, 2 done and "discard the previous
    // screen's saved state", 0 failed with switch_reason in byte 106 (the screen stays).
    std::uint8_t switch_status = 1;
    std::uint8_t switch_reason = 1;
    // The modules loaded, when the slave keeps track of them: requests 32 and 33 (unless a
    // reply is scripted for them) load and unload the module their command text names (its
    // first word, upper case), and a screen whose module is not loaded is missing with
    // reason 3. Loading a loaded module answers 1132, unloading one not loaded 1096.
    std::optional<std::vector<std::string>> modules{};
};

// Reply to the module and protocol commands 30-33.
struct CommandReply {
    std::uint16_t result = 0;  // bytes 1-2
    std::string text{};        // byte 10.. (at most 89 characters)
    std::string text2{};       // byte 100.. (at most 199 characters)
};

// Transport faults, one-shot, taken by the next request that matches.
enum class FaultKind {
    kCloseBeforeReply,    // the request is recorded, then the connection is closed
    kCloseAfterPackets,   // `packets` whole reply packets are sent, then the connection closes
    kClosePartialPacket,  // `bytes` bytes of the reply's packet number `packets`, then close
    kNoReply,             // the request is swallowed; the master waits
};

struct Fault {
    FaultKind kind = FaultKind::kCloseBeforeReply;
    std::optional<std::uint8_t> on_code{};  // nullopt: the next request of any code
    std::size_t packets = 0;
    std::size_t bytes = 0;
};

struct RecordedRequest {
    int connection = 0;  // 1 for the first accepted master, 2 for the next, ...
    Frame frame{};       // all 512 bytes as received
    std::uint8_t sequence() const { return frame[0]; }
    std::uint8_t code() const { return frame[1]; }
};

// Called with every key request (2, 4 at the disconnect that types it, 10) whose keys were
// accepted; edits the current screen.
using KeyHook = std::function<void(const KeyInput &, RefScreen &)>;
// Called before each screen reply with the number of screen requests so far (1 for the
// first) in this slave's life; edits the screen about to be sent (and kept).
using ScreenHook = std::function<void(int screen_request, RefScreen &)>;
// Called for every request before the built-in handling: return the reply packets (empty:
// no reply) to take over, or nullopt for the default. Byte 0 of each packet is replaced by
// the slave's send sequence.
using RequestHook = std::function<std::optional<std::vector<Frame>>(const Frame &request)>;

struct Options {
    std::string address{};  // own IPv4, e.g. "127.22.3.1"; required
    bool listen = true;     // false: connects are refused until SetListening(true)
    // Close the listener while a master is connected, so a second master is refused (the
    // agents' behaviour). Off by default: a quick reconnect then waits in the backlog for
    // the old connection's end instead of failing.
    bool close_listener_while_connected = false;
    RefScreen screen = TextScreen({});
    // Decodes the key records; empty: the build's STANDARD.TQK. An unreadable file leaves
    // an empty table (codes then come from the character alone).
    std::string keyboard_file{};

    // SAP advertising: off while sap_destination is empty. Sent from (address, 36898) to
    // (sap_destination, sap_port) at once, then every sap_interval while unlocked and not
    // connected; a withdrawal (hops 16) on a lock and at Stop() when unlocked.
    std::string sap_name{};
    std::string sap_destination{};
    std::uint16_t sap_port = kSapPort;
    std::chrono::milliseconds sap_interval{60000};
};

class RefSlave {
  public:
    // Binds (when listening) before returning, so a master can connect at once. Throws
    // std::system_error when the address cannot be bound.
    explicit RefSlave(Options options);
    ~RefSlave();  // Stop()
    RefSlave(const RefSlave &) = delete;
    RefSlave &operator=(const RefSlave &) = delete;

    // Closes the connection and the listener, withdraws the advertisement, joins the thread.
    // Idempotent.
    void Stop();

    // ---- script --------------------------------------------------------------------------
    void SetScreen(RefScreen screen);
    RefScreen Screen() const;
    // Screen requests (3) and the password check (34) compare their password with it,
    // ignoring case; empty: no password. A wrong one makes screen byte 10 = 1, request 34
    // status 1, and key requests answer with byte 10 = 1 without typing.
    void SetPassword(std::string password);
    void SetKeyReply(KeyReply reply);
    void OnKeys(KeyHook hook);
    void OnScreenRequest(ScreenHook hook);
    void OnRequest(RequestHook hook);
    // Status byte of the simple requests (8 lock, 9, 10, 14, 15, 17-19, 21, 50 and codes
    // without a handler); 0 unless set. A non-zero lock status refuses the lock.
    void SetStatus(std::uint8_t code, std::uint8_t status);
    // Request 13: status 2 (busy) for the next `busy_replies` requests, then final_status.
    void SetSyncLead(int busy_replies, std::uint8_t final_status = 0);
    void SetConsole(ConsoleScript script);
    void SetCommandReply(std::uint8_t code, CommandReply reply);
    // The next request matching on_code (nullopt: any code but 100) is answered with these
    // packets exactly as given (byte 0 included), instead of its own reply. FIFO.
    void QueueRawReply(std::vector<Frame> packets, std::optional<std::uint8_t> on_code = {});
    void InjectFault(Fault fault);
    // Opens or closes the listener (closed: connects are refused); the current connection,
    // if any, is not touched.
    void SetListening(bool listening);
    // Closes the current connection now (the master sees the connection gone).
    void Disconnect();

    // ---- observation ---------------------------------------------------------------------
    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> RequestsWithCode(std::uint8_t code) const;
    void ClearRequests();
    int Connections() const;  // masters accepted so far
    bool Connected() const;
    bool Locked() const;
    std::string SapName() const;  // as changed by request 21
    int Advertisements() const;   // advertisements sent (hops 0)
    int Withdrawals() const;      // withdrawals sent (hops 16)
    // The keys of a recorded request, decoded with the slave's keyboard table.
    KeyInput DecodeKeys(const Frame &request) const;
    // Bounded waits on the slave's progress; false on time-out.
    bool WaitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool WaitForConnections(int count,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool WaitForDisconnect(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    bool WaitForAdvertisements(int count,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tqtest::refslave
