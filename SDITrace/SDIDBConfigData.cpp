/*
 * Fills the trace settings of one service type from the database, then lets preferences override
 * the file paths. Read opens a connection per call and turns exceptions into result codes, while
 * readAll runs the queries and stops at the first required record that is missing. Their order
 * matters: readNodeName supplies the name readServiceRow searches by, readServiceRow sets the
 * filter flag readTraceDevices looks at, and readTypeService supplies the application name for
 * readPreferences. The product version is cached for the whole process and shared by the objects
 * of this class.
 */
#include "SDITrace/SDIDBConfigData.h"

#include <mutex>

#include "SDITrace/SDILogEvent.h"
#include "platform/Installation.h"
#include "platform/Preferences.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DblUtil.h"
#include "platform/dbl/ProcessNodeId.h"

namespace {

// Guards gVersionRead and gVersion, which are shared by the objects of this class.
std::mutex gVersionLock;
// Kept apart from gVersion so that an empty answer also counts as read and is not asked for again.
bool gVersionRead = false;
std::string gVersion;

std::string cut(const std::string& text, size_t max) { return text.substr(0, max); }

// Counts and sizes are never negative; a negative value reads as 0.
uint32_t count(const odbc::ResultSet& row, const char* column)
{
    // Read as 64 bits so that a large value can be capped: 5000000000 becomes 4294967295, where a
    // plain cast would wrap to 705032704. A value of -1 becomes 0.
    long long v = row.getLong(column);
    if (v < 0) return 0;
    return v > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

dbl::XResultSetPtr enterpriseParam(dbl::Connector& c, const char* name)
{
    // Parameters for the whole installation are stored under one special node name and service,
    // not under the local node. The result may be null and is not yet on a row, so callers check
    // both.
    auto q = c.prepareStatement(
        "SELECT c.ParamValue FROM ProcessConfig c JOIN ProcessNode n ON n.pkid = c.fkProcessNode "
        "WHERE n.Name = ? AND c.tkService = ? AND c.ParamName = ?");
    q->setString(1, SDIDBConfigData::kEnterpriseNode);
    q->setInt(2, SDIDBConfigData::kEnterpriseService);
    q->setString(3, name);
    return c.executeQuery(q);
}

}  // namespace

SDIDBConfigData::SDIDBConfigData(int serviceType)
    : mServiceType(serviceType), mServiceText(std::to_string(serviceType))
{
}

SDIDBConfigData::~SDIDBConfigData() = default;

void SDIDBConfigData::forgetVersion()
{
    // The next readVersion asks the platform again. Objects already filled keep the version they
    // hold.
    std::lock_guard<std::mutex> lock(gVersionLock);
    gVersionRead = false;
    gVersion.clear();
}

int SDIDBConfigData::Read()
{
    // step and progress live outside the try block and go to readAll by reference, so a handler
    // can still log how far the read got.
    const char* step = "step=Geting processNodeID";
    std::string progress = "Setting up database connection. ServiceID=" + mServiceText;
    const char* service = mServiceText.c_str();
    auto failed = [&](const char* kind, const std::string& message) {
        // readAll empties progress after the compression step, so a later failure logs only the
        // step.
        if (!progress.empty()) SDILogEvent::LogEvent(SDILog_Debug, "%s", progress.c_str());
        SDILogEvent::LogEvent(SDILog_Critical, "SDIDBConfigData::Read failed at %s. ServiceID=%s. %s=%s", step,
                              service, kind, message.c_str());
    };
    try {
        // Local to the try block, so the connector is destroyed before a handler runs.
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        return readAll(connector, step, progress);
    } catch (const odbc::SQLException& e) {
        failed("odbc::SQLException", e.getMessage());
        return kSDIConfigDatabase;
    } catch (const dbl::util::ProcessNodeIdException& e) {
        failed("ProccessNodeIdException", e.getMessage());
        return kSDIConfigNodeIdFailed;
    } catch (const dvn::util::PreferencesException& e) {
        failed("PreferencesException", e.getMessage());
        // Preferences are the last step, with the database settings already in place, so the read
        // counts as successful and the paths set by then stand.
        return kSDIConfigOk;
    } catch (const std::exception& e) {
        failed("std::SQLException", e.what());
        return kSDIConfigOther;
    }
}

int SDIDBConfigData::readNodeName(dbl::Connector& c, const std::string& nodeId)
{
    const char* service = mServiceText.c_str();
    auto q = c.prepareStatement("SELECT Name FROM ProcessNode WHERE pkid = ?");
    q->setString(1, nodeId);
    auto rows = c.executeQuery(q);
    // A null result and a result without rows are treated alike. Without the node name the service
    // row cannot be looked up, so the read ends here.
    if (!rows || !rows->next()) {
        SDILogEvent::LogEvent(SDILog_Critical,
                              "Error retrieving local node name from the database. No record.  ServiceID=%s "
                              "NodeID=%s",
                              service, nodeId.c_str());
        return kSDIConfigNoNodeRow;
    }
    nodeName = cut(rows->getString("Name"), kIdentityMax);
    return kSDIConfigOk;
}

void SDIDBConfigData::readCompression(dbl::Connector& c)
{
    const char* service = mServiceText.c_str();
    auto rows = enterpriseParam(c, "EnableTraceCompression");
    long long value = 0;
    if (rows && rows->next()) {
        // Only a value that parses to exactly 1 turns compression on; 0, 2 or text that is no
        // number leaves it off. value is looked at only after parsing succeeded.
        compressionEnabled = dbl::util::parseInteger(rows->getString("ParamValue"), value) && value == 1;
    } else {
        SDILogEvent::LogEvent(SDILog_Critical,
                              "SDIDBConfigData::Read failed to retrieve EnableSDITraceCompression. No Record. "
                              "ServiceID=%s",
                              service);
        // A missing record is logged but does not fail the read, which is why this method returns
        // nothing.
        compressionEnabled = false;
    }
    SDILogEvent::LogEvent(SDILog_Debug, "Retrieved CompressionEnabled=%s, ServiceID=%s",
                          compressionEnabled ? "enabled" : "disabled", service);
}

int SDIDBConfigData::readServiceRow(dbl::Connector& c)
{
    const char* service = mServiceText.c_str();
    auto q = c.prepareStatement(
        "SELECT s.TraceLevel, s.UserCategories, s.Enable, s.NumFiles, s.NumLines, s.NumMinutes, "
        "s.IncludeNonDeviceTraces, s.DeviceTypeMonitorFlag, s.DeviceNameMonitorFlag, s.FileTraceFlag, "
        "s.MaxFileSize FROM ProcessNodeService s JOIN ProcessNode n ON n.pkid = s.fkProcessNode "
        "WHERE n.Name = ? AND s.tkService = ?");
    q->setString(1, nodeName);
    q->setInt(2, mServiceType);
    auto rows = c.executeQuery(q);
    // The row belongs to one node and one service type, and it is required: without it there is no
    // level or file setting to apply.
    if (!rows || !rows->next()) {
        SDILogEvent::LogEvent(SDILog_Critical,
                              "SDIDBConfigData::Read failed to retrieve trace config data. No Record.");
        return kSDIConfigNoServiceRow;
    }
    const odbc::ResultSet& r = *rows;
    // Numbers go through count, so a negative column value cannot turn into a huge unsigned one.
    traceLevel = count(r, "TraceLevel");
    userCategories = count(r, "UserCategories");
    traceEnabled = r.getBoolean("Enable");
    numFiles = count(r, "NumFiles");
    linesPerFile = count(r, "NumLines");
    minutesPerFile = count(r, "NumMinutes");
    nonDeviceTraces = r.getBoolean("IncludeNonDeviceTraces");
    deviceTypeFilter = r.getBoolean("DeviceTypeMonitorFlag");
    deviceNameFilter = r.getBoolean("DeviceNameMonitorFlag");
    fileOutput = r.getBoolean("FileTraceFlag");
    fileSizeMB = count(r, "MaxFileSize");
    SDILogEvent::LogEvent(SDILog_Debug, "Retrieved TraceConfig. ServiceID=%s, Trace=%d, Level=%d, FileSize=%d",
                          service, traceEnabled ? 1 : 0, static_cast<int>(traceLevel),
                          static_cast<int>(fileSizeMB));
    return kSDIConfigOk;
}

int SDIDBConfigData::readTypeService(dbl::Connector& c)
{
    const char* service = mServiceText.c_str();
    auto q = c.prepareStatement("SELECT Name, traceName, FileName FROM TypeService WHERE enum = ?");
    q->setInt(1, mServiceType);
    auto rows = c.executeQuery(q);
    if (!rows || !rows->next()) {
        SDILogEvent::LogEvent(SDILog_Critical,
                              "SDIDBConfigData::Read failed to retrieve trace file data. No Record.");
        return kSDIConfigNoTypeServiceRow;
    }
    mApplicationName = rows->getString("Name");
    traceName = cut(rows->getString("traceName"), kTraceNameMax);
    traceFilePath = cut(rows->getString("FileName"), kPathMax);
    // This table has no final path. Clearing it keeps one from an earlier read from surviving when
    // readPreferences is skipped or finds none.
    finalPath.clear();
    SDILogEvent::LogEvent(SDILog_Debug, "Retrieved Trace File Path. ServiceID=%s, FileName=%s, AppName=%s",
                          service, traceFilePath.c_str(), mApplicationName.c_str());
    return kSDIConfigOk;
}

int SDIDBConfigData::readClusterId(dbl::Connector& c)
{
    auto rows = enterpriseParam(c, "ClusterID");
    // No result at all fails the read, but a result without a row is only logged, and clusterId
    // keeps its earlier value.
    if (!rows) {
        SDILogEvent::LogEvent(SDILog_Critical, "SDIDBConfigData::Read failed to retrieve ClusterID");
        return kSDIConfigNoClusterResult;
    }
    if (rows->next())
        clusterId = cut(rows->getString("ParamValue"), kIdentityMax);
    else
        SDILogEvent::LogEvent(SDILog_Critical, "SDIDBConfigData::Read failed to retrieve ClusterID. No Record.");
    return kSDIConfigOk;
}

void SDIDBConfigData::readTraceDevices(dbl::Connector& c)
{
    // Cleared before the flag is checked, so switching the filter off also empties the list.
    devices.clear();
    if (!deviceNameFilter) return;
    // The sorted order makes the choice repeatable: with more flagged devices than
    // SDI_MAX_DEVICES, the first names in that order are kept.
    auto q = c.prepareStatement("SELECT Name FROM Device WHERE DeviceLevelTraceFlag = ? ORDER BY Name");
    q->setBoolean(1, true);
    auto rows = c.executeQuery(q);
    // The size is tested before next(), so no further row is fetched once the list is full. A null
    // result leaves the list empty and is not an error.
    while (rows && devices.size() < SDI_MAX_DEVICES && rows->next())
        devices.push_back(cut(rows->getString("Name"), kDeviceNameMax));
}

int SDIDBConfigData::readAll(dbl::Connector& c, const char*& step, std::string& progress)
{
    // A ProcessNodeIdException thrown here is caught in Read and gets its own code, separate from
    // the empty id handled below.
    dbl::util::ProcessNodeId nodeId(c);
    if (nodeId.empty()) {
        SDILogEvent::LogEvent(SDILog_Critical, "Error retrieving local node id from the database. ServiceID=%s",
                              mServiceText.c_str());
        return kSDIConfigNoNodeId;
    }
    progress = "Database connection established. ServiceID=" + mServiceText + ", NodeID=" + nodeId.str();

    step = "step=SELECT Name from ProcessNode";
    // Relies on kSDIConfigOk being zero: any other code enters the branch and ends the read.
    // Fields are filled as the rows arrive, so after a failure this object can hold new and old
    // values side by side; SDIControl::Read copies them only on success.
    if (int failed = readNodeName(c, nodeId.str())) return failed;
    progress = "Retrieved DVN Server Name. ServiceID=" + mServiceText + ", NodeName=" + nodeName;

    step = "step=SELECT compression rec from ProcessConfig";
    readCompression(c);
    // The connection messages have served their purpose once these first queries are through; from
    // here step alone tells where a failure happened.
    progress.clear();

    step = "step=SELECT ProcessNodeService rec";
    if (int failed = readServiceRow(c)) return failed;
    step = "step=SELECT TypeService rec";
    if (int failed = readTypeService(c)) return failed;
    step = "step=SELECT ProcessNode rec";
    if (int failed = readClusterId(c)) return failed;

    readVersion();

    step = "step=SELECT Device rec";
    readTraceDevices(c);

    // Computed only now because both inputs come from the service row.
    traceMask = maskOf(traceLevel, userCategories);
    showTime = showTraceLevel = showUserMask = true;
    // NumLines and NumMinutes were read, but these flags keep them from taking effect: with 10000
    // lines per file, Init still passes a line limit of 0.
    supportLineCount = supportMinutes = false;

    step = "step=Accessing prefs";
    // The preferences node is named after the application, so without a name there is nothing to
    // look up and the database path stays.
    if (!mApplicationName.empty()) readPreferences();
    return kSDIConfigOk;
}

void SDIDBConfigData::readVersion()
{
    // Held across the platform call too, so threads arriving together wait and the version is
    // fetched once.
    std::lock_guard<std::mutex> lock(gVersionLock);
    if (gVersionRead) {
        SDILogEvent::LogEvent(SDILog_Debug, "Using cached Version Num=%s", gVersion.c_str());
    } else {
        // Set before the call, so an empty or failed answer is not tried again until
        // forgetVersion.
        gVersionRead = true;
        std::string v = platform::getProductVersion();
        if (v.empty()) {
            SDILogEvent::LogEvent(SDILog_Warning, "Error in reading the product version: %s", "none recorded");
        } else {
            gVersion = cut(v, 99);
            SDILogEvent::LogEvent(SDILog_Debug, "Retrieved Version Num=%s", gVersion.c_str());
        }
    }
    // With nothing cached, version keeps whatever it held before.
    if (!gVersion.empty()) version = gVersion;
}

void SDIDBConfigData::readPreferences()
{
    const char* service = mServiceText.c_str();
    dvn::util::Preferences prefs(dvn::util::Preferences::GLOBAL, mApplicationName + ".output");
    // The text "undefined" is the default for a missing key, so a key stored with that very value
    // counts as missing too.
    const std::string sdi = prefs.get("sdi", "undefined");
    if (sdi != "undefined") {
        // Replaces the path readTypeService took from the database, cut to the same length limit.
        traceFilePath = cut(sdi, kPathMax);
        SDILogEvent::LogEvent(SDILog_Debug, "Retrieved from Preferences. ServiceID=%s, FileName=%s", service,
                              traceFilePath.c_str());
    } else {
        SDILogEvent::LogEvent(SDILog_Warning,
                              "SDIDBConfigData::Read failed to retrieve SDI folder location, will use location in "
                              "DB. ServiceID=%s, NodeName=%s",
                              service, nodeName.c_str());
    }
    finalPath.clear();
    const std::string ramfs = prefs.get("sdiramfs", "undefined");
    if (ramfs != "undefined") {
        // Init hands this to a file sink when it creates one, not to a sink it already has.
        finalPath = cut(ramfs, kPathMax);
        SDILogEvent::LogEvent(SDILog_Debug, "Retrieved Final Trace Path from Preferences. ServiceID=%s, FileName=%s",
                              service, finalPath.c_str());
    }
}
