/*
 * Runs the cache process as a state machine on its own thread. A creator makes it under a lock,
 * its start signal moves it to initializing, and the manager's init signal makes it fill the
 * caches, report completion and move to ready. Signals that come before the fill are saved, so
 * requests and change notices are handled from ready on. One transition table, built once, serves
 * every instance and binds each signal to its handler.
 */
#include "dbaccess/cache/CTIDbAccess.h"

#include <mutex>

#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "dbaccess/cache/CTIDbAccessTrace.h"
#include "signals/SignalsCTIDatabase.h"
#include "signals/SignalsChangeNotify.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationLineDevice.h"

namespace {

// A function-local static is built at its first use, so the state exists whenever the table asks
// for it, whatever the order in which source files are initialised. Each call returns the same
// object, so the table and nextState name one and the same state.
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

// Serialises create, and with it the first building of the process type and the transition table.
std::mutex& creationLock()
{
    static std::mutex m;
    return m;
}

}  // namespace

// The type is registered once, at the first call, and later calls return the same one. FSM takes
// its process number from here, so the table and the process agree on it.
const SdlProcessType& CTIDbAccess::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType(kName, sizeof(CTIDbAccess));
    return t;
}

// Members are built in the order they are declared, so mDbAccess receives this process's pointer
// before CtiTrace and the logged-in device maps exist. Its constructor must not reach them through
// that pointer.
CTIDbAccess::CTIDbAccess(const SdlProcessId& parent, dBProcs& procs)
    : SdlThreadedProcess(myType(), parent, true), mDbAccess(this, procs)
{
    // No sender waits on this process within a handling: a run of the
    // router's handlings that each ask it something (a page of a login's
    // acquires) wakes its thread once, not once a device.
    queue().letWakesWaitForDeliveries();
    // Its answers are quick: a yield after each handed the core away on a
    // busy machine, one thread switch per device of a login.
    setNoThrYield(true);
    // The call is made for its side effect: the first process builds the transition table here. An
    // SdlExceptionStateMachine thrown by a bad table then surfaces inside create, which catches
    // it, and not at the first signal.
    FSM();
}

// The thread is ended in this destructor's body because the members are destroyed right after it.
// A handler still running then would use caches and maps that are already gone.
CTIDbAccess::~CTIDbAccess() { endThread(); }

// Holds the lock until the process is started. Just SdlExceptionStateMachine is turned into the
// null id; other exceptions pass to the caller. When the constructor throws, the language frees
// the memory and the destructor does not run, so nothing is left to clean up here. A caller must
// check for the null id before it sends to the process.
SdlProcessId CTIDbAccess::create(const SdlProcessId& parent, dBProcs& procs)
{
    std::lock_guard<std::mutex> g(creationLock());
    CTIDbAccess* p = nullptr;
    try {
        p = new CTIDbAccess(parent, procs);
    } catch (const SdlExceptionStateMachine& e) {
        // The system log may be absent, in which case the failure shows just in the null id
        // returned.
        if (SdlSystemLog* log = sdlRuntime().systemLog()) log->sdlError(e, SdlProcessId());
        return SdlProcessId();
    }
    return p->startProcess();
}

// The table is shared, so the process is passed along with it: the current state and the caches
// belong to the instance, not to the table.
void CTIDbAccess::fireSignal(SdlSignal& s) { sdlFireSignal(this, FSM(), s); }

