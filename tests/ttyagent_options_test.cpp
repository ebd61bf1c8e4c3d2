// The terminal agent's command line, SAP name, help text and password prompt, without
// starting an agent.
#include "ttyagent/agent_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ttyagent/host/password_prompt.h"

namespace {

using tq::ttyagent::CommandLine;

// argv as the program gets it: writable strings.
class Arguments {
  public:
    // The program name is put in front so that the tested words sit at argv[1] onward, as the
    // parser sees a real command line. The pointers are taken only after the insert, because each
    // one points into a string's own buffer and a later insert into words_ could move those
    // buffers. The closing nullptr matches the argv that main receives.
    explicit Arguments(std::vector<std::string> words) : words_(std::move(words)) {
        words_.insert(words_.begin(), "ttyagent");
        for (std::string &word : words_) pointers_.push_back(word.data());
        pointers_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words_.size()); }
    char **argv() { return pointers_.data(); }
    // Argument i as the process list would show it (up to its first NUL).
    std::string shown(int i) const {
        return std::string(words_[static_cast<std::size_t>(i)].c_str());
    }

  private:
    std::vector<std::string> words_;
    std::vector<char *> pointers_;
};

// The arguments as one line, for a failing row's trace.
std::string joined(const std::vector<std::string> &words) {
    std::string line;
    for (const std::string &word : words) line += word + " ";
    return line;
}

// What the agent makes of `words` as its arguments.
CommandLine parsed(std::vector<std::string> words) {
    Arguments arguments(std::move(words));
    return tq::ttyagent::parse_command_line(arguments.argc(), arguments.argv());
}

// Fixed values for the three fields that build_sap_name puts between the slave ID and the slave
// field. TheDefaultNameHasTheLayoutsWidths checks that they land at widths 6 and 20.
constexpr const char *kOs = "KD201_";
constexpr const char *kNetwork = "00000000";
constexpr const char *kNode = "00007F190001";

struct NameCase {
    std::vector<std::string> arguments;
    std::string name;                     // the advertised name
    std::optional<std::string> password;  // nullopt: the agent asks for one
};

TEST(TerminalAgentCommandLine, BuildsTheAdvertisedNameAndPassword) {
    // The 34 characters that every default name has between its 3-character ID and its field: 6
    // from kOs, 8 zeros, 8 from kNetwork and 12 from kNode.
    const std::string base = std::string(kOs) + "00000000" + kNetwork + kNode;
    // Positional names are cut and uppercased: "ABCD" keeps "ABC", "FIELDNAME12" keeps
    // "FIELDNAME1", and a short ID is padded with underscores, so "ab" gives "AB_". A /S name
    // replaces the whole layout, ignores the positional words and keeps 48 characters. /R with no
    // value gives an empty password, not nullopt. Password values are uppercased and cut to 47
    // characters.
    const std::vector<NameCase> cases = {
        {{}, "SAP" + base, std::nullopt},
        {{"ABCD", "FIELDNAME12"}, "ABC" + base + "FIELDNAME1", std::nullopt},
        {{"ab", "field"}, "AB_" + base + "FIELD", std::nullopt},
        {{"x"}, "X__" + base, std::nullopt},
        {{"/S=MYSLAVE"}, "MYSLAVE", std::nullopt},
        {{"/S=myslave", "ABC", "FIELD"}, "MYSLAVE", std::nullopt},
        {{"ABC", "/s-other", "FIELD"}, "OTHER", std::nullopt},
        {{"/SNAME"}, "NAME", std::nullopt},
        {{"/S", "given", "FIELD"}, "GIVEN", std::nullopt},
        {{"/S=" + std::string(60, 'n')}, std::string(48, 'N'), std::nullopt},
        {{"/R"}, "SAP" + base, ""},
        {{"/R="}, "SAP" + base, ""},
        {{"/R", "/S=X"}, "X", ""},
        {{"/R=secret"}, "SAP" + base, "SECRET"},
        {{"/rSecret"}, "SAP" + base, "SECRET"},
        // A value is never a name: the password must not be advertised as the slave field.
        {{"/R", "secret"}, "SAP" + base, "SECRET"},
        {{"ABC", "/R", "secret"}, "ABC" + base, "SECRET"},
        // Names count by position: a third word is not the field.
        {{"ABC", "/R=x", "FIELD"}, "ABC" + base, "X"},
        {{"/R=" + std::string(60, 'p')}, "SAP" + base, std::string(47, 'P')},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        CommandLine line = parsed(c.arguments);
        // Stops the row here, since the name and password checks assume a line that is meant to
        // run.
        ASSERT_EQ(line.action, CommandLine::Action::kRun);
        EXPECT_EQ(tq::ttyagent::build_sap_name(line, kOs, kNetwork, kNode), c.name);
        EXPECT_EQ(line.password, c.password);
    }
}

