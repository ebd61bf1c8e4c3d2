// Typing on the current slave: texts and single keys become key records in a typing
// request, the slave's reply is checked, and the screen is fetched when asked.
#pragma once

#include <cstdint>
#include <string_view>

#include "tqmaster/core/key_record.h"

namespace tq::keys {

inline constexpr std::size_t kMaxTypedText = 120;

// The keyboard table, mode, shift state and shifted characters as they stand now.
Keyboard current_keyboard();

// Types a text that is already formatted, as it stands (a "%" in it is a "%"). At most
// 120 characters; an empty text does nothing. The path every internal caller types with.
short type_literal(std::string_view text, bool fetch_screen);

// Types one key with extra shift flags (the shift bits of the key record).
short type_key(unsigned key, std::uint16_t extra_shift, bool fetch_screen);

// Sends a typing request with these records (and nothing else) without reading the reply.
short send_keys_without_reply(unsigned key);

// Reads the reply of a typing request: a refusal (status 1, when `check_refusal`) and a
// password demand fail; screens the slave sends while typing are received on the way.
short read_typing_reply(bool check_refusal);

}  // namespace tq::keys
