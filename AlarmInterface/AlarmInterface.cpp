/*
 * Guards one process-wide AlarmInterfaceImpl with a mutex and gives each user of a catalog an
 * object to raise alarms through. The static calls set up and tear down the shared part: init
 * comes first, then monitors and catalogs, then objects that name a bound catalog. The send
 * overloads all end in doPreSend, which looks the alarm up, checks its parameters, adds the
 * standard and application values and passes one record to the sinks. An alarm that does not fit
 * its catalog is still sent, with the misfit marked in its name fields.
 */
#include "AlarmInterface/AlarmInterface.h"

#include <cstdio>
#include <ctime>
#include <new>

#include "AlarmInterface/AlarmUtility.h"
#include "AlarmInterface/SysLogLogging.h"

std::mutex AlarmInterface::mAlarmInterfaceMutex;
bool AlarmInterface::m_bInitialized = false;
// Guarded by the mutex together with m_bInitialized. While that flag is true this pointer is not
// null, which is why the methods below test only the flag.
AlarmInterfaceImpl* AlarmInterface::mAlarmInterfaceImpl = nullptr;

namespace {

constexpr int kLogLevel = 3;

// The format must take an int and then a string. Text beyond 511 characters is cut, and a null
// text, such as a missing application name, is logged as empty.
void logf(const char* format, int code, const char* text)
{
    char line[512];
    std::snprintf(line, sizeof line, format, code, text ? text : "");
    AlarmInterface::logEvent(kLogLevel, line);
}

// "<prefix><name>" cut to a name field of the record.
void markedName(char* out, const char* prefix, const char* name)
{
    // The name field has 51 bytes including the terminator. After the 18 characters of
    // "UNKNOWN_PARAMTYPE:" at most 32 characters of the name fit.
    char text[70] = {};
    AlarmUtility::safeStrCpy(text, prefix, sizeof text);
    AlarmUtility::safeStrCat(text, name, sizeof text);
    AlarmUtility::safeStrCpy(out, text, AlarmDefStruct::kNameSize);
}

} // namespace

// Takes no lock, so the methods here can log while they hold the mutex.
void AlarmInterface::logEvent(int level, const char* text) { SysLogLogging::instance().write(level, text); }

bool AlarmInterface::isInitialized()
{
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    return m_bInitialized;
}

int AlarmInterface::init(const char* appName, CConfigurationData* config)
{
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (config == nullptr) {
        logEvent(kLogLevel, "Alarm Interface initialization failed: Invalid Config Object");
        return kAlarmNoConfig;
    }
    if (m_bInitialized)
        return kAlarmAlreadyInitialized;
    // The failure paths and terminate reset the pointer to null, so this normally deletes nothing.
    delete mAlarmInterfaceImpl;
    mAlarmInterfaceImpl = new (std::nothrow) AlarmInterfaceImpl;
    if (mAlarmInterfaceImpl == nullptr) {
        logEvent(kLogLevel, "Alarm Interface initialization failed: Failed to create AlarmInterfaceImpl");
        return kAlarmNoObject;
    }
    const int r = mAlarmInterfaceImpl->doInit(appName, config);
    if (r != 0) {
        logf("Alarm Interface initialization failed: %d App is %s", r, appName);
        // Deleting the object runs its doTerminate, which also gives up whatever a partly finished
        // doInit had collected. A later init can then start afresh.
        delete mAlarmInterfaceImpl;
        mAlarmInterfaceImpl = nullptr;
        return r;
    }
    m_bInitialized = true;
    return kAlarmOk;
}

int AlarmInterface::terminate()
{
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (mAlarmInterfaceImpl == nullptr)
        return kAlarmNotInitialized;
    // The destructor calls doTerminate a second time; by then the tables are empty and the
    // configuration pointer is null, so nothing is freed twice.
    const int r = mAlarmInterfaceImpl->doTerminate();
    delete mAlarmInterfaceImpl;
    mAlarmInterfaceImpl = nullptr;
    m_bInitialized = false;
    return r;
}

