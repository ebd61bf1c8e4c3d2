// Global memory: moveable handles and lock counts, fixed pointers, zero filling, resizing to
// the exact size, discarding, and use from several threads at once.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Holds when each of the size bytes equals value, and also when size is zero, since std::all_of
// over an empty range is true.
bool all_bytes_are(const void *data, std::size_t size, unsigned char value) {
    const auto *bytes = static_cast<const unsigned char *>(data);
    return std::all_of(bytes, bytes + size, [value](unsigned char b) { return b == value; });
}

TEST(GlobalMemory, MoveableHandleAndLockCount) {
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, 13);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GlobalSize(handle), 13u);
    EXPECT_EQ(GlobalFlags(handle) & GMEM_LOCKCOUNT, 0u);

    void *data = GlobalLock(handle);
    ASSERT_NE(data, nullptr);
    // A moveable block's handle is not its data address; GlobalHandle maps the address back to the
    // handle.
    EXPECT_NE(data, handle);
    // A second lock returns the same address and raises the count to two, which GlobalFlags
    // reports in its GMEM_LOCKCOUNT bits.
    EXPECT_EQ(GlobalLock(handle), data);
    EXPECT_EQ(GlobalFlags(handle) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalHandle(data), handle);
    // Thirteen bytes are the twelve characters of "hello, world" plus the terminator, filling the
    // block exactly.
    std::memcpy(data, "hello, world", 13);

    EXPECT_TRUE(GlobalUnlock(handle));  // still locked once
    // Presetting an error shows that the unlock reaching zero clears it to NO_ERROR. That FALSE is
    // then told apart from the next call's failure by GetLastError alone.
    SetLastError(ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GlobalUnlock(handle));  // now unlocked
    EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(handle));  // was not locked
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));

    EXPECT_STREQ(static_cast<char *>(GlobalLock(handle)), "hello, world");
    GlobalUnlock(handle);
    // Success returns null; on the stale handle below, GlobalFree returns the handle itself.
    EXPECT_EQ(GlobalFree(handle), nullptr);

    // A freed handle is no longer valid for anything.
    SetLastError(0);
    EXPECT_EQ(GlobalSize(handle), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(handle), nullptr);
    // The whole flag value is GMEM_INVALID_HANDLE, not one bit among others.
    EXPECT_EQ(GlobalFlags(handle), UINT(GMEM_INVALID_HANDLE));
    EXPECT_EQ(GlobalFree(handle), handle);
}

