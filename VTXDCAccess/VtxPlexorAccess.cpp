#include "VTXDCAccess/VtxPlexorAccess.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "VTXDCAccess/StatusFiles.h"
#include "VTXDCAccess/StatusTables.h"
#include "VTXDCAccess/VtxBytes.h"
#include "VTXDCAccess/VtxMaps.h"
#include "VTXDCAccess/VtxTrace.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/ResultSet.h"
#include "platform/dbl/SQLException.h"

using vtxbytes::setText;

namespace {

constexpr int32_t kDay = 86400;
constexpr uint32_t kDefaultMaxUnused = 3000;
constexpr int kDefaultCleanup = 79200;  // 22:00
constexpr const char* kStorePeriodQuery =
    "select paramvalue as PV from processconfig where paramName='VtxUnusedCTIDeviceStorePeriod'";
constexpr const char* kMaxRecordsQuery =
    "select paramvalue as PV from processconfig where paramName='VtxMaxNumUnusedCTIRecords'";
constexpr const char* kCleanupQuery =
    "select paramvalue as PV from processconfig where paramName='VtxCleanupTimeOftheDay'";
constexpr const char* kQueryFailed = "Result Ptr of Execute Query is NULL : Database Error";

std::mutex gNotifyLock;
VtxNotifyFactory gNotifyFactory;

class IdleNotifySource : public VtxNotifySource {
public:
    bool Subscribe(const std::string&) override { return false; }
    CDBString GetBlocked(int) override
    {
        std::unique_lock<std::mutex> lock(mLock);
        mStopped.wait(lock, [&] { return !mRunning; });
        return CDBString();
    }
    bool isRunning() const override
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mRunning;
    }
    void Stop() override
    {
        std::lock_guard<std::mutex> lock(mLock);
        mRunning = false;
        mStopped.notify_all();
    }

private:
    mutable std::mutex mLock;
    std::condition_variable mStopped;
    bool mRunning = true;
};

// One parameter row: 1 found, 0 no row, -1 failed query (traced).
template <typename Read>
int readParam(const char* query, Read read)
{
    try {
        dbl::Connector db(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rs = db.executeQuery(query);
        if (!rs) {
            CTITRACE(vtxtrace::kError, "%s", kQueryFailed);
            return -1;
        }
        if (!rs->next()) return 0;
        read(*rs);
        return 1;
    } catch (const odbc::SQLException& e) {
        CTITRACE(vtxtrace::kError, "Caught SQL Exception :%s with SQL State: %s", e.getMessage().c_str(),
                 e.getSQLState().c_str());
    } catch (...) {
        CTITRACE(vtxtrace::kError, "Caught unknown Exception(...)");
    }
    return -1;
}

// The manual-reset event of the purge thread.
class ManualEvent {
public:
    void signal()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSet = true;
        mCv.notify_all();
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mSet = false;
    }
    // 0 signalled, -1 timed out.
    int wait(uint32_t ms)
    {
        std::unique_lock<std::mutex> lock(mLock);
        return mCv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return mSet; }) ? 0 : -1;
    }

private:
    std::mutex mLock;
    std::condition_variable mCv;
    bool mSet = false;
};

}  // namespace

bool VtxClock::localSecondsOfDay(int& seconds) const
{
    const time_t t = now();
    struct tm local {};
    if (::localtime_r(&t, &local) == nullptr) return false;
    seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return true;
}

std::unique_ptr<VtxNotifySource> makeIdleNotifySource(const std::string&)
{
    return std::make_unique<IdleNotifySource>();
}

void installVtxNotifyFactory(VtxNotifyFactory factory)
{
    std::lock_guard<std::mutex> lock(gNotifyLock);
    gNotifyFactory = std::move(factory);
}

