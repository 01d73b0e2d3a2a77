#pragma once
// The change-notification task: the configuration database's change records
// (one CDBString per change, from CDBNotifyClient under the client name
// "Plexor") taken one at a time on the task's own thread and handed, by
// table name, to the handler of that table. Handlers read the record, call
// the database procedures and send notices through the query process "Db",
// which is then their sender. While it handles a record the task holds the
// query process's procedures lock, so the two never use the procedures at
// once.

#include <ace/Task.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "SDITrace/CtiLogStream.h"
#include "dbaccess/query/DbQueryProcess.h"
#include "db/dBProcs.h"
#include "platform/CDBNotifyClient.h"
#include "platform/CDBString.h"
#include "signals/SignalsZQStation.h"

class SdlSignal;

class CTIDbChangeNotify : public ACE_Task<ACE_MT_SYNCH> {
public:
    static constexpr const char* kClientName = "Plexor";
    static constexpr size_t kPoolBatch = 100;

    explicit CTIDbChangeNotify(dBProcs& db);
    ~CTIDbChangeNotify() override;

    // The query process, as ACE passes it: subscribes, starts the thread.
    int open(void* process) override;
    // Stops the client and waits for the thread, unless called on it.
    int close(u_long flags) override;
    int svc() override;

    int subscribeForOtherTables();
    bool ProcessDbChanges(CDBString& change);

    // ---- handlers, one per table (ProcessDbChangeFor...) ----
    bool ProcessDbChangeForAlarmConfig(CDBString& change);
    bool ProcessDbChangeForDevice(CDBString& change);
    bool ProcessDbChangeForDevicePool(CDBString& change);
    bool ProcessDbChangeForDorvane(CDBString& change);
    bool ProcessDbChangeForDorvaneGroup(CDBString& change);
    bool ProcessDbChangeForDorvaneGroupMember(CDBString& change);
    bool ProcessDbChangeForProcessConfig(CDBString& change);
    bool ProcessDbChangeForProcessNodeService(CDBString& change);
    bool ProcessDbChangeForNumPlan(CDBString& change);
    bool ProcessDbChangeForRoutePartition(CDBString& change);
    bool ProcessDbChangeForCallForwardDynamic(CDBString& change);
    bool ProcessDbChangeForEndUserDeviceMap(CDBString& change, bool isEndUser);
    bool ProcessDbChangeForEndUser(CDBString& change, bool isEndUser);
    bool ProcessDbChangeForDeviceNumPlanMap(CDBString& change);
    bool ProcessDbChangeForEndUserDirGroupMap(CDBString& change, bool isEndUser);
    bool ProcessDbChangeForFunctionRoleDirGroupMap(CDBString& change);
    bool ProcessDbChangeForFunctionRoleResourceMap(CDBString& change);
    bool ProcessDbChangeForQLMXMap(CDBString& change);
    bool ProcessDbChangeForRecordingDynamic(CDBString& change);
    bool ProcessDbChangeForPhoneTemplate(CDBString& change);
    bool ProcessDbChangeForPhoneButton(CDBString& change);
    bool ProcessDbChangeForDeviceDND(CDBString& change);
    bool ProcessDbChangeForQLMXMapDynamic(CDBString& change, bool isEndUser);
    bool ProcessDbChangeForExtensionMobilityDynamic(CDBString& change);
    bool ProcessDbChangeForCommonDeviceConfig(CDBString& change);
    bool ProcessDbChangeForCommonPhoneConfig(CDBString& change);
    bool ProcessDbChangeForPGLineMap(CDBString& change);
    bool ProcessDbChangeForLdapConfig(CDBString& change);
    bool ProcessDbChangeForVoiceMessagingProfile(CDBString& change);
    bool ProcessDbChangeForVoiceMessagingPilot(CDBString& change);
    bool ProcessDbChangeForRemoteDestination(CDBString& change);
    bool ProcessDbChangeForRemoteDestinationDynamic(CDBString& change);
    bool ProcessDbChangeForApplicationDialRule(CDBString& change);

    // One of the service parameters acted on whatever the row's service.
    bool isCtiParameter(const std::string& name);

    // The pool's devices, in notices of at most 100 names, to the
    // registration manager and then the device/line manager.
    void sendDevicePoolChangeNotifyForAffectedDevices(const CCtiApiPKID& pool, const dBProcs::PoolNodeList& nodes,
                                                      const std::vector<CCtiApiDeviceName>& devices);

    // The profile's new option for every device it is logged in on, in
    // notices of at most 100.
    void GenDNDOptionChangeForProfileNotify(const CCtiApiPKID& profile, uint32_t option);
    // A device's lines to the cache in notices of at most 36; one empty
    // notice when it has none.
    void UpdateLineInfo(const CCtiApiPKID& device, const std::vector<CtiDBLineInfo>& lines, bool emDevice);

    // ---- value conversions of the records ----
    static bool getBool(const std::string& value);
    // A C integer literal of any base; text not wholly numeric is traced.
    uint32_t getUInt(const std::string& value);
    static std::wstring getUCS2String(const std::string& value);
    // Leading blanks and a sign, digits up to the first other character
    // (saturating); no digits gives 0.
    static int32_t leadingDecimal(const std::string& value);

    // A followed table: where its records go (a handler with or without the
    // user-kind flag) and how a failed subscription is traced. The tables
    // come in subscription order; the first kSubscribedByOpen are subscribed
    // by open, the rest by subscribeForOtherTables.
    struct WatchedTable {
        const char* table;
        bool (CTIDbChangeNotify::*plain)(CDBString&);
        bool (CTIDbChangeNotify::*flagged)(CDBString&, bool);
        bool flag;
        enum Result { NotExamined, LowerFailed, UpperFailed } result;
    };
    static std::span<const WatchedTable> watchedTables();
    // The row a record of that table goes to; null for a table not followed.
    static const WatchedTable* watchedTable(const std::string& table);
    static constexpr size_t kSubscribedByOpen = 14;

