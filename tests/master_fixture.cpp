// The master fixture: start-up without options, error capture, clean release.
#include "master_fixture.h"

#include <arpa/inet.h>

#include <cstdio>

#include "tqmaster.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/session.h"

namespace tqtest {

// A failing start-up returns from SetUp before the error file is made, so TearDown has to cope
// with errors_ being null.
void MasterFixture::SetUp() {
    static char program[] = TQ_TEST_BIN_DIR "/master_test";
    char *argv[] = {program, nullptr};
    ASSERT_EQ(LowMasterInit(1, argv, nullptr, 0, nullptr, TQ_STARTUP_RETURN), 0);
    errors_ = std::tmpfile();
    tqSetErrorHandle(errors_);
    tqSetDelayTime(0);
}

void MasterFixture::TearDown() {
    tqSetErrorHandle(nullptr);  // the shutdown closes the error file unless it is a standard stream
    tqMasterQuit(TQ_QUIT_RETURN_SILENT);
    if (errors_) std::fclose(errors_);
}

std::string MasterFixture::Errors() {
    std::string out;
    if (!errors_) return out;
    // Flushing before the rewind puts everything the library wrote into the file, and every call
    // reads from the start, so it returns all errors so far, not just new ones.
    std::fflush(errors_);
    std::rewind(errors_);
    for (int c; (c = std::fgetc(errors_)) != EOF;) out += static_cast<char>(c);
    return out;
}

std::string MasterFixture::Identifier(const std::string &ipv4) {
    in_addr address{};
    inet_pton(AF_INET, ipv4.c_str(), &address);
    std::uint32_t host = ntohl(address.s_addr);
    char text[32];
    std::snprintf(text, sizeof text, "00000000/0000%08X", host);
    return text;
}

short MasterFixture::Attach(const std::string &ipv4) {
    std::string identifier = Identifier(ipv4);
    short index = tqRegisterSlave(identifier.c_str(), "", "", "", "", "");
    if (index < 0) return -1;
    // Any open connection is ended before the current slave is set by hand. If the connect fails,
    // current goes back to -1 but the slave stays registered.
    tqShutDownConnection();
    tq::master().slaves.current = index;
    if (tq::session::connect(identifier.c_str(), nullptr) != 0) {
        tq::master().slaves.current = -1;
        return -1;
    }
    return tqGetScreen() == 0 ? index : -1;
}

}  // namespace tqtest
