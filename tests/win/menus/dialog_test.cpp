// The dialog manager and resources on a private desktop: templates built in memory (and
// forged ones, which fail instead of crashing), tab and group order, the dialog item
// functions, dialog units, and the loaders of this module's own resource tables.
#include <gtest/gtest.h>
#include <windows.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/private_desktop.h"

namespace {

// One private desktop shared by every test in this file, made on the first call and kept until the
// process ends; each test calls desktop() first so it exists before any window is made.
w32test::PrivateDesktop& desktop() {
    static w32test::PrivateDesktop d;
    return d;
}

// ---- this module's resources ---------------------------------------------------------------

const W32_MENU_ITEM main_menu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, 11, "&Open"},
    {MF_POPUP, 0, "&Recent"},
    {MF_STRING | MF_END, 21, "&One"},
    {MF_STRING | MF_END, 12, "E&xit"},
    {MF_STRING | MF_GRAYED | MF_END, 2, "&Help"},
};
// A pop-up whose items never end: a faulty table.
const W32_MENU_ITEM unended_menu[] = {{MF_POPUP, 0, "&File"}, {MF_STRING, 11, "&Open"}};
// Entry 5's text is 27 characters long, which the LoadString test counts on.
const W32_STRING strings[] = {{5, "String id %d does not exist"}, {6, ""}};
// Thirty-two rows of thirty-two; only row 15 is red, so drawn at (4, 4) the red line falls on y =
// 19 and y = 18 keeps the background.
const W32_ICON red_square = {{
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................", "................................",
    "................................", "................................",
}};
// The tests ask for "UNENDED" and "classmenu", so names are expected to match these entries
// without regard to case; string 5 is looked up through the RT_STRING entry with ID 1.
const W32_RESOURCE resources[] = {
    {RT_MENU, MAKEINTRESOURCE(500), main_menu, W32_COUNT(main_menu)},
    {RT_MENU, "unended", unended_menu, W32_COUNT(unended_menu)},
    {RT_MENU, "ClassMenu", main_menu, W32_COUNT(main_menu)},
    {RT_STRING, MAKEINTRESOURCE(1), strings, W32_COUNT(strings)},
    {RT_ICON, "redline", &red_square, 1},
};
// The tests below load menus, strings and icons from this table through self().
W32_MODULE_RESOURCES(resources)

HINSTANCE self() { return GetModuleHandle(nullptr); }

