// The older API: its old key codes, typing modes, client functions, options and error lines
// through the real library and the reference slave; and test programs built once with the
// tq names and once with the older names giving the same results.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "formity_fixture.h"
#include "console_fixture.h"
#include "refslave/formity_sim.h"
#include "refslave/ref_slave.h"
#include "support/child_process.h"
#include "support/directory_daemon.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tqcompat.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"

namespace {

using namespace tqtest::refslave;
using tqtest::DrawPortals;
using tqtest::Portal;

// A console fixture whose slaves echo typed text onto row 2, with helpers that decode the key and
// peek-count requests the slave recorded.
class Compat : public tqtest::ConsoleFixture {
  protected:
    // A slave whose screen shows on row 2 what was typed last.
    short Start(const std::string &address, std::uint8_t type = 3) {
        short result = tqtest::ConsoleFixture::Start(address, {}, type);
        // The key handler writes each batch's text at row 2, column 0, so screen queries can find
        // what was typed.
        slave_->OnKeys([](const KeyInput &in, RefScreen &s) { s.Write(2, 0, in.text); });
        return result;
    }
    // Flattens the keys of every recorded code 2 request in order, so a test sees one sequence
    // however many requests carried it.
    std::vector<int> KeysTyped() const {
        std::vector<int> keys;
        for (const auto &request : slave_->RequestsWithCode(2))
            for (int key : slave_->DecodeKeys(request.frame).keys) keys.push_back(key);
        return keys;
    }
    // One count for each recorded code 15 request.
    std::vector<std::uint32_t> PeekCounts() const {
        std::vector<std::uint32_t> counts;
        for (const auto &request : slave_->RequestsWithCode(15)) {
            const Frame &f = request.frame;
            // Bytes 2 to 5 hold the count low byte first: FF FF 0F 00 gives 0xFFFFF. Byte values
            // promote to int, so the top byte is cast before the 24-bit shift to stay unsigned.
            counts.push_back(f[2] | f[3] << 8 | f[4] << 16 | static_cast<std::uint32_t>(f[5]) << 24);
        }
        return counts;
    }
};

// Old key codes turn into the keyboard table's codes before they are typed.
TEST_F(Compat, OldKeyCodesTypeTheirKeys) {
    ASSERT_EQ(Start("127.31.11.20"), 0) << Errors();
    // Old codes below 268 and 359 keep their values; the rest fall into runs with a fixed offset
    // each, e.g. 268 to 279 become 1306 to 1317, an offset of 1038.
    const std::pair<unsigned, int> cases[] = {
        {'a', 'a'}, {256, 256},  {267, 267},  {268, 1306}, {279, 1317}, {280, 956},
        {291, 967}, {292, 606},  {303, 617},  {304, 399},  {312, 407},  {313, 398},
        {314, 395}, {315, 411},  {316, 269},  {317, 274},  {318, 270},  {319, 275},
        {320, 277}, {321, 272},  {322, 276},  {323, 273},  {324, 268},  {325, 271},
        {326, 978}, {327, 975},  {328, 977},  {329, 972},  {330, 973},  {331, 969},
        {332, 970}, {333, 447},  {358, 472},  {359, 359},
    };
    // The records sent for an old code are those the key code itself sends (the table holds
    // keys with equal records, such as Alt+A and Alt+a, so records are compared, not codes).
    auto records = [this] {
        // Exactly one typing request per key is expected; an empty frame after a failed
        // expectation keeps the comparison going.
        auto typed = slave_->RequestsWithCode(2);
        EXPECT_EQ(typed.size(), 1u);
        return typed.empty() ? Frame{} : typed[0].frame;
    };
    for (const auto &[old_code, key] : cases) {
        SCOPED_TRACE(old_code);
        slave_->ClearRequests();
        // The old code typed with TypeKey, mode 0.
        EXPECT_EQ(TypeKey(0, old_code), 0) << Errors();
        const Frame old_records = records();
        slave_->ClearRequests();
        // The mapped code typed with the newer call.
        EXPECT_EQ(tqTypeInt(static_cast<unsigned>(key)), 0) << Errors();
        const Frame new_records = records();
        // Only bytes from offset 2 on are compared.
        EXPECT_TRUE(std::equal(old_records.begin() + 2, old_records.end(), new_records.begin() + 2));
    }
    slave_->ClearRequests();
    // The client form, addressed by advertised name, maps 316 to 269 just as the table row does.
    EXPECT_EQ(ClientTypeKey("CONSOLE_127.31.11.20", 316), 0) << Errors();
    EXPECT_EQ(KeysTyped(), std::vector<int>{269});
}

// Mode 0 lets the slave look at every key, mode 1 at 20; mode 2 types key by key; only
// consoles take them.
TEST_F(Compat, TypeModesSetThePeekCount) {
    ASSERT_EQ(Start("127.31.11.21"), 0) << Errors();
    // The format is expanded once, so the argument's own % stays literal ("load MON%"); mode 0
    // sends one count of 0xFFFFF before a single typing request.
    EXPECT_EQ(Type(0, "load %s", "MON%"), 0) << Errors();
    EXPECT_EQ(PeekCounts(), std::vector<std::uint32_t>{0xFFFFF});
    EXPECT_EQ(slave_->RequestsWithCode(2).size(), 1u);
    EXPECT_EQ(slave_->DecodeKeys(slave_->RequestsWithCode(2)[0].frame).text, "load MON%");
    slave_->ClearRequests();
    EXPECT_EQ(Type(1, "%d", 42), 0) << Errors();
    EXPECT_EQ(PeekCounts(), std::vector<std::uint32_t>{20});
    slave_->ClearRequests();
    // Mode 2 sends a count before each key: two keys give two counts of 20, with the keys typed
    // one by one.
    EXPECT_EQ(Type(2, "ab"), 0) << Errors();
    EXPECT_EQ(PeekCounts(), (std::vector<std::uint32_t>{20, 20}));
    EXPECT_EQ(KeysTyped(), (std::vector<int>{'a', 'b'}));

    // Type 10 is not a console: both forms fail with 1012 and send nothing.
    ASSERT_EQ(Start("127.31.11.22", 10), 0) << Errors();
    slave_->ClearRequests();
    EXPECT_EQ(Type(0, "x"), -1);
    EXPECT_EQ(tqGetErrno(), 1012);
    EXPECT_EQ(TypeKey(1, 316), -1);
    EXPECT_EQ(tqGetErrno(), 1012);
    EXPECT_TRUE(slave_->Requests().empty());
}

// Client functions find the slave by its advertised name and make it current.
TEST_F(Compat, ClientsAreNamedByTheirAdvertisedNames) {
    ASSERT_EQ(Start("127.31.11.23"), 0) << Errors();
    // The lower-case name still matches, and the name returned is the one registered.
    const char *attached = AttachClient("console_127.31.11.23");
    ASSERT_NE(attached, nullptr) << Errors();
    EXPECT_STREQ(attached, "CONSOLE_127.31.11.23");
    // The pattern "CONSOLE_*" addresses the slave; "list %d%%" with 100 forms "list 100%", which
    // the echo handler put on the screen.
    EXPECT_EQ(ClientType("CONSOLE_*", "%s", "list 100%"), 0) << Errors();
    EXPECT_EQ(ClientScreenContainsString("CONSOLE_*", "list %d%%", 100), 1) << Errors();
    const char *text = GetClientScreenText("CONSOLE_127.31.11.23");
    ASSERT_NE(text, nullptr);
    // rfind from position 0 checks that the screen text starts with the prompt.
    EXPECT_EQ(std::string(text).rfind("SERVER> ready", 0), 0u);

    struct Bad {
        const char *name;
        short error;
    };
    // Empty and null names give 1096, a name nobody advertises gives 1115, for both the text and
    // the phrase query.
    for (const Bad &bad : {Bad{"", 1096}, Bad{nullptr, 1096}, Bad{"NOBODY", 1115}}) {
        EXPECT_EQ(GetClientScreenText(bad.name), nullptr);
        EXPECT_EQ(tqGetErrno(), bad.error);
        EXPECT_EQ(ClientScreenContainsPhrase(bad.name, "x"), -1);
        EXPECT_EQ(tqGetErrno(), bad.error);
    }
    EXPECT_NE(Errors().find("No registered slave is named NOBODY"), std::string::npos) << Errors();

    // Disconnecting from an unknown name still returns 0 and keeps the connection; only the
    // current slave's name drops it.
    EXPECT_EQ(DisconnectFromClient("NOBODY"), 0);
    EXPECT_TRUE(tq::master().slaves.connected);
    EXPECT_EQ(DisconnectFromClient("CONSOLE_127.31.11.23"), 0);
    EXPECT_FALSE(tq::master().slaves.connected);
    EXPECT_TRUE(slave_->WaitForDisconnect());
}

TEST_F(Compat, OptionsMapOntoErrorModeAndHook) {
    ASSERT_EQ(Start("127.31.11.24"), 0) << Errors();
    struct ModeCase {
        short option, mode, reported;
    };
    // Option 1 gives error mode 3 and reads back 1; 0 and any other value, e.g. 7, give mode 1 and
    // read back 0.
    for (const ModeCase &c : {ModeCase{1, 3, 1}, ModeCase{0, 1, 0}, ModeCase{7, 1, 0}}) {
        EXPECT_EQ(SetReturnCodeOption(c.option), 0);
        EXPECT_EQ(tqGetErrorMode(), c.mode);
        EXPECT_EQ(GetReturnCodeOption(), c.reported);
    }
    // Mode 2 set directly reads back as option 1 too, so the option is derived from the current
    // mode rather than from the value last set.
    tqSetErrorMode(2);
    EXPECT_EQ(GetReturnCodeOption(), 1);
    // Option 1 installs FormityHook as the screen hook and option 0 removes it.
    EXPECT_EQ(SetScreenHook(1), 0);
    EXPECT_EQ(tq::master().screen.hook, FormityHook);
    EXPECT_EQ(GetScreenHook(), 1);
    EXPECT_EQ(SetScreenHook(0), 0);
    EXPECT_EQ(tq::master().screen.hook, nullptr);
    ASSERT_EQ(tqGetScreen(), 0);
    EXPECT_EQ(GetScreenHook(), 0);
    // Any script name is accepted with 0.
    EXPECT_EQ(RegisterCTestScriptZVX("anything"), 0);
}

// Error lines keep the caller's text as it stands and add the screen when asked.
TEST_F(Compat, LogErrorWritesTheTextAndTheScreen) {
    ASSERT_EQ(Start("127.31.11.25"), 0) << Errors();
    // Only the format is expanded: "SYS:%n" goes in through %s with its own % left as typed,
    // giving "disk SYS:%n at 90%".
    EXPECT_EQ(LogError("disk %s at %d%%", 0, 0, 0, 0, "SYS:%n", 90), 0);
    EXPECT_EQ(Errors(), "disk SYS:%n at 90%");
    // A 1 in the second flag position appends the library's message 153 right after the caller's
    // text, followed by the screen.
    EXPECT_EQ(LogClientError("CONSOLE_*", "%s", 0, 1, 0, 0, " then the screen"), 0);
    const std::string errors = Errors();
    EXPECT_NE(errors.find(" then the screen" + tq::message(153)), std::string::npos) << errors;
    EXPECT_NE(errors.find("SERVER> ready"), std::string::npos) << errors;
    // A 600-character text adds only 511 bytes: the 512-byte buffer keeps one byte for its
    // terminating NUL.
    const std::string long_text(600, 'x');
    EXPECT_EQ(LogError("%s", 0, 0, 0, 0, long_text.c_str()), 0);
    EXPECT_EQ(Errors().size(), errors.size() + 511) << "cut to the 512-byte buffer";
}

// AttachClient locks a console found in the directory, names it in the log around the
// switch (which selects its server screen) and returns its full name; a name nobody
// advertises is refused.
TEST_F(Compat, AttachClientLocksAnAdvertisedConsole) {
    // A directory daemon at .40 and a console advertising "CONSOLE-LAB-1" to it every 200 ms.
    tqtest::DirectoryDaemon daemon(*tq::net::parse_ipv4("127.31.11.40"));
    ASSERT_TRUE(daemon.ready());
    RefScreen screen = TextScreen({"SERVER> ready"});
    screen.slave_type = 3;
    RefSlave console({.address = "127.31.11.41", .screen = screen, .sap_name = "CONSOLE-LAB-1",
                      .sap_destination = "127.31.11.40",
                      .sap_interval = std::chrono::milliseconds(200)});
    // Waits until the directory lists exactly one match, so AttachClient has something to find.
    ASSERT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("CONSOLE-*") == 1; }));
    std::FILE *log = std::tmpfile();
    tqSetLogHandle(log);

    // The lower-case pattern matches the upper-case advertised name.
    const char *attached = AttachClient("console-*");
    ASSERT_NE(attached, nullptr) << Errors();
    EXPECT_STREQ(attached, "CONSOLE-LAB-1");
    EXPECT_TRUE(console.Locked());
    EXPECT_EQ(console.RequestsWithCode(6).size(), 1u) << "the server screen was selected";
    std::fflush(log);
    std::rewind(log);
    std::string written;
    for (int c; (c = std::fgetc(log)) != EOF;) written += static_cast<char>(c);
    // The log must hold exactly messages 372, naming the console, and 373, written around the
    // switch, and nothing else.
    EXPECT_EQ(written, tq::message(372, {"CONSOLE-LAB-1"}) + tq::message(373));

    EXPECT_EQ(AttachClient("NOBODY-*"), nullptr);
    EXPECT_EQ(tqGetErrno(), 1113);
    EXPECT_NE(Errors().find("No slave named NOBODY-* could be locked"), std::string::npos)
        << Errors();
    tqSetLogHandle(nullptr);
    std::fclose(log);
    // Unlocking releases the console's lock.
    EXPECT_EQ(tqUnlockSlaves(), 0) << Errors();
    EXPECT_FALSE(console.Locked());
}

