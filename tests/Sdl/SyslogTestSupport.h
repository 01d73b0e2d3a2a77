#pragma once
// Helpers of the system log tests: a clock the test sets, a private
// installation root with the trace directory, and file reading.

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Sdl/runtime/FastGettimeofday.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "support/runtime/SdlTestRuntime.h"
#include "support/InstalledRuntime.h"

// Time stands where the test puts it: the tick count never moves, so every
// reading resynchronises to the time of day set here.
class DrivenClock : public FastClockSource {
public:
    unsigned long long ticks() override { return 1; }
    void timeOfDay(timeval& now) override { now = mNow; }
    bool pause() override { return true; }
    // Local time of day on 5 March 2026.
    void setLocal(int hour, int minute, int second, int millis, int day = 5)
    {
        tm t{};
        t.tm_year = 126;
        t.tm_mon = 2;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        t.tm_isdst = -1;
        mNow.tv_sec = mktime(&t);
        mNow.tv_usec = millis * 1000;
    }
    void advanceSeconds(int s) { mNow.tv_sec += s; }
    timeval mNow{1772700000, 0};
};

class TraceRoot {
public:
    TraceRoot()
    {
        char templ[] = "/tmp/plexor-syslog-XXXXXX";
        mRoot = mkdtemp(templ);
        setenv("PLEXOR_ROOT", mRoot.c_str(), 1);
        sdlRuntime().setIdentity(plexor::test::testIdentity());
        // The file limits of a program that has set none; an earlier test may have.
        sdlRuntime().trace().maxNumberLines = 0;
        sdlRuntime().trace().maxNumberBytes = 0;
        sdlRuntime().trace().numberFiles = 0;
        sdlRuntime().clearTraceFilePath();
        SdlService::traceFilePath("/var/log/sdl/", nullptr);
    }
    ~TraceRoot()
    {
        std::string cmd = "rm -rf '" + mRoot + "'";
        if (system(cmd.c_str()) != 0) {
        }
    }
    std::string dir() const { return mRoot + "/var/log/sdl/"; }
    std::string file(int index) const
    {
        char name[64];
        std::snprintf(name, sizeof name, "SDL001_200_%06d.txt", index);
        return dir() + name;
    }
    std::string index() const { return dir() + "SDL001_200.index"; }
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        if (DIR* d = opendir(dir().c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') out.insert(e->d_name);
            closedir(d);
        }
        return out;
    }
    std::string mRoot;
};

inline std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

inline bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Writes the stop line and waits until the writer has written it.
inline void finish(SdlSystemLog& log)
{
    log.sdlAppStopped(nullptr);
    ASSERT_TRUE(eventually([&] { return log.queuesEmpty(); }));
}

// An application line outside any signal handling.
inline void appLine(SdlSystemLog& log, const char* text)
{
    va_list* none = nullptr;
    log.appTracef(nullptr, text, none, false);
}
