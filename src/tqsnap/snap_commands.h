// What tqsnap does with a snap file: list its screens, print one, show a screen's reference
// and actual side by side, or accept the actual screen as the new reference. Each writes to
// `out`, reports problems to `err` and returns the program's exit status.
#pragma once

#include <cstdio>
#include <string>

namespace tq::snaptool {

inline constexpr int kExitSame = 0;
inline constexpr int kExitDiffers = 1;
inline constexpr int kExitTrouble = 2;

int list_screens(const std::string &file, std::FILE *out, std::FILE *err);
int show_screen(const std::string &file, int number, bool actual, std::FILE *out, std::FILE *err);
int diff_screen(const std::string &file, int number, bool attributes, std::FILE *out,
                std::FILE *err);
int accept_screen(const std::string &file, int number, std::FILE *out, std::FILE *err);

}  // namespace tq::snaptool
