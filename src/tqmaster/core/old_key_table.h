// The key codes of the older API: codes 256 to 358 of its programs mapped onto the key codes
// of the keyboard table (function keys stay; shifted, control and alt function keys, alt
// digits, the named keys and their control forms, and alt letters move).
#pragma once

namespace tq::keys {

// The key code an old code stands for. Codes up to 255 are characters and stay; codes the
// old table does not cover (above 358) are passed on unchanged.
unsigned int key_from_old_code(unsigned int old_code);

}  // namespace tq::keys
