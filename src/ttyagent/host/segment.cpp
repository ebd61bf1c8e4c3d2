// Creating, attaching, detaching and removing the shared segment.
#include "ttyagent/host/segment.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cerrno>

namespace tq::ttyagent {

Segment Segment::create() {
    Segment segment;
    // IPC_PRIVATE with IPC_CREAT always asks for a new segment, readable and writable by its owner
    // only. On failure shmget gives -1, so id_ stays -1 and errno is kept.
    segment.id_ = ::shmget(IPC_PRIVATE, kSegmentSize, IPC_CREAT | IPC_EXCL | 0600);
    if (segment.id_ < 0) segment.error_ = errno;
    return segment;
}

SharedSegment *Segment::attach() {
    void *address = ::shmat(id_, nullptr, 0);
    // shmat reports failure with (void *)-1, not null, so this is converted to null here.
    if (address == reinterpret_cast<void *>(-1)) {
        error_ = errno;
        return nullptr;
    }
    return static_cast<SharedSegment *>(address);
}

int Segment::detach(SharedSegment *segment) {
    return ::shmdt(segment) == 0 ? 0 : errno;
}

int Segment::remove() {
    // Once removal has been tried, id_ is -1, even if shmctl failed. A later call then returns 0
    // without touching the system.
    if (id_ < 0) return 0;
    int result = ::shmctl(id_, IPC_RMID, nullptr) == 0 ? 0 : errno;
    id_ = -1;
    return result;
}

}  // namespace tq::ttyagent
