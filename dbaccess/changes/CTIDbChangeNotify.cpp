#include "dbaccess/changes/CTIDbChangeNotify.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "Sdl/runtime/SdlProcessId.h"
#include "platform/dbl/DblUtil.h"
#include "platform/dbl/SQLException.h"

namespace {

const char* const kSvc = "CTIDbChangeNotify::svc";
const char* const kProcess = "CTIDbChangeNotify::ProcessDbChanges";

// One row of the dispatch table: a handler with or without the user-kind flag.
struct Dispatch {
    const char* table;
    bool (CTIDbChangeNotify::*plain)(CDBString&);
    bool (CTIDbChangeNotify::*flagged)(CDBString&, bool);
    bool flag;
};

typedef CTIDbChangeNotify T;
const Dispatch kDispatch[] = {
    {"alarmconfig", &T::ProcessDbChangeForAlarmConfig, nullptr, false},
    {"device", &T::ProcessDbChangeForDevice, nullptr, false},
    {"devicepool", &T::ProcessDbChangeForDevicePool, nullptr, false},
    {"dorvane", &T::ProcessDbChangeForDorvane, nullptr, false},
    {"dorvanegroup", &T::ProcessDbChangeForDorvaneGroup, nullptr, false},
    {"dorvanegroupmember", &T::ProcessDbChangeForDorvaneGroupMember, nullptr, false},
    {"processconfig", &T::ProcessDbChangeForProcessConfig, nullptr, false},
    {"processnodeservice", &T::ProcessDbChangeForProcessNodeService, nullptr, false},
    {"numplan", &T::ProcessDbChangeForNumPlan, nullptr, false},
    {"routepartition", &T::ProcessDbChangeForRoutePartition, nullptr, false},
    {"callforwarddynamic", &T::ProcessDbChangeForCallForwardDynamic, nullptr, false},
    {"enduserdevicemap", nullptr, &T::ProcessDbChangeForEndUserDeviceMap, true},
    {"enduser", nullptr, &T::ProcessDbChangeForEndUser, true},
    {"applicationuserdevicemap", nullptr, &T::ProcessDbChangeForEndUserDeviceMap, false},
    {"applicationuser", nullptr, &T::ProcessDbChangeForEndUser, false},
    {"devicenumplanmap", &T::ProcessDbChangeForDeviceNumPlanMap, nullptr, false},
    {"applicationuserdirgroupmap", nullptr, &T::ProcessDbChangeForEndUserDirGroupMap, false},
    {"enduserdirgroupmap", nullptr, &T::ProcessDbChangeForEndUserDirGroupMap, true},
    {"functionroledirgroupmap", &T::ProcessDbChangeForFunctionRoleDirGroupMap, nullptr, false},
    {"functionroleresourcemap", &T::ProcessDbChangeForFunctionRoleResourceMap, nullptr, false},
    {"enduserqlmxmap", &T::ProcessDbChangeForQLMXMap, nullptr, false},
    {"applicationuserqlmxmap", &T::ProcessDbChangeForQLMXMap, nullptr, false},
    {"recordingdynamic", &T::ProcessDbChangeForRecordingDynamic, nullptr, false},
    {"phonetemplate", &T::ProcessDbChangeForPhoneTemplate, nullptr, false},
    {"phonebutton", &T::ProcessDbChangeForPhoneButton, nullptr, false},
    {"dnddynamic", &T::ProcessDbChangeForDeviceDND, nullptr, false},
    {"enduserqlmxmapdynamic", nullptr, &T::ProcessDbChangeForQLMXMapDynamic, true},
    {"applicationuserqlmxmapdynamic", nullptr, &T::ProcessDbChangeForQLMXMapDynamic, false},
    {"extensionmobilitydynamic", &T::ProcessDbChangeForExtensionMobilityDynamic, nullptr, false},
    {"commondeviceconfig", &T::ProcessDbChangeForCommonDeviceConfig, nullptr, false},
    {"commonphoneconfig", &T::ProcessDbChangeForCommonPhoneConfig, nullptr, false},
    {"pickupgrouplinemap", &T::ProcessDbChangeForPGLineMap, nullptr, false},
    {"ldapauthentication", &T::ProcessDbChangeForLdapConfig, nullptr, false},
    {"ldapauthenticationhost", &T::ProcessDbChangeForLdapConfig, nullptr, false},
    {"voicemessagingprofile", &T::ProcessDbChangeForVoiceMessagingProfile, nullptr, false},
    {"voicemessagingpilot", &T::ProcessDbChangeForVoiceMessagingPilot, nullptr, false},
    {"remotedestination", &T::ProcessDbChangeForRemoteDestination, nullptr, false},
    {"remotedestinationdynamic", &T::ProcessDbChangeForRemoteDestinationDynamic, nullptr, false},
    {"applicationdialrule", &T::ProcessDbChangeForApplicationDialRule, nullptr, false},
};

} // namespace

