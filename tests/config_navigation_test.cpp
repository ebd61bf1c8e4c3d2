// Walking config tables: the row cursor of each template, the plain/try/copy forms, key
// searches, and switching config files by the command line.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "config/config_state.h"
#include "config_test_host.h"
#include "tqmaster.h"

namespace tqtest {
namespace {

using Values = std::vector<std::string>;
using Messages = std::vector<LoggedMessage>;

// Rows: 0 alice, 1 h1, 2 bob, 3 h2, 4 carol, 5 bob again.
const char *const kPeople =
    "TEMPLATE Login user password\n"
    "TEMPLATE Host name port\n"
    "TEMPLATE Empty x\n"
    "Login \"alice\" \"a1\"\n"
    "Host \"h1\" \"21\"\n"
    "Login \"bob\" \"b2\"\n"
    "Host \"h2\" \"22\"\n"
    "Login \"carol\" \"c3\"\n"
    "Login \"bob\" \"b4\"\n";

// Fixture whose every test starts with kPeople loaded, after the base SetUp has reset the config
// state, the text state and the host.
class ConfigNavigationTest : public ConfigTableTest {
  protected:
    void SetUp() override {
        ConfigTableTest::SetUp();
        // load_config expects a result of 0 and no messages, so a test body never starts from a
        // refused file.
        people_ = load_config("people.cfg", kPeople);
    }

