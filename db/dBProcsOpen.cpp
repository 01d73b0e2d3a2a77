// Opening the database procedures: the SDI trace with its database
// settings, alarms and counters, the node's identity and service
// parameters, then the SDL runtime as application 200 "CTI".

#include <cstdlib>
#include <cstdio>
#include <new>

#include "db/dBProcs.h"
#include "platform/Installation.h"
#include "SDITrace/SDIControl.h"
#include "SDITrace/SDIDBConfigData.h"
#include "SDITrace/SDILogEvent.h"
#include "SDITrace/SdiSdlForceIntercept.h"
#include "SDITrace/SdiSdlLogInterleaved.h"
#include "Sdl/link/SdlLinkCompletor.h"

namespace {
constexpr const char* kTraceName = "Orvex Plexor";
constexpr SDI_SystemBitType kSignificant = 0x80000;
constexpr int kSdiInitialWaitSeconds = 20;
constexpr int kCtiServiceId = 4;
constexpr uint32_t kCtiAppId = 200;
constexpr const char* kCtiAppName = "CTI";
constexpr uint64_t kSmallMemoryBytes = 0x90000000ull;   // 2.25 GiB
constexpr unsigned kSmallMemoryBuffers = 2000;
constexpr unsigned kLargeMemoryBuffers = 8000;
constexpr unsigned kTraceBufferBytes = 5000;
constexpr SDI_SystemBitType kEveryLevel = 0xFFFFFFFF;

dBProcsStartup gRealStartup;

void sdiTrace(const char* text)
{
    if (SDIBase* sdi = SDIGOFSingleton<SDIBase>::instance()) sdi->trace(kEveryLevel, text);
}
}  // namespace

void dBProcs::setStartupEnvironment(dBProcsStartup* environment) { mStartup = environment; }
dBProcsStartup& dBProcs::startup() { return mStartup ? *mStartup : gRealStartup; }

const char* dBProcs::openTrace()
{
    mBaseSdi = startup().installBaseSdi();
    mSDIControl = new (std::nothrow)
        SDIControl(kTraceName, kSignificant, false, kSdiInitialWaitSeconds, false, false, false, SDI_CIID_APP, nullptr,
                   false);
    if (!mSDIControl) {
        SDILogEvent::LogEvent(SDILog_Error, "Failed to instantiate SDI Control object");
        return "Failed to instantiate SDI Control object";
    }
    mSDIConfig = new (std::nothrow) SDIDBConfigData(kCtiServiceId);
    if (!mSDIConfig) return "Failed to instantiate SDI Configuration object";
    mSDIConfig->includeSuffix = true;
    startup().prepareSdiControl(*mSDIControl);
    const int code = mSDIControl->init(mSDIConfig);
    if (code != 0) {
        SDILogEvent::LogEvent(SDILog_Error, "SDIControl Init return code = %d", code);
        // The trace settings are read per node: without this host's node row
        // they cannot be, and the node check says what is wrong.
        if (code == kSDIConfigNoNodeId || code == kSDIConfigNodeIdFailed || code == kSDIConfigNoNodeRow) {
            try {
                if (const char* failure = checkNodeName()) return failure;
            } catch (const odbc::SQLException&) {
            }
        }
        return "SDIControl Init FAILED";
    }
    if (const int error = mSDIControl->IsError()) {
        SDILogEvent::LogEvent(SDILog_Critical, "SDIControl::IsError returns: %d", error);
        return "SDIControl::IsError returns ERROR";
    }
    sdiTrace("Plexor is starting.");
    sdiTrace(startup().initializeAlarms().empty() ? "Plexor Alarm initialization Completed."
                                                  : "Plexor Alarm initialization failed.");
    if (!InitializeServiceabilityPI()) sdiTrace("Plexor Performance Infrastructure initialization failed.");
    MmmanService::setCTIFIPSMode(getCTIFIPSMode());
    return nullptr;
}

const char* dBProcs::checkNodeName()
{
    if (ReadCurrentNodeName(mHostname, mHostPkid) && !mHostname.empty() && !mHostPkid.empty()) return nullptr;
    traceLine(true, [&](CtiLogStream& t) {
        t << "dBProcs::open - ReadCurrentNodeName FAILED" << " Hostname=" << mHostname << " PKID=" << mHostPkid;
    });
    return "Plexor initialization FAILED - Current node name not configured in ProcessNode table";
}