TEST(TerminalAgentCommandLine, TheDefaultNameHasTheLayoutsWidths) {
    Arguments arguments({"ABCD", "FIELDNAME12"});
    CommandLine line = tq::ttyagent::parse_command_line(arguments.argc(), arguments.argv());
    std::string name = tq::ttyagent::build_sap_name(line, kOs, kNetwork, kNode);
    // Asserted first because substr throws std::out_of_range for a start past the end, which a
    // name shorter than 37 characters would cause below.
    ASSERT_EQ(name.size(), 47u);
    EXPECT_EQ(name.substr(0, 3), "ABC");
    // The offsets follow from the widths: ID 0-2, OS field 3-8, two 4-character zero groups 9-16,
    // network and node 17-36, and the field from 37.
    EXPECT_EQ(name.substr(3, 6), kOs);
    EXPECT_EQ(name.substr(9, 4), "0000");
    EXPECT_EQ(name.substr(13, 4), "0000");
    EXPECT_EQ(name.substr(17, 20), std::string(kNetwork) + kNode);
    EXPECT_EQ(name.substr(37), "FIELDNAME1");
}

// invalid holds the word the parser rejected, and is empty when there was none. In {"ABC", "/Q=1",
// "/H"} the unknown option makes the line invalid even though /H follows it. The lease values 0,
// -3, 90000 and 86400.001 all fall outside the range of more than 0 and at most 86400 seconds.
TEST(TerminalAgentCommandLine, HelpAndInvalidOptions) {
    struct Case {
        std::vector<std::string> arguments;
        CommandLine::Action action;
        std::string invalid;
    };
    const std::vector<Case> cases = {
        {{"/H"}, CommandLine::Action::kHelp, ""},
        {{"/help"}, CommandLine::Action::kHelp, ""},
        {{"ABC", "/h"}, CommandLine::Action::kHelp, ""},
        {{"/X"}, CommandLine::Action::kInvalid, "/X"},
        {{"/"}, CommandLine::Action::kInvalid, "/"},
        {{"ABC", "/Q=1", "/H"}, CommandLine::Action::kInvalid, "/Q=1"},
        // A lease that is no positive number of seconds is refused, never taken as "off".
        {{"/L=soon"}, CommandLine::Action::kBadLease, "/L=soon"},
        {{"/L=0"}, CommandLine::Action::kBadLease, "/L=0"},
        {{"/L=-3"}, CommandLine::Action::kBadLease, "/L=-3"},
        {{"/L"}, CommandLine::Action::kBadLease, "/L"},
        {{"/L=90000"}, CommandLine::Action::kBadLease, "/L=90000"},
        {{"/L=86400.001"}, CommandLine::Action::kBadLease, "/L=86400.001"},
        // "/T" takes no value: one attached to it is not quietly taken as "trusted".
        {{"/T=0"}, CommandLine::Action::kInvalid, "/T=0"},
        {{"/TRUSTED"}, CommandLine::Action::kInvalid, "/TRUSTED"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.front());
        CommandLine line = parsed(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.invalid_argument, c.invalid);
    }

    // rfind with start 0 can only match at position 0, so this checks that the help begins with
    // these two lines.
    const std::string help = tq::ttyagent::help_text();
    EXPECT_EQ(help.rfind("TTYAGENT /H\t\t\t(Displays this help screen)\n"
                         "TTYAGENT /S=SlaveName\t(This allows you to fully specify the advertised "
                         "name)\n",
                         0),
              0u);
    // Each fragment must occur somewhere in the help; their order is not checked.
    for (const char *line : {
             "\nDefaults:\nDefault Name    (37 chars) = SAPZ311__00000000010205FF000000000001\n",
             "Mneumonics                 = sssoooooovvvvddddnnnnnnnnnnnnnnnnnnnnffffffffff\n",
             "Slave ID        ( 3 chars) = SAPoooooossssmmmmnnnnnnnnnnnnnnnnnnnnffffffffff\n",
             "Slave Field     (10 chars) = sssoooooovvvvddddnnnnnnnnnnnnnnnnnnnnCOMPAQ386S\n"
             "Notes:\n\t1. \"=\" The equal sign can be replaced by a dash (\"-\") or a space.\n",
             "\t2. Without /R the password is taken from TQ_AGENT_PASSWORD,\n",
             "TTYAGENT /L=Seconds\t(Lease: ",
             "\t3. Without /L the lease is taken from TQ_AGENT_LEASE (seconds);\n",
             "\t   A lease is more than 0 and at most 86400 seconds (a day).\n",
             "TTYAGENT /T\t\t\t(Trusted network: without a password, masters from any host\n",
             "\t4. Without a password only masters connecting from loopback\n"
             "\t   addresses are served, unless /T is given or TQ_AGENT_TRUSTED_NETWORK=1.\n",
         })
        EXPECT_NE(help.find(line), std::string::npos) << line;
    // The expected text is a bell, a newline, the program name as passed, the message line, and
    // then the whole help.
    EXPECT_EQ(tq::ttyagent::invalid_option_text("./ttyagent"),
              "\a\n./ttyagent: Invalid Option specified\n" + help);
}