    // Full path of the loaded people file, kept so tests can set up or switch back to that same
    // file by name.
    std::string people_;
};

// Lets a possibly null result be compared as a string, so a null result and a null expectation
// both read "(null)" and a mismatch prints readably.
std::string text_of(const char *value) {
    return value ? value : "(null)";
}

// Before any walk Login has no current row, and next from there is a hard error that even the try
// form reports (205 with error 1071). Running off either end is quiet in the try forms.
TEST_F(ConfigNavigationTest, TryFormsWalkFromFirstOrLastAndEndQuietly) {
    EXPECT_EQ(tqTryToGetNextTableData("Login", "user"), nullptr);
    EXPECT_EQ(messages(), (Messages{{205, {"Login"}}}));
    EXPECT_EQ(errors(), std::vector<short>{1071});
    // Drops the 205 report so the final messages() check sees only what the walks below produce.
    forget_reports();

    EXPECT_EQ(column("Login", "user"), (Values{"alice", "bob", "carol", "bob"}));
    // The try next that ended the column walk failed without moving the row, so the cursor still
    // sits on the last Login row (row 5, "b4").
    EXPECT_STREQ(tqGetCurrentTableData("Login", "password"), "b4");  // still the last row

    Values backwards;
    for (char *v = tqTryToGetLastTableData("Login", "password"); v;
         v = tqTryToGetPrevTableData("Login", "password"))
        backwards.emplace_back(v);
    EXPECT_EQ(backwards, (Values{"b4", "c3", "b2", "a1"}));
    // The cursor holds an index into the whole file's rows, not a count of Login rows: 0 is the
    // alice row. The failed prev at the start left it there.
    EXPECT_EQ(GetTemplatePos("Login"), 0);
    EXPECT_EQ(messages(), Messages{});
}

// Every template has its own cursor over the one shared list of rows, and a walk skips rows of
// other templates. Trace: Login first is row 0, Host first is row 1, Login next skips row 1 to row
// 2 (bob), Host next goes to row 3 (port 22), and Login next skips row 3 to row 4 (carol, c3).
TEST_F(ConfigNavigationTest, InterleavedTemplatesKeepTheirOwnRows) {
    EXPECT_STREQ(tqGetFirstTableData("Login", "user"), "alice");
    EXPECT_STREQ(tqGetFirstTableData("Host", "name"), "h1");
    EXPECT_STREQ(tqGetNextTableData("Login", "user"), "bob");
    EXPECT_STREQ(tqGetNextTableData("Host", "port"), "22");
    EXPECT_STREQ(tqGetNextTableData("Login", "password"), "c3");
    EXPECT_EQ(GetTemplatePos("Login"), 4);
    EXPECT_EQ(GetTemplatePos("Host"), 3);
    // Empty never had a row, so its cursor is still -1.
    EXPECT_EQ(GetTemplatePos("Empty"), -1);
    // Counts the data rows of every template together (6). TEMPLATE lines are not rows.
    EXPECT_EQ(tqGetNumberOfRows(), 6);
}

// One call expected to fail: before places the Login cursor, call must return null, and the
// reports it must leave are listed in the last two fields.
struct ReportCase {
    const char *what;
    std::function<void()> before;
    std::function<char *()> call;
    Messages expected;
    std::vector<short> expected_errors;
};

// Runs each case from a Login cursor of -1 (no current row), so no case inherits the previous
// case's position. Both report lists are cleared only after before() runs, so reports from
// positioning do not count against the case.
void run_report_cases(const std::vector<ReportCase> &cases, std::vector<LoggedMessage> &messages,
                      std::vector<short> &errors) {
    for (const ReportCase &c : cases) {
        SCOPED_TRACE(c.what);
        SetTemplatePos("Login", -1);
        if (c.before) c.before();
        // Taken after before(), so for at_last the baseline is row 5 and the check at the end
        // shows that the failed call left it there.
        long position = GetTemplatePos("Login");
        messages.clear();
        errors.clear();
        EXPECT_EQ(c.call(), nullptr);
        EXPECT_EQ(messages, c.expected);
        EXPECT_EQ(errors, c.expected_errors);
        EXPECT_EQ(GetTemplatePos("Login"), position);  // a failure never moves the row
    }
}

// Soft failures (running off either end, a template with no rows, no current row): each plain form
// logs one message and one error, and each try form returns null with no report at all.
TEST_F(ConfigNavigationTest, PlainFormsReportTheEndOfTheDataAndTryFormsDoNot) {
    auto at_last = [] { tqGetLastTableData("Login", "user"); };
    auto at_first = [] { tqGetFirstTableData("Login", "user"); };
    run_report_cases(
        {
            {"plain next at the end",
             at_last,
             [] { return tqGetNextTableData("Login", "user"); },
             {{204, {"Login"}}},
             {1072}},
            {"try next at the end",
             at_last,
             [] { return tqTryToGetNextTableData("Login", "user"); },
             {},
             {}},
            {"plain prev at the start",
             at_first,
             [] { return tqGetPrevTableData("Login", "user"); },
             {{216, {"Login"}}},
             {1073}},
            {"try prev at the start",
             at_first,
             [] { return tqTryToGetPrevTableData("Login", "user"); },
             {},
             {}},
            {"plain first without rows",
             nullptr,
             [] { return tqGetFirstTableData("Empty", "x"); },
             {{203, {"Empty"}}},
             {1066}},
            {"plain last without rows",
             nullptr,
             [] { return tqGetLastTableData("Empty", "x"); },
             {{203, {"Empty"}}},
             {1066}},
            {"try first without rows",
             nullptr,
             [] { return tqTryToGetFirstTableData("Empty", "x"); },
             {},
             {}},
            {"plain current without a current row",
             nullptr,
             [] { return tqGetCurrentTableData("Login", "user"); },
             {{209, {"Login"}}},
             {1067}},
            {"try current without a current row",
             nullptr,
             [] { return tqTryToGetCurrentTableData("Login", "user"); },
             {},
             {}},
            {"plain current by subscript without a current row",
             nullptr,
             [] { return tqGetCurrentTableDataBySub("Login", 0); },
             {{209, {"Login"}}},
             {1067}},
            {"try current by subscript without a current row",
             nullptr,
             [] { return tqTryToGetCurrentTableDataBySub("Login", 0); },
             {},
             {}},
        },
        messages(), errors());
}

// Hard failures are reported identically by both forms, once per call. Each Pair is expanded into
// two ReportCases with the same expectations, one per form.
TEST_F(ConfigNavigationTest, HardErrorsAreReportedOnceByBothForms) {
    // Row 1000 lies beyond the 6 rows, so reading the current row there is reported like an empty
    // template (203, 1066).
    auto past_the_end = [] { SetTemplatePos("Login", 1000); };
    struct Pair {
        const char *what;
        std::function<void()> before;
        std::function<char *()> try_form;
        std::function<char *()> plain_form;
        LoggedMessage expected;
        short error;
    };
    // Login has two fields, so the valid subscripts are 0 and 1: 2 and -1 both give 178, whose
    // arguments are the subscript as text followed by the template name.
    const std::vector<Pair> pairs = {
        {"undefined template",
         nullptr,
         [] { return tqTryToGetFirstTableData("Nope", "x"); },
         [] { return tqGetFirstTableData("Nope", "x"); },
         {202, {"Nope"}},
         1062},
        {"undefined field",
         nullptr,
         [] { return tqTryToGetLastTableData("Login", "nope"); },
         [] { return tqGetLastTableData("Login", "nope"); },
         {201, {"nope", "Login"}},
         1069},
        {"next without a current row",
         nullptr,
         [] { return tqTryToGetNextTableData("Login", "user"); },
         [] { return tqGetNextTableData("Login", "user"); },
         {205, {"Login"}},
         1071},
        {"prev without a current row",
         nullptr,
         [] { return tqTryToGetPrevTableData("Login", "user"); },
         [] { return tqGetPrevTableData("Login", "user"); },
         {217, {"Login"}},
         1071},
        {"subscript equal to the field count",
         nullptr,
         [] { return tqTryToGetCurrentTableDataBySub("Login", 2); },
         [] { return tqGetCurrentTableDataBySub("Login", 2); },
         {178, {"2", "Login"}},
         1069},
        {"negative subscript",
         nullptr,
         [] { return tqTryToGetCurrentTableDataBySub("Login", -1); },
         [] { return tqGetCurrentTableDataBySub("Login", -1); },
         {178, {"-1", "Login"}},
         1069},
        {"current row past the end of the table",
         past_the_end,
         [] { return tqTryToGetCurrentTableData("Login", "user"); },
         [] { return tqGetCurrentTableData("Login", "user"); },
         {203, {"Login"}},
         1066},
    };
    std::vector<ReportCase> cases;
    for (const Pair &p : pairs) {
        cases.push_back({p.what, p.before, p.try_form, {p.expected}, {p.error}});
        cases.push_back({p.what, p.before, p.plain_form, {p.expected}, {p.error}});
    }
    run_report_cases(cases, messages(), errors());

    // With no file loaded, both forms report 212 (no arguments) and error 1068, one of each per
    // call.
    tq::config::release_config_state();
    forget_reports();
    EXPECT_EQ(tqTryToGetFirstTableData("Login", "user"), nullptr);
    EXPECT_EQ(tqGetCurrentTableDataBySub("Login", 0), nullptr);
    EXPECT_EQ(messages(), (Messages{{212, {}}, {212, {}}}));
    EXPECT_EQ(errors(), (std::vector<short>{1068, 1068}));
}

// Subscripts follow the TEMPLATE line's field order (0 user, 1 password), and reading by subscript
// leaves the cursor on row 2.
TEST_F(ConfigNavigationTest, CurrentBySubscriptReadsTheCurrentRow) {
    tqGetFirstTableData("Login", "user");
    tqGetNextTableData("Login", "user");
    EXPECT_STREQ(tqGetCurrentTableDataBySub("Login", 0), "bob");
    EXPECT_STREQ(tqTryToGetCurrentTableDataBySub("Login", 1), "b2");
    EXPECT_EQ(GetTemplatePos("Login"), 2);
}

// One key search. The search is run in either the try or the plain form, start is set through
// SetTemplatePos, and position_after is Login's row once the search returns.
struct SpecificCase {
    const char *what;
    long start;  // Login's current row before the search
    std::function<char *(short restore, bool plain)> search;
    short restore;
    const char *expected;  // null: no row found
    long position_after;
    Messages expected_plain;  // the try form reports the same but 226
};

// A search returns the password of a Login row whose key field equals the key, matched
// case-sensitively. A restore of 1 puts the cursor back at start, a restore of 0 leaves it on the
// match, and a failed search leaves it where it was either way. Trace: from row 0, bob first
// matches at row 2 ("b2"). Next from row 2 finds row 5 ("b4"), and prev from row 5 finds row 2.
TEST_F(ConfigNavigationTest, KeySearchesMoveTheRowOnlyWhenAskedTo) {
    // Builds a search over a chosen key field and key, captured by value so the closure outlives
    // this call.
    auto specific = [](const char *key_field, const char *key) {
        return [=](short restore, bool plain) {
            return plain
                       ? tqGetSpecificTableData("Login", "password", key_field, key, restore)
                       : tqTryToGetSpecificTableData("Login", "password", key_field, key, restore);
        };
    };
    auto next_specific = [](short restore, bool plain) {
        return plain ? tqGetNextSpecificTableData("Login", "password", "user", "bob", restore)
                     : tqTryToGetNextSpecificTableData("Login", "password", "user", "bob", restore);
    };
    auto prev_specific = [](short restore, bool plain) {
        return plain ? tqGetPrevSpecificTableData("Login", "password", "user", "bob", restore)
                     : tqTryToGetPrevSpecificTableData("Login", "password", "user", "bob", restore);
    };
    // Next and prev searches from no current row are hard errors (205 and 217) in both forms, like
    // plain next and prev. An unknown key field gives 201.
    const std::vector<SpecificCase> cases = {
        {"restoring search", 0, specific("user", "bob"), 1, "b2", 0, {}},
        {"moving search", 0, specific("user", "bob"), 0, "b2", 2, {}},
        {"search from no row", -1, specific("user", "carol"), 0, "c3", 4, {}},
        {"no match, moving",
         4,
         specific("user", "zed"),
         0,
         nullptr,
         4,
         {{226, {"Login", "user", "zed"}}}},
        {"no match, restoring",
         4,
         specific("user", "zed"),
         1,
         nullptr,
         4,
         {{226, {"Login", "user", "zed"}}}},
        {"match is case-sensitive",
         0,
         specific("user", "BOB"),
         0,
         nullptr,
         0,
         {{226, {"Login", "user", "BOB"}}}},
        {"next match after the current row", 2, next_specific, 0, "b4", 5, {}},
        {"next match, restoring", 2, next_specific, 1, "b4", 2, {}},
        {"no next match", 5, next_specific, 0, nullptr, 5, {{226, {"Login", "user", "bob"}}}},
        {"previous match", 5, prev_specific, 0, "b2", 2, {}},
        {"next search without a current row",
         -1,
         next_specific,
         0,
         nullptr,
         -1,
         {{205, {"Login"}}}},
        {"prev search without a current row",
         -1,
         prev_specific,
         0,
         nullptr,
         -1,
         {{217, {"Login"}}}},
        {"unknown key field",
         0,
         specific("nokey", "x"),
         0,
         nullptr,
         0,
         {{201, {"nokey", "Login"}}}},
    };
    for (const SpecificCase &c : cases) {
        // Each case runs twice, try form first, each time from a freshly set start and with
        // cleared reports.
        for (bool plain : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (plain ? " (plain)" : " (try)"));
            SetTemplatePos("Login", c.start);
            forget_reports();
            EXPECT_EQ(text_of(c.search(c.restore, plain)), text_of(c.expected));
            EXPECT_EQ(GetTemplatePos("Login"), c.position_after);
            Messages expected = c.expected_plain;
            // The try form reports everything the plain form does except 226 (no matching row).
            if (!plain) std::erase_if(expected, [](auto &m) { return m.number == 226; });
            EXPECT_EQ(messages(), expected);
        }
    }
}

// Copy forms fill the caller's buffer and return it. The size includes the terminator, so at most
// size - 1 bytes are copied before the NUL. Trace: size 0 writes nothing yet still moves the
// cursor to row 0, size 1 writes only the NUL, and size 3 from bob writes "bo\0".
TEST_F(ConfigNavigationTest, CopyFormsCopyAtMostSizeMinusOneBytes) {
    char buffer[8] = "zzzzzzz";
    EXPECT_EQ(tqGetFirstData("Login", "user", buffer, 0), buffer);
    EXPECT_STREQ(buffer, "zzzzzzz");
    EXPECT_EQ(tqTryToGetFirstData("Login", "user", buffer, 1), buffer);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(tqGetNextData("Login", "user", buffer, 3), buffer);
    // Compared as all 8 bytes, so the bytes after the copied NUL ("zzzz" and the array's own final
    // NUL) are shown to be untouched.
    EXPECT_EQ(std::string(buffer, sizeof buffer), std::string("bo\0zzzz\0", 8));
    EXPECT_EQ(tqGetCurrentDataBySub("Login", 1, buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "b2");
    // Arguments are the template, the field to return, the key field, the key and restore: this
    // finds the row whose password is c3 and copies its user.
    EXPECT_EQ(tqGetSpecificData("Login", "user", "password", "c3", 1, buffer, sizeof buffer),
              buffer);
    EXPECT_STREQ(buffer, "carol");

    // Failing copy forms return null and leave the buffer as it was. Only the plain next-specific
    // search reports (226). The try form on Empty reports nothing.
    std::string before(buffer);
    EXPECT_EQ(tqTryToGetFirstData("Empty", "x", buffer, sizeof buffer), nullptr);
    EXPECT_EQ(tqGetNextSpecificData("Login", "user", "user", "zed", 1, buffer, sizeof buffer),
              nullptr);
    EXPECT_EQ(buffer, before);
    EXPECT_EQ(messages(), (Messages{{226, {"Login", "user", "zed"}}}));
}

// A row with fewer quoted values than fields reads each missing value as "" and reports nothing. A
// key search for "" therefore matches the missing password. Loading short.cfg replaces the people
// file.
TEST_F(ConfigNavigationTest, ValuesMissingFromTheLineReadAsEmpty) {
    load_config("short.cfg", "TEMPLATE Login user password\nLogin \"solo\"\n");
    char buffer[8] = "zzzzzzz";
    EXPECT_STREQ(tqGetFirstTableData("Login", "password"), "");
    EXPECT_STREQ(tqGetCurrentDataBySub("Login", 1, buffer, sizeof buffer), "");
    EXPECT_STREQ(tqGetSpecificTableData("Login", "user", "password", "", 0), "solo");
    EXPECT_EQ(messages(), Messages{});
}

// GetTemplateFieldName returns 0 and copies at most size - 1 bytes; a size of 0 copies nothing but
// still returns 0. A bad index or an unknown template returns -1, reports it, and leaves the
// buffer as it was.
TEST_F(ConfigNavigationTest, TemplateFunctionsCheckNamesAndIndexes) {
    EXPECT_NE(GetTemplate("Login"), nullptr);
    EXPECT_EQ(GetTemplate("Nope"), nullptr);

    char buffer[4] = "zzz";
    EXPECT_EQ(GetTemplateFieldName("Login", 0, buffer, 3), 0);
    EXPECT_STREQ(buffer, "us");
    EXPECT_EQ(GetTemplateFieldName("Login", 1, buffer, 0), 0);
    EXPECT_STREQ(buffer, "us");
    EXPECT_EQ(messages(), Messages{});

    EXPECT_EQ(GetTemplateFieldName("Login", 2, buffer, sizeof buffer), -1);
    EXPECT_EQ(GetTemplateFieldName("Login", -3, buffer, sizeof buffer), -1);
    EXPECT_EQ(GetTemplateFieldName("Nope", 0, buffer, sizeof buffer), -1);
    // Unknown names report 202 here as well, while SetTemplatePos reports nothing, which is why
    // four messages are expected rather than five.
    EXPECT_EQ(GetTemplatePos("Nope"), -1);
    EXPECT_EQ(SetTemplatePos("Nope", 3), 0);  // ignored, silently
    EXPECT_STREQ(buffer, "us");
    EXPECT_EQ(
        messages(),
        (Messages{
            {178, {"2", "Login"}}, {178, {"-3", "Login"}}, {202, {"Nope"}}, {202, {"Nope"}}}));
    EXPECT_EQ(errors(), (std::vector<short>{1069, 1069, 1062, 1062}));
}

// SetTemplatePos takes any long and walks from there. From LONG_MAX, next is a quiet end and prev
// lands on the last Login row (5). From a Host row, next and prev go to the nearest Login rows (2
// and 0). A negative value counts as no current row, so prev gives 217.
TEST_F(ConfigNavigationTest, RowsSetFromOutsideNeverReachPastTheTable) {
    SetTemplatePos("Login", LONG_MAX);
    EXPECT_EQ(tqTryToGetNextTableData("Login", "user"), nullptr);
    EXPECT_STREQ(tqGetPrevTableData("Login", "user"), "bob");
    EXPECT_EQ(GetTemplatePos("Login"), 5);

    SetTemplatePos("Login", 1);  // a Host row
    EXPECT_STREQ(tqGetNextTableData("Login", "user"), "bob");
    SetTemplatePos("Login", 1);
    EXPECT_STREQ(tqGetPrevTableData("Login", "user"), "alice");

    SetTemplatePos("Login", LONG_MIN);
    EXPECT_EQ(tqTryToGetPrevTableData("Login", "user"), nullptr);
    EXPECT_EQ(messages(), (Messages{{217, {"Login"}}}));
}

// Setting up the file that is already loaded keeps each template's cursor: Login stays on row 2
// and Host on h2, its last row.
TEST_F(ConfigNavigationTest, SettingUpTheSameFileAgainRestoresItsRows) {
    tqGetFirstTableData("Login", "user");
    tqGetNextTableData("Login", "user");
    tqGetLastTableData("Host", "name");
    EXPECT_EQ(tqSetupConfigTable(people_.c_str()), 0);
    EXPECT_STREQ(tqGetCurrentTableData("Login", "user"), "bob");
    EXPECT_STREQ(tqGetCurrentTableData("Host", "name"), "h2");
    EXPECT_EQ(GetTemplatePos("Empty"), -1);
}

// Switching takes the next config argument on the command line at each call. The keyword matches
// regardless of case, with or without spaces around '=', and with no '=' at all. Other arguments
// are skipped. Rows of a file left behind come back on return: people_ reopens on bob, while other
// starts at -1.
TEST_F(ConfigNavigationTest, SwitchingFollowsTheCommandLineAndComesBackToSavedRows) {
    std::string other =
        write_config("other.cfg", "TEMPLATE Login user\nLogin \"x\"\nLogin \"y\"\n");
    config_test_host().arguments = {"testprog", "-CONFIG=" + people_, "unrelated",
                                    "-config =  " + other, "-config" + people_};
    SetTemplatePos("Login", -1);

    // The try form returns 1 here, after loading the first named file.
    EXPECT_EQ(tqTryToSwitchConfigFile(), 1);
    EXPECT_STREQ(tqGetConfigFileName(), people_.c_str());
    tqGetFirstTableData("Login", "user");
    EXPECT_STREQ(tqGetNextTableData("Login", "user"), "bob");

    EXPECT_EQ(tqSwitchConfigFile(), 0);
    EXPECT_STREQ(tqGetConfigFileName(), other.c_str());
    EXPECT_EQ(GetTemplatePos("Login"), -1);
    EXPECT_STREQ(tqGetLastTableData("Login", "user"), "y");

    EXPECT_EQ(tqSwitchConfigFile(), 0);
    EXPECT_STREQ(tqGetConfigFileName(), people_.c_str());
    EXPECT_STREQ(tqGetCurrentTableData("Login", "user"), "bob");
    EXPECT_EQ(messages(), Messages{});

    // Past the last config argument the plain form returns -1 with 214 and error 1040, the try
    // form returns 0 quietly, and the loaded file stays as it is.
    EXPECT_EQ(tqSwitchConfigFile(), -1);
    EXPECT_EQ(messages(), (Messages{{214, {}}}));
    EXPECT_EQ(errors(), std::vector<short>{1040});
    forget_reports();
    EXPECT_EQ(tqTryToSwitchConfigFile(), 0);
    EXPECT_EQ(messages(), Messages{});
    EXPECT_STREQ(tqGetConfigFileName(), people_.c_str());
}

// A named file that fails to load makes the try form return -1 with message 6 naming it. The next
// call moves on to the following argument.
TEST_F(ConfigNavigationTest, SwitchingMovesPastAFileThatFails) {
    std::string missing = dir_ / "missing.cfg";
    config_test_host().arguments = {"testprog", "-config=" + missing, "-config=" + people_};
    EXPECT_EQ(tqTryToSwitchConfigFile(), -1);
    EXPECT_EQ(messages(), (Messages{{6, {missing}}}));
    EXPECT_EQ(tqTryToSwitchConfigFile(), 1);
    EXPECT_STREQ(tqGetConfigFileName(), people_.c_str());
}

// With an empty keyword, no argument counts as a config option, not even the bare path, so the try
// form finds nothing and returns 0.
TEST_F(ConfigNavigationTest, EmptyConfigKeywordMatchesNoArgument) {
    config_test_host().arguments = {"testprog", "-config=" + people_, people_};
    config_test_host().config_keyword = "";
    EXPECT_EQ(tqTryToSwitchConfigFile(), 0);
    EXPECT_EQ(messages(), Messages{});
}

}  // namespace
}  // namespace tqtest
