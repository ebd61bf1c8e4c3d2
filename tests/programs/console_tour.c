/*
 * console_tour.c - a test program that works a server console: it switches between console
 * screens and finds each screen's portals as it left them, loads and unloads a module, binds
 * and unbinds a protocol, and reports every result with the error number the slave's answer
 * gave (the library writes the message of each failure to the error output).
 *
 * Each step logs one line "step NAME: RESULT"; failures are expected results here, so the
 * error mode is 2 (log and return). A step that finds something other than it expects logs
 * the difference and ends the program with status 1. Run with /SLAVE=... and /LOG=...; the
 * slave is a console whose server screen shows the portals "Server Menu" and "Volumes", whose
 * "Monitor" screen belongs to the module MONITOR.ZVX (not loaded at the start) and shows
 * "Statistics" and "Connections", and which answers binding with success and unbinding with
 * its error 1133.
 */
#include <stdio.h>
#include <string.h>

#include <tqmaster.h>

static void expect(const char *step, short found, short wanted, short wanted_error) {
    short error = found == 0 ? 0 : tqGetErrno();
    tqLogComment("step %s: %d error %d\n", step, found, error);
    if (found != wanted || error != wanted_error) {
        tqLogError("%s: found %d (error %d), expected %d (error %d)", step, found, error, wanted,
                   wanted_error);
        tqMasterQuit(1);
    }
    tqSetErrno(0);
}

static void expect_text(const char *step, const char *found, const char *wanted) {
    tqLogComment("step %s: %s\n", step, found ? found : "(null)");
    if ((found == NULL) != (wanted == NULL) || (found && strcmp(found, wanted) != 0)) {
        tqLogError("%s: found \"%s\"", step, found ? found : "(null)");
        tqMasterQuit(1);
    }
}

int main(int argc, char **argv) {
    if (MyMasterInit(argc, argv, NULL, "console_tour\nWorks a server console.\n") != 0) return 8;
    tqSetErrorMode(2);
    tqSetTimeOut(1);
    expect("install hook", tqInstallScreenHook(FormityHook), 0, 0);
    expect_text("server portal opened", GetAWindowTitle(), "Volumes");
    expect_text("server portal below", GetAWindowTitle(), "Server Menu");
    expect_text("no more server portals", GetAWindowTitle(), NULL);

    expect("switch to unloaded module", tqSwitchScreen("Monitor"), -1, 1148);
    expect("load module", tqLoadZVX("MONITOR.ZVX"), 0, 0);
    expect("load module again", tqLoadZVX("MONITOR.ZVX"), -1, 1132);
    expect("switch to monitor", tqSwitchScreen("Monitor"), 0, 0);
    expect_text("monitor portal opened", GetAWindowTitle(), "Connections");
    expect_text("monitor portal below", GetAWindowTitle(), "Statistics");
    expect("switch back", tqSwitchScreenAndZVX(NULL, "SERVER.ZVX"), 0, 0);
    expect_text("server portals kept", GetAWindowTitle(), NULL);
    expect("server portal selected", tqCheckPortalTitle("Server Menu"), 0, 0);
    expect("switch to monitor again", tqSwitchScreen("Monitor"), 0, 0);
    expect_text("monitor portals kept", GetAWindowTitle(), NULL);
    expect("monitor portal selected", tqCheckPortalTitle("Statistics"), 0, 0);

    expect("bind protocol", tqBindProtocol("IPX"), 0, 0);
    expect("unbind protocol", tqUnbindProtocol("IPX"), -1, 1129);
    expect("unload module", tqUnloadZVX("MONITOR.ZVX"), 0, 0);
    expect("unload module again", tqUnloadZVX("MONITOR.ZVX"), -1, 1096);
    expect("monitor gone", tqScreenExists("Monitor"), 0, 0);
    expect("program catalogue", tqSwitchMessageFile("TQMSG.MSG"), 0, 0);
    expect_text("message of 1132", tqGetMessage(408),
                "Loading the module failed: the server reported error 1132");
    tqLogComment("tour done\n");
    tqMasterQuit(0);
    return 0;
}
