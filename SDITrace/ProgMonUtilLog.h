#pragma once
// The program and thread monitor log: one text file per process run that
// records the program's start and stop and every thread that records its
// own start and end, in a numbered set of files kept by an index.

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

struct ProgLogRec {
    unsigned pid = 0;       // kernel thread id
    time_t time = 0;        // start second
    char name[64] = {};
    ProgLogRec* next = nullptr;
};

class ProgMonUtilLog {
public:
    static void internalOpenMonitorFile(const char* directory, const char* programName, unsigned numFiles,
                                        unsigned nodeId, unsigned appId);
    static void logProgramStartedEvent(const char* name);
    static void logThreadStartedEvent(const char* name);
    static void logThreadEndedEvent(const char* name);
    static void logProgramStoppedEvent();
    // Writes the time stamp of the second (of now, with milliseconds, for 0)
    // and returns the second.
    static long logTimestamp(long seconds);
    static void internalGetModuleBaseName(char* out, int size);
    static void enableTrace();
    static void disableTrace();
    static bool isTraceEnabled() { return traceEnabled; }
    static void dumpModuleList() {}

    // Closes the log and the index and forgets the thread list, so that a
    // new run can be opened (process end and tests).
    static void internalCloseMonitorFile();
    static const char* monitorFilePath() { return mMonitorFilePath; }

private:
    friend class ProgramMonitor;
    static void openResolved(std::string dir, const char* programName, unsigned numFiles, unsigned nodeId,
                             unsigned appId);
    static void writeLocked(const char* text);

    static FILE* mMonitorFileStream;
    static FILE* mIndexFileStream;
    static bool traceEnabled;
    static std::mutex mLogMutex;
    static ProgLogRec ProgLogRecs;
    static ProgLogRec* pLastRec;
    static char mMonitorFilePath[1024];
    static char mProgramName[1024];
};

class ProgramMonitor {
public:
    // directory is taken under the installation root; unused plays no part.
    ProgramMonitor(const char* directory, bool trace, int unused, const char* programName, unsigned numFiles,
                   unsigned nodeId, unsigned appId);
    ~ProgramMonitor();
    ProgramMonitor(const ProgramMonitor&) = delete;
    ProgramMonitor& operator=(const ProgramMonitor&) = delete;

    bool isTraceEnabled() { return ProgMonUtilLog::isTraceEnabled(); }
    void enableTrace() { ProgMonUtilLog::enableTrace(); }
    void disableTrace() { ProgMonUtilLog::disableTrace(); }
};

// Created at the top of a thread's body: records its start and its end.
class ThreadMonitor {
public:
    ThreadMonitor(const char* name, bool log);
    ~ThreadMonitor();
    ThreadMonitor(const ThreadMonitor&) = delete;
    ThreadMonitor& operator=(const ThreadMonitor&) = delete;

private:
    char threadName[1024];
    bool logToTrace;
};
