#include "AlarmInterface/DataCollectorAlarmMonitor.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "AlarmInterface/AlarmInterface.h"
#include "AlarmInterface/AlarmUtility.h"

namespace {

enum class Table { Provider, Device, Line };
enum class Arg { Int, Text, Bool };

constexpr int kMaxArgs = 8;
constexpr Arg kProviderArgs[] = {Arg::Int, Arg::Text, Arg::Text, Arg::Text, Arg::Text, Arg::Int};
constexpr Arg kDeviceArgs[] = {Arg::Int, Arg::Text, Arg::Text, Arg::Text, Arg::Text, Arg::Bool, Arg::Int, Arg::Int};
constexpr Arg kLineArgs[] = {Arg::Int, Arg::Text, Arg::Text, Arg::Text, Arg::Int};

// The nine alarms that change the status tables, with the parameter name of
// each argument in call order (the names differ between the alarms).
struct Mapping {
    const char* alarm;
    Table table;
    OpenActivity activity;
    const char* names[kMaxArgs];
};
constexpr Mapping kMappings[] = {
    {"CtiProviderOpened", Table::Provider, Opened,
     {"CTIconnectionId", "CTIAppID", "IPAddress", "IPv6Address", "LoginUserId", "ReasonCode"}},
    {"CtiProviderOpenFailure", Table::Provider, OpenFailed,
     {"CTIconnectionId", "CTIAppID", "IPaddress", "IPv6address", "LoginUserId", "Reason"}},
    {"CtiProviderClosed", Table::Provider, Closed,
     {"CTIconnectionId", "CTIAppID", "IPAddress", "IPv6Address", "LoginUserId", "Reason"}},
    {"CtiDeviceOpened", Table::Device, Opened,
     {"CTIconnectionId", "DeviceName", "CTIAppID", "RTPAddress", "AssociatedZQIPAddr", "MediaControlled",
      "DeviceType", "ReasonCode"}},
    {"CtiDeviceOpenFailure", Table::Device, OpenFailed,
     {"CTIconnectionId", "DeviceName", "CTIAppID", "RTPAddress", "AssociatedZQIpAddr", "MediaControlled",
      "DeviceType", "Reason"}},
    {"CtiDeviceClosed", Table::Device, Closed,
     {"CTIconnectionId", "DeviceName", "CTIAppID", "RTPAddress", "AssociatedZQIpAddr", "MediaControlled",
      "DeviceType", "Reason"}},
    {"CtiLineOpened", Table::Line, Opened, {"CTIconnectionId", "DirNum", "DeviceName", "CTIAppID", "ReasonCode"}},
    {"CtiLineOpenFailure", Table::Line, OpenFailed, {"CTIconnectionId", "DirNum", "DeviceName", "CTIAppID", "Reason"}},
    {"CtiLineClosed", Table::Line, Closed, {"CTIconnectionId", "DirNum", "DeviceName", "CTIAppID", "Reason"}},
};

int intOf(const AlarmValue& v)
{
    switch (v.getAlarmValueType()) {
    case AlarmValue::Int: return v.mParamInt;
    case AlarmValue::UnsignedInt: return static_cast<int>(v.mParamUInt);
    case AlarmValue::Long: return static_cast<int>(v.mParamLong);
    case AlarmValue::UnsignedLong: return static_cast<int>(v.mParamULong);
    case AlarmValue::Boolean: return v.mParamBoolean ? 1 : 0;
    case AlarmValue::String: return static_cast<int>(std::strtol(v.getAlarmValueStr(), nullptr, 10));
    default: break;
    }
    return 0;
}

} // namespace

CtiDataCollectorAlarmMonitor::CtiDataCollectorAlarmMonitor(const char* sourceName, StatusTableFactory factory)
    : DataCollectorAlarmMonitor(sourceName)
{
    // Made here, not on the worker: the server's status file and tables are
    // there before it takes a client, so a monitoring reader that comes as
    // soon as the server listens finds them.
    m_VtxPlexorAccess = factory ? factory() : std::make_unique<RecordingStatusTables>();
    mThread = std::thread(&CtiDataCollectorAlarmMonitor::AlarmThreadProc, this);
}

