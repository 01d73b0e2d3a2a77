#pragma once
// Processes registered under the names of the caches' notice receivers
// ("CTIDeviceLineMgr", "Plexor") and of the cache process that sends them;
// each keeps what it is given, so a test reads back every notice with its
// receiver, priority and sender.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlProcessBase.h"
#include "support/runtime/SdlTestRuntime.h"

namespace notices {

struct Received {
    std::string receiver, name, dump;
    SignalPriority priority;
    SdlProcessId sender;
};

// A process registered under a receiver's name that keeps what it is given.
template <const char* Name>
class Probe : public SdlProcess {
public:
    explicit Probe(std::vector<Received>& log) : SdlProcess(type(), SdlProcessId()), mLog(log) {}
    static const SdlProcessType& type()
    {
        static SdlProcessType t = SdlProcessControl::createProcessType(Name, StartSignalNotRequired, SaveOnStop, 0);
        return t;
    }
    // Started as the one instance of its name, as the real process is, so
    // an id made from the name alone reaches it in every test.
    void start()
    {
        SdlProcessControl::setNextInstanceId(SdlProcessControl::getProcessNumber(Name), 1);
        startProcess();
    }
    void fireSignal(SdlSignal& s) override
    {
        std::ostringstream dump;
        s.dumpData(dump);
        mLog.push_back({Name, s.signalName(), dump.str(), s.priority(), s.sender()});
    }

private:
    std::vector<Received>& mLog;
};

inline constexpr char kDeviceLineMgr[] = "CTIDeviceLineMgr";
inline constexpr char kPlexor[] = "Plexor";
inline constexpr char kCacheProcess[] = "CTIDbAccess";

// The runtime with the two receivers and the cache process started.
class Receivers {
public:
    Receivers() : mgr(received), plexor(received), probeOfCacheProcess(received)
    {
        mgr.start();
        plexor.start();
        probeOfCacheProcess.start();
        rt.drain();
        received.clear();
    }
    ~Receivers()
    {
        for (SdlProcess* p : {static_cast<SdlProcess*>(&mgr), static_cast<SdlProcess*>(&plexor),
                              static_cast<SdlProcess*>(&probeOfCacheProcess)})
            p->stopProcess();
        rt.drain();
    }
    // What has arrived so far, after the queue is drained.
    std::vector<Received> deliver()
    {
        rt.drain();
        return received;
    }

    TestRuntime rt;
    std::vector<Received> received;
    Probe<kDeviceLineMgr> mgr;
    Probe<kPlexor> plexor;
    // The cache process, as the sender of every notice.
    Probe<kCacheProcess> probeOfCacheProcess;
    SdlProcess* cacheProcess = &probeOfCacheProcess;
};

}  // namespace notices