int32_t vtxStorePeriodSeconds(long long days)
{
    const long long seconds = days * static_cast<long long>(kDay);
    if (seconds > INT32_MAX) return INT32_MAX;
    if (seconds < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(seconds);
}

// Everything the access and its two threads share; the threads hold it too,
// so nothing is released while one of them can still use it.
struct VtxPlexorAccess::Core {
    std::unique_ptr<VtxNotifySource> m_Notify;
    std::atomic<bool> mPurgeThreadStopped{true};
    std::atomic<bool> mCNThreadStopped{true};
    std::unique_ptr<mmfControl> pmmfControl;
    std::unique_ptr<PlexorProviderTable> pPlexorProviderTbl;
    std::unique_ptr<PlexorDeviceTable> pPlexorDeviceTbl;
    std::unique_ptr<PlexorLineTable> pPlexorLineTbl;
    std::unique_ptr<PlexorProviderMap> pPlexorProviderMap;
    std::unique_ptr<PlexorDeviceMap> pPlexorDeviceMap;
    std::unique_ptr<PlexorLineMap> pPlexorLineMap;
    bool hPurgeDeviceThread = false;
    bool hChangeNotifyThread = false;
    ManualEvent ePurgeThreadEvent;
    EVENT_TYPE m_ThreadEventType = ET_NONE;
    std::recursive_mutex VTXCTICriticalSection;
    std::mutex ThreadEventMutex;
    std::mutex m_stoppedLock;
    std::condition_variable m_stopped;
    int32_t m_CtiStorePeriod = 0;
    uint32_t m_MaxLimitUnusedCTIRecords = 0;
    std::shared_ptr<const VtxClock> m_clock;

    template <typename Table>
    bool room(Table& table) const
    {
        const long long unused = static_cast<long long>(table.getStatusCount(VTX_CTI_CLOSED)) +
                                 table.getStatusCount(VTX_CTI_OPEN_FAILED);
        return m_CtiStorePeriod != 0 && unused < static_cast<long long>(m_MaxLimitUnusedCTIRecords);
    }

    // The steps an activity shares across the three tables (from the map
    // lookup on): C is the row found, N the new record. keep(true) when the
    // row stays past its session (closed or refused), keep(false) when it
    // is open again.
    template <typename Table, typename Elem, typename Find, typename Drop, typename Insert, typename Keep>
    void apply(Table& table, OpenActivity activity, Elem& n, int reason, bool addNew, Find find, Drop drop,
               Insert insert, Keep keep, const std::function<void(int seq)>& tracedDelete,
               const std::function<void()>& noOffset)
    {
        mmfIndexData index;
        if (find(index)) {
            Elem c;
            if (table.getCopy(index.offset, c)) {
                if (c.deleted || c.SequenceNumber != index.seqNum) {
                    drop();
                } else {
                    table.decrementStatusCount(c.openStatus);
                    const bool hasRoom = room(table);
                    auto remove = [&] {
                        tracedDelete(index.seqNum);
                        table.DeleteElement(index.offset, index.seqNum);
                        drop();
                    };
                    if (activity == Closed) {
                        if (!hasRoom) {
                            remove();
                        } else if (table.updateElement(index.offset, n)) {
                            table.incrementStatusCount(VTX_CTI_CLOSED);
                            keep(true);
                            addNew = false;
                        }
                    } else if (activity == OpenFailed) {
                        if (!hasRoom) {
                            remove();
                        } else {
                            c.openStatus = VTX_CTI_OPEN_FAILED;
                            c.reasonCode = reason;
                            if (table.updateElement(index.offset, c)) {
                                table.incrementStatusCount(VTX_CTI_OPEN_FAILED);
                                keep(true);
                                addNew = false;
                            }
                        }
                    } else if (activity == Opened) {
                        if (table.updateElement(index.offset, n)) {
                            table.incrementStatusCount(VTX_CTI_OPEN);
                            keep(false);
                            addNew = false;
                        }
                    }
                }
            }
        }
        if (!addNew) return;
        const int offset = table.AddNewElement(n);
        if (offset == 0) {
            noOffset();
            return;
        }
        table.getCopy(offset, n);
        insert(mmfIndexData{offset, n.SequenceNumber});
        if (activity != Opened) keep(true);
        table.incrementStatusCount(n.openStatus);
    }

    void updateServiceParams()
    {
        int32_t period = 0;
        const int p = readParam(kStorePeriodQuery, [&](odbc::ResultSet& rs) {
            period = vtxStorePeriodSeconds(std::strtoll(rs.getString("PV").c_str(), nullptr, 10));
        });
        if (p < 0) return;
        if (p == 0) {
            CTITRACE(vtxtrace::kError, "Could not get OtherDeviceStorePeriod from DB, setting to default value");
            period = kDay;
        }
        uint32_t maxRecords = 0;
        const int r = readParam(kMaxRecordsQuery, [&](odbc::ResultSet& rs) {
            maxRecords = static_cast<uint32_t>(std::strtoul(rs.getString("PV").c_str(), nullptr, 10));
        });
        if (r < 0) return;
        if (r == 0) {
            CTITRACE(vtxtrace::kError, "Could not get Max limit on records from database, setting to default value..");
            maxRecords = kDefaultMaxUnused;
        }
        std::lock_guard<std::recursive_mutex> lock(VTXCTICriticalSection);
        m_CtiStorePeriod = period;
        m_MaxLimitUnusedCTIRecords = maxRecords;
    }

    uint32_t calculateCleanupTimeoutInterval()
    {
        VTXCTIAccessScope scope("VtxPlexorAccess::CalculateCleanupTimeoutInterval");
        int now = 0;
        if (!m_clock->localSecondsOfDay(now)) {
            CTITRACE(vtxtrace::kDetailed, "localtime_r returns null,set CurrentLocalTimeInSecs to 0");
            now = 0;
        }
        std::string text = "22:00";
        readParam(kCleanupQuery, [&](odbc::ResultSet& rs) { text = rs.getString("PV"); });
        long long cleanup = -1;
        if (text.size() == 5) {
            const long long hours = std::strtoll(text.substr(0, 2).c_str(), nullptr, 10);
            const long long minutes = std::strtoll(text.substr(3).c_str(), nullptr, 10);
            cleanup = hours * 3600 + minutes * 60;
        }
        if (cleanup < 0) {
            CTITRACE(vtxtrace::kDetailed, "Purge time returned from database incorrect, using default purge time value");
            cleanup = kDefaultCleanup;
        }
        long long interval = cleanup - now;
        if (interval < 0) interval += kDay;
        const long long ms = interval * 1000;
        return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms);
    }

    template <typename Table, typename Elem, typename Forget, typename Trace>
    bool purge(Table& table, time_t now, int32_t period, Forget forget, Trace trace)
    {
        bool changed = false;
        Elem row;
        const int top = table.getTopSequenceNumber();
        for (int start = 1, offset; (offset = table.searchNewElement(start, 0, top, row)) != 0; start = offset + 1) {
            if (row.openStatus != VTX_CTI_CLOSED && row.openStatus != VTX_CTI_OPEN_FAILED) continue;
            if (static_cast<long long>(now) - row.ActTime < period) continue;
            table.decrementStatusCount(row.openStatus);
            table.DeleteElement(offset, row.SequenceNumber);
            forget(row);
            trace(row);
            changed = true;
        }
        return changed;
    }

    void cleanupDeviceTables()
    {
        int32_t period = kDay;
        const int p = readParam(kStorePeriodQuery, [&](odbc::ResultSet& rs) {
            period = vtxStorePeriodSeconds(std::strtoll(rs.getString("PV").c_str(), nullptr, 10));
        });
        if (p < 0) return;
        std::lock_guard<std::recursive_mutex> lock(VTXCTICriticalSection);
        VTXCTIAccessScope scope("VtxPlexorAccess::CleanupDeviceTables()...");
        const time_t now = m_clock->now();
        bool changed = purge<PlexorProviderTable, PlexorProviderElement>(
            *pPlexorProviderTbl, now, period,
            [&](const PlexorProviderElement& r) { pPlexorProviderMap->deleteFromMap(r.CTIconnectionId); },
            [](const PlexorProviderElement& r) {
                CTITRACE(vtxtrace::kDetailed, "Purge: Deleted PlexorProvider Entry with seq#: %ld connectionId=%ld status=%d",
                         static_cast<long>(r.SequenceNumber), static_cast<long>(r.CTIconnectionId), r.openStatus);
            });
        changed |= purge<PlexorDeviceTable, PlexorDeviceElement>(
            *pPlexorDeviceTbl, now, period,
            [&](const PlexorDeviceElement& r) { pPlexorDeviceMap->deleteFromMap(r.deviceName, r.CTIconnectionId); },
            [](const PlexorDeviceElement& r) {
                CTITRACE(vtxtrace::kDetailed,
                         "Purge: Deleted PlexorDevice Entry with seq#: %ld deviceName=%s connectionId=%ld status=%d",
                         static_cast<long>(r.SequenceNumber), r.deviceName, static_cast<long>(r.CTIconnectionId),
                         r.openStatus);
            });
        changed |= purge<PlexorLineTable, PlexorLineElement>(
            *pPlexorLineTbl, now, period,
            [&](const PlexorLineElement& r) {
                pPlexorLineMap->deleteFromMap(r.deviceName, r.szDirectoryNumber, r.CTIconnectionId);
            },
            [](const PlexorLineElement& r) {
                CTITRACE(vtxtrace::kDetailed,
                         "Purge: Deleted PlexorLine Entry with seq#: %ld deviceName=%s directoryNumber=%s connectionId=%ld status=%d",
                         static_cast<long>(r.SequenceNumber), r.deviceName, r.szDirectoryNumber,
                         static_cast<long>(r.CTIconnectionId), r.openStatus);
            });
        if (changed) {
            pmmfControl->updatePlexorStateId();
            CTITRACE(vtxtrace::kDetailed, "updated PlexorStateId");
        } else {
            CTITRACE(vtxtrace::kDetailed, "No need to update PlexorStateId");
        }
    }

    void setStopped(std::atomic<bool>& flag)
    {
        std::lock_guard<std::mutex> lock(m_stoppedLock);
        flag = true;
        m_stopped.notify_all();
    }

    void purgeThread()
    {
        VTXCTIAccessScope scope("VtxPlexorAccess::PurgeCTIDeviceTables");
        uint32_t interval = calculateCleanupTimeoutInterval();
        for (;;) {
            CTITRACE(vtxtrace::kDetailed, "PurgeDeviceThread waiting on event or cleanuptime=%ld", static_cast<long>(interval));
            const int result = ePurgeThreadEvent.wait(interval);
            CTITRACE(vtxtrace::kDetailed, "VTXPlexorAccess - PurgeThread Received a event or timedout dwRet = %ld",
                     static_cast<long>(result));
            if (result == -1) {
                ePurgeThreadEvent.reset();
                cleanupDeviceTables();
                std::this_thread::sleep_for(std::chrono::seconds(1));
                interval = calculateCleanupTimeoutInterval();
                continue;
            }
            EVENT_TYPE type;
            {
                std::lock_guard<std::mutex> lock(ThreadEventMutex);
                type = m_ThreadEventType;
            }
            if (type == ET_SHUTDOWN) {
                {
                    std::lock_guard<std::mutex> lock(ThreadEventMutex);
                    m_ThreadEventType = ET_NONE;
                }
                CTITRACE(vtxtrace::kDetailed, "PurgeDeviceThread Shutting down...");
                setStopped(mPurgeThreadStopped);
                return;
            }
            if (type == ET_SERV_PARAM_CHANGE) {
                CTITRACE(vtxtrace::kDetailed, "ServiceParam changed, recalculate timeout value");
                interval = calculateCleanupTimeoutInterval();
                updateServiceParams();
            }
            {
                std::lock_guard<std::mutex> lock(ThreadEventMutex);
                m_ThreadEventType = ET_NONE;
            }
            ePurgeThreadEvent.reset();
        }
    }

    void changeNotifyThread()
    {
        while (m_Notify->isRunning()) {
            CDBString record = m_Notify->GetBlocked(0);
            if (!m_Notify->isRunning()) break;
            try {
                const std::string table = record.getValue("table");
                const std::string action = record.getValue("action");
                if (table == "processconfig" && (action == "U" || action == "I" || action == "D") &&
                    record.getValue("paramname") == "VtxCleanupTimeOftheDay") {
                    std::lock_guard<std::mutex> lock(ThreadEventMutex);
                    m_ThreadEventType = ET_SERV_PARAM_CHANGE;
                    ePurgeThreadEvent.signal();
                }
            } catch (const std::exception& e) {
                CTITRACE(vtxtrace::kError, "Exception Occured : %s ", e.what());
            } catch (...) {
                CTITRACE(vtxtrace::kError, "Unknown Exception Occurred");
            }
        }
        setStopped(mCNThreadStopped);
    }

    // Waits up to three seconds for a thread's flag; false when it stays down.
    bool waitStopped(const std::atomic<bool>& flag)
    {
        std::unique_lock<std::mutex> lock(m_stoppedLock);
        for (int i = 0; i < 3 && !flag; ++i) m_stopped.wait_for(lock, std::chrono::seconds(1), [&] { return flag.load(); });
        return flag;
    }
};