const char* dBProcs::readNode()
{
    try {
        if (const char* failure = checkNodeName()) return failure;
        if (!ReadNodeIdAndZQId()) {
            traceLine(true, [](CtiLogStream& t) { t << "dBProcs::open - ReadNodeIdAndZQId FAILED"; });
            std::snprintf(mOpenFailure, sizeof mOpenFailure, "Plexor initialization. - Node undefined: %s",
                          mHostname.c_str());
            return mOpenFailure;
        }
        if (!ReadFromDefaultsTable())
            traceLine(true, [](CtiLogStream& t) {
                t << "dBProcs::open - ReadFromDefaultsTable FAILED" << " - Plexor can continue";
            });
        if (!ReadCTIServiceParameters()) {
            traceLine(true, [](CtiLogStream& t) { t << "dBProcs::open - ReadCTIServiceParameters FAILED"; });
            return "Plexor reading CTI Service Parameters FAILED";
        }
        startup().cleanupCertTrackState(*this);
        startup().cleanupIsActiveRd(*this);
    } catch (const odbc::SQLException& e) {
        traceLine(true, [&](CtiLogStream& t) { t << "dBProcs::open - SQLException - " << std::string(e.what()); });
        return "Plexor initialization SQLException - Cannot communicate with database layer.";
    } catch (...) {
        traceLine(true, [](CtiLogStream& t) { t << "dBProcs::open - Unknown Exception"; });
        return "Plexor initialization. - Cannot communicate with database layer.";
    }
    return nullptr;
}

const char* dBProcs::initRuntime()
{
    SDIBase* sdi = SDIGOFSingleton<SDIBase>::instance();
    const uint64_t memory = startup().physicalMemory();
    if (sdi) sdi->tracef(kEveryLevel, "Physical Memory detected as %llu bytes", static_cast<unsigned long long>(memory));
    unsigned buffers = kLargeMemoryBuffers;
    if (memory <= kSmallMemoryBytes) {
        sdiTrace("Physical Memory <= 2.25 GB. Adjusting queued trace system sizes.");
        buffers = kSmallMemoryBuffers;
    }
    if (sdi)
        sdi->tracef(kEveryLevel, "Queued trace system: number of buffers x buffer size=%lux%lu",
                    static_cast<unsigned long>(buffers), static_cast<unsigned long>(kTraceBufferBytes));

    auto failed = [&](const char* text) {
        traceLine(true, [&](CtiLogStream& t) { t << text; });
        return text;
    };
    SdlSystemLog* systemLog = new (std::nothrow) SdiSdlLogInterleaved(buffers, kTraceBufferBytes);
    if (!systemLog) return failed("Failed to instantiate SdlSystemLog object");
    // Lines of a kind repeated within seconds are counted, not written: a
    // burst of logins would otherwise wrap the trace files in moments.
    // SDLLOG_NO_FOLD writes every line, as the log's other SDLLOG_ switches
    // do their part (for a hunt that needs each line, and tests that count).
    systemLog->repeats().enable(std::getenv("SDLLOG_NO_FOLD") == nullptr);
    const std::string product = platform::getProductVersion();
    SdlLinkCompletorImpl* completor = new (std::nothrow) SdlLinkCompletorImpl(product.c_str());
    if (!completor) {
        delete systemLog;
        return failed("Failed to instantiate SdlLinkCompletorImpl object");
    }

    SdlInitRequest request;
    request.nodeId = static_cast<uint32_t>(mNodeId);
    request.appId = kCtiAppId;
    request.appName = kCtiAppName;
    request.listenHost = mHostname.c_str();
    request.listenPort = static_cast<int>(mCTISDLListeningPort);
    request.linkTOS = static_cast<int32_t>(MmmanService::getDSCPForICCP());
    request.systemLog = systemLog;
    request.traceBuffers = buffers;
    request.appVersion = MmmanService::getZQVersion();
    request.protocolVersion = completor->mAppProtocolVersion;
    request.completor = completor;
    if (!startup().initSdl(request)) {
        delete systemLog;
        delete completor;
        return failed("Error in initing SdlService. SdlService::initService");
    }
    if (mBaseSdi) mBaseSdi->switchToSdl();
    mSdlInited = true;
    return nullptr;
}

const char* dBProcs::open()
{
    for (const char* (dBProcs::*step)() : {&dBProcs::openTrace, &dBProcs::readNode, &dBProcs::initRuntime})
        if (const char* failure = (this->*step)()) return failure;
    traceLine(false, [&](CtiLogStream& t) {
        t << "dbProcs::open - SDL Info - NodeId: " << mNodeId << "Listen IP/Hostname: " << mHostname
          << "Listen Port: " << mCTISDLListeningPort;
    });
    return "";
}
