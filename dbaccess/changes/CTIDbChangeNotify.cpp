#include "dbaccess/changes/CTIDbChangeNotify.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <exception>
#include <mutex>

#include "Sdl/runtime/SdlProcessId.h"
#include "platform/dbl/DblUtil.h"
#include "platform/dbl/SQLException.h"

namespace {

const char* const kSvc = "CTIDbChangeNotify::svc";
const char* const kProcess = "CTIDbChangeNotify::ProcessDbChanges";

typedef CTIDbChangeNotify T;
typedef CTIDbChangeNotify::WatchedTable W;
constexpr W::Result kUnread = W::NotExamined;
constexpr W::Result kLower = W::LowerFailed;
constexpr W::Result kUpper = W::UpperFailed;

// Every table the task follows, in the order it subscribes them, with the
// handler its records go to and how a failed subscription is traced.
const W kWatched[] = {
    {"alarmconfig", &T::ProcessDbChangeForAlarmConfig, nullptr, false, kUnread},
    {"devicepool", &T::ProcessDbChangeForDevicePool, nullptr, false, kUnread},
    {"dorvane", &T::ProcessDbChangeForDorvane, nullptr, false, kUnread},
    {"dorvanegroup", &T::ProcessDbChangeForDorvaneGroup, nullptr, false, kUnread},
    {"dorvanegroupmember", &T::ProcessDbChangeForDorvaneGroupMember, nullptr, false, kUnread},
    {"processnodeservice", &T::ProcessDbChangeForProcessNodeService, nullptr, false, kUnread},
    {"processconfig", &T::ProcessDbChangeForProcessConfig, nullptr, false, kUnread},
    {"enduserqlmxmap", &T::ProcessDbChangeForQLMXMap, nullptr, false, kUnread},
    {"applicationuserqlmxmap", &T::ProcessDbChangeForQLMXMap, nullptr, false, kUnread},
    {"enduserqlmxmapdynamic", nullptr, &T::ProcessDbChangeForQLMXMapDynamic, true, kUnread},
    {"applicationuserqlmxmapdynamic", nullptr, &T::ProcessDbChangeForQLMXMapDynamic, false, kUnread},
    {"dnddynamic", &T::ProcessDbChangeForDeviceDND, nullptr, false, kUnread},
    {"commonphoneconfig", &T::ProcessDbChangeForCommonPhoneConfig, nullptr, false, kUnread},
    {"pickupgrouplinemap", &T::ProcessDbChangeForPGLineMap, nullptr, false, kUnread},
    {"enduserdevicemap", nullptr, &T::ProcessDbChangeForEndUserDeviceMap, true, kUnread},
    {"enduser", nullptr, &T::ProcessDbChangeForEndUser, true, kUnread},
    {"callforwarddynamic", &T::ProcessDbChangeForCallForwardDynamic, nullptr, false, kUnread},
    {"applicationuserdevicemap", nullptr, &T::ProcessDbChangeForEndUserDeviceMap, false, kLower},
    {"applicationuser", nullptr, &T::ProcessDbChangeForEndUser, false, kLower},
    {"applicationuserdirgroupmap", nullptr, &T::ProcessDbChangeForEndUserDirGroupMap, false, kLower},
    {"enduserdirgroupmap", nullptr, &T::ProcessDbChangeForEndUserDirGroupMap, true, kLower},
    {"functionroledirgroupmap", &T::ProcessDbChangeForFunctionRoleDirGroupMap, nullptr, false, kLower},
    {"functionroleresourcemap", &T::ProcessDbChangeForFunctionRoleResourceMap, nullptr, false, kLower},
    {"numplan", &T::ProcessDbChangeForNumPlan, nullptr, false, kUnread},
    {"devicenumplanmap", &T::ProcessDbChangeForDeviceNumPlanMap, nullptr, false, kUnread},
    {"device", &T::ProcessDbChangeForDevice, nullptr, false, kUnread},
    {"recordingdynamic", &T::ProcessDbChangeForRecordingDynamic, nullptr, false, kUnread},
    {"commondeviceconfig", &T::ProcessDbChangeForCommonDeviceConfig, nullptr, false, kUnread},
    {"phonetemplate", &T::ProcessDbChangeForPhoneTemplate, nullptr, false, kLower},
    {"phonebutton", &T::ProcessDbChangeForPhoneButton, nullptr, false, kLower},
    {"extensionmobilitydynamic", &T::ProcessDbChangeForExtensionMobilityDynamic, nullptr, false, kUnread},
    {"routepartition", &T::ProcessDbChangeForRoutePartition, nullptr, false, kUpper},
    {"ldapauthentication", &T::ProcessDbChangeForLdapConfig, nullptr, false, kUpper},
    {"ldapauthenticationhost", &T::ProcessDbChangeForLdapConfig, nullptr, false, kUpper},
    {"voicemessagingprofile", &T::ProcessDbChangeForVoiceMessagingProfile, nullptr, false, kUpper},
    {"voicemessagingpilot", &T::ProcessDbChangeForVoiceMessagingPilot, nullptr, false, kUpper},
    {"remotedestination", &T::ProcessDbChangeForRemoteDestination, nullptr, false, kUpper},
    {"remotedestinationdynamic", &T::ProcessDbChangeForRemoteDestinationDynamic, nullptr, false, kUpper},
    {"applicationdialrule", &T::ProcessDbChangeForApplicationDialRule, nullptr, false, kUpper},
};

} // namespace