VtxPlexorAccess::VtxPlexorAccess() : VtxPlexorAccess(VtxAccessOptions{}) {}

VtxPlexorAccess::VtxPlexorAccess(VtxAccessOptions options) : m(std::make_shared<Core>())
{
    VtxNotifyFactory factory = options.notify;
    if (!factory) {
        std::lock_guard<std::mutex> lock(gNotifyLock);
        factory = gNotifyFactory;
    }
    m->m_Notify = factory ? factory("VTX_CTI") : makeDbNotifySource("VTX_CTI");
    if (!m->m_Notify) m->m_Notify = makeIdleNotifySource("VTX_CTI");
    // Subscribed before the access is in use: a change committed once it
    // exists reaches its client (a subscription made later on the thread
    // missed every change before it).
    if (!m->m_Notify->Subscribe("processconfig"))
        CTITRACE(vtxtrace::kError, "Subscription to processconfig changes failed; cleanup time changes are not seen");
    m->m_clock = options.clock ? options.clock : std::make_shared<VtxClock>();
    m->pmmfControl = std::make_unique<mmfControl>(PLEXORMMF);
    m->pPlexorProviderTbl = std::make_unique<PlexorProviderTable>(PLEXORMMF, kPlexorProviderTableName);
    m->pPlexorProviderTbl->createMMF();
    m->pPlexorDeviceTbl = std::make_unique<PlexorDeviceTable>(PLEXORMMF, kPlexorDeviceTableName);
    m->pPlexorDeviceTbl->createMMF();
    m->pPlexorLineTbl = std::make_unique<PlexorLineTable>(PLEXORMMF, kPlexorLineTableName);
    m->pPlexorLineTbl->createMMF();
    m->pPlexorProviderMap = std::make_unique<PlexorProviderMap>();
    m->pPlexorDeviceMap = std::make_unique<PlexorDeviceMap>();
    m->pPlexorLineMap = std::make_unique<PlexorLineMap>();
    installVtxTraceBinding();
    CTITRACE(vtxtrace::kDetailed, "VTXPlexorAccess initialized!!!");
    if (options.startThreads) {
        try {
            m->mPurgeThreadStopped = false;
            std::thread([core = m] { core->purgeThread(); }).detach();
            m->hPurgeDeviceThread = true;
        } catch (const std::exception&) {
            m->mPurgeThreadStopped = true;
            CTITRACE(vtxtrace::kError, "PurgeDeviceThread creation failed Error=[0x%x]!!!", static_cast<unsigned>(errno));
        }
        try {
            m->mCNThreadStopped = false;
            std::thread([core = m] { core->changeNotifyThread(); }).detach();
            m->hChangeNotifyThread = true;
        } catch (const std::exception&) {
            m->mCNThreadStopped = true;
            CTITRACE(vtxtrace::kError, "ChangeNotifyThread creation failed Error=[0x%x]!!!", static_cast<unsigned>(errno));
        }
    }
    m->updateServiceParams();
}