// A lease that is refused keeps its value as given, for a message that names it with the
// range.
TEST(TerminalAgentCommandLine, ARefusedLeaseIsNamedWithItsValueAndTheRange) {
    // The value is the lease as given after the option and separator. It can be attached as in
    // "/lsoon", be the next word as in {"/L", "0"}, or be empty when /L is the last word.
    struct Case {
        std::vector<std::string> arguments;
        std::string value;
    };
    const std::vector<Case> cases = {
        {{"/L=abc"}, "abc"}, {{"/lsoon"}, "soon"}, {{"/L", "0"}, "0"}, {{"/L"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.front());
        CommandLine line = parsed(c.arguments);
        EXPECT_EQ(line.action, CommandLine::Action::kBadLease);
        EXPECT_EQ(line.bad_lease, c.value);
    }
    EXPECT_EQ(tq::ttyagent::bad_lease_text("/L", "abc"),
              "/L=abc: the lease is a number of seconds, more than 0 and at most 86400 (a day)\n");
}

TEST(TerminalAgentCommandLine, LeaseInSeconds) {
    using std::chrono::milliseconds;
    struct Case {
        std::vector<std::string> arguments;
        std::optional<milliseconds> lease;
        std::string slave_id;
    };
    // Seconds become milliseconds and may be fractional: "/L-0.5" gives 500, and the upper bound
    // 86400 gives 86400000. In {"/L", "600", "ABC"} the lease takes "600", and "ABC" in the third
    // place is not the slave ID, which stays "SAP". With no /L the lease stays nullopt.
    const std::vector<Case> cases = {
        {{}, std::nullopt, "SAP"},
        {{"/L=3"}, milliseconds(3000), "SAP"},
        {{"/l30"}, milliseconds(30000), "SAP"},
        {{"/L-0.5"}, milliseconds(500), "SAP"},
        {{"/L", "600", "ABC"}, milliseconds(600000), "SAP"},
        {{"ABC", "/L=2", "FIELD"}, milliseconds(2000), "ABC"},
        {{"/L=86400"}, milliseconds(86400000), "SAP"},
    };
    for (const Case &c : cases) {
        // Calling front() on the empty first case would be undefined, hence the "none" trace.
        SCOPED_TRACE(c.arguments.empty() ? "none" : c.arguments.front());
        CommandLine line = parsed(c.arguments);
        EXPECT_EQ(line.action, CommandLine::Action::kRun);
        EXPECT_EQ(line.lease, c.lease);
        EXPECT_EQ(line.slave_id, c.slave_id);
    }
}

// "/T" stands alone: the word after it is a name or an option, never its value.
TEST(TerminalAgentCommandLine, TrustedNetwork) {
    struct Case {
        std::vector<std::string> arguments;
        bool trusted;
        std::string slave_id;
        std::string slave_field;
        std::optional<std::string> password;
    };
    // Names count by argv position: argv[1] is the slave ID and argv[2] the slave field, unless an
    // option or its value stands there. So {"/t", "ABC"} makes ABC the field, and {"ABC", "/T",
    // "FIELD"} leaves the field empty. /R alone does not make the network trusted.
    const std::vector<Case> cases = {
        {{}, false, "SAP", "", std::nullopt},
        {{"/R"}, false, "SAP", "", ""},
        {{"/T"}, true, "SAP", "", std::nullopt},
        {{"/t", "ABC"}, true, "SAP", "ABC", std::nullopt},
        {{"ABC", "/T", "FIELD"}, true, "ABC", "", std::nullopt},
        {{"/R", "/T"}, true, "SAP", "", ""},
        {{"/T", "/R", "secret"}, true, "SAP", "", "SECRET"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        CommandLine line = parsed(c.arguments);
        ASSERT_EQ(line.action, CommandLine::Action::kRun);
        EXPECT_EQ(line.trusted_network, c.trusted);
        EXPECT_EQ(line.slave_id, c.slave_id);
        EXPECT_EQ(line.slave_field, c.slave_field);
        EXPECT_EQ(line.password, c.password);
    }

    // Only the exact texts "" and "0" give false, and only "1" gives true. Anything else, even "
    // 1" or "10", gives nullopt.
    const std::vector<std::pair<std::string, std::optional<bool>>> values = {
        {"", false},  {"0", false},         {"1", true},          {"yes", std::nullopt},
        {"2", std::nullopt}, {" 1", std::nullopt}, {"10", std::nullopt}, {"true", std::nullopt},
    };
    for (const auto &[text, trusted] : values) {
        SCOPED_TRACE("TQ_AGENT_TRUSTED_NETWORK=" + text);
        EXPECT_EQ(tq::ttyagent::parse_trusted_network(text), trusted);
    }
}

// With a password, the trusted flag makes no difference to the line; without one, it chooses
// between loopback only and any host.
TEST(TerminalAgentCommandLine, TheStartSaysWhoMayConnect) {
    EXPECT_EQ(tq::ttyagent::access_mode_line(true, false),
              "TA: Password required: masters must give the remote password\r\n");
    EXPECT_EQ(tq::ttyagent::access_mode_line(true, true),
              "TA: Password required: masters must give the remote password\r\n");
    EXPECT_EQ(tq::ttyagent::access_mode_line(false, false),
              "TA: No password: serving masters on loopback addresses only\r\n");
    EXPECT_EQ(tq::ttyagent::access_mode_line(false, true),
              "TA: No password, trusted network: open to masters from any host\r\n");
}

// The directory keeps 47 characters of a name and refuses one with a control character: the
// agent refuses such a name at start rather than advertise what never gets listed as given.
TEST(TerminalAgentCommandLine, NamesTheDirectoryCannotListAreRefused) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<std::string> problem;  // part of the refusal; nullopt: accepted
    };
    // The character number counts from 1 in the built name. For ABC with a field of FIELD and
    // 0x1F, the ID and the 34 fixed characters take 37, FIELD takes 38-42, and 0x1F is character
    // 43; as the whole field, 0x1F is 38. 0x7F counts as a control character; bytes above 127 do
    // not.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{"ABCD", "FIELDNAME12"}, std::nullopt},  // the longest built name: 47
        {{"/S=" + std::string(47, 'n')}, std::nullopt},
        {{"/S=" + std::string(48, 'n')},
         "The advertised name " + std::string(48, 'N') + " is longer than 47 characters"},
        {{"/S=" + std::string(60, 'n')}, "is longer than 47 characters"},
        {{"/S=two words"}, std::nullopt},
        {{"/S=caf\xC3\xA9"}, std::nullopt},  // bytes above 127 are no control characters
        {{"/S=~"}, std::nullopt},
        {{"/S=A\tB"}, "control character (0x09, character 2)"},
        {{"/S=\x1B[2J"}, "control character (0x1B, character 1)"},
        {{"/S=" + std::string(46, 'n') + "\x7F"}, "control character (0x7F, character 47)"},
        {{"/S=" + std::string(47, 'n') + "\x01"}, "control character (0x01, character 48)"},
        {{"A\rB"}, "control character (0x0D, character 2)"},
        {{"ABC", "FIELD\x1F"}, "control character (0x1F, character 43)"},
        {{"ABC", "\x1F"}, "control character (0x1F, character 38)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(joined(c.arguments));
        CommandLine line = parsed(c.arguments);
        ASSERT_EQ(line.action, CommandLine::Action::kRun);
        std::optional<std::string> problem =
            tq::ttyagent::sap_name_problem(tq::ttyagent::build_sap_name(line, kOs, kNetwork, kNode));
        ASSERT_EQ(problem.has_value(), c.problem.has_value()) << problem.value_or("accepted");
        if (problem) {
            // A substring match, so each row pins down only part of the message.
            EXPECT_NE(problem->find(*c.problem), std::string::npos) << *problem;
        }
    }
}

