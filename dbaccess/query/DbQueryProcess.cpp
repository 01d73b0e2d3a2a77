/*
 * Runs the query process from creation to destruction and routes each request signal to its
 * handler. Creation builds the state table and starts the process; the start transition then sets
 * up checkpointing, plug-in versions and the change-notification task, and only at its end enters
 * the state in which requests are accepted. Transitions run under the procedures lock, which the
 * change task shares. The destructor takes this down in a fixed order, because the procedures
 * object outlives the process and holds pointers into it.
 */
#include "dbaccess/query/DbQueryProcess.h"

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <iterator>

#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "db/MmmanService.h"
#include "platform/dbl/DataSources.h"

namespace {

// The query process's application trace lines.
constexpr unsigned kDbAppTraceMask = 0x8000;
// A longer trace line is cut to 1023 characters and its terminator.
constexpr size_t kAppLineChars = 1024;

struct PluginPackage {
    PluginType kind;
    const char* package;
};
// The start transition reads a version for each row, so a plug-in added here is picked up without
// other changes in this file.
constexpr PluginPackage kPluginPackages[] = {
    {Orvex_TSP_Plugin, "zq-tsp-plugin"},
    {Orvex_JTAPI_Plugin, "zq-jtapi-plugin"},
};

const char* packageOf(PluginType kind)
{
    for (const PluginPackage& p : kPluginPackages)
        if (p.kind == kind) return p.package;
    return "";
}

// Built on first use, so the state table and the start transition share one state object whatever
// the order of static initialization.
const SdlState& initialized()
{
    static SdlState s("initialized");
    return s;
}

std::mutex& creationLock()
{
    static std::mutex m;
    return m;
}

}  // namespace

void DbUserChangeNotices::sendUserChange(SdlProcess* via, const DbCtiUserChangeNotifyMsg& notice)
{
    DbCtiUserChangeNotify out(notice);
    // The copied count is replaced by the valid one, so the cache process does not read past the
    // users the notice can hold.
    out.mCount = notice.validCount();
    SdlProcessBase& sender = via ? static_cast<SdlProcessBase&>(*via) : mOwner;
    sender.output(out, SdlProcessId(Db::kCacheProcessName), kNormalPriority);
}

const SdlProcessType& Db::myType()
{
    static SdlProcessType t = SdlProcessControl::createProcessType(kName, sizeof(Db));
    return t;
}

// The change task's maker is only stored here; it runs in the start transition, once the process
// is started.
Db::Db(const SdlProcessId& parent, dBProcs& db, DbChangeTaskMaker changeTask)
    : SdlThreadedProcess(myType(), parent, false), dbuser(db), mMakeChangeTask(std::move(changeTask))
{
    // A burst of logins asks one history check each: a yield after each
    // handed the core away and the next check waited for it.
    setNoThrYield(true);
    // Called for its effect: the table is built now, so an SdlExceptionStateMachine thrown while
    // building it reaches the handler in create() and not the first signal.
    FSM();
    mbFetchParkDN.store(true, std::memory_order_release);
}

Db::~Db()
{
    // The order matters. The thread ends first, so no transition uses the members being torn down.
    // The change task goes next, before the lock is taken, because it works under the same lock
    // from its own thread and might have to finish there.
    endThread();
    mpCtiDbChange.reset();
    std::lock_guard<DbProceduresLock> use(mProceduresLock);
    // The procedures outlive the process: they must not name it any more.
    if (dbuser.CtiTrace.mProcessPtr == this) dbuser.InitTrace(nullptr);
    // The pointers are cleared only if they still name this process; one set since by somebody
    // else is left alone.
    if (dbuser.mUserChangeSender == &mUserNotices) dbuser.mUserChangeSender = nullptr;
    if (!CtiTrace.empty()) WriteTraceToFile(CtiTrace);
}

// Creations run one at a time, and the lock is held until the process has started. Only a state
// machine error becomes the null id; other exceptions pass to the caller.
SdlProcessId Db::create(const SdlProcessId& parent, dBProcs& db, DbChangeTaskMaker changeTask)
{
    std::lock_guard<std::mutex> g(creationLock());
    Db* p = nullptr;
    try {
        p = new Db(parent, db, std::move(changeTask));
    } catch (const SdlExceptionStateMachine& e) {
        if (SdlSystemLog* log = sdlRuntime().systemLog()) log->sdlError(e, SdlProcessId());
        return SdlProcessId();
    }
    return p->startProcess();
}

// Each signal takes the lock for its whole transition, so handlers call the procedures without
// locking, and a slow query holds up the change task.
void Db::fireSignal(SdlSignal& s)
{
    std::lock_guard<DbProceduresLock> use(mProceduresLock);
    sdlFireSignal(this, FSM(), s);
}

