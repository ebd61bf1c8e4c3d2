// The library's allocation functions: zero-filled blocks, failures reported by message.
#include <cstdlib>
#include <cstring>

#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/reporting.h"

extern "C" {

// A request for 0 bytes asks calloc for 1, so a zero size still yields a distinct zero-filled
// block; on failure message 8 reports the requested size.
void *MyMalloc(size_t size) {
    tq::LibraryCall call;
    void *block = std::calloc(1, size ? size : 1);
    if (!block) {
        tq::fail_with(8, 1019, {static_cast<unsigned long>(size)});
        return nullptr;
    }
    return block;
}

void *MyRealloc(void *block, size_t size) {
    tq::LibraryCall call;
    // A size of 0 asks for 1 byte, so this call never frees the block. Unlike MyMalloc, any growth
    // is not zero-filled.
    void *resized = std::realloc(block, size ? size : 1);
    if (!resized) {
        tq::fail_with(8, 1020, {static_cast<unsigned long>(size)});
        return nullptr;
    }
    return resized;
}

void MyFree(void *block) {
    tq::LibraryCall call;
    if (block) std::free(block);
}

}  // extern "C"
