#pragma once
// The counter library's own trace file: "<temp dir>/PIFileTrace_<date and
// time>_<pid>.txt", a new file at the first line of each calendar day. A file
// that cannot be opened ends file tracing for the life of the object.

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

struct PITraceTime {
    long year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, usec = 0;
};
using PITraceClock = std::function<PITraceTime()>;

class FileTrace {
public:
    // The process's file, under the system's temporary folder.
    static FileTrace& instance();

    FileTrace(std::string prefix, PITraceClock clock);
    ~FileTrace();
    FileTrace(const FileTrace&) = delete;
    FileTrace& operator=(const FileTrace&) = delete;

    void WriteTrace(const char* text);
    void WriteTrace(const wchar_t* text);

    unsigned traceLevel() const { return m_nTraceLevel; }
    std::string currentPath();
    // The temporary folder as ACE finds it, with "PIFileTrace" appended.
    static std::string defaultPrefix();
    static PITraceTime localNow();
    // The file name for a time and a process id.
    static std::string fileName(const std::string& prefix, const PITraceTime& t, unsigned long pid);

private:
    bool PrepareTraceFile(const PITraceTime& now);
    bool OpenTraceFile(const PITraceTime& now);
    void writeLine(const std::string& line);

    FILE* m_pTraceFile = nullptr;
    const unsigned m_nTraceLevel = 0x400000;
    std::string m_sTraceFilePrefix;
    std::string m_sTraceFilePath;
    bool m_bFirstTime = true;
    PITraceTime m_tvLastTime;
    std::recursive_mutex m_xWriteMutex;
    PITraceClock m_clock;
};
