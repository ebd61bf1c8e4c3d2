// A typed argument of a numbered message. Messages are catalogue texts (printf formats) that
// the library fills with its own arguments; carrying the arguments typed lets the reporter
// check a text against them and print an unfitting text neutrally instead of trusting it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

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

// A view of a message's arguments; built from a braced list at the call site
// (`{path, line}`) or from a vector.
class MessageArgs {
public:
    MessageArgs() = default;
    // Only ever a parameter: the list outlives the call it is passed to.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winit-list-lifetime"
#endif
    MessageArgs(std::initializer_list<MessageArg> list) : data_(list.begin()), size_(list.size()) {}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    MessageArgs(const std::vector<MessageArg> &list) : data_(list.data()), size_(list.size()) {}

    const MessageArg *begin() const { return data_; }
    const MessageArg *end() const { return data_ + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const MessageArg &operator[](std::size_t i) const { return data_[i]; }

private:
    const MessageArg *data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace tq