int AlarmInterface::bind(const char* catalogName)
{
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (!m_bInitialized)
        return kAlarmNotInitialized;
    const int r = mAlarmInterfaceImpl->doBind(catalogName);
    if (r != 0)
        logf("Alarm Interface bind failed for catalog: %d %s", r, catalogName);
    return r;
}

int AlarmInterface::unBind(const char* catalogName)
{
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (!m_bInitialized)
        return kAlarmNotInitialized;
    return mAlarmInterfaceImpl->doUnBind(catalogName);
}

int AlarmInterface::registerMonitor(AlarmMonitorBase* monitor, const char* monitorName)
{
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (!m_bInitialized)
        return kAlarmNotInitialized;
    const int r = mAlarmInterfaceImpl->doRegisterMonitor(monitor, monitorName);
    // A name that already has a sink is reported to the caller by its code but not logged as a
    // failure.
    if (r != 0 && r != kAlarmMonitorTaken)
        logf("Alarm Interface Monitor Registration failed: %d for Monitor %s", r, monitorName);
    return r;
}

int AlarmInterface::unregisterMonitor(AlarmMonitorBase* monitor)
{
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (!m_bInitialized)
        return kAlarmNotInitialized;
    return mAlarmInterfaceImpl->doUnregisterMonitor(monitor);
}

int AlarmInterface::reRead()
{
    // The monitor records are shared with the sinks' routing: they change
    // only under the lock.
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (!m_bInitialized)
        return kAlarmNotInitialized;
    // The new settings are read into a copy of the table, so a failed read leaves the set of table
    // entries as it was. The copy holds pointers to the same monitor records, not records of its
    // own.
    MonitorMap table = mAlarmInterfaceImpl->monitorTable();
    const int r = mAlarmInterfaceImpl->doReRead(table, false);
    if (r != 0)
        return r;
    mAlarmInterfaceImpl->monitorTable() = table;
    // Sinks were handed their settings when they registered, so the ones already registered must
    // be told the new values.
    mAlarmInterfaceImpl->SetMonitor(mAlarmInterfaceImpl->monitorTable());
    return kAlarmOk;
}

int AlarmInterface::reRead(CDBString changeRecord)
{
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (!m_bInitialized)
        return kAlarmNotInitialized;
    return mAlarmInterfaceImpl->doReRead(changeRecord);
}

AlarmInterface::AlarmInterface(const char* catalogName)
{
    // The catalog has to be bound before this runs. If it is not, m_catalogName stays empty, and
    // that empty name is what later makes send, willTrace, setAppInfo and deleteAppInfo refuse.
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (!m_bInitialized) {
        logEvent(kLogLevel, "Alarm Interface not initialized");
        return;
    }
    const int r = mAlarmInterfaceImpl->findCatalog(catalogName);
    if (r != 0) {
        logf("Unknown Alarm Catalog %d %s", r, catalogName);
        return;
    }
    mStdRunTimeParameters.emplace("AppID", mAlarmInterfaceImpl->appIdValue());
    mStdRunTimeParameters.emplace("NodeID", mAlarmInterfaceImpl->nodeIdValue());
    mStdRunTimeParameters.emplace("ClusterID", mAlarmInterfaceImpl->clusterIdValue());
    m_catalogName = catalogName;
}

AlarmInterface::~AlarmInterface()
{
    // The application values are copies made by setAppInfo and belong to this object. The standard
    // values belong to the implementation and are only forgotten here. No lock is taken, so no
    // other thread may still be using the object.
    for (auto& [name, value] : mAppRunTimeParameters)
        delete value;
    mAppRunTimeParameters.clear();
    mStdRunTimeParameters.clear();
}

int AlarmInterface::send(const char* alarmName, AlarmDefStruct::Severity severity, std::vector<AlarmValue*>& values)
{
    return doPreSend(alarmName, severity, values.data(), values.size(), nullptr);
}

