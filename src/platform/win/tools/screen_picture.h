// w32ctl png: the composed screen, or the part of it one window covers, written as a PNG.
#pragma once

#include "platform/win/tools/control_link.h"

#include <cstdint>
#include <optional>
#include <string>

namespace w32::ctl {

enum class PictureResult { Written, Failed, Unreachable };

PictureResult write_screen_png(ControlLink& link, const std::string& path, std::optional<uint32_t> window,
                               std::string& message);

}  // namespace w32::ctl
