// The agent's command line (slave ID, slave field, /H, /S, /R, /L, /T), its help text, the SAP
// name built from the parts (slave ID, operating system field, shell version, shell driver,
// network and node digits, slave field) and the check that the directory can take it.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secrets/process_list.h"

namespace tq::ttyagent {

inline constexpr std::size_t kSlaveIdWidth = 3;
inline constexpr std::size_t kSlaveFieldWidth = 10;
inline constexpr std::size_t kWholeNameLimit = 48;  // "/S"
inline constexpr std::size_t kStoredNameLimit = 49;
// What the directory keeps of a name: longer ones would be cut there without a word.
inline constexpr std::size_t kAdvertisedNameLimit = 47;
inline constexpr std::size_t kPasswordLimit = 47;

// The password's other ways in, which no other user can read (the command line they can):
// the password itself, or a file whose first line is the password.
inline constexpr const char *kPasswordVariable = "TQ_AGENT_PASSWORD";
inline constexpr const char *kPasswordFileVariable = "TQ_AGENT_PASSWORD_FILE";

// The lock's lease in seconds, when the command line gives none ("/L"). Off when unset.
inline constexpr const char *kLeaseVariable = "TQ_AGENT_LEASE";

// Set to 1, the network is trusted: an agent without a password serves masters from any host
// ("/T"). Otherwise only masters connecting from loopback addresses reach its shell.
inline constexpr const char *kTrustedNetworkVariable = "TQ_AGENT_TRUSTED_NETWORK";

// The variable's value: "1" trusted, "0" or empty not; nullopt for anything else.
std::optional<bool> parse_trusted_network(std::string_view text);

// The longest lease, in seconds: a day.
inline constexpr int kLongestLeaseSeconds = 86400;

// A lease from its text: a positive number of seconds (fractions allowed), at most a day.
std::optional<std::chrono::milliseconds> parse_lease(std::string_view text);

// What is wrong with a lease given as `where`=`value` ("/L" or the variable), and the range it
// must lie in, as one line.
std::string bad_lease_text(std::string_view where, std::string_view value);

struct CommandLine {
    enum class Action { kRun, kHelp, kInvalid, kBadLease };
    Action action = Action::kRun;
    std::string invalid_argument;  // the option that made it kInvalid or kBadLease
    std::string bad_lease;         // "/L"'s value when it is no lease (kBadLease)

    std::string slave_id = "SAP";           // 3 characters, "_"-padded
    std::string slave_field;                // at most 10 characters
    std::optional<std::string> whole_name;  // "/S": the name as given, upper case
    // "/R": the password (upper case; empty = none). Unset: the agent asks for one.
    std::optional<std::string> password;
    // "/L": how long a locked agent waits for a master, and a connected one for a request,
    // before it lets the master go (unset: for ever).
    std::optional<std::chrono::milliseconds> lease;
    // "/T": without a password, masters from any host are served, not only loopback ones.
    bool trusted_network = false;
    // Where the password stands in the arguments, to take it out of the process list.
    std::vector<secrets::ArgumentSecret> password_places;
};

// Reads argv[1..]. Options are "/" and a letter (either case), their value after "=", "-"
// or directly, or in the next argument when the option stands alone ("/H" and "/T" take none;
// "/T" with anything after its letter is invalid). The first and second
// arguments are the slave ID and field unless they are options or an option's value. argv is
// left as it is; password_places says where "/R" values stand.
CommandLine parse_command_line(int argc, char **argv);

// Takes the "/R" values out of what the process list shows; where that cannot be done, they
// are overwritten in place.
void hide_passwords(int argc, char **argv, const CommandLine &command_line);

// The help text, as printed for "/H" and after an invalid option.
std::string help_text();
// The text for an invalid option: a bell, the complaint with the program path, the help.
std::string invalid_option_text(std::string_view program);

// "KD", the version with its first "." removed, cut to 3 characters, "0"-padded to 3 and
// "_"-padded to 6 characters: version 2.01 gives KD201_.
std::string os_field(std::string_view version);

// The advertised name: "/S" as given, else slave ID + OS field + "0000" + "0000" +
// network (8 digits) + node (12 digits) + slave field.
std::string build_sap_name(const CommandLine &command_line, std::string_view os,
                           std::string_view network_digits, std::string_view node_digits);

// Why the directory could not list `name` as it stands (longer than it keeps, or holding a
// control character), for the agent to refuse it at start; nullopt when it can.
std::optional<std::string> sap_name_problem(std::string_view name);

// Who may connect, said once at start: with a password, without one on loopback only, or
// without one on a network said to be trusted.
std::string access_mode_line(bool password_set, bool trusted_network);

std::string to_upper(std::string_view text);

}  // namespace tq::ttyagent
