#include "serviceability/pi/pbase/AppCrashCheck.h"

#include "Sdl/runtime/PlexorRoot.h"
#include "platform/DebugLog.h"
#include "serviceability/pi/pbase/ShmBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>


void piEnsureParentFolders(const std::string& path)
{
    for (size_t i = path.find('/', 1); i != std::string::npos; i = path.find('/', i + 1))
        ::mkdir(path.substr(0, i).c_str(), 0750);
}

AppCrashCheckBase::AppCrashCheckBase(const std::string& name, bool isWriter)
    : m_bWriter(isWriter), m_sMutexName(plexorPath(name) + "_crash_checker")
{
    set_last_errorno(0);
    debug_significant("[IMPORTANT INFO]  AppCrashCheckBase::AppCrashCheckBase() the RW_Process_Mutex is :%s\n",
                      m_sMutexName.c_str());
    if (m_bWriter) piEnsureParentFolders(m_sMutexName);
    m_pRWProcessMutex =
        std::make_unique<ACE_RWX_Process_Mutex>(m_sMutexName.c_str(), m_bWriter, O_RDWR | O_CREAT, 0666, 0);
    if (!m_bWriter) return;
    if (m_pRWProcessMutex->acquire() == 0) {
        debug_error("[IMPORTANT INFO] AppCrashCheckBase::AppCrashCheckBase() acquire lock successed.");
    } else {
        debug_error("AppCrashCheckBase::AppCrashCheckBase() acquire lock failed.");
        m_bWriterAcquireFailed = true;
    }
}

AppCrashCheckBase::~AppCrashCheckBase()
{
    if (m_bWriter && m_pRWProcessMutex) m_pRWProcessMutex->release();
    m_pRWProcessMutex.reset();
}