std::span<const CTIDbChangeNotify::WatchedTable> CTIDbChangeNotify::watchedTables()
{
    return kWatched;
}

// A record's table is matched as a whole string, case and all; every name
// is in the table once, so the first match is the only one.
const CTIDbChangeNotify::WatchedTable* CTIDbChangeNotify::watchedTable(const std::string& table)
{
    for (const WatchedTable& w : kWatched)
        if (table == w.table)
            return &w;
    return nullptr;
}

CTIDbChangeNotify::CTIDbChangeNotify(dBProcs& db) : ACE_Task<ACE_MT_SYNCH>(), mDb(db), mCtiDbChangeNotify(kClientName)
{
}

CTIDbChangeNotify::~CTIDbChangeNotify()
{
    close(0);
}

int CTIDbChangeNotify::open(void* process)
{
    mpProcessCTIDb = static_cast<Db*>(process);
    if (mpProcessCTIDb) {
        CtiTrace.mProcessId = mpProcessCTIDb->processId();
        CtiTrace.mProcessPtr = mpProcessCTIDb;
    }
    unlevelled("CTIDbChangeNotify::open Enter");
    // The records to drop are those made before the server followed its
    // tables; a change made while the subscriptions are placed, or before
    // the thread gets to run, is one the server must still hear of.
    mStartTime.store(time(nullptr), std::memory_order_release);
    for (size_t i = 0; i < kSubscribedByOpen; ++i)
        subscribe(kWatched[i]);
    subscribeForOtherTables();
    activate(THR_NEW_LWP | THR_JOINABLE | THR_INHERIT_SCHED, 1);
    return 0;
}

int CTIDbChangeNotify::subscribeForOtherTables()
{
    for (size_t i = kSubscribedByOpen; i < std::size(kWatched); ++i)
        subscribe(kWatched[i]);
    return 0;
}

void CTIDbChangeNotify::subscribe(const WatchedTable& s)
{
    const bool done = mCtiDbChangeNotify.Subscribe(s.table);
    if (s.result == WatchedTable::NotExamined)
        return;
    const char* failed = s.result == WatchedTable::LowerFailed ? " failed!" : " FAILED!";
    unlevelled("CTIDbChangeNotify::subscribe to ", s.table, done ? " suceeded!" : failed);
}

