// One thread's connection to its desktop and its wait loop. Every blocking call of the
// library waits here: for a server answer, for a sent message's result, for the next
// message. While it waits it keeps serving messages that other threads send to this one
// (when the wait allows it), so that sends between two processes in both directions never
// deadlock.
#pragma once

#include "platform/win/client/core/state.h"

#include <chrono>
#include <functional>
#include <optional>

namespace w32::client {

struct Answer {
    wire::Status status = wire::Status::TargetGone;
    std::vector<uint8_t> payload;  // after the status field
    std::vector<wire::UniqueFd> fds;
    wire::Reader reader() const {
        return wire::Reader(std::span<const uint8_t>(payload));
    }
    bool ok() const { return status == wire::Status::Ok; }
};

enum class Wait {
    Quiet,    // a quick server answer: sent messages are kept for later
    Serving,  // serve sent messages while waiting (sends, focus changes, window changes)
};

class Link {
  public:
    Link(wire::UniqueFd socket, wire::Role role);
    // Sends a request and waits for its answer. A dead desktop gives TargetGone.
    Answer call(wire::Writer& request, Wait wait);
    // Sends a one-way frame.
    void post(wire::Writer& frame);
    // Waits for incoming frames until `until` says stop or the deadline (if any) passes;
    // returns false on time-out or a dead desktop.
    bool pump(const std::function<bool()>& until, std::optional<uint64_t> deadline_ms);
    // Drains whatever has arrived, without waiting.
    void drain();
    // Serves the sent messages that were kept while waiting quietly.
    void serve_kept();
    // Tells the desktop how many posted messages the thread took since it last said.
    void report_taken(bool unless_few);
    // Tells the desktop the thread found its queues empty (a PeekMessage that took nothing).
    void announce_idle();
    int socket() const { return socket_.get(); }
    bool alive() const { return alive_; }

  private:
    bool receive_one(int timeout_ms);
    void take(wire::Datagram& d);
    // A sent message or windows the desktop destroyed: both run window procedures.
    void serve(wire::Datagram& d);
    void serve_sent(wire::Datagram& d);
    void serve_windows_gone(wire::Datagram& d);
    // Tells the desktop the thread waits with empty queues, once per change of what it saw.
    void announce_waiting();
    void say_waiting();
    bool send(std::span<const uint8_t> frame);
    wire::UniqueFd socket_;
    wire::ReceiveBuffer room_;
    wire::Role role_;
    uint32_t frames_seen_ = 0;  // frames other than replies
    uint32_t frames_sent_ = 0;
    // What the thread had seen and sent when it last said it waits: it says so again once
    // either moved (a request of its own ends the desktop's belief that it waits).
    std::optional<std::pair<uint32_t, uint32_t>> announced_;
    uint32_t next_seq_ = 1;
    std::map<uint32_t, Answer> answers_;
    std::deque<wire::Datagram> kept_sent_;
    int quiet_depth_ = 0;
    bool alive_ = true;
};

// The calling thread's link, connected on first use; nullptr (and a message on stderr the
// first time) when no desktop can be reached.
Link* link();
// The hook thread's service link (started on first use).
bool ensure_service_thread();
uint64_t now_ms();

// Helpers for the common request shapes.
Answer request(wire::Writer& w, Wait wait = Wait::Quiet);
// A window's fields as the desktop holds them.
struct WindowFacts {
    std::string class_name;
    std::string text;
    uint32_t class_style = 0, style = 0, exstyle = 0, id = 0;
    uint32_t parent = 0, owner = 0;
    RECT rect{}, client{};
    int32_t pid = 0, tid = 0;
    bool has_menu = false;
    uint64_t instance = 0;
    bool visible = false;
};
std::optional<WindowFacts> window_facts(HWND h);

}  // namespace w32::client