VtxPlexorAccess::~VtxPlexorAccess()
{
    m->m_Notify->Stop();
    if (m->hPurgeDeviceThread) {
        {
            std::lock_guard<std::mutex> lock(m->ThreadEventMutex);
            ShutdownPurgeDeviceThread();
        }
        m->ePurgeThreadEvent.signal();
    }
    const bool cnStopped = m->waitStopped(m->mCNThreadStopped);
    if (!cnStopped)
        CTITRACE(vtxtrace::kError, "Change Notify Thread Not Responding to ShutDown Request. Did not shutdown completely.");
    const bool purgeStopped = m->waitStopped(m->mPurgeThreadStopped);
    if (!purgeStopped)
        CTITRACE(vtxtrace::kError, "Purge Thread Not Responding to ShutDown Request. Did not shutdown completely.");
    m->hPurgeDeviceThread = false;
    if (cnStopped && purgeStopped) {
        m->pPlexorProviderTbl.reset();
        m->pPlexorDeviceTbl.reset();
        m->pPlexorLineTbl.reset();
        m->pPlexorProviderMap.reset();
        m->pPlexorDeviceMap.reset();
        m->pPlexorLineMap.reset();
        m->pmmfControl.reset();
    }
    // A thread still running keeps the shared state until it ends.
    m.reset();
    releaseVtxTraceBinding();
}

