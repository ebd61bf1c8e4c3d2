// Request codes and packet fields of the console requests: screen existence, switching and
// next screen, module and protocol commands, reboot.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tq::console::wire {

inline constexpr std::uint8_t kSwitchScreen = 6;
inline constexpr std::uint8_t kNextScreen = 7;
inline constexpr std::uint8_t kScreenExists = 16;
inline constexpr std::uint8_t kBindProtocol = 30;
inline constexpr std::uint8_t kUnbindProtocol = 31;
inline constexpr std::uint8_t kLoadModule = 32;
inline constexpr std::uint8_t kUnloadModule = 33;
inline constexpr std::uint8_t kReboot = 50;

// Requests 6, 7 (reply) and 16: the screen named.
inline constexpr std::size_t kScreenName = 2;     // bytes 2-80, at most 79 characters
inline constexpr std::size_t kScreenNameField = 80;
inline constexpr std::size_t kModuleName = 83;    // bytes 83-102, at most 20 characters
inline constexpr std::size_t kModuleNameField = 21;
inline constexpr std::size_t kEngine = 104;
inline constexpr std::size_t kReason = 106;       // replies with status 0
// Request 6: the screen left. The engine is written after the module name, over its 20th
// character when the name is that long.
inline constexpr std::size_t kPreviousScreenName = 400;
inline constexpr std::size_t kPreviousScreenNameField = 80;
inline constexpr std::size_t kPreviousModuleName = 481;
inline constexpr std::size_t kPreviousModuleNameField = 21;
inline constexpr std::size_t kPreviousEngine = 500;

// Requests 30-33: the command text, and the reply's result and texts.
inline constexpr std::size_t kCommandText = 2;
inline constexpr std::size_t kResult = 1;  // 16 bits
inline constexpr std::size_t kReplyText = 10;
inline constexpr std::size_t kReplyTextField = 90;  // up to the second text
inline constexpr std::size_t kReplySecondText = 100;
inline constexpr std::size_t kReplySecondTextField = 412;  // to the packet's end

}  // namespace tq::console::wire
