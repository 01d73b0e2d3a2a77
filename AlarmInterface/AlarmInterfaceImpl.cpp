/*
 * Holds the bound catalogs and the monitor table, and decides from both which sinks get an alarm.
 * Binding parses the XML, copies what it needs into plain strings and drops the DOM tree, so
 * sending never touches the XML library. Monitor records come from the configuration, and a sink
 * can attach only to a name found there. For a send, getAlarmIfWillTrace looks for a willing sink
 * and fills the record, then doSend delivers it. There is no locking in here: AlarmInterface calls
 * in with its mutex held.
 */
#include "AlarmInterface/AlarmInterfaceImpl.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include <xercesc/dom/DOM.hpp>

#include "AlarmInterface/AlarmCatalogParser.h"
#include "AlarmInterface/AlarmMonitorBase.h"
#include "Sdl/runtime/PlexorRoot.h"

using namespace xercesc;

namespace {

constexpr const char* kCatalogFolder = "/usr/local/zq/conf/dvnservice/alarmcatalog/";
constexpr size_t kPathSize = 500;

struct SeverityWord {
    const char* word;
    AlarmDefStruct::Severity severity;
};
// Debug has no word of its own; severityOfWord returns it for a word not listed here.
constexpr SeverityWord kSeverityWords[] = {
    {"EMERGENCY_ALARM", AlarmDefStruct::Emergency}, {"ALERT_ALARM", AlarmDefStruct::Alert},
    {"CRITICAL_ALARM", AlarmDefStruct::Critical},   {"ERROR_ALARM", AlarmDefStruct::Error},
    {"WARNING_ALARM", AlarmDefStruct::Warning},     {"NOTICE_ALARM", AlarmDefStruct::Notice},
    {"INFORMATIONAL_ALARM", AlarmDefStruct::Informational},
};

struct TypeWord {
    const char* word;
    AlarmValue::ParamType type;
};
// "Enum" is held as Int, so a parameter declared that way matches when it is raised as an Int
// value.
constexpr TypeWord kTypeWords[] = {
    {"Int", AlarmValue::Int},     {"UInt", AlarmValue::UnsignedInt}, {"Long", AlarmValue::Long},
    {"ULong", AlarmValue::UnsignedLong}, {"String", AlarmValue::String}, {"Float", AlarmValue::Float},
    {"VoidPtr", AlarmValue::Ptr}, {"Bool", AlarmValue::Boolean},   {"Enum", AlarmValue::Int},
};

AlarmDefStruct::Severity severityOfWord(const std::string& word)
{
    for (const auto& s : kSeverityWords)
        if (word == s.word)
            return s.severity;
    // An unknown or missing word gives the least severe level, 7, which only a sink set to take
    // Debug accepts.
    return AlarmDefStruct::Debug;
}

AlarmValue::ParamType typeOfWord(const std::string& word)
{
    for (const auto& t : kTypeWords)
        if (word == t.word)
            return t.type;
    // A parameter element with an unknown tag is taken as a String.
    return AlarmValue::String;
}

std::string nameOf(const DOMNode* node) { return xmlText(node->getNodeName()); }

// An absent attribute and an empty one both come back as an empty string; hasAttribute tells them
// apart.
std::string attribute(const DOMElement* element, const char* name)
{
    XMLCh* key = XMLString::transcode(name);
    std::string value = xmlText(element->getAttribute(key));
    XMLString::release(&key);
    return value;
}

bool hasAttribute(const DOMElement* element, const char* name)
{
    XMLCh* key = XMLString::transcode(name);
    const bool has = element->hasAttribute(key);
    XMLString::release(&key);
    return has;
}

// The text of an element's first child; empty without one.
std::string firstChildText(const DOMNode* element)
{
    // Only the first child node is read. With "abc", a comment and then "def" inside the element,
    // the result is "abc".
    const DOMNode* child = element->getFirstChild();
    return child ? xmlText(child->getNodeValue()) : std::string();
}

// Text nodes such as the white space between tags are skipped. The next sibling is read after f
// returns, so f must not remove or release the node it is given.
template <typename F>
void forEachChildElement(const DOMNode* parent, F f)
{
    for (DOMNode* n = parent->getFirstChild(); n != nullptr; n = n->getNextSibling())
        if (n->getNodeType() == DOMNode::ELEMENT_NODE)
            f(static_cast<DOMElement*>(n));
}

// Catalog names become file names: letters, digits, '_' and '-' only.
bool isCatalogName(const char* name)
{
    // The name must not be null; both bind methods test for that first. Since '/' and '.' are
    // refused, a name such as "../x" cannot lead out of the catalog folder.
    if (*name == '\0')
        return false;
    // The cast matters because isalnum is undefined for negative values, which a plain char above
    // 127 can have.
    for (const char* p = name; *p; ++p)
        if (!(std::isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '-'))
            return false;
    return true;
}

} // namespace