void VtxPlexorAccess::ShutdownPurgeDeviceThread()
{
    VTXCTIAccessScope scope("VtxPlexorAccess::ShutdownPurgeDeviceThread()...");
    m->m_ThreadEventType = ET_SHUTDOWN;
}

void VtxPlexorAccess::UpdateServiceParams() { m->updateServiceParams(); }
uint32_t VtxPlexorAccess::CalculateCleanupTimeoutInterval() { return m->calculateCleanupTimeoutInterval(); }
void VtxPlexorAccess::CleanupDeviceTables() { m->cleanupDeviceTables(); }

int32_t VtxPlexorAccess::storePeriod() const
{
    std::lock_guard<std::recursive_mutex> lock(m->VTXCTICriticalSection);
    return m->m_CtiStorePeriod;
}

uint32_t VtxPlexorAccess::maxUnusedRecords() const
{
    std::lock_guard<std::recursive_mutex> lock(m->VTXCTICriticalSection);
    return m->m_MaxLimitUnusedCTIRecords;
}

bool VtxPlexorAccess::purgeThreadRunning() const { return !m->mPurgeThreadStopped; }
bool VtxPlexorAccess::changeThreadRunning() const { return !m->mCNThreadStopped; }
PlexorProviderTable& VtxPlexorAccess::providerTable() { return *m->pPlexorProviderTbl; }
PlexorDeviceTable& VtxPlexorAccess::deviceTable() { return *m->pPlexorDeviceTbl; }
PlexorLineTable& VtxPlexorAccess::lineTable() { return *m->pPlexorLineTbl; }
PlexorProviderMap& VtxPlexorAccess::providerMap() { return *m->pPlexorProviderMap; }
PlexorDeviceMap& VtxPlexorAccess::deviceMap() { return *m->pPlexorDeviceMap; }
PlexorLineMap& VtxPlexorAccess::lineMap() { return *m->pPlexorLineMap; }
mmfControl& VtxPlexorAccess::statusFile() { return *m->pmmfControl; }