CtiDataCollectorAlarmMonitor::~CtiDataCollectorAlarmMonitor()
{
    AlarmInterface::unregisterMonitor(this);
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopThread = true;
    }
    mSignalNotification.notify_all();
    if (mThread.joinable())
        mThread.join();
    pendingMessages.clear();
    m_VtxPlexorAccess.reset();
}

StatusTableWriter* CtiDataCollectorAlarmMonitor::statusTables()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return m_VtxPlexorAccess.get();
}

void CtiDataCollectorAlarmMonitor::handleEvent(AlarmDefStruct& alarm, const char*)
{
    auto entry = std::make_unique<VTXAlarmDefStruct>();
    AlarmUtility::safeStrCpy(entry->strCatalog, alarm.strCatalog[0] ? alarm.strCatalog : "Unknown",
                             AlarmDefStruct::kNameSize);
    AlarmUtility::safeStrCpy(entry->strName, alarm.strName[0] ? alarm.strName : "Unknown", AlarmDefStruct::kNameSize);
    entry->lTimeStamp = alarm.lTimeStamp;
    for (const AlarmValue* p : alarm.vParams)
        entry->vParams.push_back(std::make_unique<AlarmValue>(*p));
    {
        std::lock_guard<std::mutex> lock(mMutex);
        pendingMessages.push_back(std::move(entry));
    }
    mSignalNotification.notify_one();
}

void CtiDataCollectorAlarmMonitor::AlarmThreadProc()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        mSignalNotification.wait(lock, [this] { return mStopThread || !pendingMessages.empty(); });
        if (mStopThread)
            break;
        std::unique_ptr<VTXAlarmDefStruct> entry = std::move(pendingMessages.front());
        pendingMessages.pop_front();
        lock.unlock();
        try {
            internalTrace(std::move(entry));
        } catch (...) {
        }
        lock.lock();
    }
    mThreadStopped = true;
}

void CtiDataCollectorAlarmMonitor::internalTrace(std::unique_ptr<VTXAlarmDefStruct> entry)
{
    StatusTableWriter* tables = m_VtxPlexorAccess.get();
    if (tables == nullptr || std::strcmp(entry->strCatalog, "PlexorAlarmCatalog") != 0)
        return;
    const Mapping* mapping = nullptr;
    for (const Mapping& m : kMappings)
        if (std::strcmp(entry->strName, m.alarm) == 0) {
            mapping = &m;
            break;
        }
    if (mapping == nullptr)
        return;
    const Arg* kinds = mapping->table == Table::Provider ? kProviderArgs
                       : mapping->table == Table::Device ? kDeviceArgs
                                                         : kLineArgs;
    const size_t count = mapping->table == Table::Provider ? std::size(kProviderArgs)
                         : mapping->table == Table::Device ? std::size(kDeviceArgs)
                                                           : std::size(kLineArgs);
    int ints[kMaxArgs] = {};
    std::string texts[kMaxArgs];
    bool flags[kMaxArgs] = {};
    for (const auto& p : entry->vParams)
        for (size_t i = 0; i < count; ++i) {
            if (std::strcmp(p->getAlarmParamName(), mapping->names[i]) != 0)
                continue;
            switch (kinds[i]) {
            case Arg::Text: texts[i] += p->getAlarmValueStr(); break;
            case Arg::Int: ints[i] = intOf(*p); break;
            case Arg::Bool: flags[i] = intOf(*p) != 0; break;
            }
        }
    const long when = static_cast<long>(entry->lTimeStamp);
    switch (mapping->table) {
    case Table::Provider:
        tables->ProviderOpenActivity(mapping->activity, ints[0], texts[1].c_str(), texts[2].c_str(),
                                     texts[3].c_str(), texts[4].c_str(), ints[5], when);
        break;
    case Table::Device:
        tables->DeviceOpenActivity(mapping->activity, ints[0], texts[1].c_str(), texts[2].c_str(),
                                   texts[3].c_str(), texts[4].c_str(), flags[5], ints[6], ints[7], when);
        break;
    case Table::Line:
        tables->LineOpenActivity(mapping->activity, ints[0], texts[1].c_str(), texts[2].c_str(), texts[3].c_str(),
                                 ints[4], when);
        break;
    }
}