std::string AlarmInterfaceImpl::catalogFolder() { return plexorPath(kCatalogFolder); }

AlarmInterfaceImpl::AlarmInterfaceImpl() : mParser(std::make_unique<CatalogParser>()) {}

// Works after an explicit doTerminate as well, since that leaves nothing behind to free.
AlarmInterfaceImpl::~AlarmInterfaceImpl() { doTerminate(); }

int AlarmInterfaceImpl::doInit(const char* appName, CConfigurationData* config)
{
    // Stored before the first check so that doTerminate can collect the configuration's monitor
    // records even when a later step fails.
    mConfig = config;
    if (appName == nullptr)
        return kAlarmNoAppName;
    int r = config->SetAppInfo(appName);
    if (r != 0)
        return r;
    mAppId = appName;
    config->GetNodeID(mNodeId);
    config->GetClusterID(mClusterId);
    mAppIdValue.reset(new (std::nothrow) AlarmValue("AppID", mAppId, "App ID"));
    mNodeIdValue.reset(new (std::nothrow) AlarmValue("NodeID", mNodeId, "Node ID"));
    mClusterIdValue.reset(new (std::nothrow) AlarmValue("ClusterID", mClusterId, "Cluster ID"));
    if (!mAppIdValue || !mNodeIdValue || !mClusterIdValue)
        return kAlarmNoObject;
    // Loads the monitor table. Until this has run no monitor name is known, so registering a sink
    // fails and a ListedOnly route has no names to work from.
    return doReRead();
}

int AlarmInterfaceImpl::doTerminate()
{
    // The same record can sit in the table and in the configuration. Collecting the pointers in a
    // set first makes sure each one is deleted once.
    std::set<MonitorData*> records;
    for (auto& [name, record] : mMonitorTable)
        records.insert(record);
    if (mConfig != nullptr)
        for (auto& [name, record] : mConfig->takeMonitorRecords())
            records.insert(record);
    for (MonitorData* record : records)
        delete record;
    mMonitorTable.clear();
    mCatalogs.clear();
    mAppIdValue.reset();
    mNodeIdValue.reset();
    mClusterIdValue.reset();
    // With the parser gone bindContent can no longer read a catalog, so a terminated object is not
    // set up again; AlarmInterface::init creates a new one.
    mParser.reset();
    // The configuration belongs to the caller and is only let go. The null also makes a second run
    // skip takeMonitorRecords.
    mConfig = nullptr;
    mAppId.clear();
    mNodeId.clear();
    mClusterId.clear();
    return kAlarmOk;
}

int AlarmInterfaceImpl::doBind(const char* catalogName)
{
    if (catalogName == nullptr || !isCatalogName(catalogName))
        return kAlarmCatalogBad;
    // A bound catalog is not read again. To pick up a changed file, unbind it first.
    if (mCatalogs.count(catalogName) != 0)
        return kAlarmOk;
    const std::string path = catalogFolder() + catalogName + ".xml";
    // The length limit includes the folder and ".xml": a path of 499 characters passes and one of
    // 500 is refused.
    if (path.size() >= kPathSize || mConfig == nullptr)
        return kAlarmCatalogBad;
    long content = 0, length = 0;
    bool flag = false;
    int r = mConfig->GetCatalogContent(path.c_str(), content, length, flag);
    if (r != 0)
        return r;
    // The configuration returns the address of the buffer as a long. The buffer is released with
    // free below, whether or not the binding worked.
    char* bytes = reinterpret_cast<char*>(content);
    // A null buffer or a length of zero or less becomes length 0, which bindContent refuses as a
    // bad catalog.
    r = bindContent(catalogName, bytes, length > 0 && bytes != nullptr ? static_cast<size_t>(length) : 0);
    std::free(bytes);
    return r;
}

