// A dialog template as the dialog manager builds from it, whichever form it came in: a
// module's W32_DIALOG table, or a DLGTEMPLATE an application built in memory. The memory
// form is outside input: it is read through a checked copy, so a forged count or length
// yields nullopt (the dialog functions' failure result) and never a read of memory that is
// not there.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace w32::client {

struct DialogItemPlan {
    std::string class_name;
    std::string text;
    int id = 0;
    DWORD style = 0;
    DWORD exstyle = 0;
    RECT units{};  // dialog units: left, top, right, bottom
};

struct DialogPlan {
    DWORD style = 0;
    DWORD exstyle = 0;
    RECT units{};
    std::string caption;
    std::string class_name;  // empty: "#32770"
    std::string menu_name;
    int menu_id = 0;
    std::vector<DialogItemPlan> items;
};

DialogPlan plan_from_resource(const W32_DIALOG& dialog);
std::optional<DialogPlan> plan_from_memory(const DLGTEMPLATE* dialog);

// The most bytes an in-memory template may span.
inline constexpr std::size_t kTemplateLimit = 64 * 1024;

}  // namespace w32::client