SdlStateMachine<Db>& Db::FSM()
{
    // One table is built on first use, shared by all objects of the class and never freed. Request
    // rows apply only in the initialized state. A new request needs a row whose signal id matches
    // the type its handler casts to.
    static SdlStateMachine<Db>* m = [] {
        typedef Db C;
        const SdlState& ready = initialized();
        auto* f = new SdlStateMachine<C>(kName, myType()->sdlProcessNumber);
        f->rows({
            {SdlState::start, SdlStartSig::myType.id, &C::StartTransition},
            {ready, DbDnReq::myType.id, &C::initializing_DbDnReq},
            {ready, DbFwdUpdtReq::myType.id, &C::initialized_DbFwdUpdtReq},
            {ready, DbPickupGroupUpdtReq::myType.id, &C::initialized_DbPickupGroupUpdtReq},
            {ready, DbVoiceMailUpdtReq::myType.id, &C::initialized_DbVoiceMailUpdtReq},
            {ready, dbaccess::parkRequestSignalId(), &C::initializing_CtiCallParkRetrieveParkDNReq},
            {ready, DbBridgeInfoReq::myType.id, &C::initializing_DbBridgeInfoReq},
            {ready, CtiDbVerifyUserLoginHistory::myType.id, &C::initialized_CtiDbVerifyUserLoginHistory},
            {ready, CtiResetNodeIDandState::myType.id, &C::initialized_CtiResetNodeIDandState},
            {ready, CtiDbQueryCFWCSSReq::myType.id, &C::initialized_CtiDbQueryCFWCSSReq},
            {ready, CtiDbSingleLineInfoFetchReq::myType.id, &C::initialized_CtiDbSingleLineInfoFetchReq},
            {ready, CtiDbUpdateRemoteDestinationReq::myType.id, &C::initialized_CtiDbUpdateRemoteDestinationReq},
            {ready, CtiDbRemoveRemoteDestinationReq::myType.id, &C::initialized_CtiDbRemoveRemoteDestinationReq},
            {ready, CtiDbAddRemoteDestinationReq::myType.id, &C::initialized_CtiDbAddRemoteDestinationReq},
            {ready, CtiDbResetIsActiveRdInd::myType.id, &C::initializing_CtiDbResetIsActiveRdInd},
            {ready, CtiDbApplyADRAndQueryRerouteCSSReq::myType.id, &C::initialized_CtiDbApplyADRAndQueryRerouteCSSReq},
            {ready, CtiAddDeviceLineInfoToCacheReq::myType.id, &C::initialized_CtiAddDeviceLineInfoToCacheReq},
            {SdlState::star, SdlProcessNE::myType.id, SdlSignalFate::discard},
        });
        f->definitionDone();
        return f;
    }();
    return *m;
}

void Db::StartTransition(SdlSignal&)
{
    const std::string local = dbl::DataSources::local();
    const std::string publisher = dbl::DataSources::publisher();
    mCheckpoints.push_back(std::make_unique<dbl::WalCheckpointer>(local));
    // When this server is the publisher both names are equal, and a second checkpointer would work
    // on the same database.
    if (publisher != local) mCheckpoints.push_back(std::make_unique<dbl::WalCheckpointer>(publisher));
    for (const PluginPackage& p : kPluginPackages) DbPluginVersionReq(p.kind);
    if (mMakeChangeTask) {
        // The maker may return null, and the process then runs without a change task.
        mpCtiDbChange = mMakeChangeTask(dbuser);
        if (mpCtiDbChange) mpCtiDbChange->open(*this);
    }
    // Both registrations store a pointer to this object in the shared procedures; the destructor
    // withdraws them.
    dbuser.mUserChangeSender = &mUserNotices;
    dbuser.InitTrace(this);
    nextState(initialized());
}

void Db::DbPluginVersionReq(PluginType kind)
{
    // The placeholder version is published only if the read returns without filling it in. An
    // exception skips the publishing and is only traced, so a missing plug-in does not stop the
    // process from starting.
    PluginInfo info;
    info.mPluginVersion = "Unknown";
    info.mPluginType = kind;
    info.mPluginName = packageOf(kind);
    try {
        CCtiApiString_CaseSensitive<255> package;
        package = packageOf(kind);
        dbuser.getPluginVersion(package, info);
        MmmanService::setPluginVersion(kind, info.mPluginVersion.c_str());
    } catch (const std::exception& e) {
        appTrace("Db::DbPluginVersionReq() errorCode = %d, errorstring = %s", 0, e.what());
    }
}

void Db::appTrace(const char* format, ...)
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    // Without a system log the line is dropped before the cost of formatting it.
    if (!log) return;
    char text[kAppLineChars];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log->deprecatedAppTrace(kDbAppTraceMask, processId(), text);
}