// Binds from memory and needs no configuration, so the shipped texts can be loaded the same way as
// files. The bytes are not needed after the call.
int AlarmInterfaceImpl::bindContent(const char* catalogName, const char* bytes, size_t length)
{
    if (catalogName == nullptr || !isCatalogName(catalogName))
        return kAlarmCatalogBad;
    if (mCatalogs.count(catalogName) != 0)
        return kAlarmOk;
    DOMDocument* document = nullptr;
    if (mParser && bytes != nullptr && length > 0)
        document = mParser->parse(bytes, length, catalogName);
    if (document == nullptr)
        return kAlarmCatalogBad;
    // This stays the result when the document parses but its root has no CatalogList child.
    int r = kAlarmCatalogNotBound;
    try {
        if (const DOMElement* root = document->getDocumentElement()) {
            const DOMElement* list = nullptr;
            forEachChildElement(root, [&](DOMElement* e) {
                // The first CatalogList counts; later ones are ignored.
                if (list == nullptr && nameOf(e) == "CatalogList")
                    list = e;
            });
            if (list != nullptr)
                r = readCatalogData(list, catalogName);
        }
    } catch (...) {
        // Caught here so that the release below is reached in any case; the document is owned by
        // this method.
        r = kAlarmCatalogBad;
    }
    document->release();
    return r;
}

// Every child element of the list becomes an alarm, whatever its tag. The catalog is built on the
// side and enters mCatalogs as the last step, so an exception midway leaves nothing half bound.
int AlarmInterfaceImpl::readCatalogData(const void* listNode, const std::string& catalogName)
{
    const auto* list = static_cast<const DOMElement*>(listNode);
    auto catalog = std::make_unique<CatalogAlarms>();
    const std::string subFacility = attribute(list, "SubFacility");
    forEachChildElement(list, [&](DOMElement* entry) {
        ParsedAlarmData alarm;
        alarm.m_strSubFacility = subFacility;
        const std::string name = attribute(entry, "Name");
        alarm.m_severity = severityOfWord(attribute(entry, "Severity"));
        forEachChildElement(entry, [&](DOMElement* part) {
            const std::string kind = nameOf(part);
            if (kind == "Description") {
                alarm.m_strDescription = firstChildText(part);
            } else if (kind == "Explanation") {
                alarm.m_strExplanation = firstChildText(part);
            } else if (kind == "RecommendedAction") {
                alarm.m_strRecommendedAction = firstChildText(part);
            } else if (kind == "StatedAlarmDefinition") {
                const std::string key = attribute(part, "KeyParameter");
                // An empty KeyParameter does not wipe out one found earlier in the same entry.
                if (!key.empty())
                    alarm.m_strKeyParameter = key;
            } else if (kind == "ParameterList") {
                forEachChildElement(part, [&](DOMElement* param) {
                    if (!hasAttribute(param, "ParamName"))
                        return;
                    std::string text;
                    forEachChildElement(param, [&](DOMElement* e) {
                        if (text.empty() && nameOf(e) == "ParamNameText")
                            text = firstChildText(e);
                    });
                    // A parameter without display text is left out of the definitions, so a send
                    // that uses it marks it as UNKNOWN_PARAMNAME.
                    if (text.empty())
                        return;
                    // The element's tag is the type: an element UInt with ParamName "x" declares x
                    // as UnsignedInt. If a name is repeated, the first definition stays.
                    alarm.m_paramListMap.emplace(attribute(param, "ParamName"),
                                                 AlarmValueStaticData{text, typeOfWord(nameOf(param))});
                });
            } else if (kind == "RoutingList") {
                // The set built here names the monitors the alarm is withheld from. UnListedOnly
                // adds the listed names to it; ListedOnly starts with every known monitor and
                // takes the listed ones out. With monitors A, B and C and only A listed,
                // ListedOnly withholds B and C, while UnListedOnly withholds A.
                const std::string routeTo = attribute(part, "RouteTo");
                const bool listedOnly = routeTo == "ListedOnly";
                if (!listedOnly && routeTo != "UnListedOnly")
                    return;
                // The names are those known at binding time. A monitor that joins the table later
                // is not in the set, so ListedOnly does not withhold the alarm from it until the
                // catalog is unbound and bound again.
                if (listedOnly)
                    for (const auto& [monitor, record] : mMonitorTable)
                        alarm.m_routeListMap.insert(monitor);
                forEachChildElement(part, [&](DOMElement* e) {
                    const std::string monitor = firstChildText(e);
                    if (monitor.empty())
                        return;
                    if (!listedOnly) {
                        alarm.m_routeListMap.insert(monitor);
                        return;
                    }
                    alarm.m_routeListMap.erase(monitor);
                    if (monitor == "Alternate Syslog")
                        alarm.m_bAlternateLogMonitorPresent = true;
                });
            }
        });
        // When two entries share a name, the first one is kept.
        catalog->mAlarmMap.emplace(name, std::move(alarm));
    });
    mCatalogs.emplace(catalogName, std::move(catalog));
    return kAlarmOk;
}

