#pragma once
// "Db", the query process: runs on its own thread the database work the
// caches cannot answer, one request at a time in arrival order, and feeds
// the cache process with the devices it reads. The procedures object is
// shared with the change-notification task, so each side holds the
// procedures lock while it uses it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Sdl/runtime/SdlStateMachine.h"
#include "Sdl/runtime/SdlThreadedProcess.h"
#include "SDITrace/CtiLogStream.h"
#include "dbaccess/query/DbParkPages.h"
#include "platform/dbl/WalCheckpointer.h"
#include "db/dBProcs.h"
#include "signals/SignalsCTIDatabase.h"

class Db;

// The procedures for one user at a time; it counts the threads waiting for
// it, so a holder can see that another side is kept out.
class DbProceduresLock {
public:
    void lock()
    {
        mWaiting.fetch_add(1, std::memory_order_acq_rel);
        mMutex.lock();
        mWaiting.fetch_sub(1, std::memory_order_acq_rel);
    }
    void unlock() { mMutex.unlock(); }
    int waiting() const { return mWaiting.load(std::memory_order_acquire); }

private:
    // Recursive: a transition may start work that calls back under it.
    std::recursive_mutex mMutex;
    std::atomic<int> mWaiting{0};
};

// The change-notification task as the query process starts it: opened with
// the process it sends for; deleted with the process.
class DbChangeTask {
public:
    virtual ~DbChangeTask() = default;
    virtual bool open(Db& owner) = 0;
};
typedef std::function<std::unique_ptr<DbChangeTask>(dBProcs&)> DbChangeTaskMaker;

// Sends the procedures' user-change notices to the cache process, with the
// process given as sender, or else the process it belongs to: the
// change-notification task has no process of its own to name. Never more
// users than the notice's array holds.
class DbUserChangeNotices : public DbUserChangeSender {
public:
    explicit DbUserChangeNotices(SdlProcessBase& owner) : mOwner(owner) {}
    void sendUserChange(SdlProcess* via, const DbCtiUserChangeNotifyMsg& notice) override;

private:
    SdlProcessBase& mOwner;
};

class Db : public SdlThreadedProcess {
public:
    static constexpr const char* kName = "Db";
    static constexpr const char* kCacheProcessName = "CTIDbAccess";

    // The started process, or the null id when it could not be made. A
    // maker of the change-notification task is optional.
    static SdlProcessId create(const SdlProcessId& parent, dBProcs& db, DbChangeTaskMaker changeTask = {});
    static const SdlProcessType& myType();
    ~Db() override;

    void fireSignal(SdlSignal& s) override;

    // Held by whoever calls the procedures; the process holds it through
    // every transition.
    DbProceduresLock& proceduresLock() { return mProceduresLock; }
    // A park number changed: the next park request reads them again.
    void requestParkNumberRead() { mbFetchParkDN.store(true, std::memory_order_release); }

    // Cache notices for one device, sent to the cache process with this
    // process as sender. They keep their state on the caller's stack; the
    // change-notification task calls them from its thread, holding the
    // procedures lock as for any other work of the process.
    void sendDeviceLineAndProfileLineInfoUpdateCacheNotify(const std::vector<CtiDBLineInfo>& profileLines,
                                                           const std::vector<CtiDBLineInfo>& lines,
                                                           const CtiDBDeviceInfo& device, DBLTypeUserLocale locale,
                                                           const CCtiApiPKID& cdcPkid, const CCtiApiPKID& cpcPkid,
                                                           CtiDeviceAddToCacheReason reason);
    void sendDbRdFetchEvent(const std::vector<CtiDBRemoteDestinationInfo>& destinations, const CCtiApiPKID& devicePkid);

    void StartTransition(SdlSignal& s);
    void initializing_DbDnReq(SdlSignal& s);
    void initialized_DbFwdUpdtReq(SdlSignal& s);
    void initialized_DbPickupGroupUpdtReq(SdlSignal& s);
    void initialized_DbVoiceMailUpdtReq(SdlSignal& s);
    void initializing_CtiCallParkRetrieveParkDNReq(SdlSignal& s);
    void initializing_DbBridgeInfoReq(SdlSignal& s);
    void initialized_CtiDbVerifyUserLoginHistory(SdlSignal& s);
    void initialized_CtiResetNodeIDandState(SdlSignal& s);
    void initialized_CtiDbQueryCFWCSSReq(SdlSignal& s);
    void initialized_CtiDbSingleLineInfoFetchReq(SdlSignal& s);
    void initialized_CtiDbUpdateRemoteDestinationReq(SdlSignal& s);
    void initialized_CtiDbRemoveRemoteDestinationReq(SdlSignal& s);
    void initialized_CtiDbAddRemoteDestinationReq(SdlSignal& s);
    void initializing_CtiDbResetIsActiveRdInd(SdlSignal& s);
    void initialized_CtiDbApplyADRAndQueryRerouteCSSReq(SdlSignal& s);
    void initialized_CtiAddDeviceLineInfoToCacheReq(SdlSignal& s);

private:
    Db(const SdlProcessId& parent, dBProcs& db, DbChangeTaskMaker changeTask);
    static SdlStateMachine<Db>& FSM();

    void DbPluginVersionReq(PluginType kind);
    // One packet of lines with its notice; deviceInfoSent says whether an
    // earlier notice of the device carried its record.
    void sendDeviceLineInfoUpdateCacheNotify(const std::vector<CtiDBLineInfo>& lines, const CtiDBDeviceInfo& device,
                                             DBLTypeUserLocale locale, const CCtiApiPKID& cdcPkid,
                                             const CCtiApiPKID& cpcPkid, bool& deviceInfoSent,
                                             CtiDeviceAddToCacheReason reason, bool isProfile);
    void fwdDeviceLineInfoUpdateCacheNotify(const CtiDBDeviceInfo& device, DBLTypeUserLocale locale,
                                            const CCtiApiPKID& cdcPkid, const CCtiApiPKID& cpcPkid,
                                            bool& deviceInfoSent, CtiDeviceAddToCacheReason reason, bool isProfile,
                                            const CtiDbFetchDeviceLineInfoEventMsg& packet);
    // Reads the park numbers when a read is due; false (and the read still
    // due) when it failed.
    bool refreshParkNumbers();
    uint32_t loginHistoryResult(const CtiDbVerifyUserLoginHistoryMsg& msg);
    // An application trace line of this process at the query process's mask.
    void appTrace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A detailed trace line through the process's own stream.
    template <class Build>
    void traceDetailed(Build&& build);

    DbFwdUpdtMsg dbFwdUpdt;
    DbVoiceMailUpdtMsg dbVoiceMailUpdtReq;
    dBProcs& dbuser;
    std::atomic<bool> mbFetchParkDN{true};
    std::vector<dbaccess::DbParkNumber> mParkInfo;
    CtiLogStream CtiTrace;
    DbChangeTaskMaker mMakeChangeTask;
    std::unique_ptr<DbChangeTask> mpCtiDbChange;
    // The log of each embedded database the server writes, checkpointed off
    // the threads that answer requests, for as long as the process runs.
    std::vector<std::unique_ptr<dbl::WalCheckpointer>> mCheckpoints;
    DbUserChangeNotices mUserNotices{*this};
    DbProceduresLock mProceduresLock;
};
