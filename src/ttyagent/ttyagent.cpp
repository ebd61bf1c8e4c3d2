// The terminal agent's program: the command line, the start-up sequence (pseudo-terminal,
// raw mode, shared segment, address, SAP name, password) and the forks into the input,
// communications, output and shell processes, then the shutdown of all of them.
#include <poll.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/net/ipx_address.h"
#include "platform/net/local_address.h"
#include "platform/net/spx_listener.h"
#include "platform/secrets/environment.h"
#include "ttyagent/vt100/emulator.h"
#include "ttyagent/serve/communications.h"
#include "ttyagent/serve/sap_sender.h"
#include "ttyagent/host/children.h"
#include "ttyagent/agent_options.h"
#include "ttyagent/host/password_prompt.h"
#include "ttyagent/host/processes.h"
#include "ttyagent/host/pty.h"
#include "ttyagent/host/say.h"
#include "ttyagent/host/segment.h"
#include "platform/signals/signals.h"
#include "ttyagent/host/local_terminal.h"

namespace tq::ttyagent {
namespace {

constexpr const char *kClearScreen = "\x1b[H\x1b[2J";  // what "clear" sends to a VT100
// The banner line and the unload hint: shown after each clear and fed into the image.
constexpr const char *kBannerLine = "Tarquill Unix terminal slave agent " TQ_VERSION "\r\n";
constexpr const char *kUnloadLine = "To unload slave, type CTRL-D at the shell prompt.\r\n";

// A start-up failure: the message is out; nothing of the agent is left running.
constexpr int kFailureExit = 1;
constexpr int kAddressExit = comms_exit::kBind;

// Once the processes run, the agent reports itself unloaded on every way out, after the
// terminal is restored.
class UnloadNotice {
  public:
    UnloadNotice() = default;
    ~UnloadNotice() { announce(); }
    UnloadNotice(const UnloadNotice &) = delete;
    UnloadNotice &operator=(const UnloadNotice &) = delete;

    void arm() { armed_ = true; }
    void announce() {
        if (armed_) say("The Tarquill slave has been unloaded.\r\n");
        armed_ = false;
    }