// The pointer leads into the bound catalog and is valid until that catalog is unbound. Null means
// that either the catalog or the alarm is unknown.
const ParamListMap* AlarmInterfaceImpl::definitionsOf(const std::string& catalog, const char* alarmName) const
{
    const ParsedAlarmData* alarm = findAlarm(catalog, alarmName);
    return alarm ? &alarm->m_paramListMap : nullptr;
}

int AlarmInterfaceImpl::doUnBind(const char* catalogName)
{
    if (catalogName == nullptr)
        return kAlarmCatalogBad;
    // Frees the catalog's texts, so no record or definition pointer taken from it may still be in
    // use.
    return mCatalogs.erase(catalogName) ? kAlarmOk : kAlarmCatalogNotBound;
}

int AlarmInterfaceImpl::findCatalog(const char* catalogName) const
{
    if (catalogName == nullptr)
        return kAlarmCatalogBad;
    return mCatalogs.count(catalogName) ? kAlarmOk : kAlarmCatalogNotBound;
}

int AlarmInterfaceImpl::doRegisterMonitor(AlarmMonitorBase* monitor, const char* monitorName)
{
    if (monitorName == nullptr)
        return kAlarmMonitorNotConfigured;
    auto it = mMonitorTable.find(monitorName);
    // Tested before the sink pointer, so an unconfigured name is reported as such even when the
    // sink is null.
    if (it == mMonitorTable.end())
        return kAlarmMonitorNotConfigured;
    if (monitor == nullptr)
        return kAlarmMonitorNull;
    MonitorData& record = *it->second;
    // One name holds one sink. The present one must be unregistered before another can take its
    // place.
    if (record.mAlarmMonitor != nullptr)
        return kAlarmMonitorTaken;
    if (monitor->IsServerNameRequired())
        monitor->ServerName(record.mServer);
    if (monitor->IsAlternateSyslogSettingsRequired())
        monitor->AlternateLogSettings(record.mEnableAlternateLog);
    // Stored after the settings are handed over, because from here on the sink can be given
    // alarms.
    record.mAlarmMonitor = monitor;
    return kAlarmOk;
}

int AlarmInterfaceImpl::doUnregisterMonitor(AlarmMonitorBase* monitor)
{
    if (monitor == nullptr)
        return kAlarmMonitorNull;
    // The first record holding the sink is cleared. A sink registered under two names needs two
    // calls.
    for (auto& [name, record] : mMonitorTable)
        if (record->mAlarmMonitor == monitor) {
            record->mAlarmMonitor = nullptr;
            return kAlarmOk;
        }
    return kAlarmMonitorNotRegistered;
}

int AlarmInterfaceImpl::doReRead() { return doReRead(mMonitorTable, true); }

int AlarmInterfaceImpl::doReRead(MonitorMap& table, bool own)
{
    if (mConfig == nullptr)
        return kAlarmNoObject;
    // With own set, the table argument is ignored and the member table is filled directly;
    // otherwise the caller's table is filled and the caller decides whether to put it to use.
    return mConfig->GetMonitorInformation(own ? mMonitorTable : table);
}

int AlarmInterfaceImpl::doReRead(const CDBString& change)
{
    if (mConfig == nullptr)
        return kAlarmNoObject;
    return mConfig->GetMonitorInformation(mMonitorTable, change);
}

void AlarmInterfaceImpl::SetMonitor(MonitorMap& table)
{
    // Records without a sink are skipped; their settings are handed over when a sink registers.
    for (auto& [name, record] : table) {
        AlarmMonitorBase* monitor = record->mAlarmMonitor;
        if (monitor == nullptr)
            continue;
        if (monitor->IsServerNameRequired())
            monitor->ServerName(record->mServer);
        monitor->AlternateLogSettings(record->mEnableAlternateLog);
    }
}

