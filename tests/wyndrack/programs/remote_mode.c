/* The library started in remote mode, as the slave agent starts it: with no log or error file
 * its reports go to the agent's window as user messages 1029, 1030 and 1031, and ending the
 * test leaves the process running until the exit flag is set. The window writes what it
 * receives to the file named as the last word of the command line; the config file named
 * with /c is read through the gr copies. */
#include <stdio.h>
#include <string.h>
#include <wyndrack.h>

static FILE *received;

static LRESULT CALLBACK agent_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WR_MSG_LOG || message == WR_MSG_FATAL ||
        (message == WR_MSG_YIELD && lParam != 0)) {
        fprintf(received, "%u %s|\n", message, lParam ? (const char *)lParam : "(none)");
        fflush(received);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
    WNDCLASS wc;
    HWND agent;
    char buffer[100] = "untouched";
    (void)previous;
    (void)show;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = agent_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "AgentStandIn";
    RegisterClass(&wc);
    agent = CreateWindow("AgentStandIn", "Agent", WS_OVERLAPPEDWINDOW, 0, 0, 100, 50, NULL, NULL,
                         instance, NULL);
    GetArgs(instance, command_line);
    received = fopen(tqGetArgv((short)(tqGetArgc() - 1)), "w");
    if (!received) return 9;
    if (MasterInit(agent, 1) != 0) return 8;
    tqSetErrorMode(2);

    logIt("log %d\n", 1);
    gLogError("error %s", "two");
    fatalError("fatal %s", "three");
    logIt("table %s\n", grGetFirstTableData("Login", "user", buffer) ? buffer : "(none)");
    logIt("next %s\n", grGetNextTableData("Login", "password", buffer) ? buffer : "(none)");
    strcpy(buffer, "untouched");
    logIt("missing %s %s\n",
          grTryToGetSpecificTableData("Login", "user", "password", "nobody", 0, buffer) ? "found" : "null",
          buffer);
    {
        const char *result = grGetFirstTableData("Nowhere", "user", buffer) ? "found" : "null";
        logIt("undefined %s errno %d\n", result, tqGetErrno());
    }
    logIt("id %s\n", GetIDString());
    grMasterQuit(0);
    logIt("still running after the first quit\n");
    grMasterQuit(1);
    logIt("still running after the second quit\n");
    grSetExit(1);
    grMasterQuit(0);
    logIt("never\n");
    return 7;
}
