#pragma once
// Tells a category's readers whether its writer runs, ended normally, crashed
// or was restarted. The writer holds the crash lock file locked for its whole
// life and keeps a 20-byte crash-check file while it runs; it removes the
// file when it ends normally. Paths resolve under the installation root.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "serviceability/pi/pbase/ProcessMutex.h"

// The crash-check file, field by field.
namespace picrash {
constexpr unsigned kPid = 0;
constexpr unsigned kHeartBeat = 4;
constexpr unsigned kStartTime = 8;  // seconds and microseconds, never written
constexpr unsigned kWriterAcquireFailed = 16;
constexpr unsigned kFileSize = 20;
}  // namespace picrash

// Makes the folders above a file that are missing (0750).
void piEnsureParentFolders(const std::string& path);

enum STATUS_Process {
    SEE_NOT_RUNNING = 0,
    SEE_RUNNING_CONTINUOUS = 1,
    SEE_RUNNING_MESELF = 2,
    SEE_REBOOTED = 3,
    SEE_CRASHED = 4,
    SEE_ERROR = 5,
};

class AppCrashCheckBase {
public:
    // name: the category's lock name ("/dev/shm/Category_<C>_Mutex").
    AppCrashCheckBase(const std::string& name, bool isWriter);
    virtual ~AppCrashCheckBase();
    AppCrashCheckBase(const AppCrashCheckBase&) = delete;
    AppCrashCheckBase& operator=(const AppCrashCheckBase&) = delete;

    bool isWriter() const { return m_bWriter; }
    bool writerAcquireFailed() const { return m_bWriterAcquireFailed; }
    const std::string& mutexName() const { return m_sMutexName; }

protected:
    bool m_bWriter;
    std::string m_sMutexName;  // resolved path of the crash lock file
    std::unique_ptr<ACE_RWX_Process_Mutex> m_pRWProcessMutex;
    bool m_bWriterAcquireFailed = false;
};

class ExAppCrashCheck : public AppCrashCheckBase {
public:
    ExAppCrashCheck(const std::string& name, bool isWriter);
    ~ExAppCrashCheck() override;

    // Writer: creates (or takes over) the crash-check file; true when it was
    // left by a writer that crashed.
    bool WriterSideCheck_WriterCrash();
    bool isWriterCrashed(bool skipExistence);
    STATUS_Process isWriterRunning(int& lastWriterPid);
    virtual bool ReaderSideCheck_WriterCrash(bool checkRunning, bool skipExistence);
    bool ReaderSideCheck_OpenMMF(bool existenceOnly);

    // Writer: adds 1 to the heartbeat of the file, atomically.
    void addHeartBeat();
    // The heartbeat in the mapped file (a reader maps it first), 0 without one.
    uint32_t heartBeat();

    std::recursive_mutex& mutex() { return m_pAppSharedInfoMutex; }
    const std::string& mmfFileName() const { return m_sMmfFileName; }
    int writerPid() const { return m_nWriterPID; }
    bool crashedLastTime() const { return m_bCrashedLastTime; }

private:
    // Maps the crash-check file read-only when it holds its 20 bytes.
    bool mapForReading();
    void dropMapping();
    // Steps of the running test shared by isWriterRunning and the reader's
    // crash check (the caller holds the mutex).
    STATUS_Process runningStatus(int& lastWriterPid);
    bool crashFileExists();

    bool m_bCreated = false;
    bool m_bCrashedLastTime = false;
    int m_nOpenTimes = 0;
    std::string m_sMmfFileName;
    unsigned char* m_pAppSharedInfo = nullptr;
    int m_nWriterPID = 0;
    int64_t m_tvStartTime = 0;
    uint32_t m_nHeartBeat = 0;
    std::recursive_mutex m_pAppSharedInfoMutex;
};
