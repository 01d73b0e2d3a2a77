/*
 * Builds a lock between processes from fcntl record locks on a file. m_FileCreated decides the
 * role: the creator locks exclusively and unlinks the file at the end, while an opener shares the
 * lock and leaves the file in place. Locks come from vtxdbCreateLock or vtxdbOpenLock and go back
 * through vtxdbCloseLock. The kernel drops a process's record locks when it ends, or when it
 * closes any descriptor of that file.
 */
#include "VTXDCAccess/VtxFileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "VTXDCAccess/VtxTrace.h"

namespace {

}  // namespace

bool vtxRecordLock(int fd, short type, bool wait)
{
    struct flock f {};
    f.l_type = type;
    f.l_whence = SEEK_SET;
    f.l_start = 0;
    // The file may stay empty, since a record lock can cover bytes past the end.
    f.l_len = 1;
    for (;;) {
        if (::fcntl(fd, wait ? F_SETLKW : F_SETLK, &f) == 0) return true;
        // Other errors leave errno for the caller; vtxSharedLockWithin uses it to tell a busy lock
        // from a failed call.
        if (errno != EINTR) return false;
    }
}

namespace {

// Errors are swallowed here because the open that follows fails and reports them. A directory that
// already exists keeps its mode; of newly made ones only the innermost is set to 0750.
void makeParent(const std::string& path)
{
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    if (parent.empty() || std::filesystem::exists(parent, ec)) return;
    std::filesystem::create_directories(parent, ec);
    std::filesystem::permissions(parent, std::filesystem::perms(0750), ec);
}

}  // namespace

vtxdbFileLock::~vtxdbFileLock()
{
    if (m_fd >= 0) {
        // Unlinked only with an open descriptor: after a failed create the file at this path is
        // not this object's to remove.
        if (m_FileCreated) ::unlink(m_path.c_str());
        ::close(m_fd);
    }
}

vtxdbFileLock* mmfInfo::vtxdbCreateLock(const char* path)
{
    auto* lock = new vtxdbFileLock;
    lock->m_FileCreated = true;
    lock->m_path = path != nullptr ? path : "";
    makeParent(lock->m_path);
    // O_EXCL refuses a file that is already there instead of sharing it. A write lock needs a
    // descriptor open for writing, hence O_RDWR; readers manage with O_RDONLY.
    int fd = ::open(lock->m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        // Left by a writer that did not end normally: only a plain file is
        // replaced, and unlink never follows a link.
        struct stat st {};
        if (::lstat(lock->m_path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) &&
            ::unlink(lock->m_path.c_str()) == 0)
            fd = ::open(lock->m_path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    if (fd < 0) {
        // Saved because the first trace may change errno before the second prints it.
        const int e = errno;
        DBTRACE(vtxtrace::kError, "vtxdbFileLock::create: lock file creation failed %s errno %d", lock->m_path.c_str(), e);
        DBTRACE(vtxtrace::kError, "Problem creating mutex %s. errno=%d", lock->m_path.c_str(), e);
        DBTRACE(vtxtrace::kDetailed, "vtxdb createLock hMutex = %x, lockNmae=%s", 0u, lock->m_path.c_str());
        delete lock;
        return nullptr;
    }
    lock->m_fd = fd;
    DBTRACE(vtxtrace::kDetailed, "vtxdb createLock hMutex = %x, lockNmae=%s",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(lock)), lock->m_path.c_str());
    return lock;
}

vtxdbFileLock* mmfInfo::vtxdbOpenLock(const char* path)
{
    auto* lock = new vtxdbFileLock;
    lock->m_path = path != nullptr ? path : "";
    // Checked apart from the open so that the trace tells a missing file from one that cannot be
    // opened. When it is missing, m_fd stays -1 and the common failure path below runs.
    const int rval = ::access(lock->m_path.c_str(), F_OK);
    if (rval != 0) {
        DBTRACE(vtxtrace::kError, "vtxdbFileLock::open: lock file checking failed %s rval= %d errno %d",
                lock->m_path.c_str(), rval, errno);
    } else {
        lock->m_fd = ::open(lock->m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (lock->m_fd < 0)
            DBTRACE(vtxtrace::kError, "vtxdbFileLock::open: File RD creation failed %s errno %d", lock->m_path.c_str(),
                    errno);
    }
    if (lock->m_fd < 0) {
        DBTRACE(vtxtrace::kError, "openLock:Problem creating mutex %s. errno=%d", lock->m_path.c_str(), errno);
        delete lock;
        return nullptr;
    }
    DBTRACE(vtxtrace::kDetailed, "vtxdb openLock hMutex = %x, lockNmae=%s",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(lock)), lock->m_path.c_str());
    return lock;
}

bool mmfInfo::vtxdbLock(vtxdbFileLock* lock)
{
    if (lock == nullptr) return false;
    // Waits without a time limit until the lock is granted.
    if (vtxRecordLock(lock->m_fd, lock->m_FileCreated ? F_WRLCK : F_RDLCK, true)) return true;
    if (lock->m_FileCreated)
        DBTRACE(vtxtrace::kError, "vtxdbFileLock::lock:  acquire failed %x errno %d",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(lock)), errno);
    else
        DBTRACE(vtxtrace::kError, "vtxdbFileLock::lock: acquire_read failed %x errno %d",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(lock)), errno);
    return false;
}

bool mmfInfo::vtxdbUnlock(vtxdbFileLock* lock)
{
    if (lock == nullptr) return false;
    if (vtxRecordLock(lock->m_fd, F_UNLCK, false)) return true;
    DBTRACE(vtxtrace::kError, "vtxdbFileLock: release failed errno = %d", errno);
    return false;
}

// Clears the caller's pointer, so closing twice is harmless. For the writer, this also removes the
// lock file.
void mmfInfo::vtxdbCloseLock(vtxdbFileLock*& lock)
{
    DBTRACE(vtxtrace::kDetailed, "vtxdbFileLock deleted hMutex: %x",
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(lock)));
    delete lock;
    lock = nullptr;
}