// ---- the same programs built with the older names ------------------------------------------

struct TourRun {
    // Stays -1 until the child's status is copied in.
    int exit_status = -1;
    std::string steps;   // the "step" lines of the log
    std::string errors;  // the error file, the program's name taken out
    std::string log;
};

// Runs the program in a fresh temporary folder with a 60-second limit, pointing its log and error
// files there, then gathers its status, the log plus its standard error, the step lines and the
// error file.
TourRun RunTour(const std::string &program, const std::string &slave_identifier) {
    tqtest::TempDir dir;
    tqtest::ChildOptions options;
    options.working_directory = dir.path().string();
    options.time_limit = std::chrono::seconds(60);
    auto result = tqtest::run_child({std::string(TQ_TEST_BIN_DIR "/") + program,
                                     "/SLAVE=" + slave_identifier, "/LOG=tour.log", "/ERR=tour.err"},
                                    options);
    TourRun run;
    run.exit_status = result.exit_status;
    run.log = tqtest::read_file((dir.path() / "tour.log").string()) + result.err;
    std::istringstream lines(run.log);
    // Only lines starting with "step " are kept, each with its newline restored.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("step ", 0) == 0) run.steps += line + "\n";
    std::string errors = tqtest::read_file((dir.path() / "tour.err").string());
    // The program's name is used as the pattern and replaced by "PROGRAM", so error files from the
    // two builds compare equal.
    run.errors = std::regex_replace(errors, std::regex(program), "PROGRAM");
    return run;
}