void VtxPlexorAccess::ProviderOpenActivity(OpenActivity activity, int connectionId, const char* appId, const char* ipv4,
                                           const char* ipv6, const char* loginUserId, int reason, long timeStamp)
{
    VTXCTIAccessScope scope("VtxPlexorAccess::ProviderOpenActivity(...)");
    CTITRACE(vtxtrace::kSignificant, "ProviderOpenActivity(): activity: %d, connID: %d, appID: %s, ipaddr: %s, loginID: %s, reason: %d",
             activity, connectionId, appId ? appId : "", ipv4 ? ipv4 : "", loginUserId ? loginUserId : "", reason);
    std::lock_guard<std::recursive_mutex> lock(m->VTXCTICriticalSection);
    PlexorProviderTable& table = *m->pPlexorProviderTbl;
    const bool addNew = activity == Opened || m->room(table);
    PlexorProviderElement n;
    n.CTIconnectionId = connectionId;
    n.openStatus = getStatus(activity);
    n.reasonCode = reason;
    setText(n.appId, sizeof n.appId, appId);
    setText(n.szIP, sizeof n.szIP, ipv4);
    n.ipAddr = vtxInetAddr(ipv4 != nullptr ? ipv4 : "");
    mmfElement::compressIPv6String(ipv6 != nullptr ? ipv6 : "", n.szIPv6, sizeof n.szIPv6);
    mmfElement::expandIPv6String(ipv6 != nullptr ? ipv6 : "", n.szExpandedIPv6, sizeof n.szExpandedIPv6);
    setText(n.LoginUserId, sizeof n.LoginUserId, loginUserId);
    n.ltime = n.ActTime = static_cast<int32_t>(timeStamp);
    m->pmmfControl->updatePlexorStateId();
    PlexorProviderMap& map = *m->pPlexorProviderMap;
    m->apply(
        table, activity, n, reason, addNew, [&](mmfIndexData& out) { return map.IsThere(connectionId, out); },
        [&] { map.deleteFromMap(connectionId); }, [&](const mmfIndexData& v) { map.insert(connectionId, v); },
        [](bool) {},
        [&](int seq) { CTITRACE(vtxtrace::kDetailed, "Deleting element SeqNo=%d ProviderName=%s", seq, n.providerName); },
        [] { CTITRACE(vtxtrace::kError, "Failed to Add a New Provider. No Offset Available"); });
}

