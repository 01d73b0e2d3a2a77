/*
 * Copies a status table out of shared memory in one pass: the info file is opened and measured,
 * then the lock file is opened, and once the shared lock is granted the info is read and the data
 * files its count names are walked in order. The first stage that fails settles the read state, so
 * callers look at that before the rows. Descriptors sit in scope guards, which lets the early
 * returns leave nothing open. A separate probe asks a lock and a two-field file whether the server
 * is up.
 */
#include "VTXDCAccess/StatusTableReader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "Sdl/runtime/PlexorRoot.h"
#include "VTXDCAccess/StatusFiles.h"
#include "VTXDCAccess/StatusRecords.h"
#include "VTXDCAccess/VtxBytes.h"
#include "VTXDCAccess/VtxFileLock.h"

namespace {

// An open descriptor, closed at the end of its scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd()
    {
        if (fd >= 0) ::close(fd);
    }
    // A copy would close the same descriptor number twice, the second time perhaps after it had
    // been given to another file.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

// The size of a shared-memory object, or -1 when it is missing or not a
// plain file.
long long sizeOf(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

// Copies want bytes of an open object into out when its size is exactly
// want. Read, not mapped: a file cut short meanwhile gives a short read,
// never a fault.
bool copyExact(int fd, size_t want, uint8_t* out)
{
    // A longer file would also satisfy the reads below, so the size is compared first.
    if (sizeOf(fd) != static_cast<long long>(want)) return false;
    size_t got = 0;
    while (got < want) {
        const ssize_t n = ::pread(fd, out + got, want - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        // 0 means the file ended before want bytes: it was cut after the size check.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    // Catches a file that changed size during the reads, which the loop alone would not notice if
    // it grew.
    return sizeOf(fd) == static_cast<long long>(want);
}

// The live rows of one data file, copied; false when the file is not the
// size its slots need or its offsets are not its own.
bool copyDataFile(const std::string& name, int file, size_t slotBytes, size_t fileBytes, StatusTableCopy& out)
{
    Fd fd(::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (fd.fd < 0) return false;
    std::vector<uint8_t> bytes(fileBytes);
    if (!copyExact(fd.fd, fileBytes, bytes.data())) return false;
    const int begin = vtxbytes::ld32(bytes.data(), vtxdata::kBeginOffset);
    const int end = vtxbytes::ld32(bytes.data(), vtxdata::kEndOffset);
    const int first = file * StatusTableBase::kSlotsPerFile;
    // Offset 0 means no row, so file 0 holds 1 to 499, while file 1 holds 500 to 999. These bounds
    // also keep end - begin below 500, so each slot address computed below stays inside the
    // buffer.
    if (begin < std::max(first, 1) || end < begin || end >= first + StatusTableBase::kSlotsPerFile) return false;
    for (int offset = begin; offset <= end; ++offset) {
        // Slots count from begin, not from the file's first offset: with begin 1, offset 3 is the
        // third slot, at 12 + 2 * slotBytes.
        const uint8_t* slot = bytes.data() + vtxdata::kSlots + static_cast<size_t>(offset - begin) * slotBytes;
        if (slot[vtxslot::kDeleted] != 0) continue;
        out.rows.push_back({offset, std::vector<uint8_t>(slot, slot + slotBytes)});
    }
    return true;
}

}  // namespace

const char* statusTableReadName(StatusTableRead read)
{
    switch (read) {
    case StatusTableRead::Copied: return "copied";
    case StatusTableRead::Absent: return "absent";
    case StatusTableRead::BeingMade: return "being made";
    case StatusTableRead::Truncated: return "truncated";
    case StatusTableRead::Invalid: return "invalid";
    case StatusTableRead::Busy: return "busy";
    }
    return "?";
}

// Until the info has been copied every field reads as 0. The offset must leave four bytes inside
// kBytes.
int32_t StatusTableCopy::infoField(size_t at) const { return vtxbytes::ld32(info.data(), at); }

bool vtxSharedLockWithin(int fd, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::chrono::milliseconds pause(1);
    for (;;) {
        if (vtxRecordLock(fd, F_RDLCK, false)) return true;
        // These two codes mean another process holds a conflicting lock; any other error would not
        // pass with waiting, so it ends the attempt at once.
        if (errno != EAGAIN && errno != EACCES) return false;
        // Checked after a try, so a bound of 0 still gets one attempt. The pauses run 1, 2, 4, 8,
        // 16, then 20 ms, and the last one may overrun the deadline.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

StatusTableCopy copyStatusTable(const std::string& baseName, size_t slotBytes, std::chrono::milliseconds lockBound)
{
    StatusTableCopy out;
    Fd info(::shm_open(plexorShmName(baseName + "INFOFILE").c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (info.fd < 0) return out;
    const long long infoSize = sizeOf(info.fd);
    if (infoSize == 0) {
        out.read = StatusTableRead::BeingMade;
        return out;
    }
    // A size of -1, from a failed fstat or an object that is not a plain file, ends up here too.
    if (infoSize != static_cast<long long>(vtxinfo::kBytes)) {
        out.read = StatusTableRead::Truncated;
        return out;
    }
    // The writer makes its lock file after the info.
    Fd lock(::open(plexorPath("/dev/shm/" + baseName + "LOCKID").c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (lock.fd < 0) {
        // Only a lock file that does not exist counts as being made; other refusals, such as a
        // link in its place, read as absent.
        out.read = errno == ENOENT ? StatusTableRead::BeingMade : StatusTableRead::Absent;
        return out;
    }
    if (!vtxSharedLockWithin(lock.fd, lockBound)) {
        out.read = StatusTableRead::Busy;
        return out;
    }
    out.read = StatusTableRead::Copied;
    // With slots of 100 bytes this is 12 + 500 * 100 + 4 = 50016.
    const size_t fileBytes = vtxdata::kSlots + StatusTableBase::kSlotsPerFile * slotBytes + 4;
    // The size check above ran without the lock, so copyExact measures the info again now that the
    // lock is held.
    if (!copyExact(info.fd, vtxinfo::kBytes, out.info.data())) {
        out.read = StatusTableRead::Truncated;
    } else {
        const int files = out.infoField(vtxinfo::kNumberofFiles);
        // The count drives the loop and the slot arithmetic assumes 500 slots a file, so both are
        // checked before a data file is opened.
        if (out.infoField(vtxinfo::kSizeOfTable) != StatusTableBase::kSlotsPerFile || files < 0 ||
            files > StatusTableBase::kFiles) {
            out.read = StatusTableRead::Invalid;
        } else {
            for (int f = 0; f < files && out.read == StatusTableRead::Copied; ++f)
                if (!copyDataFile(plexorShmName(baseName + std::to_string(f)), f, slotBytes, fileBytes, out))
                    out.read = StatusTableRead::Truncated;
        }
    }
    vtxRecordLock(lock.fd, F_UNLCK, false);
    // Rows of the files copied before the failure are dropped, so a caller gets the whole table or
    // no rows.
    if (out.read != StatusTableRead::Copied) out.rows.clear();
    return out;
}

bool vtxPlexorRunning(int32_t& startTime, int32_t& stateId)
{
    Fd lock(::open(plexorPath(vtxstatus::kPlexorStatusLock).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (lock.fd < 0) return false;
    struct flock f {};
    f.l_type = F_RDLCK;
    f.l_whence = SEEK_SET;
    f.l_start = 0;
    // Asked as a read lock, so only another process's write lock conflicts. The kernel answers in
    // f itself: l_type becomes F_UNLCK when nothing stands in the way.
    f.l_len = 1;
    // F_GETLK asks without taking: a reader never holds off the owner.
    if (::fcntl(lock.fd, F_GETLK, &f) != 0 || f.l_type == F_UNLCK) return false;
    Fd file(::shm_open(plexorShmName(vtxstatus::kPlexorStatusFile).c_str(), O_RDONLY | O_CLOEXEC, 0));
    if (file.fd < 0) return false;
    std::array<uint8_t, vtxstatus::kBytes> bytes{};
    // Both outputs are set only after a full read; on false they keep the caller's values.
    if (::pread(file.fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return false;
    startTime = vtxbytes::ld32(bytes.data(), vtxstatus::kCreationTime);
    stateId = vtxbytes::ld32(bytes.data(), vtxstatus::kStateId);
    return true;
}
