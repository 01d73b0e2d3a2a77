#pragma once
// What opening the database procedures needs of the machine, the trace
// set-up, the SDL runtime and the link control. The real one is chosen
// unless a test installs its own.

#include <cstdint>
#include <string>

#include "Sdl/runtime/SdlService.h"

class dBProcs;
class SDIControl;
class SdiSdlForceIntercept;

// The SDL runtime's trace settings as the service parameters give them.
struct SdlTraceParams {
    int appTraceToSdlLog = 0;
    int traceFlag = 0;
    uint32_t typeFlags = 0;
    uint32_t dataFlags = 0;
    int dataSize = 0;
    int totalNumFiles = 0;
    uint32_t maxFileBytes = 0;
    int xmlTraceFlag = 0;
    int traceCompression = 0;
    int progLogFiles = 0;
};

// The arguments of the runtime's initialisation.
struct SdlInitRequest {
    uint32_t nodeId = 0;
    uint32_t appId = 0;
    const char* appName = "";
    const char* listenHost = "";
    int listenPort = 0;
    int32_t linkTOS = 0;
    SdlSystemLog* systemLog = nullptr;
    unsigned traceBuffers = 0;
    std::string appVersion;
    const char* protocolVersion = "";
    SdlLinkCompletor* completor = nullptr;
};

class dBProcsStartup {
public:
    virtual ~dBProcsStartup() = default;

    // The operating system's node name; empty when it cannot be read.
    virtual std::string nodeName();
    // The official name and the IPv4 address a name resolves to; false
    // when it does not resolve.
    virtual bool officialName(const std::string& name, std::string& official);
    virtual bool ipv4Address(const std::string& name, std::string& address);
    virtual uint64_t physicalMemory();

    // Installs the process-wide base SDI object and returns it.
    virtual SdiSdlForceIntercept* installBaseSdi();
    // Last touches to the trace settings control before its first read.
    virtual void prepareSdiControl(SDIControl& control) {}
    virtual std::string initializeAlarms();
    // True when the runtime is ready; on success it owns the system log and
    // the completor.
    virtual bool initSdl(const SdlInitRequest& request);
    virtual void applySdlTrace(const SdlTraceParams& params, bool firstRun);

    // The link control (0 or a negative code; admin state 2: not provisioned).
    virtual int addLink(unsigned nodeId, unsigned appId, const char* host, int port);
    virtual int linkAdminState(unsigned nodeId, unsigned appId);
    virtual int startLink(unsigned nodeId, unsigned appId);

    // Clearing what an earlier run of this node left in the database: the
    // certificate-tracking state and the remote-destination active marks.
    virtual void cleanupCertTrackState(dBProcs& procs);
    virtual void cleanupIsActiveRd(dBProcs& procs);
};
