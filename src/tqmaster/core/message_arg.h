// A typed argument of a numbered message. Messages are catalogue texts (printf formats) that
// the library fills with its own arguments; carrying the arguments typed lets the reporter
// check a text against them and print an unfitting text neutrally instead of trusting it.
#pragma once

#include <span>

namespace tq {

struct MessageArg {
    enum class Kind { Int, Long, Text };
    Kind kind;
    long number = 0;
    const char *text = nullptr;

    MessageArg(int v) : kind(Kind::Int), number(v) {}
    MessageArg(short v) : kind(Kind::Int), number(v) {}
    MessageArg(unsigned v) : kind(Kind::Int), number(static_cast<long>(v)) {}
    MessageArg(long v) : kind(Kind::Long), number(v) {}
    MessageArg(unsigned long v) : kind(Kind::Long), number(static_cast<long>(v)) {}
    MessageArg(const char *v) : kind(Kind::Text), text(v ? v : "") {}
};

using MessageArgs = std::span<const MessageArg>;

}  // namespace tq