TEST(Resources, LoadMenuBuildsTheNestedMenu) {
    desktop();
    HMENU menu = LoadMenu(self(), MAKEINTRESOURCE(500));
    ASSERT_NE(menu, nullptr);
    // MF_END closes the current level: "&One" closes Recent, "E&xit" closes File and "&Help"
    // closes the bar, giving 2 entries on the bar, 3 in File, Exit at index 2 and Recent's first
    // ID 21.
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 2), 12u);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(file, 1), 0), 21u);
    // Help has command ID 2, so position 2 is not meant here: the query is by command.
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED | MF_DISABLED))
        << "MF_END is the table's mark, not a state";
    EXPECT_EQ(LoadMenu(self(), "UNENDED"), nullptr) << "a pop-up that never ends is refused";
    // A name that is not in the table gives null and sets the last error to
    // ERROR_RESOURCE_NAME_NOT_FOUND.
    EXPECT_EQ(LoadMenu(self(), MAKEINTRESOURCE(501)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(Resources, AWindowGetsItsClassMenu) {
    desktop();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hInstance = self();
    wc.lpszClassName = "WithClassMenu";
    // The class names its menu, and each window of the class gets that menu unless CreateWindow is
    // given one.
    wc.lpszMenuName = "classmenu";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND frame = CreateWindow("WithClassMenu", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, self(), nullptr);
    ASSERT_NE(frame, nullptr);
    HMENU menu = GetMenu(frame);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU given = CreateMenu();
    // For a top-level window, the hMenu argument is a menu handle, and it takes the place of the
    // class menu.
    HWND other = CreateWindow("WithClassMenu", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, given, self(), nullptr);
    EXPECT_EQ(GetMenu(other), given) << "a menu given to CreateWindow wins";
    DestroyWindow(other);
    DestroyWindow(frame);
}

TEST(Resources, LoadStringCopiesAtMostTheBuffer) {
    desktop();
    char text[100];
    // The count excludes the terminator: 27 characters copied.
    EXPECT_EQ(LoadString(self(), 5, text, sizeof text), 27);
    EXPECT_STREQ(text, "String id %d does not exist");
    char small[7];
    // A buffer of 7 holds six characters and the terminator, so "String" comes back with 6.
    EXPECT_EQ(LoadString(self(), 5, small, sizeof small), 6);
    EXPECT_STREQ(small, "String");
    // A missing string returns 0 and still leaves an empty string in the buffer.
    EXPECT_EQ(LoadString(self(), 99, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST(Resources, IconsAreDrawnWithTheirTransparency) {
    desktop();
    HICON icon = LoadIcon(self(), "redline");
    ASSERT_NE(icon, nullptr);
    // Loading the same icon again returns the same handle.
    EXPECT_EQ(LoadIcon(self(), "redline"), icon) << "loaded once";
    for (LPCSTR system : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK})
        EXPECT_NE(LoadIcon(nullptr, system), nullptr);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // 40 by 40 leaves room for the 32 by 32 icon drawn at (4, 4).
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 40);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 40, 40};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(DrawIcon(dc, 4, 4, icon));
    EXPECT_EQ(GetPixel(dc, 4, 19), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 4, 18), RGB(255, 255, 255)) << "'.' leaves the background";
    // The address of a RECT is not an icon handle and must be refused, not drawn.
    EXPECT_FALSE(DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(&all))) << "not an icon";
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

// ---- templates built in memory ------------------------------------------------------------

// Writes a DLGTEMPLATE and its items the way an application lays one out.
class TemplateWriter {
  public:
    // The order of writes is the template layout: the header at (10, 10), a menu word, a class
    // word, the caption in 16-bit units, and a point size and face name only when DS_SETFONT is
    // set.
    TemplateWriter(DWORD style, WORD count, short cx, short cy, const char* caption) {
        put(DLGTEMPLATE{style, 0, count, 10, 10, cx, cy});
        word(0);  // no menu
        word(0);  // the dialog class
        text(caption);
        if (style & DS_SETFONT) {
            word(8);
            text("Helv");
        }
    }
    // Each item must start on a 4-byte boundary, hence the padding; the class goes as 0xFFFF then
    // an atom, and WS_CHILD and WS_VISIBLE are always added.
    void item(WORD atom, const char* title, WORD id, DWORD style, short x, short y, short cx, short cy) {
        while (bytes_.size() % 4) bytes_.push_back(0);
        put(DLGITEMTEMPLATE{style | WS_CHILD | WS_VISIBLE, 0, x, y, cx, cy, id});
        word(0xFFFF);
        word(atom);
        text(title);
        word(0);  // no creation data
    }
    void word(uint16_t w) { put(w); }
    void text(const char* s) {
        // Each byte is widened to one 16-bit unit through unsigned char, so only single-byte
        // characters come out right, then a 0 ends the text.
        for (; *s; ++s) word(static_cast<unsigned char>(*s));
        word(0);
    }
    std::vector<uint8_t>& bytes() { return bytes_; }

  private:
    // Appends v's raw bytes in the host's byte order.
    template <typename T> void put(const T& v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        bytes_.insert(bytes_.end(), p, p + sizeof v);
    }
    std::vector<uint8_t> bytes_;
};

// Bytes placed to end exactly where an unreadable page begins.
class AtPageEnd {
  public:
    // The bytes are copied so their last byte sits just before a page made unreadable, so any read
    // past the template's end faults instead of quietly reading other memory; bytes must fit in
    // one page.
    explicit AtPageEnd(const std::vector<uint8_t>& bytes) {
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<uint8_t*>(mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(base_ + page_, page_, PROT_NONE);
        start_ = base_ + page_ - bytes.size();
        std::memcpy(start_, bytes.data(), bytes.size());
    }
    ~AtPageEnd() { munmap(base_, 2 * page_); }
    // The copied bytes, read as a template that ends at the unreadable page.
    const DLGTEMPLATE* dialog() const { return reinterpret_cast<const DLGTEMPLATE*>(start_); }

  private:
    std::size_t page_ = 0;
    uint8_t* base_ = nullptr;
    uint8_t* start_ = nullptr;
};

std::string class_of(HWND h) {
    char name[32] = {};
    GetClassName(h, name, sizeof name);
    return name;
}

std::string text_of(HWND h) {
    char text[64] = {};
    GetWindowText(h, text, sizeof text);
    return text;
}

// Atoms 0x80, 0x81 and 0x82 are Button, Edit and Static, as the next test's table expects.
TemplateWriter find_template(WORD count = 4) {
    TemplateWriter t(WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME, count, 200, 60, "Built");
    t.item(0x82, "&Name:", 10, SS_LEFT, 4, 6, 40, 10);
    t.item(0x81, "", 11, WS_TABSTOP | WS_BORDER, 50, 4, 100, 12);
    t.item(0x80, "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 150, 4, 40, 14);
    t.item(0x80, "Cancel", IDCANCEL, WS_TABSTOP, 150, 22, 40, 14);
    return t;
}

TEST(DialogTemplate, InMemoryTemplateMakesItsControlsInDialogUnits) {
    desktop();
    TemplateWriter t = find_template();
    AtPageEnd memory(t.bytes());
    HWND dialog = CreateDialogIndirectParam(nullptr, memory.dialog(), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text_of(dialog), "Built");
    // The template's style has no WS_VISIBLE.
    EXPECT_FALSE(IsWindowVisible(dialog)) << "shown only with WS_VISIBLE";
    struct Expected {
        int id;
        const char* cls;
        const char* text;
        RECT units;
    };
    // Each rectangle is x, y, x + cx, y + cy in dialog units: OK at (150, 4), 40 by 14, gives
    // {150, 4, 190, 18}.
    const Expected items[] = {{10, "Static", "&Name:", {4, 6, 44, 16}},
                              {11, "Edit", "", {50, 4, 150, 16}},
                              {IDOK, "Button", "OK", {150, 4, 190, 18}},
                              {IDCANCEL, "Button", "Cancel", {150, 22, 190, 36}}};
    RECT dialog_box;
    GetWindowRect(dialog, &dialog_box);
    for (const Expected& e : items) {
        HWND h = GetDlgItem(dialog, e.id);
        ASSERT_NE(h, nullptr) << e.id;
        EXPECT_EQ(class_of(h), e.cls);
        EXPECT_EQ(text_of(h), e.text);
        RECT want = e.units, got;
        // MapDialogRect turns dialog units into pixels with this dialog's font; the control's
        // place is then measured from the dialog's client origin.
        MapDialogRect(dialog, &want);
        GetWindowRect(h, &got);
        POINT origin{0, 0};
        ClientToScreen(dialog, &origin);
        EXPECT_EQ(got.left - origin.x, want.left) << e.id;
        EXPECT_EQ(got.top - origin.y, want.top) << e.id;
        EXPECT_EQ(got.right - got.left, want.right - want.left) << e.id;
    }
    // BS_DEFPUSHBUTTON on OK makes it the default, which DM_GETDEFID reports with DC_HASDEFID in
    // the high word.
    EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID)) << "the template's default button";
    DestroyWindow(dialog);
}

struct Forgery {
    const char* name;
    void (*forge)(std::vector<uint8_t>&);
};

TEST(DialogTemplate, ForgedTemplatesFailInsteadOfCrashing) {
    desktop();
    // Other forgeries: cdit 0xFFFF claims far more items than the four written; the last item's
    // final word, its creation-data size, becomes 0x7FFF with nothing after it; 0x99 is no known
    // class atom.
    const Forgery forgeries[] = {
        {"a count of items beyond the template",
         [](std::vector<uint8_t>& b) { reinterpret_cast<DLGTEMPLATE*>(b.data())->cdit = 0xFFFF; }},
        {"a caption without its terminator",
         [](std::vector<uint8_t>& b) {
             // Keeps only the header and its menu and class words, then writes "AB" without a
             // terminator, so the caption runs into the unreadable page.
             b.resize(sizeof(DLGTEMPLATE) + 4);
             b.insert(b.end(), {'A', 0, 'B', 0});
         }},
        {"creation data longer than what is left",
         [](std::vector<uint8_t>& b) { b[b.size() - 2] = 0xFF, b[b.size() - 1] = 0x7F; }},
        {"an unknown class atom",
         [](std::vector<uint8_t>& b) {
             // Each button's class is 0xFFFF then the atom 0x0080.
             for (std::size_t i = 0; i + 3 < b.size(); ++i)
                 if (b[i] == 0xFF && b[i + 1] == 0xFF && b[i + 2] == 0x80 && b[i + 3] == 0) b[i + 2] = 0x99;
         }},
    };
    // Each forgery starts from a new template, so the changes never pile up, and both the modeless
    // and the modal call must fail: null and -1.
    for (const Forgery& f : forgeries) {
        TemplateWriter t = find_template();
        f.forge(t.bytes());
        AtPageEnd memory(t.bytes());
        EXPECT_EQ(CreateDialogIndirectParam(nullptr, memory.dialog(), nullptr, nullptr, 0), nullptr) << f.name;
        EXPECT_EQ(DialogBoxIndirectParam(nullptr, memory.dialog(), nullptr, nullptr, 0), -1) << f.name;
    }
    // A null template fails as well.
    EXPECT_EQ(CreateDialogIndirectParam(nullptr, nullptr, nullptr, nullptr, 0), nullptr);
}

// ---- navigation and items ------------------------------------------------------------------

class FormDialog : public ::testing::Test {
  protected:
    // Groups: the edit, the label, the three radios from "One", and "Check" with the disabled
    // "Off" and OK, which carry no WS_GROUP and so join Check's group.
    void SetUp() override {
        desktop();
        TemplateWriter t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 8, 200, 120, "Form");
        t.item(0x81, "", 11, WS_TABSTOP | WS_GROUP, 4, 4, 80, 12);                         // edit
        t.item(0x82, "Label", 12, WS_GROUP, 4, 20, 80, 10);                                // static
        t.item(0x80, "One", 3, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 4, 32, 80, 10);  // radios
        t.item(0x80, "Two", 4, BS_AUTORADIOBUTTON, 4, 44, 80, 10);
        t.item(0x80, "Three", 5, BS_AUTORADIOBUTTON, 4, 56, 80, 10);
        t.item(0x80, "Check", 6, WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 4, 68, 80, 10);
        t.item(0x80, "Off", 7, WS_TABSTOP | WS_DISABLED, 4, 80, 40, 14);
        t.item(0x80, "OK", IDOK, WS_TABSTOP, 50, 80, 40, 14);
        // The dialog is built straight from bytes_, which the fixture keeps for as long as the
        // dialog lives.
        bytes_ = t.bytes();
        dialog_ = CreateDialogIndirectParam(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()), nullptr, nullptr, 0);
        ASSERT_NE(dialog_, nullptr);
    }
    void TearDown() override { DestroyWindow(dialog_); }
    HWND item(int id) const { return GetDlgItem(dialog_, id); }
    std::vector<uint8_t> bytes_;
    HWND dialog_ = nullptr;
};

