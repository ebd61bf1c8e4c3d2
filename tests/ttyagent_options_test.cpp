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

constexpr const char *kOs = "KD201_";
constexpr const char *kNetwork = "00000000";
constexpr const char *kNode = "00007F190001";

struct NameCase {
    std::vector<std::string> arguments;
    std::string name;                     // the advertised name
    std::optional<std::string> password;  // nullopt: the agent asks for one
};

TEST(TerminalAgentCommandLine, BuildsTheAdvertisedNameAndPassword) {
    const std::string base = std::string(kOs) + "00000000" + kNetwork + kNode;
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
        std::string trace;
        for (const std::string &a : c.arguments) trace += a + " ";
        SCOPED_TRACE(trace);
        Arguments arguments(c.arguments);
        CommandLine line = tq::ttyagent::parse_command_line(arguments.argc(), arguments.argv());
        ASSERT_EQ(line.action, CommandLine::Action::kRun);
        EXPECT_EQ(tq::ttyagent::build_sap_name(line, kOs, kNetwork, kNode), c.name);
        EXPECT_EQ(line.password, c.password);
    }
}

TEST(TerminalAgentCommandLine, TheDefaultNameHasTheLayoutsWidths) {
    Arguments arguments({"ABCD", "FIELDNAME12"});
    CommandLine line = tq::ttyagent::parse_command_line(arguments.argc(), arguments.argv());
    std::string name = tq::ttyagent::build_sap_name(line, kOs, kNetwork, kNode);
    ASSERT_EQ(name.size(), 47u);
    EXPECT_EQ(name.substr(0, 3), "ABC");
    EXPECT_EQ(name.substr(3, 6), kOs);
    EXPECT_EQ(name.substr(9, 4), "0000");
    EXPECT_EQ(name.substr(13, 4), "0000");
    EXPECT_EQ(name.substr(17, 20), std::string(kNetwork) + kNode);
    EXPECT_EQ(name.substr(37), "FIELDNAME1");
}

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
        {{"/L=soon"}, CommandLine::Action::kInvalid, "/L=soon"},
        {{"/L=0"}, CommandLine::Action::kInvalid, "/L=0"},
        {{"/L=-3"}, CommandLine::Action::kInvalid, "/L=-3"},
        {{"/L"}, CommandLine::Action::kInvalid, "/L"},
        {{"/L=90000"}, CommandLine::Action::kInvalid, "/L=90000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.front());
        Arguments arguments(c.arguments);
        CommandLine line = tq::ttyagent::parse_command_line(arguments.argc(), arguments.argv());
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.invalid_argument, c.invalid);
    }

    const std::string help = tq::ttyagent::help_text();
    EXPECT_EQ(help.rfind("TTYAGENT /H\t\t\t(Displays this help screen)\n"
                         "TTYAGENT /S=SlaveName\t(This allows you to fully specify the advertised "
                         "name)\n",
                         0),
              0u);
    for (const char *line : {
             "\nDefaults:\nDefault Name    (37 chars) = SAPZ311__00000000010205FF000000000001\n",
             "Mneumonics                 = sssoooooovvvvddddnnnnnnnnnnnnnnnnnnnnffffffffff\n",
             "Slave ID        ( 3 chars) = SAPoooooossssmmmmnnnnnnnnnnnnnnnnnnnnffffffffff\n",
             "Slave Field     (10 chars) = sssoooooovvvvddddnnnnnnnnnnnnnnnnnnnnCOMPAQ386S\n"
             "Notes:\n\t1. \"=\" The equal sign can be replaced by a dash (\"-\") or a space.\n",
             "\t2. Without /R the password is taken from TQ_AGENT_PASSWORD,\n",
             "TTYAGENT /L=Seconds\t(Lease: ",
             "\t3. Without /L the lease is taken from TQ_AGENT_LEASE (seconds);\n",
         })
        EXPECT_NE(help.find(line), std::string::npos) << line;
    EXPECT_EQ(tq::ttyagent::invalid_option_text("./ttyagent"),
              "\a\n./ttyagent: Invalid Option specified\n" + help);
}

TEST(TerminalAgentCommandLine, LeaseInSeconds) {
    using std::chrono::milliseconds;
    struct Case {
        std::vector<std::string> arguments;
        std::optional<milliseconds> lease;
        std::string slave_id;
    };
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
        SCOPED_TRACE(c.arguments.empty() ? "none" : c.arguments.front());
        Arguments arguments(c.arguments);
        CommandLine line = tq::ttyagent::parse_command_line(arguments.argc(), arguments.argv());
        EXPECT_EQ(line.action, CommandLine::Action::kRun);
        EXPECT_EQ(line.lease, c.lease);
        EXPECT_EQ(line.slave_id, c.slave_id);
    }
}

// Where the password stands, so that it can leave the process list; argv itself is kept.
TEST(TerminalAgentCommandLine, ThePasswordsPlaceIsKnown) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<tq::secrets::ArgumentSecret> places;
    };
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
        EXPECT_EQ(arguments.shown(static_cast<int>(c.arguments.size())), c.arguments.back());
    }
}

TEST(TerminalAgentCommandLine, OperatingSystemField) {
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