void VtxPlexorAccess::DeviceOpenActivity(OpenActivity activity, int connectionId, const char* deviceName,
                                         const char* appId, const char* rtpAddress, const char* associatedAddress,
                                         bool mediaControlled, int deviceType, int reason, long timeStamp)
{
    VTXCTIAccessScope scope("VtxPlexorAccess::DeviceOpenActivityy(...)");
    CTITRACE(vtxtrace::kSignificant,
             "DeviceOpenActivity(): activity: %d, connID: %d, deviceName: %s, appID: %s, rtpaddr: %s, assocIpAddr: %s, mediaControl: %d, deviceType: %d, reason: %d",
             activity, connectionId, deviceName ? deviceName : "", appId ? appId : "", rtpAddress ? rtpAddress : "",
             associatedAddress ? associatedAddress : "", mediaControlled ? 1 : 0, deviceType, reason);
    std::lock_guard<std::recursive_mutex> lock(m->VTXCTICriticalSection);
    PlexorDeviceTable& table = *m->pPlexorDeviceTbl;
    const bool addNew = activity == Opened || m->room(table);
    PlexorDeviceElement n;
    n.CTIconnectionId = connectionId;
    n.openStatus = getStatus(activity);
    setText(n.deviceName, sizeof n.deviceName, deviceName);
    setText(n.szRTP, sizeof n.szRTP, rtpAddress);
    n.rtpAddr = vtxInetAddr(rtpAddress != nullptr ? rtpAddress : "");
    n.reasonCode = reason;
    n.ltime = n.ActTime = static_cast<int32_t>(timeStamp);
    setText(n.szAssociatedZQIpAddr, sizeof n.szAssociatedZQIpAddr, associatedAddress);
    n.associatedZQIpAddr = vtxInetAddr(associatedAddress != nullptr ? associatedAddress : "");
    n.bMediaControlled = mediaControlled;
    m->pmmfControl->updatePlexorStateId();
    PlexorDeviceMap& map = *m->pPlexorDeviceMap;
    const std::string key = PlexorDeviceMap::buildkey(deviceName, connectionId);
    m->apply(
        table, activity, n, reason, addNew, [&](mmfIndexData& out) { return map.IsThere(deviceName, connectionId, out); },
        [&] { map.deleteFromMap(deviceName, connectionId); }, [&](const mmfIndexData& v) { map.insert(key, v); },
        [&](bool kept) { map.keep(key, kept); },
        [&](int seq) { CTITRACE(vtxtrace::kDetailed, "Deleting element SeqNo=%d DeviceName=%s", seq, n.deviceName); },
        [] { CTITRACE(vtxtrace::kError, "Failed to Add a New Device. No Offset Available "); });
}

void VtxPlexorAccess::LineOpenActivity(OpenActivity activity, int connectionId, const char* dirNum,
                                       const char* deviceName, const char* appId, int reason, long timeStamp)
{
    VTXCTIAccessScope scope("VtxPlexorAccess::LineOpenActivity(...)");
    CTITRACE(vtxtrace::kSignificant, "LineOpenActivity(): activity: %d, connID: %d, dirNume: %s, deviceName: %s, appID: %s, reason: %d",
             activity, connectionId, dirNum ? dirNum : "", deviceName ? deviceName : "", appId ? appId : "", reason);
    std::lock_guard<std::recursive_mutex> lock(m->VTXCTICriticalSection);
    PlexorLineTable& table = *m->pPlexorLineTbl;
    const bool addNew = activity == Opened || m->room(table);
    PlexorLineElement n;
    n.CTIconnectionId = connectionId;
    n.openStatus = getStatus(activity);
    setText(n.deviceName, sizeof n.deviceName, deviceName);
    setText(n.szDirectoryNumber, sizeof n.szDirectoryNumber, dirNum);
    n.reasonCode = reason;
    n.ltime = n.ActTime = static_cast<int32_t>(timeStamp);
    m->pmmfControl->updatePlexorStateId();
    PlexorLineMap& map = *m->pPlexorLineMap;
    const std::string key = PlexorLineMap::buildkey(deviceName, dirNum, connectionId);
    m->apply(
        table, activity, n, reason, addNew,
        [&](mmfIndexData& out) { return map.IsThere(deviceName, dirNum, connectionId, out); },
        [&] { map.deleteFromMap(deviceName, dirNum, connectionId); }, [&](const mmfIndexData& v) { map.insert(key, v); },
        [&](bool kept) { map.keep(key, kept); },
        [&](int seq) { CTITRACE(vtxtrace::kDetailed, "Deleting element SeqNo=%d DN=%s", seq, n.szDirectoryNumber); },
        [] { CTITRACE(vtxtrace::kSignificant, "add new LineOpenActivity failed for no offset available"); });
}