TEST_F(FormDialog, TabAndGroupOrder) {
    struct Step {
        const char* what;
        HWND got;
        int expected_id;
    };
    // Each step's call runs while the array is built, before the loop checks the IDs it got.
    const Step steps[] = {
        {"tab from the edit", GetNextDlgTabItem(dialog_, item(11), FALSE), 3},
        {"tab from a radio button leaves its group", GetNextDlgTabItem(dialog_, item(4), FALSE), 6},
        {"tab skips a disabled button", GetNextDlgTabItem(dialog_, item(6), FALSE), IDOK},
        {"tab wraps", GetNextDlgTabItem(dialog_, item(IDOK), FALSE), 11},
        {"shift+tab wraps back", GetNextDlgTabItem(dialog_, item(11), TRUE), IDOK},
        {"tab from nothing: the first stop", GetNextDlgTabItem(dialog_, nullptr, FALSE), 11},
        {"group: the next radio", GetNextDlgGroupItem(dialog_, item(3), FALSE), 4},
        {"group wraps to its start", GetNextDlgGroupItem(dialog_, item(5), FALSE), 3},
        {"group backwards wraps to its end", GetNextDlgGroupItem(dialog_, item(3), TRUE), 5},
        {"a group runs to the next WS_GROUP, past a disabled item", GetNextDlgGroupItem(dialog_, item(6), FALSE), IDOK},
    };
    for (const Step& s : steps) EXPECT_EQ(GetDlgCtrlID(s.got), s.expected_id) << s.what;
}