int AlarmInterface::send(const char* alarmName, AlarmDefStruct::Severity severity, std::vector<AlarmValue>& values)
{
    // The pointers refer to the caller's own elements, so texts and marks set during the send stay
    // visible in the vector afterwards.
    std::vector<AlarmValue*> params;
    params.reserve(values.size());
    for (AlarmValue& v : values)
        params.push_back(&v);
    return doPreSend(alarmName, severity, params.data(), params.size(), nullptr);
}

int AlarmInterface::sendCopies(const char* alarmName, AlarmDefStruct::Severity severity,
                               const AlarmValue* const* params, size_t count)
{
    // Leaving params null and filling copyFrom tells doPreSend to work on copies, since the
    // caller's values are const and must not be renamed.
    return doPreSend(alarmName, severity, nullptr, count, params);
}

// Either params or copyFrom supplies the count parameters; copyFrom wins when it is not null. The
// lock is held from the lookup to the last sink, because the record points at texts inside the
// bound catalog, which unBind could otherwise destroy midway.
int AlarmInterface::doPreSend(const char* alarmName, AlarmDefStruct::Severity severity, AlarmValue* const* params,
                              size_t count, const AlarmValue* const* copyFrom)
{
    if (alarmName == nullptr || *alarmName == '\0' || m_catalogName.empty())
        return kAlarmNotBound;
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (!m_bInitialized)
        return kAlarmNotInitialized;

    AlarmDefStruct record;
    ParamListMap definitions;
    const int found =
        mAlarmInterfaceImpl->getAlarmIfWillTrace(m_catalogName, alarmName, record, definitions, severity);
    // No sink wanting the alarm counts as success. Returning here saves the copying, and it also
    // means that parameters are checked only for alarms some sink takes.
    if (found == kAlarmNoSink)
        return kAlarmOk;

    std::vector<AlarmValue> copies;
    std::vector<AlarmValue*> given;
    if (copyFrom != nullptr) {
        copies.reserve(count);
        for (size_t i = 0; i < count; ++i)
            copies.push_back(*copyFrom[i]);
        // Addresses are taken once the vector is complete, so growth cannot move an element that
        // is already pointed to.
        for (AlarmValue& v : copies)
            given.push_back(&v);
    } else {
        given.assign(params, params + count);
    }

    // The 3 stands for AppID, NodeID and ClusterID, added below after the caller's parameters.
    record.vParams.reserve(count + 3 + mAppRunTimeParameters.size());
    record.lTimeStamp = std::time(nullptr);
    bool forced = false;
    // Without a catalog entry there are no definitions to check against: the caller's parameters
    // go through as given, the caller's severity gives way to Error, and the texts are null.
    if (found == kAlarmCatalogNotBound || found == kAlarmUnknownAlarm) {
        if (found == kAlarmCatalogNotBound) {
            markedName(record.strCatalog, "UNKNOWN_CATALOG:", m_catalogName.c_str());
            AlarmUtility::safeStrCpy(record.strName, alarmName, AlarmDefStruct::kNameSize);
        } else {
            AlarmUtility::safeStrCpy(record.strCatalog, m_catalogName.c_str(), AlarmDefStruct::kNameSize);
            markedName(record.strName, "UNKNOWN_ALARM:", alarmName);
        }
        record.severity = AlarmDefStruct::Error;
        record.strDescription = record.strExplanation = record.strRecommendedAction = nullptr;
        record.strKeyParameter = nullptr;
        record.vParams = given;
        forced = true;
    } else {
        AlarmUtility::safeStrCpy(record.strCatalog, m_catalogName.c_str(), AlarmDefStruct::kNameSize);
        AlarmUtility::safeStrCpy(record.strName, alarmName, AlarmDefStruct::kNameSize);
        for (AlarmValue* param : given) {
            auto def = definitions.find(param->getAlarmParamName());
            // Both name and type must match. A definition found with another type is marked as
            // UNKNOWN_PARAMTYPE and a missing one as UNKNOWN_PARAMNAME, while the value itself is
            // still sent.
            if (def != definitions.end() && def->second.mParamType == param->getAlarmValueType()) {
                param->setAlarmParamNameText(def->second.mParamNameText.c_str());
            } else {
                const bool wrongType = def != definitions.end();
                char name[AlarmDefStruct::kNameSize];
                markedName(name, wrongType ? "UNKNOWN_PARAMTYPE:" : "UNKNOWN_PARAMNAME:",
                           wrongType ? def->second.mParamNameText.c_str() : param->getAlarmParamName());
                param->setAlarmParamName(name);
                param->setAlarmParamNameText(name);
                // One misfit is enough to force the whole alarm out to the registered sinks.
                forced = true;
            }
            record.vParams.push_back(param);
        }
    }
    // The standard values are the implementation's current ones.
    mStdRunTimeParameters["AppID"] = mAlarmInterfaceImpl->appIdValue();
    // Set again before each use because a terminate followed by a new init destroys the values
    // whose addresses the constructor stored.
    mStdRunTimeParameters["NodeID"] = mAlarmInterfaceImpl->nodeIdValue();
    mStdRunTimeParameters["ClusterID"] = mAlarmInterfaceImpl->clusterIdValue();
    // The map is sorted by key, so the order in the record is AppID, ClusterID, NodeID.
    for (auto& [name, value] : mStdRunTimeParameters)
        if (value != nullptr)
            record.vParams.push_back(value);
    for (auto& [name, value] : mAppRunTimeParameters)
        record.vParams.push_back(value);

    // Lower numbers are more severe. A marked alarm at Warning (4) is raised to Error (3), while
    // one at Critical (2) keeps its severity.
    if (forced && record.severity > AlarmDefStruct::Error)
        record.severity = AlarmDefStruct::Error;
    // Sinks run while the mutex is held. A sink that called back into send, bind or another
    // locking method would block on it, as std::mutex is not recursive; logEvent takes no lock.
    mAlarmInterfaceImpl->doSend(record, std::string(), forced);
    return kAlarmOk;
}

