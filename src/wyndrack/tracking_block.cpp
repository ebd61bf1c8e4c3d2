#include "wyndrack/tracking_block.h"

namespace wr {

bool TrackingMapping::create() {
    release();
    section_ = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                 sizeof(TrackingBlock), kTrackingBlockName);
    return map();
}

bool TrackingMapping::open() {
    release();
    section_ = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, kTrackingBlockName);
    return map();
}

bool TrackingMapping::map() {
    if (!section_) return false;
    void* view = MapViewOfFile(section_, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(TrackingBlock));
    if (!view) {
        release();
        return false;
    }
    // A new section is zero-filled by the desktop, which is the block's initial state.
    block_ = static_cast<TrackingBlock*>(view);
    return true;
}

void TrackingMapping::release() {
    if (block_) UnmapViewOfFile(block_);
    block_ = nullptr;
    if (section_) CloseHandle(section_);
    section_ = nullptr;
}

}  // namespace wr
