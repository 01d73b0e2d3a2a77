/*
 * Makes a lock between processes out of byte 0 of a lock file, taken exclusively by the writer and
 * shared by readers. The writer opens the file on construction; a reader that could not open it
 * tries again on each later call and, until that works, gets 0 as if the call had succeeded, with
 * no lock behind it. The timed guard at the end builds its wait on acquire() and tryacquire().
 */
#include "serviceability/pi/pbase/ProcessMutex.h"

#include "platform/DebugLog.h"

#include <ace/File_Lock.h>
#include <ace/OS_NS_sys_time.h>
#include <ace/Time_Value.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

ACE_RWX_Process_Mutex::ACE_RWX_Process_Mutex(const char* name, bool isWriter, int flags, int perms,
                                             int unlinkFlag)
    : isWriter_(isWriter), m_sFileName(name != nullptr ? name : "")
{
    if (isWriter_) {
        // Never through a link placed at the name.
        auto lock = std::make_unique<ACE_File_Lock>(m_sFileName.c_str(), flags | O_NOFOLLOW | O_CLOEXEC,
                                                    static_cast<mode_t>(perms), unlinkFlag != 0);
        // A failed open leaves the pointer empty, which tryacquire() and acquire() report as
        // EBADF.
        if (lock->get_handle() != ACE_INVALID_HANDLE) m_pLock_ = std::move(lock);
        return;
    }
    set_last_errorno(0);
    if (!openForReader())
        debug_significant(
            "****[IMPORTANT DEBUG INFO] just because writer has nerver run once, the ACE_FILE_LOCK file (%s) is "
            "not there yet.\n",
            m_sFileName.c_str());
}

ACE_RWX_Process_Mutex::~ACE_RWX_Process_Mutex() = default;

bool ACE_RWX_Process_Mutex::openForReader()
{
    if (::access(m_sFileName.c_str(), F_OK) != 0) return false;
    // There is no O_CREAT, so a reader does not create the file and the mode has no effect.
    auto lock = std::make_unique<ACE_File_Lock>(m_sFileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC,
                                                static_cast<mode_t>(0444), false);
    if (lock->get_handle() == ACE_INVALID_HANDLE) return false;
    m_pLock_ = std::move(lock);
    debug_significant(
        "****[IMPORTANT DEBUG INFO] reader side just get the chance to open after access ACE_FILE_LOCK file is "
        ":%s \n",
        m_sFileName.c_str());
    return true;
}

bool ACE_RWX_Process_Mutex::open_ace_file_lock()
{
    if (isWriter_ || m_pLock_) return true;
    set_last_errorno(0);
    return openForReader();
}

int ACE_RWX_Process_Mutex::tryacquire()
{
    if (!isWriter_ && !open_ace_file_lock()) return 0;
    if (!m_pLock_) {
        errno = EBADF;
        return -1;
    }
    int rc = isWriter_ ? m_pLock_->tryacquire_write(SEEK_SET, 0, 1) : m_pLock_->tryacquire_read(SEEK_SET, 0, 1);
    // A range held elsewhere comes back as EACCES or EAGAIN; one code for both lets wait() tell a
    // busy lock, worth another try, from a real error.
    if (rc == -1 && (errno == EACCES || errno == EAGAIN)) errno = EBUSY;
    return rc;
}

int ACE_RWX_Process_Mutex::acquire()
{
    if (!isWriter_ && !open_ace_file_lock()) return 0;
    if (!m_pLock_) {
        errno = EBADF;
        return -1;
    }
    return isWriter_ ? m_pLock_->acquire_write(SEEK_SET, 0, 1) : m_pLock_->acquire_read(SEEK_SET, 0, 1);
}

int ACE_RWX_Process_Mutex::release()
{
    if (!isWriter_ && !open_ace_file_lock()) return 0;
    if (!m_pLock_) return -1;
    return m_pLock_->release(SEEK_SET, 0, 1);
}

// The writer blocks without regard to the deadline. A reader tries at least once, then pauses 1,
// 2, 4, 8, 16 and from there on 20 ms between tries.
template <>
int ACE_TimedGuardBase<ACE_RWX_Process_Mutex>::wait(ACE_Time_Value& deadline)
{
    if (lock_->isWriter()) {
        owner_ = lock_->acquire();
        return owner_;
    }
    // A reader never holds off the writer by queueing behind it, and never
    // waits past its deadline: the try-once form, again, until then.
    std::chrono::milliseconds pause(1);
    for (;;) {
        owner_ = lock_->tryacquire();
        if (owner_ == 0 || errno != EBUSY) return owner_;
        if (ACE_OS::gettimeofday() >= deadline) return owner_;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

template <>
int ACE_TimedGuardBase<ACE_RWX_Process_Mutex>::wait(long milliseconds)
{
    ACE_Time_Value deadline = ACE_OS::gettimeofday();
    if (deadline == ACE_Time_Value::zero) deadline.set(-1, 0);
    // 1500 ms becomes 1 s and 500000 microseconds.
    deadline += ACE_Time_Value(milliseconds / 1000, (milliseconds % 1000) * 1000);
    return wait(deadline);
}