  private:
    bool armed_ = false;
};

std::string shell_path() {
    const char *shell = std::getenv("SHELL");
    return shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
}

// The operating-system field comes from the kernel's release: the version member of the
// system's identification is a build string on Linux ("#1 SMP ...").
std::string system_os_field() {
    utsname names{};
    return os_field(::uname(&names) == 0 ? names.release : "");
}

std::optional<std::uint8_t> next_typed_byte() {
    for (;;) {
        if (signals::stop_requested()) return std::nullopt;
        pollfd readable{0, POLLIN, 0};
        if (signals::wait(&readable, 1, -1) == 0) continue;
        std::uint8_t byte;
        ssize_t count = ::read(0, &byte, 1);
        if (count == 1) return byte;
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        return std::nullopt;
    }
}

std::string ask_password() {
    say(kPasswordPrompt);
    return read_password(next_typed_byte, [] { say("\a"); });
}

// Where the agent lives on the network, from the environment; nullopt after the message.
std::optional<CommsSettings> learn_address() {
    std::optional<net::Ipv4Address> address = net::own_ipv4_address();
    std::optional<std::uint32_t> network = net::own_network_number();
    std::optional<net::Ipv4Address> destination;
    if (address) destination = net::sap_destination(*address);
    if (!address || !network || !destination) {
        say_error(std::string("t_bind: ") +
                  (!address   ? "TQ_IPX_ADDRESS"
                   : !network ? "TQ_IPX_NETWORK"
                              : "TQ_SAP_DESTINATION") +
                  " is not a valid setting\n");
        return std::nullopt;
    }
    // Bound once here, as the agent always has, so that a second agent on the same address
    // stops before it asks for a password.
    net::SpxListener probe;
    net::NetResult result = probe.listen(*address);
    if (!result.ok()) {
        say_error(net::describe("t_bind", result) + "\n");
        say("Check to see if the slave is already loaded by typing ps -a\r\n");
        return std::nullopt;
    }
    probe.close();

    CommsSettings settings;
    settings.address = *address;
    const net::IpxAddress ipx = net::make_ipx_address(*network, *address, net::kSlaveSocket);
    settings.network_digits = net::network_text(*network);
    settings.node_digits = net::node_text(&ipx[net::kIpxNodeOffset]);
    settings.sap = {*address, *network, *destination, sap_interval_from_environment()};
    return settings;
}

// The password when the command line gave none: from the environment, or the file it names
// (either leaves the environment here, so the shell never inherits it). Unset: ask for it.
// False after the message when the file cannot be read.
bool take_password_from_environment(CommandLine &command_line) {
    secrets::EnvironmentSecret secret = secrets::secret_from_environment(
        kPasswordVariable, kPasswordFileVariable, secrets::AfterReading::kRemove);
    if (command_line.password) return true;
    switch (secret.source) {
        case secrets::EnvironmentSecret::Source::kNone:
            return true;
        case secrets::EnvironmentSecret::Source::kValue:
        case secrets::EnvironmentSecret::Source::kFile:
            command_line.password = secret.value.substr(0, kPasswordLimit);
            return true;
        case secrets::EnvironmentSecret::Source::kUnreadableFile:
            say_system_error(secret.file, secret.error);
            say_error(std::string("Unable to read the password file named by ") +
                      kPasswordFileVariable + "\n");
            return false;
    }
    return false;
}

// The lease when the command line gave none: from the environment. False after the message
// when the variable holds no number of seconds.
bool take_lease_from_environment(CommandLine &command_line) {
    const char *text = std::getenv(kLeaseVariable);
    if (command_line.lease || text == nullptr || *text == '\0') return true;
    command_line.lease = parse_lease(text);
    if (command_line.lease) return true;
    say_error(bad_lease_text(kLeaseVariable, text));
    return false;
}

// Whether the network is trusted, when the command line did not say ("/T"): from the
// environment. False after the message when the variable holds neither 0 nor 1.
bool take_trusted_network_from_environment(CommandLine &command_line) {
    const char *text = std::getenv(kTrustedNetworkVariable);
    if (command_line.trusted_network || text == nullptr) return true;
    std::optional<bool> trusted = parse_trusted_network(text);
    if (trusted) {
        command_line.trusted_network = *trusted;
        return true;
    }
    say_error(std::string(kTrustedNetworkVariable) + " is neither 0 nor 1: " + text + "\n");
    return false;
}

int run_agent(int argc, char **argv) {
    CommandLine command_line = parse_command_line(argc, argv);
    hide_passwords(argc, argv, command_line);
    if (command_line.action == CommandLine::Action::kHelp) {
        say(help_text());
        return 1;
    }
    if (command_line.action == CommandLine::Action::kInvalid) {
        say(invalid_option_text(argv[0]));
        return 1;
    }
    if (command_line.action == CommandLine::Action::kBadLease) {
        say("\n" + std::string(argv[0]) + ": " + bad_lease_text("/L", command_line.bad_lease));
        return 1;
    }
    if (!take_password_from_environment(command_line)) return kFailureExit;
    if (!take_lease_from_environment(command_line)) return kFailureExit;
    if (!take_trusted_network_from_environment(command_line)) return kFailureExit;
    // A name the directory would refuse or cut is refused here, before anything starts: the
    // address digits are not known yet, but they are always 20 hexadecimal digits.
    const std::string os = system_os_field();
    if (std::optional<std::string> problem = sap_name_problem(
            build_sap_name(command_line, os, std::string(8, '0'), std::string(12, '0')))) {
        say_error(std::string(argv[0]) + ": " + *problem + "\n");
        return kFailureExit;
    }

    // The terminate signal (and the interrupt and hang-up, which would otherwise end the
    // agent without its shutdown) end the agent through the shutdown. There are no
    // privileges to raise or drop on Linux.
    signals::install({SIGTERM, SIGINT, SIGHUP}, {SIGPIPE});
    const std::string shell = shell_path();

    UniqueFd master = open_pty_master();
    if (!master) {
        say_system_error("/dev/ptmx", errno);
        say_error("Out of pseudo-tty's\n");
        return kFailureExit;
    }
    const LocalTerminal terminal = LocalTerminal::capture(0);
    RawModeGuard raw_mode(terminal);

    say(std::string(kClearScreen) + "\r\n" + kBannerLine + kUnloadLine);
    Segment segment = Segment::create();
    if (segment.id() < 0) {
        say(with_number("Unable to get shared memory. Error is ", segment.error()));
        return kFailureExit;
    }
    SharedSegment *shared = segment.attach();
    // Marked for removal at once: the other processes inherit this attachment when they are
    // forked, and the kernel frees the segment with the last of them, however they end.
    if (int error = segment.remove()) {
        say(with_number("Unable to remove shared memory id. Error is ", error));
        return kFailureExit;
    }
    if (shared == nullptr) {
        say(with_number("Unable to attach to shared memory. Error is ", segment.error()));
        return kFailureExit;
    }
    UnloadNotice unload;
    Emulator emulator(shared->screen);
    emulator.start();
    emulator.feed(std::string("\r\n") + kBannerLine + kUnloadLine);

    std::optional<CommsSettings> settings = learn_address();
    if (!settings) return kAddressExit;
    settings->sap_name =
        build_sap_name(command_line, os, settings->network_digits, settings->node_digits);
    settings->password = command_line.password ? *command_line.password : ask_password();
    settings->lease = command_line.lease;
    settings->trusted_network = command_line.trusted_network;
    if (signals::stop_requested()) return 0;
    say(std::string(kClearScreen) + "\r\n" + kBannerLine + kUnloadLine);
    say(access_mode_line(!settings->password.empty(), settings->trusted_network));
    settings->pty_master = master.get();
    settings->segment = shared;

    signals::install({SIGCHLD, SIGWINCH});
    pid_t pid = fork_process("ttyagent-comm");
    if (pid == 0) end_process(run_communications(*settings));
    if (pid < 0) {
        say("Unable to start communications process\n");
        return kFailureExit;
    }
    Child communications(pid);

    SessionHost host{shell, master.get(), &terminal, &emulator, shared, communications.pid()};
    Child output = start_output_and_shell(host);
    if (!output.running()) {
        say_system_error("fork", errno);
        return kFailureExit;  // the communications process is stopped on the way out
    }
    Segment::detach(shared);  // the children hold their own mappings
    unload.arm();

    int status = run_input(host, communications, output);

    output.stop(SIGTERM, 2 * kStopLimit);
    communications.stop(SIGTERM, 2 * kStopLimit);
    terminal.restore();
    unload.announce();
    return status;
}

}  // namespace
}  // namespace tq::ttyagent

int main(int argc, char **argv) {
    return tq::ttyagent::run_agent(argc, argv);
}
