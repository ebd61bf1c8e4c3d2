// A master library started for one test (error mode 2, no typing delay, the error output
// captured) and the steps to put a reference slave on the test's own loopback address in
// its slave directory and connect to it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "refslave/ref_slave.h"

namespace tqtest {

class MasterFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // What the library wrote to its error output so far.
    std::string Errors();
    // "00000000/00007F17XXYY" for an address 127.23.x.y.
    static std::string Identifier(const std::string &ipv4);
    // Registers the slave and makes it current through the session: connect, first screen.
    // The index, or -1 (with the library's error number set).
    short Attach(const std::string &ipv4);

  private:
    std::FILE *errors_ = nullptr;
};

}  // namespace tqtest