TEST(GlobalMemory, ZeroInitialisedBlocks) {
    // Dirty some blocks first, so that a reused block would show through.
    for (int i = 0; i < 8; ++i) {
        // A fixed block's handle is its address, so it is filled without a lock. It is freed so
        // that later allocations of this size may reuse it.
        HGLOBAL dirty = GlobalAlloc(GMEM_FIXED, 4096);
        std::memset(dirty, 0xA5, 4096);
        GlobalFree(dirty);
    }
    // GHND gives a moveable zero-filled block and GPTR a fixed one, so both lock paths are
    // checked.
    for (UINT flags : {UINT(GHND), UINT(GPTR)}) {
        HGLOBAL handle = GlobalAlloc(flags, 4096);
        ASSERT_NE(handle, nullptr);
        void *data = GlobalLock(handle);
        EXPECT_TRUE(all_bytes_are(data, 4096, 0)) << flags;
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
}

TEST(GlobalMemory, ReallocationKeepsContentsAndExactSize) {
    HGLOBAL handle = GlobalAlloc(GHND, 1000);
    ASSERT_NE(handle, nullptr);
    std::memset(GlobalLock(handle), 0x33, 1000);
    GlobalUnlock(handle);

    ASSERT_EQ(GlobalReAlloc(handle, 300, GMEM_MOVEABLE), handle);  // shrink: the handle stays
    EXPECT_EQ(GlobalSize(handle), 300u);
    EXPECT_TRUE(all_bytes_are(GlobalLock(handle), 300, 0x33));
    GlobalUnlock(handle);

    // Growing from 300 to 5000 bytes keeps the first 300 and zeroes the 4700 new ones, as the two
    // checks below show.
    ASSERT_EQ(GlobalReAlloc(handle, 5000, GMEM_MOVEABLE | GMEM_ZEROINIT), handle);
    EXPECT_EQ(GlobalSize(handle), 5000u);
    auto *data = static_cast<unsigned char *>(GlobalLock(handle));
    EXPECT_TRUE(all_bytes_are(data, 300, 0x33));
    EXPECT_TRUE(all_bytes_are(data + 300, 4700, 0));

    // Locked, the block may not move, so it cannot grow without GMEM_MOVEABLE.
    SetLastError(0);
    // The lock taken above is still held, and 1 << 20 bytes is far past the 5000 in place.
    EXPECT_EQ(GlobalReAlloc(handle, 1 << 20, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalSize(handle), 5000u);
    EXPECT_EQ(GlobalReAlloc(handle, 10, 0), handle);  // but it can shrink in place
    // Shrinking kept the address, and this second lock brings the count to two, hence two unlocks.
    EXPECT_EQ(GlobalLock(handle), data);
    GlobalUnlock(handle);
    GlobalUnlock(handle);
    EXPECT_EQ(GlobalSize(handle), 10u);
    GlobalFree(handle);
}

TEST(GlobalMemory, FixedBlocksArePointers) {
    auto *data = static_cast<char *>(GlobalAlloc(GMEM_FIXED, 64));
    ASSERT_NE(data, nullptr);
    std::strcpy(data, "fixed");
    EXPECT_EQ(GlobalLock(data), data);
    // A fixed block reports no lock count, even just after GlobalLock.
    EXPECT_EQ(GlobalFlags(data), 0u);
    EXPECT_EQ(GlobalHandle(data), data);
    EXPECT_EQ(GlobalSize(data), 64u);

    EXPECT_EQ(GlobalReAlloc(data, 1 << 20, 0), nullptr);  // may not move
    EXPECT_EQ(GlobalReAlloc(data, 16, 0), data);          // shrinks in place
    EXPECT_EQ(GlobalSize(data), 16u);
    // Allowed to move, the block grows to 1 MiB at a new address. The old pointer must not be
    // used, and the contents carry over.
    auto *moved = static_cast<char *>(GlobalReAlloc(data, 1 << 20, GMEM_MOVEABLE));
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(moved, "fixed");
    EXPECT_EQ(GlobalSize(moved), size_t(1) << 20);
    EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST(GlobalMemory, DiscardedBlockKeepsItsHandle) {
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 100);
    ASSERT_NE(handle, nullptr);
    // Reallocating a discardable block to zero discards it: the handle survives with
    // GMEM_DISCARDED set, size 0 and nothing to lock.
    ASSERT_EQ(GlobalReAlloc(handle, 0, GMEM_MOVEABLE), handle);
    EXPECT_EQ(GlobalFlags(handle) & GMEM_DISCARDED, UINT(GMEM_DISCARDED));
    EXPECT_EQ(GlobalSize(handle), 0u);
    EXPECT_EQ(GlobalLock(handle), nullptr);

    // The same handle gets memory again, here zero-filled, and the discarded flag clears.
    ASSERT_EQ(GlobalReAlloc(handle, 20, GMEM_MOVEABLE | GMEM_ZEROINIT), handle);
    EXPECT_EQ(GlobalFlags(handle) & GMEM_DISCARDED, 0u);
    EXPECT_TRUE(all_bytes_are(GlobalLock(handle), 20, 0));
    GlobalUnlock(handle);
    GlobalFree(handle);
}

// Four threads each run 2000 rounds on one global table. Sizes are 16 + round % 200, so 16 to 215
// bytes, doubled each round before the block is freed.
TEST(GlobalMemory, ThreadsShareOneTable) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            // Each thread's own mark, 0x10 to 0x13, shows whether another thread's writes landed
            // in its block.
            const auto mark = static_cast<unsigned char>(0x10 + t);
            for (int round = 0; round < kRounds; ++round) {
                const std::size_t size = 16 + std::size_t(round % 200);
                HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, size);
                std::memset(GlobalLock(handle), mark, size);
                GlobalUnlock(handle);
                // Failures are counted in the thread's own slot, not asserted there, so no two
                // threads write one counter.
                if (GlobalReAlloc(handle, size * 2, GMEM_MOVEABLE) != handle) ++failures[t];
                if (!all_bytes_are(GlobalLock(handle), size, mark)) ++failures[t];
                GlobalUnlock(handle);
                if (GlobalFree(handle) != nullptr) ++failures[t];
            }
        });
    }
    for (auto &thread : threads) thread.join();
    // Every thread's count must be zero.
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

}  // namespace
