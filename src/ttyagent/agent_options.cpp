// Parsing the command line, the help text and building the SAP name.
#include "ttyagent/agent_options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace tq::ttyagent {
namespace {

// An empty argument starts with its terminating zero, so it is read as a name, not an option.
bool is_option(const char *argument) {
    return argument[0] == '/';
}

// Only ASCII letters are raised. A lone "/" yields its terminating zero, which the caller rejects
// as an invalid option.
char option_letter(const char *argument) {
    char letter = argument[1];
    return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
}

// Where the value of an option starts inside its own argument, or null when the option
// stands alone ("/R" or "/R=" is not alone: its value is empty).
char *attached_value(char *argument) {
    // For example, "/R=abc", "/R-abc" and "/Rabc" all give "abc", and "/R" gives null. The caller
    // has already rejected a lone "/", so argument[2] exists.
    char *rest = argument + 2;
    if (*rest == '=' || *rest == '-') return rest + 1;
    return *rest != '\0' ? rest : nullptr;
}


}  // namespace

// strtod needs a terminated string, which a string_view may lack, so the text is copied first. For
// example, "1.5" gives 1500 ms. "0.0001" rounds to 0 and is raised to 1 ms. "5s", NaN, infinities,
// zero, negatives and anything over the longest lease give nothing.
std::optional<std::chrono::milliseconds> parse_lease(std::string_view text) {
    std::string copy(text);
    if (copy.empty()) return std::nullopt;
    char *end = nullptr;
    double seconds = std::strtod(copy.c_str(), &end);
    if (*end != '\0' || !std::isfinite(seconds) || seconds <= 0 ||
        seconds > kLongestLeaseSeconds)
        return std::nullopt;
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

std::string bad_lease_text(std::string_view where, std::string_view value) {
    return std::string(where) + "=" + std::string(value) +
           ": the lease is a number of seconds, more than 0 and at most " +
           std::to_string(kLongestLeaseSeconds) + " (a day)\n";
}

// An empty value or "0" turns the trusted network off and "1" turns it on. Any other text, such as
// "yes", gives nothing, so the caller can report it.
std::optional<bool> parse_trusted_network(std::string_view text) {
    if (text.empty() || text == "0") return false;
    if (text == "1") return true;
    return std::nullopt;
}

std::string to_upper(std::string_view text) {
    std::string upper(text);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The arguments are read in order, and the first invalid option, /H or bad lease returns at once,
// leaving the rest unread.
CommandLine parse_command_line(int argc, char **argv) {
    CommandLine result;
    std::optional<std::string> slave_id, slave_field;
    for (int i = 1; i < argc; ++i) {
        char *argument = argv[i];
        if (!is_option(argument)) {
            // Counted by position on the command line: only the first two words are names.
            if (i == 1) slave_id = argument;
            if (i == 2) slave_field = argument;
            continue;
        }
        char letter = option_letter(argument);
        // /T takes no value, so "/TX" is an invalid option rather than /T with a value.
        if ((letter != 'H' && letter != 'S' && letter != 'R' && letter != 'L' &&
             letter != 'T') ||
            (letter == 'T' && argument[2] != '\0')) {
            result.action = CommandLine::Action::kInvalid;
            result.invalid_argument = argument;
            return result;
        }
        if (letter == 'H') {
            result.action = CommandLine::Action::kHelp;
            return result;
        }
        if (letter == 'T') {
            result.trusted_network = true;
            continue;
        }
        // An option's value is never a name, and another option is never a value.
        char *value = attached_value(argument);
        int value_index = i;
        // For example, "/S NAME" consumes NAME as the value, but in "/S /T" the /T stays an option
        // and /S gets an empty value.
        if (value == nullptr && i + 1 < argc && !is_option(argv[i + 1])) {
            value_index = ++i;
            value = argv[value_index];
        }
        std::string text = value != nullptr ? value : "";
        if (letter == 'S') {
            // An empty /S value leaves the advertised name to be built from its parts.
            if (!text.empty()) result.whole_name = to_upper(text.substr(0, kWholeNameLimit));
        } else if (letter == 'L') {
            // An empty /L value also fails to parse, so it is reported as a bad lease.
            result.lease = parse_lease(text);
            if (!result.lease) {
                result.action = CommandLine::Action::kBadLease;
                result.invalid_argument = argument;
                result.bad_lease = text;
                return result;
            }
        } else {
            // This branch is /R. Its value is kept cut to the limit and uppercased. Its place in
            // argv is recorded as the argument's index and the value's offset within it: 0 for a
            // separate word, or 2 or 3 for "/Rpw" or "/R=pw". A valueless /R records no place.
            result.password = to_upper(text.substr(0, kPasswordLimit));
            if (value != nullptr)
                result.password_places.push_back(
                    {value_index, static_cast<std::size_t>(value - argv[value_index])});
        }
    }
    if (slave_id) {
        std::string id = to_upper(slave_id->substr(0, kSlaveIdWidth));
        // Short IDs are padded with '_', so with a width of 3, "ab" becomes "AB_". The slave field
        // below is only cut, not padded.
        id.resize(kSlaveIdWidth, '_');
        result.slave_id = id;
    }
    if (slave_field) result.slave_field = to_upper(slave_field->substr(0, kSlaveFieldWidth));
    return result;
}

// This must run after parse_command_line, because it uses the places that call recorded. If hiding
// in the process list fails, each recorded value is overwritten with zero bytes in argv itself, so
// argv can no longer be parsed again.
void hide_passwords(int argc, char **argv, const CommandLine &command_line) {
    if (secrets::hide_in_process_list(argc, argv, command_line.password_places)) return;
    for (const secrets::ArgumentSecret &place : command_line.password_places) {
        char *value = argv[place.index] + place.offset;
        std::memset(value, '\0', std::strlen(value));
    }
}

std::string help_text() {
    std::string text;
    text += "TTYAGENT /H\t\t\t(Displays this help screen)\n";
    text += "TTYAGENT /S=SlaveName\t(This allows you to fully specify the advertised name)\n";
    text += "TTYAGENT /L=Seconds\t(Lease: a locked slave with no master for this long unlocks\n"
            "\t\t\titself; a master that sends nothing for this long is let go)\n";
    text += "TTYAGENT /T\t\t\t(Trusted network: without a password, masters from any host\n"
            "\t\t\tare served, not only those on loopback addresses)\n";
    text +=
        "TTYAGENT SlaveID\t\t(This builds the advertised name with the Slave ID specified "
        "and no Slave Field)\n";
    text +=
        "TTYAGENT SlaveID SlaveField\t(This builds the advertised name with the Slave ID "
        "and Slave Field specified)\n";
    text +=
        "TTYAGENT\t\t\t(This builds the advertised name using the default Slave ID and no "
        "Slave Field)\n";
    text += "\nDefaults:\n";
    text += "Default Name    (37 chars) = SAPZ311__00000000010205FF000000000001\n";
    text += "Mneumonics                 = sssoooooovvvvddddnnnnnnnnnnnnnnnnnnnnffffffffff\n";
    text += "Slave ID        ( 3 chars) = SAPoooooossssmmmmnnnnnnnnnnnnnnnnnnnnffffffffff\n";
    text += "OS Name/Version ( 6 chars) = sssZ311__vvvvddddnnnnnnnnnnnnnnnnnnnnffffffffff\n";
    text += "Shell Version   ( 4 chars) = sssoooooo0000ddddnnnnnnnnnnnnnnnnnnnnffffffffff\n";
    text += "Shell Driver    ( 4 chars) = sssoooooovvvv0000nnnnnnnnnnnnnnnnnnnnffffffffff\n";
    text += "Node Address    (20 chars) = sssoooooovvvvdddd010205FF000000000001ffffffffff\n";
    text += "Slave Field     (10 chars) = sssoooooovvvvddddnnnnnnnnnnnnnnnnnnnnCOMPAQ386S\n";
    text += "Notes:\n";
    text += "\t1. \"=\" The equal sign can be replaced by a dash (\"-\") or a space.\n";
    // Beyond the classic text: the forms of the password that others cannot read.
    text += std::string("\t2. Without /R the password is taken from ") + kPasswordVariable +
            ",\n\t   or from the first line of the file " + kPasswordFileVariable +
            " names;\n\t   unlike /R, other users cannot read either.\n";
    text += std::string("\t3. Without /L the lease is taken from ") + kLeaseVariable +
            " (seconds);\n\t   with neither, a lock and a connected master are kept for ever.\n" +
            "\t   A lease is more than 0 and at most " + std::to_string(kLongestLeaseSeconds) +
            " seconds (a day).\n";
    text += std::string("\t4. Without a password only masters connecting from loopback\n"
                        "\t   addresses are served, unless /T is given or ") +
            kTrustedNetworkVariable + "=1.\n";
    return text;
}

std::string invalid_option_text(std::string_view program) {
    // The text starts with the alert character.
    std::string text = "\a\n";
    text += program;
    text += ": Invalid Option specified\n";
    return text + help_text();
}

// Only the first dot is removed. For example, "3.11" gives "311" and "KD311_", "5" is padded to
// "500" and gives "KD500_", and "10.2.1" becomes "102.1", cut to "102".
std::string os_field(std::string_view version) {
    std::string digits(version);
    if (auto dot = digits.find('.'); dot != std::string::npos) digits.erase(dot, 1);
    digits.resize(3, '0');
    std::string field = "KD" + to_upper(digits);
    field.resize(6, '_');
    return field;
}

// The first byte below 0x20, or 0x7F, is reported with its 1-based position. Bytes of 0x80 and
// above pass. The length is checked only when no such byte is found.
std::optional<std::string> sap_name_problem(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x20 && byte != 0x7F) continue;
        char text[128];
        std::snprintf(text, sizeof text,
                      "The advertised name holds a control character (0x%02X, character %zu): "
                      "the directory would not list it",
                      byte, i + 1);
        return text;
    }
    if (name.size() > kAdvertisedNameLimit)
        return "The advertised name " + std::string(name) + " is longer than " +
               std::to_string(kAdvertisedNameLimit) + " characters: the directory would cut it";
    return std::nullopt;
}

// A password decides the mode whatever the trusted network setting, so /T matters only without
// one.
std::string access_mode_line(bool password_set, bool trusted_network) {
    if (password_set) return "TA: Password required: masters must give the remote password\r\n";
    if (!trusted_network)
        return "TA: No password: serving masters on loopback addresses only\r\n";
    return "TA: No password, trusted network: open to masters from any host\r\n";
}

// A whole name from /S is returned as given, already cut and uppercased when parsed. Otherwise the
// name is assembled from the slave ID, the OS field, two "0000" fields in the shell version and
// driver places of the help's layout, the network and node digits and the slave field.
std::string build_sap_name(const CommandLine &command_line, std::string_view os,
                           std::string_view network_digits, std::string_view node_digits) {
    if (command_line.whole_name) return *command_line.whole_name;
    std::string name = command_line.slave_id;
    name += os;
    name += "0000";
    name += "0000";
    name += network_digits;
    name += node_digits;
    name += command_line.slave_field;
    // The assembled name is cut to the stored limit, which the whole-name path above does not
    // apply.
    return name.substr(0, kStoredNameLimit);
}

}  // namespace tq::ttyagent