// Two screens, each drawing two portals, with only SERVER.ZVX loaded, so the tour's first switch
// to Monitor fails with 1148.
ConsoleScript TourConsole() {
    auto screen = [](std::string first, std::string second) {
        // The titles are captured by value because the drawing function outlives this call.
        return [=](RefScreen &s) { DrawPortals(s, {{2, 2, 28, 8, first}, {40, 10, 28, 8, second}}); };
    };
    ConsoleScript script;
    script.screens = {{.name = "System Console", .module = "SERVER.ZVX",
                       .draw = screen("Server Menu", "Volumes")},
                      {.name = "Monitor", .module = "MONITOR.ZVX",
                       .draw = screen("Statistics", "Connections")}};
    script.modules = std::vector<std::string>{"SERVER.ZVX"};
    return script;
}

TEST(ConsoleTour, OldNamesGiveTheSameResults) {
    std::vector<TourRun> runs;
    for (const char *program : {"console_tour", "console_tour_old_names"}) {
        RefScreen screen = TextScreen({});
        screen.slave_type = 3;
        // A new slave for each program gives each run fresh state; it is destroyed at the end of
        // the iteration.
        RefSlave slave({.address = "127.31.11.30", .screen = screen});
        slave.SetConsole(TourConsole());
        // Binding is answered as a success with its text, unbinding with result 1133 and its text.
        slave.SetCommandReply(30, {0, "IPX bound to board 1"});
        slave.SetCommandReply(31, {1133, "IPX is not bound"});
        runs.push_back(RunTour(program, "00000000/00007F1F0B1E"));
        EXPECT_EQ(runs.back().exit_status, 0) << program << "\n" << runs.back().log;
    }
    // Both builds must produce the same step lines and the same error file.
    EXPECT_EQ(runs[0].steps, runs[1].steps);
    EXPECT_EQ(runs[0].errors, runs[1].errors);
    // Only the first run is checked line by line; the equalities above carry the checks to the
    // second.
    for (const char *line :
         {"step switch to unloaded module: -1 error 1148\n", "step load module again: -1 error 1132\n",
          "step monitor portal opened: Connections\n", "step server portals kept: (null)\n",
          "step monitor portals kept: (null)\n", "step unbind protocol: -1 error 1129\n",
          "step unload module again: -1 error 1096\n"})
        EXPECT_NE(runs[0].steps.find(line), std::string::npos) << line << runs[0].steps;
    for (const char *message :
         {"The slave refused the request: Monitor (null)",
          "Loading the module failed: the server reported error 1132",
          "Unbinding the protocol failed: the server reported error 1133: IPX is not bound",
          "The module command failed: MONITOR.ZVX is not loaded"})
        EXPECT_NE(runs[0].errors.find(message), std::string::npos) << message << runs[0].errors;
    // Bind's success text reaches the log, not the error file.
    EXPECT_NE(runs[0].log.find("Protocol bound: IPX bound to board 1"), std::string::npos);
}

// The text-UI tour, built with the older names wherever the older API has them.
TEST(TextUiTour, OldNamesGiveTheSameResults) {
    std::vector<TourRun> runs;
    for (const char *program : {"text_ui_tour", "text_ui_tour_old_names"}) {
        // The simulator drives the slave's screens from the tour's portals, starting at "main".
        FormitySim sim(FormitySim::Machine::kIbm, tqtest::TourPortals(), "main");
        RefSlave slave({.address = "127.31.11.31"});
        sim.Attach(slave);
        runs.push_back(RunTour(program, "00000000/00007F1F0B1F"));
        EXPECT_EQ(runs.back().exit_status, 0) << program << "\n" << runs.back().log;
        // Each run must answer exactly once, with "Yes".
        EXPECT_EQ(sim.Answers(), std::vector<std::string>{"Yes"});
    }
    // The steps must not be empty, or the equality below would hold trivially.
    EXPECT_FALSE(runs[0].steps.empty());
    EXPECT_EQ(runs[0].steps, runs[1].steps);
    EXPECT_EQ(runs[0].errors, runs[1].errors);
}

}  // namespace