// Where the password stands, so that it can leave the process list; argv itself is kept.
TEST(TerminalAgentCommandLine, ThePasswordsPlaceIsKnown) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<tq::secrets::ArgumentSecret> places;
    };
    // index counts argv with the program name at 0, and offset is where the password starts within
    // that argument: 3 after "/R=", 2 after "/r", and 0 for a separate word. /R without a value,
    // or followed by an option, records no place.
    const std::vector<Case> cases = {
        {{"/R=hidden"}, {{1, 3}}},
        {{"/rhidden"}, {{1, 2}}},
        {{"/R-hidden"}, {{1, 3}}},
        {{"ABC", "/R", "hidden"}, {{3, 0}}},
        {{"/R"}, {}},
        {{"/R", "/S=X"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.front());
        Arguments arguments(c.arguments);
        CommandLine line = tq::ttyagent::parse_command_line(arguments.argc(), arguments.argv());
        ASSERT_EQ(line.password_places.size(), c.places.size());
        for (std::size_t i = 0; i < c.places.size(); ++i) {
            EXPECT_EQ(line.password_places[i].index, c.places[i].index);
            EXPECT_EQ(line.password_places[i].offset, c.places[i].offset);
        }
        // The last argument still reads in full, so parsing left argv as it was. The size works as
        // the index because argv[0] is the inserted program name.
        EXPECT_EQ(arguments.shown(static_cast<int>(c.arguments.size())), c.arguments.back());
    }
}

