// The master's SPX calls on TCP: a control block holds the connection and the one pending
// request; the calls start requests and SpxCheckRequestComplete drives them with poll().
#include "platform/net/spx.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <new>
#include <span>

#include "platform/net/ipx_address.h"
#include "platform/net/read_ahead.h"
#include "platform/net/socket_setup.h"
#include "platform/net/spx_status.h"
#include "platform/net/unique_fd.h"

namespace tq::net {

using Clock = std::chrono::steady_clock;

struct SpxControlBlock {
    enum class Request { kNone, kEstablish, kSend, kReceive };

    UniqueFd wakeup;  // eventfd: SpxInterrupt makes it readable to end a wait at once
    std::atomic<bool> interrupted{false};
    UniqueFd connection;  // the TCP connection, while one exists
    ReadAhead incoming;   // what the connection delivered beyond the frames taken so far
    bool socket_open = false;
    bool connection_open = false;
    std::uint16_t socket = 0;

    Request pending = Request::kNone;
    std::uint32_t status = 0;
    std::uint8_t *buffer = nullptr;
    std::size_t length = 0;
    std::size_t transferred = 0;
    Clock::time_point establish_deadline;
    std::chrono::milliseconds establish_timeout{5000};
};

namespace {

// Dynamic socket numbers, handed out like the local sockets the old layer assigned; they
// only name the endpoint in messages, the TCP port is chosen per connection.
constexpr std::uint16_t kFirstDynamicSocket = 0x4000;
constexpr std::uint16_t kDynamicSocketCount = 0x4000;

std::uint16_t next_dynamic_socket() {
    static std::atomic<std::uint16_t> next{0};
    return static_cast<std::uint16_t>(kFirstDynamicSocket + next++ % kDynamicSocketCount);
}

int finish(SpxControlBlock &block, std::uint32_t status) {
    block.pending = SpxControlBlock::Request::kNone;
    block.status = status;
    return 0;
}

// The connection cannot be used after a failure or an interrupt: drop it and finish.
int fail_connection(SpxControlBlock &block, std::uint32_t status) {
    block.connection.reset();
    return finish(block, status);
}

// Takes an interrupt: drains the wake-up first, then clears the flag. The eventfd is read
// only when the flag is set or a wait saw it readable (every check reading it cost a system
// call per frame); a wake-up written after its flag was taken is drained by the wait that
// sees it, so it never turns the next waits into a busy loop.
bool take_interrupt(SpxControlBlock &block, bool wakeup_readable) {
    if (!wakeup_readable && !block.interrupted.load()) return false;
    std::uint64_t count;
    [[maybe_unused]] ssize_t drained = ::read(block.wakeup.get(), &count, sizeof count);
    return block.interrupted.exchange(false);
}

enum class Wait { kReady, kTimedOut, kInterrupted };

// Waits for `events` on the connection or for an interrupt; a signal ends the wait early
// and counts as timed out (the caller's budget decides whether to wait again).
Wait wait_for(SpxControlBlock &block, short events, int timeout_ms) {
    pollfd fds[2] = {{block.connection.get(), events, 0}, {block.wakeup.get(), POLLIN, 0}};
    int ready = ::poll(fds, 2, timeout_ms);
    if (take_interrupt(block, ready > 0 && fds[1].revents != 0)) return Wait::kInterrupted;
    if (ready > 0 && fds[0].revents != 0) return Wait::kReady;
    return Wait::kTimedOut;
}

int continue_establish(SpxControlBlock &block, const WaitBudget &budget) {
    for (;;) {
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(block.establish_deadline - Clock::now());
        int until_deadline = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
        int wait_ms = budget.remaining_ms() < 0 ? until_deadline
                                                : std::min(budget.remaining_ms(), until_deadline);
        switch (wait_for(block, POLLOUT, wait_ms)) {
            case Wait::kInterrupted:
                return fail_connection(block, kStatusConnectionGone);
            case Wait::kReady: {
                int error = 0;
                socklen_t length = sizeof error;
                if (getsockopt(block.connection.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                    error = errno;
                if (error != 0) return fail_connection(block, status_from_errno(error));
                return finish(block, 0);
            }
            case Wait::kTimedOut:
                if (Clock::now() >= block.establish_deadline)
                    return fail_connection(block, status_from_errno(ETIMEDOUT));
                if (budget.remaining_ms() == 0) return 1;
                break;
        }
    }
}

// After a wait a transfer goes on, stays pending (its budget is spent) or is done (an interrupt
// dropped the connection).
enum class Next { kGoOn, kPending, kDone };

Next wait_for_transfer(SpxControlBlock &block, short events, const WaitBudget &budget) {
    switch (wait_for(block, events, budget.remaining_ms())) {
        case Wait::kInterrupted:
            fail_connection(block, kStatusConnectionGone);
            return Next::kDone;
        case Wait::kReady:
            return Next::kGoOn;
        case Wait::kTimedOut:
            break;
    }
    return budget.remaining_ms() == 0 ? Next::kPending : Next::kGoOn;
}

int continue_send(SpxControlBlock &block, const WaitBudget &budget) {
    for (;;) {
        while (block.transferred < block.length) {
            ssize_t count = ::send(block.connection.get(), block.buffer + block.transferred,
                                   block.length - block.transferred, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count > 0) {
                block.transferred += static_cast<std::size_t>(count);
                continue;
            }
            if (count < 0 && errno == EINTR) continue;
            if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return fail_connection(block, transfer_status_from_errno(errno));
            break;  // no room for now: wait
        }
        if (block.transferred == block.length) return finish(block, 0);
        switch (wait_for_transfer(block, POLLOUT, budget)) {
            case Next::kGoOn:
                break;
            case Next::kPending:
                return 1;
            case Next::kDone:
                return 0;
        }
    }
}

// Takes the frame from what was read ahead; reads all that has arrived when that is not
// enough, so the frames of a reply that came together cost one read.
int continue_receive(SpxControlBlock &block, const WaitBudget &budget) {
    for (;;) {
        block.transferred += block.incoming.take(
            std::span(block.buffer + block.transferred, block.length - block.transferred));
        if (block.transferred == block.length) return finish(block, 0);

        std::span<std::uint8_t> space = block.incoming.space();
        ssize_t count = ::recv(block.connection.get(), space.data(), space.size(), MSG_DONTWAIT);
        if (count > 0) {
            block.incoming.filled(static_cast<std::size_t>(count));
            continue;
        }
        if (count == 0) return fail_connection(block, kStatusConnectionGone);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return fail_connection(block, transfer_status_from_errno(errno));
        switch (wait_for_transfer(block, POLLIN, budget)) {
            case Next::kGoOn:
                break;
            case Next::kPending:
                return 1;
            case Next::kDone:
                return 0;
        }
    }
}

std::uint32_t start_transfer(SpxControlBlock *block, const SpxFragment &fragment,
                             SpxControlBlock::Request request) {
    if (block == nullptr || (fragment.buffer == nullptr && fragment.length != 0))
        return kStatusBadArgument;
    if (block->pending != SpxControlBlock::Request::kNone) return kStatusBusy;
    if (!block->connection) {
        finish(*block, kStatusNotConnected);
        return kStatusNotConnected;
    }
    block->pending = request;
    block->buffer = static_cast<std::uint8_t *>(fragment.buffer);
    block->length = fragment.length;
    block->transferred = 0;
    block->status = 0;
    return 0;
}

}  // namespace

std::uint32_t SpxAllocateControlBlock(int, int, SpxControlBlock **block) {
    if (block == nullptr) return kStatusBadArgument;
    *block = nullptr;
    UniqueFd wakeup(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wakeup) return status_from_errno(errno);
    auto *created = new (std::nothrow) SpxControlBlock;
    if (created == nullptr) return status_from_errno(ENOMEM);
    created->wakeup = std::move(wakeup);
    *block = created;
    return 0;
}

std::uint32_t SpxFreeControlBlock(SpxControlBlock *block) {
    delete block;
    return 0;
}

std::uint32_t SpxOpenSocket(SpxControlBlock *block, std::uint16_t *socket) {
    if (block == nullptr || socket == nullptr) return kStatusBadArgument;
    if (*socket == 0) *socket = next_dynamic_socket();
    block->socket = *socket;
    block->socket_open = true;
    return 0;
}

std::uint32_t SpxCloseSocket(SpxControlBlock *block) {
    if (block == nullptr) return kStatusBadArgument;
    SpxCloseConnection(block);
    block->socket_open = false;
    return 0;
}

std::uint32_t SpxOpenConnection(SpxControlBlock *block) {
    if (block == nullptr) return kStatusBadArgument;
    if (!block->socket_open) return kStatusNotOpen;
    block->connection_open = true;
    return 0;
}

std::uint32_t SpxCloseConnection(SpxControlBlock *block) {
    if (block == nullptr) return kStatusBadArgument;
    block->connection.reset();
    block->pending = SpxControlBlock::Request::kNone;
    block->connection_open = false;
    return 0;
}

std::uint32_t SpxEstablishConnection(SpxControlBlock *block, const std::uint8_t address[12]) {
    if (block == nullptr || address == nullptr) return kStatusBadArgument;
    if (block->pending != SpxControlBlock::Request::kNone) return kStatusBusy;
    if (!block->connection_open) return kStatusNotOpen;
    // A new connect replaces whatever connection is left, live or gone, and what it sent.
    block->connection.reset();
    block->incoming.clear();
    block->status = 0;

    auto node = ipv4_from_node(address + kIpxNodeOffset);
    if (!node) {
        finish(*block, kStatusBadNode);
        return kStatusBadNode;
    }
    UniqueFd connection(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!connection) {
        std::uint32_t status = status_from_errno(errno);
        finish(*block, status);
        return status;
    }
    set_connection_options(connection.get());
    sockaddr_in remote = socket_address(*node, ipx_socket(address));
    int result =
        ::connect(connection.get(), reinterpret_cast<const sockaddr *>(&remote), sizeof remote);
    if (result != 0 && errno != EINPROGRESS) {
        std::uint32_t status = status_from_errno(errno);
        finish(*block, status);
        return status;
    }
    block->connection = std::move(connection);
    if (result == 0) return finish(*block, 0);
    block->pending = SpxControlBlock::Request::kEstablish;
    block->establish_deadline = Clock::now() + block->establish_timeout;
    return 0;
}

std::uint32_t SpxSendMessage(SpxControlBlock *block, const SpxFragment &fragment) {
    return start_transfer(block, fragment, SpxControlBlock::Request::kSend);
}

std::uint32_t SpxReceiveMessage(SpxControlBlock *block, const SpxFragment &fragment) {
    return start_transfer(block, fragment, SpxControlBlock::Request::kReceive);
}

namespace {

// Reads and drops what the peer still sends until it closes, for at most kPeerCloseWaitMs.
constexpr int kPeerCloseWaitMs = 1000;

void await_peer_close(int fd) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerCloseWaitMs);
    char sink[512];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd readable{fd, POLLIN, 0};
        int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return;
    }
}

}  // namespace