// Keys given to IsDialogMessage as the dialog's loop would: the focused push button shows
// as the default, and the default comes back when the focus leaves the buttons.
TEST_F(FormDialog, TabMovesTheDefaultLookWithTheFocus) {
    SendMessage(dialog_, DM_SETDEFID, IDOK, 0);
    // The low four bits of a button's style hold its type, so this tells whether it currently
    // looks like the default.
    auto is_default = [&](int id) { return (GetWindowLong(item(id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON; };
    auto tab = [&] {
        // A Tab WM_KEYDOWN addressed to the focused control, as the dialog's own loop would pass
        // it to IsDialogMessage.
        MSG m{GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {}};
        EXPECT_TRUE(IsDialogMessage(dialog_, &m));
    };
    SetFocus(item(6));
    tab();  // past the disabled button to OK
    EXPECT_EQ(GetFocus(), item(IDOK));
    EXPECT_TRUE(is_default(IDOK));
    // The dialog's default becomes the disabled button 7, so a default look on OK can come only
    // from the focus.
    SendMessage(dialog_, DM_SETDEFID, 7, 0);
    SetFocus(item(6));
    tab();
    EXPECT_TRUE(is_default(IDOK)) << "the focused push button";
    EXPECT_FALSE(is_default(7));
    tab();  // to the edit: the dialog's default shows again
    EXPECT_EQ(GetFocus(), item(11));
    EXPECT_FALSE(is_default(IDOK));
    EXPECT_TRUE(is_default(7));
}

TEST_F(FormDialog, ItemTextsNumbersAndChecks) {
    struct IntCase {
        const char* text;
        BOOL is_signed;
        BOOL translated;
        UINT value;
    };
    // Signed reading allows a sign and surrounding spaces; unsigned refuses "-7". Text after the
    // digits, empty text and overflow all fail: 4294967295 fits unsigned and 4294967296 does not;
    // signed takes -2147483648 but not 2147483648.
    const IntCase cases[] = {
        {"42", FALSE, TRUE, 42},
        {" -7 ", TRUE, TRUE, static_cast<UINT>(-7)},
        {"-7", FALSE, FALSE, 0},
        {"12x", TRUE, FALSE, 0},
        {"", FALSE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0},
        {"2147483648", TRUE, FALSE, 0},
        {"-2147483648", TRUE, TRUE, 0x80000000u},
    };
    for (const IntCase& c : cases) {
        ASSERT_TRUE(SetDlgItemText(dialog_, 11, c.text));
        // Starting at -1, neither TRUE nor FALSE, makes a call that never writes it fail the
        // check.
        BOOL translated = -1;
        EXPECT_EQ(GetDlgItemInt(dialog_, 11, &translated, c.is_signed), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    // With the signed flag, -15 is written as "-15", three characters.
    ASSERT_TRUE(SetDlgItemInt(dialog_, 11, static_cast<UINT>(-15), TRUE));
    char text[16];
    EXPECT_EQ(GetDlgItemText(dialog_, 11, text, sizeof text), 3u);
    EXPECT_STREQ(text, "-15");
    // An ID with no control gives 0 characters.
    EXPECT_EQ(GetDlgItemText(dialog_, 999, text, sizeof text), 0u);

    // Checks 4 and clears the other buttons from 3 to 5.
    ASSERT_TRUE(CheckRadioButton(dialog_, 3, 5, 4));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 3), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 4), static_cast<UINT>(BST_CHECKED));
    ASSERT_TRUE(CheckDlgButton(dialog_, 6, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog_, 6), static_cast<UINT>(BST_CHECKED));
}

TEST_F(FormDialog, DialogUnitsFollowTheBaseUnits) {
    // The low word is the horizontal base unit, the high word the vertical one.
    LONG base = GetDialogBaseUnits();
    ASSERT_GT(LOWORD(base), 0);
    ASSERT_GT(HIWORD(base), 0);
    // Four horizontal units are one average character width and eight vertical units one character
    // height; this template has no DS_SETFONT, so {0, 0, 4, 8} is expected to map to exactly the
    // base units.
    RECT r{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(dialog_, &r));
    EXPECT_EQ(r.right, LOWORD(base));
    EXPECT_EQ(r.bottom, HIWORD(base));
    // Without a dialog there is no font to map with, so the call fails.
    EXPECT_FALSE(MapDialogRect(nullptr, &r));
}

}  // namespace
