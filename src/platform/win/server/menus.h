// Menus as the desktop keeps them: each menu's items, the process that made it, and which
// window holds which menu as its bar or its system menu. Every process reads the same
// state; a handle is never reused, so a dead one stays dead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace w32::server {

struct MenuItem {
    uint32_t flags = 0;  // MF_* state and kind bits, MF_POPUP for an entry that opens `submenu`
    uint32_t id = 0;
    uint32_t submenu = 0;
    std::string text;
};

struct Menu {
    int32_t pid = 0;
    bool popup = false;
    std::vector<MenuItem> items;
};

// Bounds that keep every menu's item list within one frame.
inline constexpr std::size_t kMenuItemLimit = 256;
inline constexpr std::size_t kMenuTextLimit = 256;
inline constexpr std::size_t kMenuQuota = 4096;  // menus per process

class MenuRegistry {
  public:
    // 0 when the process has made too many menus.
    uint32_t create(int32_t pid, bool popup);
    Menu* find(uint32_t handle);
    // Destroys a menu and the pop-ups it holds; false when the handle is dead.
    bool destroy(uint32_t handle);
    // Whether `inner` is `outer` or lies somewhere below it (a pop-up may not hold itself).
    bool contains(uint32_t outer, uint32_t inner) const;

    uint32_t bar_of(uint32_t hwnd) const { return lookup(bars_, hwnd); }
    uint32_t system_of(uint32_t hwnd) const { return lookup(system_, hwnd); }
    void set_bar(uint32_t hwnd, uint32_t menu);
    void set_system(uint32_t hwnd, uint32_t menu);
    // A window went: the menus it held go with it.
    void window_gone(uint32_t hwnd);
    // A process left: its menus go.
    void process_gone(int32_t pid);

  private:
    static uint32_t lookup(const std::unordered_map<uint32_t, uint32_t>& m, uint32_t key);
    std::unordered_map<uint32_t, Menu> menus_;
    std::unordered_map<uint32_t, uint32_t> bars_;    // window -> menu bar
    std::unordered_map<uint32_t, uint32_t> system_;  // window -> system menu
    std::unordered_map<int32_t, std::size_t> per_process_;
    uint32_t next_ = 0x00A00000;
};

// The standard system menu of a window, its items enabled by the window's style and state.
std::vector<MenuItem> standard_system_menu(uint32_t style, bool iconic, bool zoomed);

}  // namespace w32::server
