#pragma once
// The process-wide writer of local syslog records of the alarm code. Every
// record goes out at facility local7 under one lock, the text passed as data,
// to the installation's log socket (<root>/dev/log) when there is one, else
// to the system's. A socket whose reader has fallen behind never holds the
// writing thread: what it cannot take is lost, and the count of it goes out
// with the next record it takes.

#include <mutex>
#include <string>

// Sees every local record before it goes to syslog (tests install one).
class SysLogObserver {
public:
    virtual ~SysLogObserver() = default;
    virtual void logged(int priority, const char* text) = 0;
};

class SysLogLogging {
public:
    static SysLogLogging& instance();
    // A writer to the socket at that path (the process's own is instance()).
    explicit SysLogLogging(std::string socketPath);
    ~SysLogLogging();
    SysLogLogging(const SysLogLogging&) = delete;
    SysLogLogging& operator=(const SysLogLogging&) = delete;

    // One record at local7 with the severity's low three bits.
    void write(int severity, const char* text);
    // Takes the writer lock for a caller that writes several records.
    std::mutex& mutex() { return mMutex; }

    static void setObserver(SysLogObserver* observer);

private:
    bool send(int priority, const char* text);

    std::mutex mMutex;
    SysLogObserver* mObserver = nullptr;
    std::string mPath;
    std::string mTag;
    int mFd = -1;
    unsigned long mLost = 0;
};