    // For those who watch the task: set once the thread runs.
    bool isRunning() const { return mbRunning.load(std::memory_order_acquire); }
    time_t startTime() const { return mStartTime.load(std::memory_order_acquire); }
    CDBNotifyClient& client() { return mCtiDbChangeNotify; }

protected:
    // Where the records come from and whether more may come: the client.
    virtual CDBString nextChange() { return mCtiDbChangeNotify.GetBlocked(0); }
    virtual bool moreChanges() { return mCtiDbChangeNotify.isRunning(); }

    // Sent through the query process at normal priority to the local
    // process of that name.
    void send(const SdlSignal& signal, const char* process);

    // Trace lines of the task through its stream.
    template <class... Parts>
    void detailed(const Parts&... parts);
    template <class... Parts>
    void error(const Parts&... parts);
    template <class... Parts>
    void unlevelled(const Parts&... parts);

private:
    template <class... Parts>
    void line(bool isError, bool isDetailed, const Parts&... parts);
    void subscribe(const WatchedTable& s);
    // Control-list steps of the device-map handler.
    void addProfileToControlList(const CCtiApiPKID& profile, const CCtiApiPKID& user);
    void removeProfileFromControlList(const CCtiApiPKID& profile, const CCtiApiPKID& user, const std::string& userText);
    void addDeviceToControlList(const CCtiApiPKID& device, const CCtiApiPKID& user);
    // Steps of the device handler's update.
    void updateDevice(CDBString& change);
    void sendDeviceMovedToPool(const std::string& pool, const CCtiApiDeviceName& device);
    void sendDeviceConfiguration(CDBString& change, const CCtiApiPKID& key, const CCtiApiPKID& user);
    // A line's pickup group (number and partition, empty when it left one).
    void sendLineInfoChangeNotifyForPG(const std::string& line, CCtiApiCtiLineDir number, CCtiApiPartition partition);
    // The new status for the device, or every device a profile is logged in
    // on; false when they cannot be read.
    bool GenDeviceDNDStatusChangeNotify(const CCtiApiPKID& key, bool status);
    // The devices to the cache in notices of at most 100 entries, each
    // notice otherwise as given.
    template <class Notice>
    void sendDndInBatches(Notice notice, const std::vector<CtiDbDNDInfo>& devices);
    // The template's buttons as the database holds them now.
    void GenPhoneTemplateChangeNotify(CCtiApiPKID key);
    void sendRdRemovedFromDevice(const std::string& device, const std::string& rd);
    // To "Plexor" of this node, however the runtime's own application is set.
    void sendQLMXChange(const std::string& instanceId, CtiDbModificationType type, int32_t state);
    // A device's remote destinations to the cache, all in one notice.
    void UpdateRdInfo(const CCtiApiPKID& device, const std::vector<CtiDBRemoteDestinationInfo>& list);
    // The pools of a call-control group, each told its devices anew.
    void sendPoolChangesForGroup(const std::string& groupPkid);

    dBProcs& mDb;
    CDBNotifyClient mCtiDbChangeNotify;
    std::atomic<bool> mbRunning{false};
    CtiLogStream CtiTrace;
    Db* mpProcessCTIDb = nullptr;
    std::atomic<time_t> mStartTime{0};
};

template <class... Parts>
void CTIDbChangeNotify::line(bool isError, bool isDetailed, const Parts&... parts)
{
    CtiTrace.mSdiTraceError = isError;
    CtiTrace.mSdiTraceDetailed = isDetailed;
    (CtiTrace << ... << parts);
    WriteTraceToFile(CtiTrace);
    CtiTrace.mSdiTraceError = false;
    CtiTrace.mSdiTraceDetailed = false;
}

template <class... Parts>
void CTIDbChangeNotify::detailed(const Parts&... parts)
{
    line(false, true, parts...);
}

template <class... Parts>
void CTIDbChangeNotify::error(const Parts&... parts)
{
    line(true, false, parts...);
}

template <class... Parts>
void CTIDbChangeNotify::unlevelled(const Parts&... parts)
{
    line(false, false, parts...);
}

template <class Notice>
void CTIDbChangeNotify::sendDndInBatches(Notice notice, const std::vector<CtiDbDNDInfo>& devices)
{
    static const char* const kCacheProcess = "CTIDbAccess";
    notice.mCount = 0;
    for (const CtiDbDNDInfo& device : devices) {
        notice.mDNDInfo[notice.mCount++] = device;
        if (notice.mCount == kCtiMaxNoticeEntries) {
            send(notice, kCacheProcess);
            notice.mCount = 0;
            for (CtiDbDNDInfo& slot : notice.mDNDInfo) slot = CtiDbDNDInfo();
        }
    }
    if (notice.mCount != 0)
        send(notice, kCacheProcess);
}

// The task as the query process holds it: opened by the process's start
// transition, closed (its thread ended) before it is deleted with the process.
class DbChangeNotifyHolder : public DbChangeTask {
public:
    explicit DbChangeNotifyHolder(std::unique_ptr<CTIDbChangeNotify> task) : mTask(std::move(task)) {}
    ~DbChangeNotifyHolder() override { mTask->close(0); }
    bool open(Db& owner) override { return mTask->open(&owner) == 0; }
    CTIDbChangeNotify& task() { return *mTask; }

private:
    std::unique_ptr<CTIDbChangeNotify> mTask;
};

// The maker the start-up hands the query process.
DbChangeTaskMaker makeChangeNotifyTask();