bool AlarmInterface::willTrace(const char* alarmName)
{
    if (alarmName == nullptr || *alarmName == '\0' || m_catalogName.empty())
        return false;
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    // Answers for the severity in the catalog. A send with a severity of its own may be routed
    // differently.
    return m_bInitialized && mAlarmInterfaceImpl->willTrace(m_catalogName, alarmName) == 1;
}

int AlarmInterface::setAppInfo(AlarmValue& param, const char* displayName)
{
    if (m_catalogName.empty())
        return kAlarmNotInitialized;
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (!m_bInitialized)
        return kAlarmNotInitialized;
    const std::string name = param.getAlarmParamName();
    // Names are unique across both maps, so an application value cannot stand in for AppID, NodeID
    // or ClusterID. To change a value, delete it and set it again.
    if (mAppRunTimeParameters.count(name) || mStdRunTimeParameters.count(name)) {
        logEvent(kLogLevel, "Alarm Interface SetAppInfo failed: Param already exist");
        return kAlarmParamExists;
    }
    AlarmValue* copy = new (std::nothrow) AlarmValue(param);
    if (copy == nullptr) {
        logEvent(kLogLevel, "Alarm Interface SetAppInfo failed: Memory error");
        return kAlarmNoObject;
    }
    // The display text goes on the copy, and the caller's parameter stays as it was.
    copy->setAlarmParamNameText(displayName);
    mAppRunTimeParameters.emplace(name, copy);
    return kAlarmOk;
}

int AlarmInterface::deleteAppInfo(const char* name)
{
    if (name == nullptr || *name == '\0' || m_catalogName.empty())
        return kAlarmNotInitialized;
    std::lock_guard<std::mutex> lock(mAlarmInterfaceMutex);
    if (!m_bInitialized)
        return kAlarmNotInitialized;
    // Only application values are searched, so the standard ones cannot be removed this way.
    auto it = mAppRunTimeParameters.find(name);
    if (it == mAppRunTimeParameters.end())
        return kAlarmParamNotFound;
    delete it->second;
    mAppRunTimeParameters.erase(it);
    return kAlarmOk;
}
