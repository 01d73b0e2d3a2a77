#pragma once
// The process-wide writer of local syslog records of the alarm code. Every
// record goes out at facility local7 under one lock, the text passed as data,
// to the installation's log socket (<root>/dev/log) when there is one, else
// to the system's.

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

    // One record at local7 with the severity's low three bits.
    void write(int severity, const char* text);
    // Takes the writer lock for a caller that writes several records.
    std::mutex& mutex() { return mMutex; }

    static void setObserver(SysLogObserver* observer);

private:
    SysLogLogging();
    ~SysLogLogging();

    std::mutex mMutex;
    SysLogObserver* mObserver = nullptr;
    std::string mPath;
    std::string mTag;
    int mFd = -1;
};
