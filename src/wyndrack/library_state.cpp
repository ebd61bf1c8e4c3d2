#include "wyndrack/library_state.h"

namespace wr {

LibraryState& library() {
    static LibraryState state;
    return state;
}

}  // namespace wr
