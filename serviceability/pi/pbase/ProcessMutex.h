#pragma once
// A reader/writer lock between processes: a POSIX record lock on byte 0 of a
// small lock file. The writer creates the file and locks it exclusively; a
// reader locks it shared and copes with a file no writer has made yet. Record
// locks belong to the process: threads of one process do not exclude each
// other through it.

#include <memory>
#include <string>

class ACE_File_Lock;
class ACE_Time_Value;

class ACE_RWX_Process_Mutex {
public:
    // A writer opens (and creates) the file at once with flags and perms; a
    // reader opens it read-only when it exists, later otherwise.
    ACE_RWX_Process_Mutex(const char* name, bool isWriter, int flags, int perms, int unlinkFlag);
    ~ACE_RWX_Process_Mutex();
    ACE_RWX_Process_Mutex(const ACE_RWX_Process_Mutex&) = delete;
    ACE_RWX_Process_Mutex& operator=(const ACE_RWX_Process_Mutex&) = delete;

    // True for a writer or once the file lock is open.
    bool open_ace_file_lock();
    // 0 granted, -1 refused (errno EBUSY when another process holds it). A
    // reader without a lock file gets 0 with nothing locked.
    int tryacquire();
    // Waits until granted (F_SETLKW); -1 with errno when the system refuses.
    int acquire();
    int release();

    bool isWriter() const { return isWriter_; }
    bool hasFileLock() const { return m_pLock_ != nullptr; }
    const std::string& fileName() const { return m_sFileName; }

private:
    bool openForReader();

    bool isWriter_;
    std::unique_ptr<ACE_File_Lock> m_pLock_;
    std::string m_sFileName;
};

// Holds the lock for one scope; owner_ is -1 while nothing is held.
template <class Lock>
class ACE_TimedGuardBase {
public:
    explicit ACE_TimedGuardBase(Lock& lock) : lock_(&lock) {}
    ACE_TimedGuardBase(Lock& lock, int owner) : lock_(&lock), owner_(owner) {}
    virtual ~ACE_TimedGuardBase() { releaseHeld(); }
    ACE_TimedGuardBase(const ACE_TimedGuardBase&) = delete;
    ACE_TimedGuardBase& operator=(const ACE_TimedGuardBase&) = delete;

    // A writer's request waits until it is granted or refused; a reader's
    // is tried again until the deadline (-1 with errno EBUSY after it).
    int wait(long milliseconds);
    virtual int wait(ACE_Time_Value& deadline);

    bool lockExist() const { return lock_->hasFileLock(); }
    int owner() const { return owner_; }

protected:
    void releaseHeld()
    {
        if (owner_ == -1) return;
        owner_ = -1;
        if (lock_->isWriter() || lock_->open_ace_file_lock()) lock_->release();
    }

    Lock* lock_;
    int owner_ = -1;
};

template <class Lock>
class ACE_TimedGuard : public ACE_TimedGuardBase<Lock> {
public:
    using ACE_TimedGuardBase<Lock>::ACE_TimedGuardBase;
    ~ACE_TimedGuard() override = default;
};

template <>
int ACE_TimedGuardBase<ACE_RWX_Process_Mutex>::wait(long milliseconds);
template <>
int ACE_TimedGuardBase<ACE_RWX_Process_Mutex>::wait(ACE_Time_Value& deadline);

using PIProcessGuard = ACE_TimedGuard<ACE_RWX_Process_Mutex>;