TEST(TerminalAgentCommandLine, OperatingSystemField) {
    // Each expected field is KD, then the first three digits of the version with zeros added when
    // it has fewer, then an underscore. So "5" gives 500, "10.0.1" gives 100 and
    // "6.18.44-fc-v1607" gives 618.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2.01", "KD201_"}, {"6.18.44-fc-v1607", "KD618_"}, {"5.4", "KD540_"},      {"5", "KD500_"},
        {"", "KD000_"},     {"10.0.1", "KD100_"},           {"4.19-rc1", "KD419_"},
    };
    for (const auto &[version, field] : cases) EXPECT_EQ(tq::ttyagent::os_field(version), field);
}

TEST(TerminalAgentPassword, ReadsUntilTheEndOfTheLine) {
    struct Case {
        std::string typed;
        std::string password;
        int bells;
    };
    // Backspace and 0x7F each erase one character, and an erase with nothing left rings the bell
    // instead. So "ab" followed by three 0x7F erases both letters and rings once. CR or LF ends
    // the password, as does the end of input. The typed case is kept, and of 50 characters 47 are
    // kept, without a bell.
    const std::vector<Case> cases = {
        {"Secret\r", "Secret", 0},  // the case is kept
        {"ab\bc\n", "ac", 0},
        {"ab\x7f\x7f\x7fx\r", "x", 1},  // backspace as Linux terminals send it
        {"\b\bq\r", "q", 2},
        {"\r", "", 0},
        {"tail", "tail", 0},  // the end of the input ends it too
        {std::string(50, 'k') + "\r", std::string(47, 'k'), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The byte source hands out the typed bytes in order and returns nullopt once they run
        // out, which read_password takes as the end of input.
        std::deque<std::uint8_t> input(c.typed.begin(), c.typed.end());
        int bells = 0;
        std::string password = tq::ttyagent::read_password(
            [&]() -> std::optional<std::uint8_t> {
                if (input.empty()) return std::nullopt;
                std::uint8_t byte = input.front();
                input.pop_front();
                return byte;
            },
            [&] { ++bells; });
        EXPECT_EQ(password, c.password);
        EXPECT_EQ(bells, c.bells);
    }
}

}  // namespace
