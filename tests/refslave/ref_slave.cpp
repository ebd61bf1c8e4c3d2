// RefSlave: the serving thread (listener, one connection at a time, advertising between
// connections) and the thread-safe script and observation calls around it.
#include "refslave/ref_slave.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "refslave/frame_link.h"
#include "refslave/responder.h"

namespace tqtest::refslave {

namespace {

using Clock = std::chrono::steady_clock;

// A hand-built reply waiting in raw_replies; its packets go out exactly as given, byte 0 included.
// An unset on_code matches a request of any code except 100 (see HandleRequest).
struct RawReply {
    std::vector<Frame> packets;
    std::optional<std::uint8_t> on_code;
};

// An empty path falls back to the build's keyboard file. If Load yields nothing, an empty table is
// used, so an unreadable file never stops the slave from starting.
KeyboardTable LoadTable(const std::string &path) {
    auto table = KeyboardTable::Load(path.empty() ? TQ_REFSLAVE_KEYBOARD_FILE : path);
    return table ? *table : KeyboardTable{};
}

// Only the screen comes from Options; every other part of the Script starts at its defaults until
// the script calls set it.
Script InitialScript(const Options &options) {
    Script script;
    script.screen = options.screen;
    return script;
}

}  // namespace

// The fields above the second divider are shared with the test thread and read or written only
// under mu. The ones below belong to the serving thread, except stopping (atomic) and wake, which
// other threads only write to through Wake.
struct RefSlave::Impl {
    explicit Impl(Options opts)
        : options(std::move(opts)),
          responder(InitialScript(options), LoadTable(options.keyboard_file), options.sap_name),
          want_listening(options.listen),
          wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        // Setup failures throw from here, before RefSlave starts the thread. The listener is
        // opened in the constructor so it is bound before RefSlave returns, and an error from
        // OpenListener propagates to the caller.
        if (!wake) throw std::system_error(errno, std::generic_category(), "eventfd");
        if (options.listen) listener = OpenListener(options.address, kSessionPort);
        // With no destination, sap stays empty, and every advertising path (Run, PollTimeout,
        // HandleRequest) checks it first.
        if (!options.sap_destination.empty()) {
            sap.emplace(options.address, options.sap_destination, options.sap_port);
        }
    }

    // ---- state shared with the test thread (guarded by mu) --------------------------------
    const Options options;
    mutable std::mutex mu;
    mutable std::condition_variable changed;
    Responder responder;
    std::deque<RawReply> raw_replies;
    std::deque<Fault> faults;
    std::vector<RecordedRequest> requests;
    int connections = 0;
    bool connected = false;
    int advertisements = 0;
    int withdrawals = 0;
    bool want_listening;
    // SetListening raises listen_requested and waits until ApplyListening copies it into
    // listen_applied, so the caller knows the change has taken effect.
    int listen_requested = 0;  // generations of SetListening, applied by the thread
    int listen_applied = 0;
    // The last OpenListener failure seen by ApplyListening; it is rethrown by SetListening(true)
    // and cleared by a later successful open.
    std::optional<std::system_error> listen_error;
    bool disconnect_requested = false;

    // ---- owned by the serving thread -----------------------------------------------------
    std::atomic<bool> stopping{false};
    // An eventfd that breaks the poll in Run; Stop, SetListening and Disconnect write to it.
    UniqueFd wake;
    UniqueFd listener;
    UniqueFd connection;
    // Holds a partly received frame across polls. It is reset at each accept and close so bytes
    // left by one master never start the next master's frame.
    FrameReader reader;
    // Stamped into byte 0 of each reply packet that is not raw; it restarts at 0 for each
    // connection and wraps from 255 to 0 as a uint8_t.
    std::uint8_t send_sequence = 0;
    std::optional<SapSender> sap;
    // Starting at now makes the first loop iteration advertise at once when SAP is on.
    Clock::time_point next_advert = Clock::now();
    std::thread thread;

