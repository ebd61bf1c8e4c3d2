// The text-UI simulator: a stack of open portals edited by keys and drawn on a RefScreen.
#include "refslave/formity_sim.h"

#include <algorithm>
#include <stdexcept>

#include "refslave/ref_slave.h"

namespace tqtest::refslave {
namespace {

using Style = FormitySim::Style;

// Frame characters and attributes as each machine type's UI draws them.
const Style kStyles[] = {
    {0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xC3, 0xB4, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC, 0xCC, 0xB9,
     0x1E, 0x1F, 0xB0, 0x1F, 0x1E, 0x71, 0xF1, 0x1B, "IBM"},
    {0x06, 0x05, 0x01, 0x02, 0x03, 0x04, 0x19, 0x17, 0x06, 0x05, 0x01, 0x02, 0x03, 0x04, 0x19, 0x17,
     0x1C, 0x07, 0x1A, 0x08, 0x00, 0x0C, 0x0C, 0x48, "PS55"},
    {0x95, 0x96, 0x98, 0x99, 0x9A, 0x9B, 0x93, 0x92, 0x95, 0x96, 0x9C, 0x9D, 0x9E, 0x9F, 0x93, 0x92,
     0x1E, 0x1F, 0xFE, 0xE1, 0xC1, 0xE5, 0xE7, 0xA1, "PC98"},
};
// Monochrome attributes of the "IBM" machine (normal, label, highlight, marked, title).
constexpr std::uint32_t kIbmMono[] = {0x07, 0x0F, 0x70, 0xF0, 0x87};

std::string Fit(const std::string &s, std::size_t width) {
    std::string out = s.substr(0, width);
    out.resize(width, ' ');
    return out;
}

}  // namespace

FormitySim::FormitySim(Machine machine, std::vector<PortalLayout> portals, const std::string &first,
                       bool monochrome)
    : style_(kStyles[static_cast<int>(machine)]),
      monochrome_(monochrome),
      portals_(std::move(portals)) {
    if (monochrome && machine == Machine::kIbm) {
        style_.normal = kIbmMono[0];
        style_.label = kIbmMono[1];
        style_.highlight = kIbmMono[2];
        style_.marked = kIbmMono[3];
        style_.title = kIbmMono[4];
    }
    OpenLocked(first);
}

void FormitySim::Attach(RefSlave &slave) {
    RefScreen screen = TextScreen({});
    Draw(screen);
    slave.SetScreen(screen);
    slave.OnKeys([this](const KeyInput &input, RefScreen &s) {
        Keys(input);
        Draw(s);
    });
    slave.OnScreenRequest([this](int, RefScreen &s) { Draw(s); });
}

void FormitySim::Open(const std::string &name) {
    std::lock_guard lock(mutex_);
    OpenLocked(name);
}

void FormitySim::OpenLocked(const std::string &name) {
    for (std::size_t i = 0; i < portals_.size(); ++i)
        if (portals_[i].name == name) {
            Open_ open{i};
            for (const auto &field : portals_[i].fields) {
                open.values.push_back(field.choices.empty() ? "" : field.choices[0]);
                open.choice.push_back(0);
            }
            stack_.push_back(std::move(open));
            return;
        }
    throw std::invalid_argument("no portal " + name);
}

void FormitySim::Keys(const KeyInput &input) {
    std::lock_guard lock(mutex_);
    for (int key : input.keys) {
        if (stack_.empty()) return;
        Open_ &top = stack_.back();
        const PortalLayout &layout = portals_[top.layout];
        bool form = layout.kind == PortalLayout::Kind::kForm;
        std::size_t count = form ? layout.fields.size() : layout.items.size();
        if (key == 276 && top.highlight + 1 < count) {
            ++top.highlight;
            if (top.highlight >= top.top + Rows(layout)) top.top = top.highlight + 1 - Rows(layout);
        } else if (key == 274 && top.highlight > 0) {
            --top.highlight;
            if (top.highlight < top.top) top.top = top.highlight;
        } else if (key == 260 && !form) {
            if (!top.marked.erase(top.highlight)) top.marked.insert(top.highlight);
        } else if (key == 27) {
            stack_.pop_back();
        } else if ((key == 10 || key == 13) && form && count) {
            const auto &choices = layout.fields[top.highlight].choices;
            if (!choices.empty()) {
                auto &index = top.choice[top.highlight];
                index = (index + 1) % choices.size();
                top.values[top.highlight] = choices[index];
            }
        } else if ((key == 10 || key == 13) && top.highlight < layout.opens.size() &&
                   !layout.opens[top.highlight].empty()) {
            OpenLocked(layout.opens[top.highlight]);
        } else if (form && count && layout.fields[top.highlight].choices.empty()) {
            auto &value = top.values[top.highlight];
            if (key == 8 && !value.empty()) value.pop_back();
            else if (key >= 32 && key < 127) value.push_back(static_cast<char>(key));
        }
    }
}

void FormitySim::Draw(RefScreen &screen) const {
    std::lock_guard lock(mutex_);
    screen.machine_type = style_.machine_type;
    screen.video_mode = monochrome_ ? 7 : 3;
    screen.attribute_width = 1;
    screen.text.assign(static_cast<std::size_t>(screen.ImageRows()), std::string());
    screen.attributes.clear();
    screen.fill_attribute = style_.normal;
    screen.Write(0, 0, " Utility");
    // The shaded background marks the screen as the UI's.
    for (int row = 1; row < screen.ImageRows(); ++row)
        screen.Write(row, 0, std::string(static_cast<std::size_t>(screen.ImageColumns()),
                                         static_cast<char>(style_.shade)));
    for (std::size_t i = 0; i < stack_.size(); ++i) DrawPortal(screen, stack_[i], i + 1 == stack_.size());
}

void FormitySim::DrawPortal(RefScreen &screen, const Open_ &open, bool top) const {
    const PortalLayout &layout = portals_[open.layout];
    const Style &s = style_;
    bool d = layout.double_frame;
    auto c = [](std::uint8_t b) { return static_cast<char>(b); };
    std::size_t inner = static_cast<std::size_t>(layout.width - 2);
    int x = layout.x, y = layout.y;
    auto row = [&](int r, char left, const std::string &middle, char right) {
        screen.Write(y + r, x, std::string(1, left) + middle + std::string(1, right));
        screen.Paint(y + r, x, layout.width, s.normal);
    };
    char h = c(d ? s.h2 : s.h1), v = c(d ? s.v2 : s.v1);
    row(0, c(d ? s.tl2 : s.tl1), std::string(inner, h), c(d ? s.tr2 : s.tr1));
    row(1, v, Fit(" " + layout.title, inner), v);
    screen.Paint(y + 1, x + 1, static_cast<int>(inner), s.title);
    row(2, c(d ? s.sep_left2 : s.sep_left1), std::string(inner, c(s.h1)),
        c(d ? s.sep_right2 : s.sep_right1));
    const std::size_t rows = Rows(layout);
    bool form = layout.kind == PortalLayout::Kind::kForm;
    for (std::size_t r = 0; r < rows; ++r) {
        int screen_row = y + 3 + static_cast<int>(r);
        std::size_t index = open.top + r;
        char right = v;
        if (!form && r == 0 && open.top > 0) right = c(s.arrow_up);
        if (!form && r + 1 == rows && open.top + rows < layout.items.size()) right = c(s.arrow_down);
        if (form && r < layout.fields.size()) {
            const auto &field = layout.fields[r];
            std::string label = " " + field.label + " ";
            row(3 + static_cast<int>(r), v, Fit(label + open.values[r], inner), right);
            screen.Paint(screen_row, x + 1, static_cast<int>(label.size()), s.label);
            if (r == open.highlight)
                screen.Paint(screen_row, x + 1 + static_cast<int>(label.size()),
                             static_cast<int>(inner - std::min(inner, label.size())), s.highlight);
            continue;
        }
        std::string text = !form && index < layout.items.size() ? " " + layout.items[index] : "";
        row(3 + static_cast<int>(r), v, Fit(text, inner), right);
        if (layout.kind == PortalLayout::Kind::kInfo || index >= layout.items.size()) continue;
        if (index == open.highlight)
            screen.Paint(screen_row, x + 1, static_cast<int>(inner), s.highlight);
        else if (open.marked.count(index))
            screen.Paint(screen_row, x + 1, static_cast<int>(inner), s.marked);
    }
    row(layout.height - 1, c(d ? s.bl2 : s.bl1), std::string(inner, h), c(d ? s.br2 : s.br1));
    if (top) {
        screen.cursor_column = static_cast<std::uint8_t>(x + 1);
        std::size_t line = layout.kind == PortalLayout::Kind::kInfo ? 0 : open.highlight - open.top + 2;
        screen.cursor_row = static_cast<std::uint8_t>(y + 1 + line);
    }
}

std::vector<std::string> FormitySim::OpenTitles() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> titles;
    for (const auto &open : stack_) titles.push_back(portals_[open.layout].title);
    return titles;
}

std::vector<std::string> FormitySim::FieldValues() const {
    std::lock_guard lock(mutex_);
    return stack_.empty() ? std::vector<std::string>{} : stack_.back().values;
}

std::set<std::size_t> FormitySim::Marked() const {
    std::lock_guard lock(mutex_);
    return stack_.empty() ? std::set<std::size_t>{} : stack_.back().marked;
}

}  // namespace tqtest::refslave