ExAppCrashCheck::ExAppCrashCheck(const std::string& name, bool isWriter)
    : AppCrashCheckBase(name, isWriter), m_sMmfFileName(plexorPath(name) + "_crash_checker_mmf")
{
    struct timeval now {};
    ::gettimeofday(&now, nullptr);
    m_tvStartTime = static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

ExAppCrashCheck::~ExAppCrashCheck()
{
    std::lock_guard<std::recursive_mutex> lock(m_pAppSharedInfoMutex);
    dropMapping();
    if (m_bCreated) {
        ::unlink(m_sMmfFileName.c_str());
        m_bCreated = false;
    }
}

void ExAppCrashCheck::dropMapping()
{
    if (m_pAppSharedInfo != nullptr) ::munmap(m_pAppSharedInfo, picrash::kFileSize);
    m_pAppSharedInfo = nullptr;
}

bool ExAppCrashCheck::WriterSideCheck_WriterCrash()
{
    std::lock_guard<std::recursive_mutex> lock(m_pAppSharedInfoMutex);
    bool crashed = false;
    int fd = ::open(m_sMmfFileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) {
        debug_error("[IMPORTANT INFO]WriterSideCheck() open existing flag_check_mmf left from last run.");
        // Taken over only as a regular file of our own user, never through a link.
        fd = ::open(m_sMmfFileName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
            ::close(fd);
            fd = -1;
        }
        crashed = true;
    }
    if (fd < 0) {
        debug_error("[ERROR] WriterSideCheck_WriterCrash() open flag_check_mmf failed!!!");
        return false;
    }
    m_bCreated = true;
    debug_error("[IMPORTANT INFO]ExAppCrashCheck::WriterSideCheck() create/open flag_check_mmf successed!!!");
    if (::ftruncate(fd, picrash::kFileSize) != 0) {
        debug_error("[ERROR] WriterSideCheck_WriterCrash() ftruncate crash_check_mmf failed!!!");
        ::close(fd);
        return false;
    }
    dropMapping();
    void* p = ::mmap(nullptr, picrash::kFileSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        debug_error("[ERROR] WriterSideCheck_WriterCrash() map flag_check_mmf failed!!!");
        ::close(fd);
        return false;
    }
    m_pAppSharedInfo = static_cast<unsigned char*>(p);
    pishm::st32(m_pAppSharedInfo, picrash::kPid, static_cast<uint32_t>(::getpid()));
    pishm::st32(m_pAppSharedInfo, picrash::kHeartBeat, 1);
    pishm::st32(m_pAppSharedInfo, picrash::kWriterAcquireFailed, m_bWriterAcquireFailed ? 1 : 0);
    ::close(fd);
    ++m_nOpenTimes;
    m_bCrashedLastTime = crashed;
    return crashed;
}

bool ExAppCrashCheck::isWriterCrashed(bool skipExistence)
{
    std::lock_guard<std::recursive_mutex> lock(m_pAppSharedInfoMutex);
    if (m_bWriter) return m_nOpenTimes > 0 ? m_bCrashedLastTime : WriterSideCheck_WriterCrash();
    return ReaderSideCheck_WriterCrash(false, skipExistence);
}

bool ExAppCrashCheck::mapForReading()
{
    int fd = ::open(m_sMmfFileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        debug_significant("ExAppCrashCheck::ReaderSideCheck_OpenMMF(%s) crash_check_mmf doesn't exist!!!",
                          m_sMmfFileName.c_str());
        return false;
    }
    dropMapping();
    // A file the writer has not sized yet is no mapping: touching its bytes
    // would fault.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(picrash::kFileSize)) {
        ::close(fd);
        return false;
    }
    void* p = ::mmap(nullptr, picrash::kFileSize, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (p == MAP_FAILED) {
        debug_error("[ERROR] ReaderSideCheck_OpenMMF() map crash_check_mmf failed!!!");
        return false;
    }
    m_pAppSharedInfo = static_cast<unsigned char*>(p);
    if (m_nOpenTimes++ == 0)
        debug_significant("ExAppCrashCheck::ReaderSideCheck_OpenMMF(%s) FIRST TIME TO OPEN!!!",
                          m_sMmfFileName.c_str());
    m_nWriterPID = static_cast<int>(pishm::ld32(m_pAppSharedInfo, picrash::kPid));
    m_nHeartBeat = pishm::ld32(m_pAppSharedInfo, picrash::kHeartBeat);
    return true;
}

bool ExAppCrashCheck::crashFileExists()
{
    int fd = ::open(m_sMmfFileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        debug_significant("ExAppCrashCheck::ReaderSideCheck_OpenMMF(%s) crash_check_mmf doesn't exist!!!",
                          m_sMmfFileName.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

bool ExAppCrashCheck::ReaderSideCheck_OpenMMF(bool existenceOnly)
{
    std::lock_guard<std::recursive_mutex> lock(m_pAppSharedInfoMutex);
    return existenceOnly ? crashFileExists() : mapForReading();
}

STATUS_Process ExAppCrashCheck::runningStatus(int& lastWriterPid)
{
    if (m_pAppSharedInfo != nullptr)
        dropMapping();
    else
        debug_significant("AppCrashCheckBase::isWriterRunning(%s) reader try 1st time to open crash_check_mmf",
                          m_sMmfFileName.c_str());
    if (!mapForReading()) {
        debug_significant("AppCrashCheckBase::isWriterRunning(%s) m_pAppSharedInfo==NULL, writer is not running now!!!",
                          m_sMmfFileName.c_str());
        return SEE_NOT_RUNNING;
    }
    const int pid = static_cast<int>(pishm::ld32(m_pAppSharedInfo, picrash::kPid));
    const int last = lastWriterPid;
    lastWriterPid = pid;
    if (pid == ::getpid()) return SEE_RUNNING_MESELF;
    if (m_pRWProcessMutex->tryacquire() == -1) {
        if (pid == last) {
            debug_trace("AppCrashCheckBase::isWriterRunning(%s) writer(%ld) is holding the lock!",
                        m_sMmfFileName.c_str(), static_cast<long>(pid));
            return SEE_RUNNING_CONTINUOUS;
        }
        debug_significant("AppCrashCheckBase::isWriterRunning(%s) writer rebooted from (%ld) to (%ld)!!!",
                          m_sMmfFileName.c_str(), static_cast<long>(last), static_cast<long>(pid));
        return SEE_REBOOTED;
    }
    m_pRWProcessMutex->release();
    debug_significant("AppCrashCheckBase::isWriterRunning(%s) writer(%ld) does not holding the lock and not running!",
                      m_sMmfFileName.c_str(), static_cast<long>(pid));
    return SEE_NOT_RUNNING;
}

STATUS_Process ExAppCrashCheck::isWriterRunning(int& lastWriterPid)
{
    if (m_bWriter) return SEE_RUNNING_MESELF;
    std::lock_guard<std::recursive_mutex> lock(m_pAppSharedInfoMutex);
    return runningStatus(lastWriterPid);
}

bool ExAppCrashCheck::ReaderSideCheck_WriterCrash(bool checkRunning, bool skipExistence)
{
    std::lock_guard<std::recursive_mutex> lock(m_pAppSharedInfoMutex);
    if (checkRunning) {
        if (m_bWriter) return false;
        int pid = m_nWriterPID;
        const STATUS_Process status = runningStatus(pid);
        if (status != SEE_NOT_RUNNING) return false;
    } else if (skipExistence) {
        return false;
    }
    return crashFileExists();
}

void ExAppCrashCheck::addHeartBeat()
{
    std::lock_guard<std::recursive_mutex> lock(m_pAppSharedInfoMutex);
    if (m_bWriter && m_pAppSharedInfo != nullptr) pishm::add32(m_pAppSharedInfo, picrash::kHeartBeat, 1);
}

uint32_t ExAppCrashCheck::heartBeat()
{
    std::lock_guard<std::recursive_mutex> lock(m_pAppSharedInfoMutex);
    if (m_pAppSharedInfo == nullptr && (m_bWriter || !mapForReading())) return 0;
    m_nHeartBeat = pishm::ld32(m_pAppSharedInfo, picrash::kHeartBeat);
    return m_nHeartBeat;
}