    // Adding 1 to the eventfd counter makes it readable, which ends the poll in Run; Run drains
    // the counter again.
    void Wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(wake.get(), &one, sizeof one);
    }

    void Run();
    void ApplyListening();
    void Accept();
    void ReadRequests();
    void HandleRequest(const Frame &request);
    void SendReply(std::vector<Frame> packets, const std::optional<Fault> &fault);
    void CloseConnection();
    void Advertise(std::uint16_t hops);
    int PollTimeout() const;
};

// Each pass applies listening changes, polls the wake fd together with either the connection or
// the listener, honours a Disconnect, serves the ready socket, then advertises if one is due.
// After stop it closes the connection, then the listener, and withdraws only while unlocked,
// because a lock has already withdrawn.
void RefSlave::Impl::Run() {
    while (!stopping.load()) {
        ApplyListening();
        // With neither a connection nor a listener, fds[1] stays -1, which poll ignores, so only a
        // wake or the advert time-out ends the wait.
        pollfd fds[2] = {{wake.get(), POLLIN, 0}, {-1, POLLIN, 0}};
        // One master at a time: a second one waits in the backlog until this one leaves.
        fds[1].fd = connection ? connection.get() : listener.get();
        ::poll(fds, 2, PollTimeout());
        // Reading the counter resets it to zero; without this read, poll would return at once on
        // every later pass.
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] auto n = ::read(wake.get(), &count, sizeof count);
        }
        // Checked again after the poll so a Stop takes effect even when the connection has data
        // waiting.
        if (stopping.load()) break;
        bool drop = false;
        {
            std::lock_guard lock(mu);
            // The flag is cleared even with no connection, so a Disconnect made while nobody is
            // connected is dropped rather than held for the next master.
            drop = std::exchange(disconnect_requested, false);
        }
        if (drop && connection) CloseConnection();
        // Any revents, including hang-up or error, sends an open connection through ReadRequests,
        // where the reader decides whether it has closed.
        if (fds[1].fd >= 0 && fds[1].revents != 0) {
            if (connection) {
                ReadRequests();
            } else if (listener) {
                Accept();
            }
        }
        bool locked;
        {
            std::lock_guard lock(mu);
            locked = responder.locked();
        }
        // Advertises only while unlocked and with no master connected, then schedules the next
        // advert sap_interval ahead.
        if (sap && !connection && !locked && Clock::now() >= next_advert) {
            Advertise(0);
            next_advert = Clock::now() + options.sap_interval;
        }
    }
    // The connection closes first because OnDisconnect may still run the key hook for a request 4
    // that was held back.
    if (connection) CloseConnection();
    listener.Reset();
    bool withdraw;
    {
        std::lock_guard lock(mu);
        withdraw = sap && !responder.locked();
    }
    if (withdraw) Advertise(kHopsWithdraw);
}