std::uint32_t SpxTerminateConnection(SpxControlBlock *block) {
    if (block == nullptr) return kStatusBadArgument;
    if (!block->connection) return kStatusNotConnected;
    // Our side ends first; then the peer's end is awaited (briefly), so that an agent that
    // serves one master at a time is listening again before the next connect is made.
    int fd = block->connection.get();
    ::shutdown(fd, SHUT_WR);
    await_peer_close(fd);
    block->connection.reset();
    finish(*block, 0);
    return 0;
}

bool SpxPeerEnded(SpxControlBlock *block) {
    if (block == nullptr || !block->connection || !block->incoming.empty()) return false;
    char byte;
    ssize_t count = ::recv(block->connection.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (count == 0) return true;
    return count < 0 && transfer_status_from_errno(errno) == kStatusConnectionGone;
}

int SpxCheckRequestComplete(SpxControlBlock *block, int wait_ms) {
    if (block == nullptr || block->pending == SpxControlBlock::Request::kNone) return 0;
    if (take_interrupt(*block, false)) return fail_connection(*block, kStatusConnectionGone);
    WaitBudget budget(wait_ms < 0 ? -1 : wait_ms);
    if (block->pending == SpxControlBlock::Request::kEstablish)
        return continue_establish(*block, budget);
    if (block->pending == SpxControlBlock::Request::kSend) return continue_send(*block, budget);
    return continue_receive(*block, budget);
}

std::uint32_t SpxRequestStatus(const SpxControlBlock *block) {
    return block != nullptr ? block->status : kStatusBadArgument;
}

void SpxInterrupt(SpxControlBlock *block) {
    if (block == nullptr) return;
    block->interrupted.store(true);
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(block->wakeup.get(), &one, sizeof one);
}

void SpxSetEstablishTimeout(SpxControlBlock *block, int milliseconds) {
    if (block != nullptr) block->establish_timeout = std::chrono::milliseconds(milliseconds);
}

}  // namespace tq::net