const std::vector<CTIDbChangeNotify::Subscription>& CTIDbChangeNotify::subscriptionList()
{
    typedef Subscription S;
    static const std::vector<Subscription> list = {
        {"alarmconfig", S::NotExamined},
        {"devicepool", S::NotExamined},
        {"dorvane", S::NotExamined},
        {"dorvanegroup", S::NotExamined},
        {"dorvanegroupmember", S::NotExamined},
        {"processnodeservice", S::NotExamined},
        {"processconfig", S::NotExamined},
        {"enduserqlmxmap", S::NotExamined},
        {"applicationuserqlmxmap", S::NotExamined},
        {"enduserqlmxmapdynamic", S::NotExamined},
        {"applicationuserqlmxmapdynamic", S::NotExamined},
        {"dnddynamic", S::NotExamined},
        {"commonphoneconfig", S::NotExamined},
        {"pickupgrouplinemap", S::NotExamined},
        {"enduserdevicemap", S::NotExamined},
        {"enduser", S::NotExamined},
        {"callforwarddynamic", S::NotExamined},
        {"applicationuserdevicemap", S::LowerFailed},
        {"applicationuser", S::LowerFailed},
        {"applicationuserdirgroupmap", S::LowerFailed},
        {"enduserdirgroupmap", S::LowerFailed},
        {"functionroledirgroupmap", S::LowerFailed},
        {"functionroleresourcemap", S::LowerFailed},
        {"numplan", S::NotExamined},
        {"devicenumplanmap", S::NotExamined},
        {"device", S::NotExamined},
        {"recordingdynamic", S::NotExamined},
        {"commondeviceconfig", S::NotExamined},
        {"phonetemplate", S::LowerFailed},
        {"phonebutton", S::LowerFailed},
        {"extensionmobilitydynamic", S::NotExamined},
        {"routepartition", S::UpperFailed},
        {"ldapauthentication", S::UpperFailed},
        {"ldapauthenticationhost", S::UpperFailed},
        {"voicemessagingprofile", S::UpperFailed},
        {"voicemessagingpilot", S::UpperFailed},
        {"remotedestination", S::UpperFailed},
        {"remotedestinationdynamic", S::UpperFailed},
        {"applicationdialrule", S::UpperFailed},
    };
    return list;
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
    const std::vector<Subscription>& list = subscriptionList();
    for (size_t i = 0; i < kSubscribedByOpen && i < list.size(); ++i)
        subscribe(list[i]);
    subscribeForOtherTables();
    activate(THR_NEW_LWP | THR_JOINABLE | THR_INHERIT_SCHED, 1);
    return 0;
}

int CTIDbChangeNotify::subscribeForOtherTables()
{
    const std::vector<Subscription>& list = subscriptionList();
    for (size_t i = kSubscribedByOpen; i < list.size(); ++i)
        subscribe(list[i]);
    return 0;
}

void CTIDbChangeNotify::subscribe(const Subscription& s)
{
    const bool done = mCtiDbChangeNotify.Subscribe(s.table);
    if (s.result == Subscription::NotExamined)
        return;
    const char* failed = s.result == Subscription::LowerFailed ? " failed!" : " FAILED!";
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
    bool result = false;
    for (const Dispatch& d : kDispatch) {
        if (table != d.table)
            continue;
        result = d.plain ? (this->*d.plain)(change) : (this->*d.flagged)(change, d.flag);
    }
    return result;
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
