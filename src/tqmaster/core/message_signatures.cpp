// The argument list of every numbered message the library uses. Callers pass exactly this
// list (padding with "" where a message is used with fewer arguments), and the catalogue
// text of the number must be a format for it; the loader checks that once per text.
//
// Kinds: 'd' int, 'l' long, 's' text, "" no arguments. The single kind "-" marks a text the
// library copies or types as data and never hands to a formatter: option keywords,
// character constants, node-file names, answer words, typed and searched texts. Such a
// text may hold a plain '%' (the shifted-character list 121 does).
#include "tqmaster/core/message_signatures.h"

#include <algorithm>
#include <array>

namespace tq::catalogue {
namespace {

// Utility catalogue messages are addressed as 0x8000 + N.
constexpr std::uint16_t utility(std::uint16_t n) {
    return static_cast<std::uint16_t>(0x8000 | n);
}

// Where a number is used with several argument lists, the longest one is kept:
//   228  the refused keys' reply text alone, or the screen name and the module name -> "ss"
//   441  the requested count alone, or 1 and the advertised name -> "ds"
constexpr std::array kSignatures{
    MessageSignature{6, "s"},   // file name
    MessageSignature{8, "l"},   // requested size
    MessageSignature{26, "-"},  // answer typed after message 126
    MessageSignature{28, ""},
    MessageSignature{30, "d"},  // portal stack size
    MessageSignature{31, ""},
    MessageSignature{32, "ss"},  // label, portal title
    MessageSignature{34, ""},
    MessageSignature{35, ""},
    MessageSignature{36, "ss"},  // item, portal title
    MessageSignature{37, ""},
    MessageSignature{38, ""},
    MessageSignature{39, ""},
    MessageSignature{44, "s"},    // snap file name
    MessageSignature{63, "d"},    // longest text that can be typed
    MessageSignature{68, "ss"},   // program name, start time
    MessageSignature{71, "s"},    // portal title
    MessageSignature{72, "sss"},  // portal title, column heading, item
    MessageSignature{73, "ss"},   // portal title, column heading
    MessageSignature{83, "s"},    // snap file name
    MessageSignature{84, "-"},
    MessageSignature{85, "-"},
    MessageSignature{87, "s"},  // snap file name
    MessageSignature{90, "-"},
    MessageSignature{91, "s"},  // program path
    MessageSignature{92, "-"},
    MessageSignature{93, "-"},
    MessageSignature{96, "s"},  // program path
    MessageSignature{97, "-"},
    MessageSignature{98, "-"},
    MessageSignature{99, "s"},    // program path
    MessageSignature{101, "d"},   // local socket number
    MessageSignature{102, "ll"},  // status, status
    MessageSignature{103, "l"},   // socket handle
    MessageSignature{105, "s"},   // end time
    MessageSignature{106, "s"},   // end time
    MessageSignature{107, "ll"},  // status, status
    MessageSignature{108, "ll"},  // status, status
    MessageSignature{113, "-"},
    MessageSignature{114, "s"},  // file name
    MessageSignature{116, "s"},  // file name
    MessageSignature{117, "s"},  // file name
    MessageSignature{119, "-"},
    MessageSignature{120, ""},
    MessageSignature{121, "-"},
    MessageSignature{122, "-"},
    MessageSignature{123, "s"},   // program path
    MessageSignature{125, "dss"},  // screen number, snap file name, side-by-side file note
    MessageSignature{126, "-"},
    MessageSignature{128, "-"},
    MessageSignature{129, "-"},
    MessageSignature{134, "s"},  // work directory
    MessageSignature{135, ""},
    MessageSignature{139, "dss"},  // screen number, snap file name, side-by-side file note
    MessageSignature{145, "ds"},  // screen number, snap file name
    MessageSignature{152, ""},
    MessageSignature{153, ""},
    MessageSignature{172, "s"},    // portal title
    MessageSignature{173, "s"},    // portal title
    MessageSignature{177, "ss"},   // wanted title, current portal title
    MessageSignature{178, "ds"},   // field index, template
    MessageSignature{179, "sss"},  // label, expected value, actual value
    MessageSignature{180, "ss"},   // label, portal title
    MessageSignature{181, "s"},    // portal title
    MessageSignature{182, "-"},
    MessageSignature{183, "-"},
    MessageSignature{184, "-"},
    MessageSignature{185, "-"},
    MessageSignature{186, "-"},
    MessageSignature{188, "-"},
    MessageSignature{191, ""},
    MessageSignature{194, ""},
    MessageSignature{195, ""},
    MessageSignature{197, "sds"},  // full path, line, template
    MessageSignature{198, "sds"},  // full path, line, template
    MessageSignature{200, "-"},
    MessageSignature{201, "ss"},  // field, template
    MessageSignature{202, "s"},   // template
    MessageSignature{203, "s"},   // template
    MessageSignature{204, "s"},   // template
    MessageSignature{205, "s"},   // template
    MessageSignature{206, "sd"},  // full path, line
    MessageSignature{207, "sd"},  // full path, line
    MessageSignature{208, "sd"},  // full path, line
    MessageSignature{209, "s"},   // template
    MessageSignature{210, "-"},
    MessageSignature{211, "-"},
    MessageSignature{212, ""},
    MessageSignature{214, ""},
    MessageSignature{215, "ss"},  // expected prompt, text before the cursor
    MessageSignature{216, "s"},   // template
    MessageSignature{217, "s"},   // template
    MessageSignature{219, ""},
    MessageSignature{222, ""},
    MessageSignature{223, ""},
    MessageSignature{225, "d"},    // slave index
    MessageSignature{226, "sss"},  // template, key field, key value
    MessageSignature{227, ""},
    MessageSignature{228, "ss"},  // reply text and "", or screen name, module name
    MessageSignature{231, ""},
    MessageSignature{232, "s"},  // identifier filter
    MessageSignature{233, "s"},  // identifier filter
    MessageSignature{235, "-"},
    MessageSignature{236, "-"},
    MessageSignature{240, "dss"},  // screen number, snap file name, side-by-side file note
    MessageSignature{241, "dss"},  // screen number, snap file name, side-by-side file note
    MessageSignature{242, "s"},   // awaited text
    MessageSignature{243, "s"},   // awaited text
    MessageSignature{248, "s"},   // program path
    MessageSignature{249, "-"},
    MessageSignature{250, ""},
    MessageSignature{251, ""},
    MessageSignature{252, "-"},
    MessageSignature{253, "-"},
    MessageSignature{254, "-"},
    MessageSignature{255, "-"},
    MessageSignature{256, "-"},
    MessageSignature{257, "-"},
    MessageSignature{258, "-"},
    MessageSignature{259, "-"},
    MessageSignature{260, "-"},
    MessageSignature{273, ""},
    MessageSignature{274, ""},
    MessageSignature{275, ""},
    MessageSignature{276, ""},
    MessageSignature{298, "s"},  // synchronisation name
    MessageSignature{347, "s"},  // tqEnter's argument
    MessageSignature{349, "-"},
    MessageSignature{350, "-"},
    MessageSignature{351, "-"},
    MessageSignature{352, "-"},
    MessageSignature{353, "-"},
    MessageSignature{354, "-"},
    MessageSignature{355, "s"},  // rest of the pattern
    MessageSignature{356, ""},
    MessageSignature{357, "-"},
    MessageSignature{370, "-"},
    MessageSignature{371, "s"},  // slave name
    MessageSignature{372, "s"},  // full name
    MessageSignature{373, ""},
    MessageSignature{374, ""},
    MessageSignature{375, "s"},  // slave name
    MessageSignature{376, "s"},  // slave name
    MessageSignature{378, "-"},
    MessageSignature{388, "s"},  // reply text
    MessageSignature{389, ""},
    MessageSignature{390, "s"},  // reply text
    MessageSignature{391, "s"},
    MessageSignature{392, "s"},
    MessageSignature{393, "s"},
    MessageSignature{394, ""},
    MessageSignature{395, "s"},
    MessageSignature{396, "s"},
    MessageSignature{397, "s"},
    MessageSignature{398, ""},
    MessageSignature{399, ""},
    MessageSignature{400, ""},
    MessageSignature{401, ""},
    MessageSignature{402, ""},
    MessageSignature{403, ""},
    MessageSignature{404, "s"},
    MessageSignature{405, ""},
    MessageSignature{406, "s"},
    MessageSignature{407, ""},
    MessageSignature{408, ""},
    MessageSignature{411, "s"},  // reply text
    MessageSignature{431, "-"},
    MessageSignature{432, ""},
    MessageSignature{433, "s"},  // program path
    MessageSignature{434, "s"},  // program path
    MessageSignature{438, "-"},
    MessageSignature{439, "s"},  // machine type
    MessageSignature{440, ""},
    MessageSignature{441, "ds"},  // count, and "" or the advertised name
    MessageSignature{442, ""},
    MessageSignature{443, ""},
    MessageSignature{449, ""},
    MessageSignature{454, ""},
    MessageSignature{457, "s"},  // snap file name
    MessageSignature{460, "ss"},         // slave identifier, what was wrong
    MessageSignature{461, "-"},          // environment variable of the default password
    MessageSignature{462, "-"},          // environment variable of its file
    MessageSignature{470, "-"},          // option keyword of the results file
    MessageSignature{471, "-"},          // environment variable of the results file
    MessageSignature{472, "-"},          // option keyword of the reply deadline
    MessageSignature{473, "-"},          // environment variable of the reply deadline
    MessageSignature{474, "s"},          // program path
    MessageSignature{475, "s"},          // program path
    MessageSignature{476, "s"},          // the value given
    MessageSignature{477, "s"},          // the deadline in seconds
    MessageSignature{478, "s"},          // results file name
    MessageSignature{479, "sds"},        // node file path, line, identifier
    MessageSignature{utility(9), "-"},   // negative answer word
    MessageSignature{utility(14), "-"},  // affirmative answer word
};

constexpr bool valid_kinds(const char *args) {
    if (args[0] == '-') return args[1] == '\0';
    for (const char *p = args; *p; ++p)
        if (*p != 'd' && *p != 'l' && *p != 's') return false;
    return true;
}

constexpr bool well_formed() {
    for (std::size_t i = 0; i < kSignatures.size(); ++i) {
        if (!valid_kinds(kSignatures[i].args)) return false;
        if (i > 0 && kSignatures[i - 1].number >= kSignatures[i].number) return false;
    }
    return true;
}
static_assert(well_formed(), "message signatures must be sorted, unique and of known kinds");

}  // namespace

std::span<const MessageSignature> message_signatures() {
    return kSignatures;
}

const char *message_args(std::uint16_t number) {
    auto it =
        std::lower_bound(kSignatures.begin(), kSignatures.end(), number,
                         [](const MessageSignature &s, std::uint16_t n) { return s.number < n; });
    return it != kSignatures.end() && it->number == number ? it->args : nullptr;
}

}  // namespace tq::catalogue
