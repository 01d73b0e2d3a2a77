#pragma once
// The static face of the runtime (SdlRuntime.h): bringing it up and down,
// trace directories, host addresses and the helpers processes call.

#include <cstdint>
#include <list>
#include <string>

#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlRuntime.h"

class SdlService {
public:
    static bool initService(const SdlServiceSettings& settings) { return sdlRuntime().init(settings); }
    static bool startService() { return sdlRuntime().start(); }
    static void stopService(const char* reason) { sdlRuntime().stop(reason); }

    static void traceFilePath(const char* directory, const char* ramfsDirectory)
    {
        sdlRuntime().traceFilePath(directory, ramfsDirectory);
    }
    static std::string getTraceFilePath() { return sdlRuntime().traceFilePath(); }
    static std::string getRamfsDestPath() { return sdlRuntime().ramfsDestPath(); }

    // The host's canonical name and dotted IPv4 address; -1 when unknown.
    static int hostInfo(const char* host, std::string& name, std::string& address);
    static int configHAC(const char* host, std::string& name, std::string& address)
    {
        return sdlRuntime().configHAC(host, name, address);
    }
    static void postSignalAnalysis(SdlProcessBase* process, const char* text, SdlSignal& signal)
    {
        sdlRuntime().postSignalAnalysis(process, text, signal);
    }
    // Text of a process id for trace and analysis texts, cut to size.
    static void pid2String(const SdlProcessId& id, char* buffer, size_t size);

    static void addSdlPerfMonQueue(SdlPerfMon* monitor) { sdlRuntime().addPerfMon(monitor); }
    static SdlPerfMon* startSdlPerfMonQueue(std::list<SdlPerfMon*>::iterator& position)
    {
        return sdlRuntime().firstPerfMon(position);
    }
    static SdlPerfMon* nextSdlPerfMonQueue(std::list<SdlPerfMon*>::iterator& position)
    {
        return sdlRuntime().nextPerfMon(position);
    }

    static bool blockRtMax();
    static bool unblockRtMax();
    static bool preinitService(SdlPosixSignalMode mode);

    static SdlProcessId getSdlTCPService();
    static SdlProcessId getSdlSSLTCPService();
    static SdlProcessId getSdlUDPService();
};
