#pragma once
// The status tables' process lock: a record lock on byte 0 of a lock file,
// exclusive for the writer (who made the file and removes it) and shared
// for readers. Record locks belong to the process, not to a thread.

#include <string>

class vtxdbFileLock {
public:
    ~vtxdbFileLock();
    vtxdbFileLock(const vtxdbFileLock&) = delete;
    vtxdbFileLock& operator=(const vtxdbFileLock&) = delete;

    bool m_FileCreated = false;
    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }

private:
    friend class mmfInfo;
    vtxdbFileLock() = default;
    int m_fd = -1;
    std::string m_path;
};

// A record lock of byte 0, length 1 (F_WRLCK, F_RDLCK or F_UNLCK), waiting
// or not; interrupted waits go on.
bool vtxRecordLock(int fd, short type, bool wait);

// The lock operations of the info file's class.
class mmfInfo {
public:
    // Writer: creates the lock file (a stale one of an earlier run is
    // replaced; a link is never followed); null on failure.
    static vtxdbFileLock* vtxdbCreateLock(const char* path);
    // Reader: opens an existing lock file read-only; null on failure.
    static vtxdbFileLock* vtxdbOpenLock(const char* path);
    static bool vtxdbLock(vtxdbFileLock* lock);
    static bool vtxdbUnlock(vtxdbFileLock* lock);
    static void vtxdbCloseLock(vtxdbFileLock*& lock);
};
