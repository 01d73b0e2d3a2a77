/*
 * Gives alarm tests a temporary root to write files under, ready-made alarms to hand to a monitor,
 * and two recorders that keep what reaches them. The recorders copy the text they are given,
 * because the alarm or record behind it may be gone when the test looks. They append under a
 * mutex, so another thread may deliver while the test reads. Each take() empties its recorder, so
 * the next one returns just what has come since. PLEXOR_ROOT is set by the first testRoot() call,
 * which therefore has to come before code that depends on that variable.
 */
#pragma once
// Shared pieces of the alarm tests: a private installation root, a sink that
// records what it is given, local syslog capture and loopback sockets.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "AlarmInterface/AlarmMonitorBase.h"
#include "AlarmInterface/SysLogLogging.h"

namespace alarmtest {

// A fresh installation root for this test process (PLEXOR_ROOT), removed
// when the process ends unless PLEXOR_TEST_KEEP_ROOT is set.
inline const std::string& testRoot()
{
    // The static initializer runs once per process, so later calls return the same folder.
    static const std::string root = [] {
        // Has to be a writable array, since mkdtemp replaces the X characters in place.
        char tmpl[] = "/tmp/plexor-alarm-XXXXXX";
        std::string r = mkdtemp(tmpl);
        setenv("PLEXOR_ROOT", r.c_str(), 1);
        return r;
    }();
    // Built after root and so destroyed before it, which keeps the path reference valid while the
    // folder is removed.
    static const struct Remover {
        const std::string& path;
        ~Remover()
        {
            // With an error code remove_all reports a failed removal without throwing; an
            // exception leaving a destructor would end the process.
            std::error_code ignored;
            if (!std::getenv("PLEXOR_TEST_KEEP_ROOT")) std::filesystem::remove_all(path, ignored);
        }
    } remover{root};
    return root;
}

inline void writeFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The unnamed stream closes at the end of the statement, so the content is written when the
    // function returns. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string catalogPath(const std::string& name)
{
    return testRoot() + "/usr/local/zq/conf/dvnservice/alarmcatalog/" + name + ".xml";
}

// An alarm as a monitor is given it: raised at one fixed time by the CTI
// sub-facility, its values kept beside the record that points at them.
constexpr time_t kRaised = 1767186309;   // 31 Dec 2025 13:05:09 UTC

// The record's vParams point into values of the same object. Copying an Alarm would leave the copy
// pointing at the first one's values, and growing values could move them away from the pointers.
struct Alarm {
    AlarmDefStruct record;
    std::vector<AlarmValue> values;
    Alarm(const char* catalog, int severity, const char* name, const char* description, std::vector<AlarmValue> params)
        : values(std::move(params))
    {
        std::strcpy(record.strCatalog, catalog);
        std::strcpy(record.strName, name);
        record.severity = static_cast<AlarmDefStruct::Severity>(severity);
        record.lTimeStamp = kRaised;
        // Stored as a pointer, so the caller's text has to outlive the alarm.
        record.strDescription = description;
        record.strSubFacility = "CTI";
        for (AlarmValue& v : values)
            record.vParams.push_back(&v);
    }
};

struct Param {
    std::string name, display, value;
    bool operator==(const Param&) const = default;
};

struct Received {
    std::string catalog, name;
    int severity;
    bool alternate;
    std::string description;
    std::vector<Param> params;
};

// A monitor that keeps alarms and server names in memory instead of sending them anywhere.
class RecordingSink : public AlarmMonitorBase {
public:
    RecordingSink() : AlarmMonitorBase("test") {}
    void handleEvent(AlarmDefStruct& a, const char*) override
    {
        // A missing description becomes "(none)", so a test can tell it from an empty one.
        Received r{a.strCatalog, a.strName, a.severity, a.bAlternateLogMonitorPresent,
                   a.strDescription ? a.strDescription : "(none)", {}};
        for (const AlarmValue* p : a.vParams)
            r.params.push_back({p->getAlarmParamName(), p->getAlarmParamNameText(), p->getAlarmValueStr()});
        // Taken after the copy is built, so the lock covers just the append.
        std::lock_guard<std::mutex> lock(mMutex);
        got.push_back(r);
    }
    void ServerName(std::string* names) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Reads exactly five strings, so names has to point at an array of at least that many.
        servers.assign(names, names + 5);
    }
    bool IsServerNameRequired() override { return wantsServers; }
    std::vector<Received> take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return std::exchange(got, {});
    }
    std::vector<std::string> serverNames()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return servers;
    }
    bool wantsServers = false;

private:
    std::mutex mMutex;
    std::vector<Received> got;
    std::vector<std::string> servers;
};

// Observes the syslog writer for as long as it lives. The destructor sets the observer to null and
// does not bring back an earlier one, so two of these must not overlap.
class LocalSyslog : public SysLogObserver {
public:
    LocalSyslog() { SysLogLogging::setObserver(this); }
    ~LocalSyslog() override { SysLogLogging::setObserver(nullptr); }
    void logged(int priority, const char* text) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        records.push_back({priority, text});
    }
    std::vector<std::pair<int, std::string>> take()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return std::exchange(records, {});
    }

private:
    std::mutex mMutex;
    std::vector<std::pair<int, std::string>> records;
};

// A loopback socket bound to a free port.
inline int boundSocket(int type, int& port)
{
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    // Zeroing leaves the port at 0, which asks the kernel to choose a free one. getsockname below
    // reads the choice back. The caller owns the returned descriptor and has to close it.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

} // namespace alarmtest