// Returns -1 (wait for fd activity only) when nothing can be advertised. Otherwise it returns the
// milliseconds left until next_advert, rounded up so the poll never wakes just short of it; an
// overdue advert gives 0. Example: 59999.2 ms left becomes 60000.
int RefSlave::Impl::PollTimeout() const {
    if (!sap || connection) return -1;
    {
        std::lock_guard lock(mu);
        if (responder.locked()) return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_advert - Clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

void RefSlave::Impl::ApplyListening() {
    std::unique_lock lock(mu);
    // The listener is dropped during a connection only when close_listener_while_connected is set;
    // it reopens on the first pass after that connection ends.
    const bool want = want_listening && !(connection && options.close_listener_while_connected);
    if (want && !listener) {
        // A failed open is stored rather than thrown, so the thread keeps serving; it is tried
        // again on every pass while listening is wanted.
        try {
            listener = OpenListener(options.address, kSessionPort);
            listen_error.reset();
        } catch (const std::system_error &e) {
            listen_error = e;
        }
    } else if (!want && listener) {
        listener.Reset();
    }
    // A waiter for generation g is released once applied >= g, even if several SetListening calls
    // are handled in a single pass.
    if (listen_applied != listen_requested) {
        listen_applied = listen_requested;
        changed.notify_all();
    }
}

// If AcceptConnection yields no fd, nothing is counted. Otherwise the reader and the sequence
// restart, and OnConnect makes the new master give the password again.
void RefSlave::Impl::Accept() {
    connection = AcceptConnection(listener.get());
    if (!connection) return;
    reader.Reset();
    send_sequence = 0;
    std::lock_guard lock(mu);
    ++connections;
    connected = true;
    responder.OnConnect();
    changed.notify_all();
}

// OnDisconnect runs under mu and may call the key hook, on this thread, for a held request 4.
void RefSlave::Impl::CloseConnection() {
    connection.Reset();
    reader.Reset();
    next_advert = Clock::now();  // advertise again as soon as the master has left
    std::lock_guard lock(mu);
    connected = false;
    responder.OnDisconnect();
    changed.notify_all();
}

// Reads until no whole frame is left. A fault in HandleRequest can close the connection, and the
// while condition then ends the loop.
void RefSlave::Impl::ReadRequests() {
    while (connection) {
        Frame request;
        switch (reader.Read(connection.get(), request)) {
            case FrameReader::Result::kFrame:
                HandleRequest(request);
                break;
            case FrameReader::Result::kPending:
                return;
            case FrameReader::Result::kClosed:
                CloseConnection();
                return;
        }
    }
}

// The request is recorded before any fault is applied, so even swallowed or closed requests show
// up in Requests. The first queued fault whose on_code is unset or equal to the code is taken and
// removed. kNoReply returns with nothing sent and no sequence used. kCloseBeforeReply builds no
// reply, so neither a raw reply nor the responder's state is consumed. withdraw is set only on a
// change from unlocked to locked.
void RefSlave::Impl::HandleRequest(const Frame &request) {
    const std::uint8_t code = request[1];
    std::optional<Fault> fault;
    std::vector<Frame> packets;
    bool raw = false;
    bool withdraw = false;
    {
        std::lock_guard lock(mu);
        requests.push_back({connections, request});
        changed.notify_all();
        auto fault_it = std::ranges::find_if(
            faults, [&](const Fault &f) { return !f.on_code || *f.on_code == code; });
        if (fault_it != faults.end()) {
            fault = *fault_it;
            faults.erase(fault_it);
        }
        if (fault && fault->kind == FaultKind::kNoReply) return;
        if (!fault || fault->kind != FaultKind::kCloseBeforeReply) {
            auto raw_it = std::ranges::find_if(raw_replies, [&](const RawReply &r) {
                return r.on_code ? *r.on_code == code : code != 100;
            });
            if (raw_it != raw_replies.end()) {
                packets = std::move(raw_it->packets);
                raw_replies.erase(raw_it);
                raw = true;
            } else {
                const bool was_locked = responder.locked();
                packets = responder.Respond(request);
                withdraw = !was_locked && responder.locked();
            }
        }
    }
    // The close happens outside the lock because CloseConnection takes mu itself.
    if (fault && fault->kind == FaultKind::kCloseBeforeReply) {
        CloseConnection();
        return;
    }
    // A locked slave leaves the directory at once, not only after the ageing.
    if (withdraw && sap) Advertise(kHopsWithdraw);
    // Raw packets keep their own byte 0 and use no sequence numbers. Example: after stamped
    // packets 0, 1 and 2, then a raw reply, the next stamped packet is 3.
    if (!raw) {
        for (Frame &f : packets) f[0] = send_sequence++;
    }
    SendReply(std::move(packets), fault);
}

// Example: 3 packets with kClosePartialPacket, packets = 1 and bytes = 10 sends packet 0 whole,
// then the first 10 bytes of packet 1, then closes. When fault->packets is at least the packet
// count, no partial packet is sent. bytes is capped at one frame.
void RefSlave::Impl::SendReply(std::vector<Frame> packets, const std::optional<Fault> &fault) {
    std::size_t whole = packets.size();
    std::size_t partial = 0;
    if (fault && fault->kind == FaultKind::kCloseAfterPackets) {
        whole = std::min(whole, fault->packets);
    } else if (fault && fault->kind == FaultKind::kClosePartialPacket) {
        whole = std::min(whole, fault->packets);
        if (whole < packets.size()) partial = std::min(fault->bytes, kFrameSize);
    }
    // The packets of a reply travel back to back, written at once, as the agent sends them.
    std::vector<std::uint8_t> stream;
    stream.reserve(whole * kFrameSize + partial);
    for (std::size_t i = 0; i < whole; ++i)
        stream.insert(stream.end(), packets[i].begin(), packets[i].end());
    if (partial > 0)
        stream.insert(stream.end(), packets[whole].begin(), packets[whole].begin() + partial);
    // Any fault that gets this far closes the connection after the write, even when every packet
    // was sent; a failed write closes it too.
    if (!WriteAll(connection.get(), stream, stopping) || fault) CloseConnection();
}

// The name is copied under mu, but the send happens outside the lock so a slow send never blocks
// the test thread's calls. It counts only when Send reports success: hops kHopsWithdraw count as
// withdrawals, any other value as advertisements.
void RefSlave::Impl::Advertise(std::uint16_t hops) {
    std::string name;
    {
        std::lock_guard lock(mu);
        name = responder.sap_name();
    }
    const bool sent = sap->Send(BuildAdvertisement(name, options.address, hops));
    std::lock_guard lock(mu);
    if (sent) ++(hops == kHopsWithdraw ? withdrawals : advertisements);
    changed.notify_all();
}

// ---- RefSlave ------------------------------------------------------------------------------

RefSlave::RefSlave(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
    // The lambda captures a raw Impl pointer. This is sound because the destructor's Stop joins
    // the thread before impl_ is destroyed.
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

RefSlave::~RefSlave() {
    Stop();
}

void RefSlave::Stop() {
    // The joinable check makes a second Stop, including the one from the destructor, return at
    // once.
    if (!impl_->thread.joinable()) return;
    impl_->stopping = true;
    impl_->Wake();
    impl_->thread.join();
}

void RefSlave::SetScreen(RefScreen screen) {
    std::lock_guard lock(impl_->mu);
    impl_->responder.script().screen = std::move(screen);
}

RefScreen RefSlave::Screen() const {
    std::lock_guard lock(impl_->mu);
    return impl_->responder.script().screen;
}

void RefSlave::SetPassword(std::string password) {
    std::lock_guard lock(impl_->mu);
    impl_->responder.SetPassword(std::move(password));
}

void RefSlave::SetKeyReply(KeyReply reply) {
    std::lock_guard lock(impl_->mu);
    impl_->responder.script().key_reply = std::move(reply);
}

void RefSlave::OnKeys(KeyHook hook) {
    std::lock_guard lock(impl_->mu);
    impl_->responder.script().on_keys = std::move(hook);
}

void RefSlave::OnScreenRequest(ScreenHook hook) {
    std::lock_guard lock(impl_->mu);
    impl_->responder.script().on_screen = std::move(hook);
}

void RefSlave::OnRequest(RequestHook hook) {
    std::lock_guard lock(impl_->mu);
    impl_->responder.script().on_request = std::move(hook);
}

void RefSlave::SetStatus(std::uint8_t code, std::uint8_t status) {
    std::lock_guard lock(impl_->mu);
    impl_->responder.script().statuses[code] = status;
}

void RefSlave::SetSyncLead(int busy_replies, std::uint8_t final_status) {
    std::lock_guard lock(impl_->mu);
    impl_->responder.script().sync_busy_left = busy_replies;
    impl_->responder.script().sync_final_status = final_status;
}

void RefSlave::SetConsole(ConsoleScript script) {
    std::lock_guard lock(impl_->mu);
    impl_->responder.SetConsole(std::move(script));
}

void RefSlave::SetCommandReply(std::uint8_t code, CommandReply reply) {
    std::lock_guard lock(impl_->mu);
    impl_->responder.script().commands[code] = std::move(reply);
}

void RefSlave::QueueRawReply(std::vector<Frame> packets, std::optional<std::uint8_t> on_code) {
    std::lock_guard lock(impl_->mu);
    impl_->raw_replies.push_back({std::move(packets), on_code});
}

void RefSlave::InjectFault(Fault fault) {
    std::lock_guard lock(impl_->mu);
    impl_->faults.push_back(fault);
}

// wait_for releases mu while waiting, so ApplyListening can take it. The wait also ends on
// stopping or after 10 s. The stored error is thrown only when asking to listen.
void RefSlave::SetListening(bool listening) {
    std::unique_lock lock(impl_->mu);
    impl_->want_listening = listening;
    const int generation = ++impl_->listen_requested;
    impl_->Wake();
    impl_->changed.wait_for(lock, std::chrono::seconds(10), [&] {
        return impl_->listen_applied >= generation || impl_->stopping.load();
    });
    if (listening && impl_->listen_error) throw *impl_->listen_error;
}

// Only sets a flag; the serving thread closes the connection on its next pass, so Connected can
// still be true just after this returns. WaitForDisconnect covers that gap.
void RefSlave::Disconnect() {
    std::lock_guard lock(impl_->mu);
    impl_->disconnect_requested = true;
    impl_->Wake();
}

std::vector<RecordedRequest> RefSlave::Requests() const {
    std::lock_guard lock(impl_->mu);
    return impl_->requests;
}

std::vector<RecordedRequest> RefSlave::RequestsWithCode(std::uint8_t code) const {
    std::lock_guard lock(impl_->mu);
    std::vector<RecordedRequest> matching;
    std::ranges::copy_if(impl_->requests, std::back_inserter(matching),
                         [&](const RecordedRequest &r) { return r.code() == code; });
    return matching;
}

void RefSlave::ClearRequests() {
    std::lock_guard lock(impl_->mu);
    impl_->requests.clear();
}

int RefSlave::Connections() const {
    std::lock_guard lock(impl_->mu);
    return impl_->connections;
}

bool RefSlave::Connected() const {
    std::lock_guard lock(impl_->mu);
    return impl_->connected;
}

bool RefSlave::Locked() const {
    std::lock_guard lock(impl_->mu);
    return impl_->responder.locked();
}

std::string RefSlave::SapName() const {
    std::lock_guard lock(impl_->mu);
    return impl_->responder.sap_name();
}

int RefSlave::Advertisements() const {
    std::lock_guard lock(impl_->mu);
    return impl_->advertisements;
}

int RefSlave::Withdrawals() const {
    std::lock_guard lock(impl_->mu);
    return impl_->withdrawals;
}

KeyInput RefSlave::DecodeKeys(const Frame &request) const {
    std::lock_guard lock(impl_->mu);
    return refslave::DecodeKeys(request, impl_->responder.table());
}

// changed is notified by HandleRequest, Accept, CloseConnection and Advertise, and each wait
// checks its predicate again after every notification.
bool RefSlave::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mu);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->requests.size() >= count; });
}

bool RefSlave::WaitForConnections(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mu);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->connections >= count; });
}

bool RefSlave::WaitForDisconnect(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mu);
    return impl_->changed.wait_for(lock, timeout, [&] { return !impl_->connected; });
}

bool RefSlave::WaitForAdvertisements(int count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(impl_->mu);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->advertisements >= count; });
}

}  // namespace tqtest::refslave