SdlStateMachine<CTIDbAccess>& CTIDbAccess::FSM()
{
    // The table is allocated once and never deleted, so it stays valid for processes that are
    // still handling signals while statics are destroyed at exit. If building it throws, the
    // static stays unset and the next call tries again.
    static SdlStateMachine<CTIDbAccess>* m = [] {
        typedef CTIDbAccess C;
        const SdlState& on = ready();
        auto* f = new SdlStateMachine<C>(kName, myType()->sdlProcessNumber);
        // Each row gives a state, a signal and either a handler or a fate. While initializing,
        // everything but the init signal is saved: a DbDnReq that arrives before the fill waits
        // and is handled in ready, where the caches can answer it. A new handler needs a row here
        // to be reached. The row decides the binding, not the name: CtiDbDeviceListFetchReq goes
        // to ready_DbDeviceListFetch.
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
            {on, CtiDbDeviceConfigurationChangeNotify::myType.id, &C::ready_CtiDbDeviceConfigurationChangeNotify},
            {on, CtiDeviceDeletedFromDbNotify::myType.id, &C::ready_CtiDeviceDeletedFromDbNotify},
            {on, CtiDbChangeDevicePoolDeletedNotify::myType.id, &C::ready_CtiDbChangeDevicePoolDeletedNotify},
            {on, CtiDbChangeDevicePoolUpdatedNotify::myType.id, &C::ready_CtiDbChangeDevicePoolUpdatedNotify},
            {on, CtiDbChangeZQGroupDeletedNotify::myType.id, &C::ready_CtiDbChangeZQGroupDeletedNotify},
            {on, CtiDbChangeZQGroupMemberDeletedNotify::myType.id, &C::ready_CtiDbChangeZQGroupMemberDeletedNotify},
            {on, CtiDbChangeZQGroupMemberAddedNotify::myType.id, &C::ready_CtiDbChangeZQGroupMemberAddedNotify},
            {on, CtiDbLineInfoChangedNotify::myType.id, &C::ready_CtiDbLineInfoChangedNotify},
            {on, CtiDbChangeNotify::myType.id, &C::ready_CtiDbChangeNotify},
            {on, CtiDbChangeDeviceAddedToCtrlListNotify::myType.id, &C::ready_CtiDbChangeDeviceAddedToCtrlListNotify},
            {on, CtiDbChangeUpdateLineInfoForDeviceAddedNotify::myType.id, &C::ready_CtiDbChangeUpdateLineInfoForDeviceAddedNotify},
            {on, CtiDbChangeDeviceRemoveFromCtrlListNotify::myType.id, &C::ready_CtiDbChangeDeviceRemoveFromCtrlListNotify},
            {on, CtiDbChangeLineAddedToDeviceNotify::myType.id, &C::ready_CtiDbChangeLineAddedToDeviceNotify},
            {on, CtiDbChangeLineRemovedFromDeviceNotify::myType.id, &C::ready_CtiDbChangeLineRemovedFromDeviceNotify},
            {on, CtiDbChangeUserIdChangedNotify::myType.id, &C::ready_CtiDbChangeUserIdChangedNotify},
            {on, CtiDbChangeUserRemovedNotify::myType.id, &C::ready_CtiDbChangeUserRemovedNotify},
            {on, DbCtiUserChangeNotify::myType.id, &C::ready_DbCtiUserChangeNotify},
            {on, CtiDbChangeLineRecordingInfoNotify::myType.id, &C::ready_CtiDbChangeLineRecordingInfoNotify},
            {on, CtiDbPhoneTemplateChangeNotify::myType.id, &C::ready_CtiDbPhoneTemplateChangeNotify},
            {on, CtiDbPhoneTemplateDeletedNotify::myType.id, &C::ready_CtiDbPhoneTemplateDeletedNotify},
            {on, CtiDbDeviceDNDStatusChangeNotify::myType.id, &C::ready_CtiDbDeviceDNDStatusChangeNotify},
            {on, CtiDbChangeCDCChangedNotify::myType.id, &C::ready_CtiDbChangeCDCChangedNotify},
            {on, CtiDbChangeCDCDeletedNotify::myType.id, &C::ready_CtiDbChangeCDCDeletedNotify},
            {on, CtiDbPartitionChangedNotify::myType.id, &C::ready_CtiDbPartitionChangedNotify},
            {on, CtiDbChangeCPCChangedNotify::myType.id, &C::ready_CtiDbChangeCPCChangedNotify},
            {on, CtiDbDNDOptionChangeForProfileNotify::myType.id, &C::ready_CtiDbDNDOptionChangeForProfileNotify},
            {on, CtiDbChangeProfileAddedToCtrlListNotify::myType.id, &C::ready_CtiDbChangeProfileAddedToCtrlListNotify},
            {on, CtiDbChangeProfileRemovedFromCtrlListNotify::myType.id, &C::ready_CtiDbChangeProfileRemovedFromCtrlListNotify},
            {on, CtiDbChangeProfileConfigurationChangeNotify::myType.id, &C::ready_CtiDbChangeProfileConfigurationChangeNotify},
            {on, CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify::myType.id, &C::ready_CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify},
            {on, ProviderSubscriptionRegNotify::myType.id, &C::ready_ProviderSubscriptionRegNotify},
            {on, ProviderSubscriptionUnRegNotify::myType.id, &C::ready_ProviderSubscriptionUnRegNotify},
            {on, CtiPickupGroupUpdatedFromDbNotify::myType.id, &C::ready_CtiPickupGroupUpdatedFromDbNotify},
            {on, CtiDbVMProfileInfoChangedNotify::myType.id, &C::ready_CtiDbVMProfileInfoChangedNotify},
            {on, CtiDbVMPilotInfoChangedNotify::myType.id, &C::ready_CtiDbVMPilotInfoChangedNotify},
            {on, CtiGetDeviceAndLineInfoReq::myType.id, &C::ready_CtiGetDeviceAndLineInfoReq},
            {on, CtiDeviceListWithDPFetchReq::myType.id, &C::ready_CtiDeviceListWithDPFetchReq},
            {on, CtiDevicePoolFetchReq::myType.id, &C::ready_CtiDevicePoolFetchReq},
            {on, CtiDbFetchDeviceRdInfoEvent::myType.id, &C::ready_CtiDbFetchDeviceRdInfoEvent},
            {on, CtiDbRdInfoChangedNotify::myType.id, &C::ready_CtiDbRdInfoChangedNotify},
            {on, CtiDbChangeRdRemovedFromDeviceNotify::myType.id, &C::ready_CtiDbChangeRdRemovedFromDeviceNotify},
            {on, CtiDbChangeUpdateRdInfoForDeviceAddedNotify::myType.id, &C::ready_CtiDbChangeUpdateRdInfoForDeviceAddedNotify},
            {on, CtiDbApplyADRAndQueryRerouteCSSReq::myType.id, &C::ready_CtiDbApplyADRAndQueryRerouteCSSReq},
            {on, CtiDbApplyADRAndQueryRerouteCSSRes::myType.id, &C::ready_CtiDbApplyADRAndQueryRerouteCSSRes},
            {on, CtiDbRerouteCSSChangedNotify::myType.id, &C::ready_CtiDbRerouteCSSChangedNotify},
            {on, CtiDeviceLineInfoUpdateCacheNotify::myType.id, &C::ready_CtiDeviceLineInfoUpdateCacheNotify},
            {on, CtiAddDeviceLineInfoToCacheRes::myType.id, &C::ready_CtiAddDeviceLineInfoToCacheRes},
            {on, CtiDeviceEMLoginLogoutNotify::myType.id, &C::ready_CtiDeviceEMLoginLogoutNotify},
            {on, CtiDbADRChangedNotify::myType.id, &C::ready_CtiDbADRChangedNotify},
            {on, CtiDbQueryDevicePkidReq::myType.id, &C::ready_CtiDbQueryDevicePkidReq},
            {SdlState::star, SdlProcessNE::myType.id, SdlSignalFate::discard},
        });
        // Closes the definition, so all rows must be added before this call.
        f->definitionDone();
        return f;
    }();
    return *m;
}

// The trace stream gets its process id and pointer before any other handler runs, so the lines
// written during the fill already carry them.
void CTIDbAccess::StartTransition(SdlSignal&)
{
    CtiTrace.mProcessId = processId();
    CtiTrace.mProcessPtr = this;
    nextState(initializing());
}

// The order matters: the caches are opened before the manager is told, so it does not hear of
// completion while the fill is still running. The notice says that open has returned, not how it
// went. Signals reaching the process meanwhile wait, since it handles one at a time, and meet the
// ready state afterwards.
void CTIDbAccess::initializing_CtiDbAccessInitCache(SdlSignal&)
{
    mDbAccess.open(this, false);
    output(CtiDbAccessInitComplete(), SdlProcessId(dbaccess::kManagerProcess));
    nextState(ready());
}

// Without a system log the text is dropped silently, so callers need no check of their own.
void CTIDbAccess::appTrace(const char* text)
{
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->deprecatedAppTrace(dbaccess::kCacheAppTraceMask, processId(), text);
}
