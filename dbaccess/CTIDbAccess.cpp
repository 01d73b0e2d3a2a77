#include "dbaccess/CTIDbAccess.h"

#include <mutex>

#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "dbaccess/CTIDbAccessTrace.h"
#include "signals/SignalsCTIDatabase.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

const SdlState& initializing()
{
    static SdlState s("initializing");
    return s;
}

const SdlState& ready()
{
    static SdlState s("ready");
    return s;
}

std::mutex& creationLock()
{
    static std::mutex m;
    return m;
}

}  // namespace

const SdlProcessType& CTIDbAccess::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType(kName, sizeof(CTIDbAccess));
    return t;
}

CTIDbAccess::CTIDbAccess(const SdlProcessId& parent, dBProcs& procs)
    : SdlThreadedProcess(myType(), parent, true), mDbAccess(this, procs)
{
    FSM();
}

CTIDbAccess::~CTIDbAccess() = default;

SdlProcessId CTIDbAccess::create(const SdlProcessId& parent, dBProcs& procs)
{
    std::lock_guard<std::mutex> g(creationLock());
    CTIDbAccess* p = nullptr;
    try {
        p = new CTIDbAccess(parent, procs);
    } catch (const SdlExceptionStateMachine& e) {
        if (SdlSystemLog* log = sdlRuntime().systemLog()) log->sdlError(e, SdlProcessId());
        return SdlProcessId();
    }
    return p->startProcess();
}

void CTIDbAccess::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<CTIDbAccess>& CTIDbAccess::FSM()
{
    static SdlStateMachine<CTIDbAccess>* m = [] {
        typedef CTIDbAccess C;
        const SdlState& on = ready();
        auto* f = new SdlStateMachine<C>(kName, myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {initializing(), CtiDbAccessInitCache::myType.id, &C::initializing_CtiDbAccessInitCache},
            {initializing(), kAllSignals, SdlSignalFate::save},
            {on, CtiUserSettingsReq::myType.id, &C::ready_CtiUserSettingsReq},
            {on, DbSimpleDeviceServerReq::myType.id, &C::ready_DbSimpleDeviceServerReq},
            {on, DbDnReq::myType.id, &C::ready_DbDnReq},
            {on, CtiDbDnRes::myType.id, &C::ready_CtiDbDnRes},
            {on, DbNoMoreDns::myType.id, &C::ready_DbNoMoreDns},
            {on, CtiDbDeviceListFetchReq::myType.id, &C::ready_DbDeviceListFetch},
            {on, CtiDeviceListFetchTimeout::myType.id, &C::ready_CtiDeviceListFetchTimeout},
            {on, CtiHandlerShutdownRequest::myType.id, &C::ready_CtiHandlerShutdownRequest},
            {on, DbLoggedInDeviceListReq::myType.id, &C::ready_DbLoggedInDeviceListReq},
            {on, LoggedInDeviceListThrottlingTimer::myType.id, &C::ready_LoggedInDeviceListThrottlingTimer},
            {on, CtiDbQueryCFWCSSReq::myType.id, &C::ready_CtiDbQueryCFWCSSReq},
            {on, CtiDbQueryCFWCSSRes::myType.id, &C::ready_CtiDbQueryCFWCSSRes},
            {on, CtiGetDeviceAndLineInfoReq::myType.id, &C::ready_CtiGetDeviceAndLineInfoReq},
            {on, CtiDeviceListWithDPFetchReq::myType.id, &C::ready_CtiDeviceListWithDPFetchReq},
            {on, CtiDevicePoolFetchReq::myType.id, &C::ready_CtiDevicePoolFetchReq},
            {on, CtiDbApplyADRAndQueryRerouteCSSReq::myType.id, &C::ready_CtiDbApplyADRAndQueryRerouteCSSReq},
            {on, CtiDbApplyADRAndQueryRerouteCSSRes::myType.id, &C::ready_CtiDbApplyADRAndQueryRerouteCSSRes},
            {on, CtiAddDeviceLineInfoToCacheRes::myType.id, &C::ready_CtiAddDeviceLineInfoToCacheRes},
            {on, CtiDbQueryDevicePkidReq::myType.id, &C::ready_CtiDbQueryDevicePkidReq},
            {SdlState::star, SdlProcessNE::myType.id, SdlSignalFate::discard},
        });
        f->definitionDone();
        return f;
    }();
    return *m;
}

void CTIDbAccess::StartTransition(SdlSignal&)
{
    CtiTrace.mProcessId = processId();
    CtiTrace.mProcessPtr = this;
    nextState(initializing());
}

void CTIDbAccess::initializing_CtiDbAccessInitCache(SdlSignal&)
{
    mDbAccess.open(this, false);
    output(CtiDbAccessInitComplete(), SdlProcessId(dbaccess::kManagerProcess));
    nextState(ready());
}

void CTIDbAccess::appTrace(const char* text)
{
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->deprecatedAppTrace(dbaccess::kCacheAppTraceMask, processId(), text);
}