int CTIDbChangeNotify::svc()
{
    unlevelled("CTIDbChangeNotify::svc Enter");
    time_t unset = 0;
    mStartTime.compare_exchange_strong(unset, time(nullptr), std::memory_order_acq_rel);
    mbRunning.store(true, std::memory_order_release);
    detailed(kSvc, "  start time=", static_cast<unsigned long>(startTime()));
    int result = 1;
    while (moreChanges()) {
        if (result != 0) {
            unlevelled("CTIDbChangeNotify::svc Loop started");
            result = 0;
        }
        try {
            CDBString change = nextChange();
            detailed(kSvc, " GetBlocked returned ", static_cast<const std::string&>(change));
            if (change.empty()) {
                error(kSvc, " ERROR: Empty DbChange string returned ");
                result = 2;
                continue;
            }
            bool handled;
            if (mpProcessCTIDb) {
                std::lock_guard<DbProceduresLock> use(mpProcessCTIDb->proceduresLock());
                handled = ProcessDbChanges(change);
            } else {
                handled = ProcessDbChanges(change);
            }
            if (handled) {
                detailed(kSvc, " ProcessDbChanges returned SUCCESS");
                result = 0;
            } else {
                error(kSvc, " ERROR: ProcessDbChanges returned FAILURE ");
                result = 1;
            }
        } catch (const odbc::SQLException& e) {
            error("CTIDbChangeNotify::svc - ERROR SQLException - ", e.getMessage());
        } catch (...) {
            error("CTIDbChangeNotify::svc - Unknown Exception");
        }
    }
    unlevelled("CTIDbChangeNotify::svc Exit");
    return result;
}

int CTIDbChangeNotify::close(u_long)
{
    // Its own stream: ACE's thread exit calls this on the task's thread once
    // svc has returned, while the owner may be closing the task as well.
    CtiLogStream trace;
    trace.mProcessId = CtiTrace.mProcessId;
    trace.mProcessPtr = CtiTrace.mProcessPtr;
    trace << "CTIDbChangeNotify::close Enter";
    WriteTraceToFile(trace);
    mCtiDbChangeNotify.Stop();
    // Never waits for the calling thread itself.
    if (ACE_Thread_Manager::instance()->task() != this)
        wait();
    return 0;
}

bool CTIDbChangeNotify::ProcessDbChanges(CDBString& change)
{
    const std::string table = change.getValue("table");
    const std::string when = change.getValue("time");
    detailed(kProcess, " Processing Db Change for ", table, "  time=", when);
    if (when.empty()) {
        detailed("CTIDbChangeNotify::empty");
        return true;
    }
    const long changed = static_cast<long>(std::strtoll(when.c_str(), nullptr, 10));
    const time_t start = startTime();
    detailed(kProcess, " changed time =", changed, "  start time=", static_cast<unsigned long>(start));
    if (changed < static_cast<long>(start)) {
        detailed("###CTIDbChangeNotify::ProcessDbChanges", " Processing Db Change for ", table,
                 "  time=changedtime:starttime", changed, ":", static_cast<long>(start));
        return true;
    }
    const WatchedTable* w = watchedTable(table);
    if (!w)
        return false;
    return w->plain ? (this->*w->plain)(change) : (this->*w->flagged)(change, w->flag);
}

void CTIDbChangeNotify::send(const SdlSignal& signal, const char* process)
{
    if (mpProcessCTIDb)
        mpProcessCTIDb->output(signal, SdlProcessId(process), kNormalPriority);
}

bool CTIDbChangeNotify::getBool(const std::string& value)
{
    return value.size() == 1 && (value[0] == 't' || value[0] == 'T');
}

uint32_t CTIDbChangeNotify::getUInt(const std::string& value)
{
    const char* text = value.c_str();
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(text, &end, 0);
    if (parsed > INT_MAX)
        parsed = INT_MAX;
    if (parsed < INT_MIN)
        parsed = INT_MIN;
    if (end != text + value.size())
        error("CTIDbChangeNotify::getUInt ERROR", " Illegal Integer value", " Val=", value);
    return static_cast<uint32_t>(static_cast<int32_t>(parsed));
}

int32_t CTIDbChangeNotify::leadingDecimal(const std::string& value)
{
    const long long v = std::strtoll(value.c_str(), nullptr, 10);
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

std::wstring CTIDbChangeNotify::getUCS2String(const std::string& value)
{
    return dbl::util::toUCS2(value);
}

// ---------------------------------------------------------------- the query process's side

DbChangeTaskMaker makeChangeNotifyTask()
{
    return [](dBProcs& procs) -> std::unique_ptr<DbChangeTask> {
        return std::make_unique<DbChangeNotifyHolder>(std::make_unique<CTIDbChangeNotify>(procs));
    };
}