bool AlarmInterfaceImpl::takes(const std::string& monitorName, const MonitorData& monitor,
                               AlarmDefStruct::Severity severity, const RouteListMap& routes) const
{
    // Lower numbers are more severe, so a sink set to Warning (4) takes Error (3) but not Notice
    // (5). The routes hold excluded names, so being absent from them is what lets the alarm
    // through.
    return monitor.mMonitorEnabled && severity <= monitor.mAlarmSeverity && routes.count(monitorName) == 0;
}

const ParsedAlarmData* AlarmInterfaceImpl::findAlarm(const std::string& catalog, const char* alarmName) const
{
    auto c = mCatalogs.find(catalog);
    if (c == mCatalogs.end())
        return nullptr;
    // A null alarm name is looked up as an empty one, because a std::string must not be made from
    // null.
    auto a = c->second->mAlarmMap.find(alarmName ? alarmName : "");
    return a == c->second->mAlarmMap.end() ? nullptr : &a->second;
}

// Fills the record and the definitions only when at least one registered sink takes the alarm. For
// an unknown catalog or alarm the record is left untouched and the caller fills in the marked
// names.
int AlarmInterfaceImpl::getAlarmIfWillTrace(const std::string& catalog, const char* alarmName,
                                            AlarmDefStruct& record, ParamListMap& definitions,
                                            AlarmDefStruct::Severity severity)
{
    if (mCatalogs.count(catalog) == 0)
        return kAlarmCatalogNotBound;
    const ParsedAlarmData* entry = findAlarm(catalog, alarmName);
    if (entry == nullptr)
        return kAlarmUnknownAlarm;
    // A caller's own severity decides the routing as well as the record:
    // an alarm raised above its catalog severity reaches the sinks set for it.
    if (severity < AlarmDefStruct::Emergency || severity > AlarmDefStruct::Debug)
        severity = entry->m_severity;
    // CatalogSeverity (8) lies above Debug (7) and so was replaced by the entry's severity, while
    // a caller's Critical (2) is kept even if the catalog says Warning (4).
    record.severity = severity;
    for (const auto& [name, monitor] : mMonitorTable) {
        if (monitor->mAlarmMonitor == nullptr || !takes(name, *monitor, severity, entry->m_routeListMap))
            continue;
        // The four text pointers refer to strings inside the catalog entry, so they hold only
        // while the catalog stays bound. The routes and definitions are copied.
        record.strDescription = entry->m_strDescription.c_str();
        record.strExplanation = entry->m_strExplanation.c_str();
        record.strRecommendedAction = entry->m_strRecommendedAction.c_str();
        record.strKeyParameter = entry->m_strKeyParameter.c_str();
        record.strSubFacility = entry->m_strSubFacility;
        record.bAlternateLogMonitorPresent = entry->m_bAlternateLogMonitorPresent;
        record.mRouteListMap = entry->m_routeListMap;
        definitions = entry->m_paramListMap;
        // The first willing sink settles the question; doSend goes through the whole table again
        // to find the others.
        return kAlarmOk;
    }
    return kAlarmNoSink;
}

int AlarmInterfaceImpl::doSend(AlarmDefStruct& record, const std::string&, bool forced)
{
    for (const auto& [name, monitor] : mMonitorTable) {
        if (monitor->mAlarmMonitor == nullptr)
            continue;
        // A forced alarm skips the enabled flag, the severity limit and the routes, so it reaches
        // each registered sink. The others are tested with the record's final severity.
        if (forced || takes(name, *monitor, record.severity, record.mRouteListMap))
            monitor->mAlarmMonitor->handleEvent(record, nullptr);
    }
    return kAlarmOk;
}

int AlarmInterfaceImpl::willTrace(const std::string& catalog, const char* alarmName)
{
    const ParsedAlarmData* entry = findAlarm(catalog, alarmName);
    // An unknown alarm answers 0 here, although a send of it would go out marked to the registered
    // sinks.
    if (entry == nullptr)
        return 0;
    for (const auto& [name, monitor] : mMonitorTable)
        if (monitor->mAlarmMonitor != nullptr && takes(name, *monitor, entry->m_severity, entry->m_routeListMap))
            return 1;
    return 0;
}
