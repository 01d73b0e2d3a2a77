/*
 * Fills in-memory tables of CTI devices and lines from the database and answers lookups from them.
 * The fill runs one query per table, each row becoming an entry under its pkid; devices and lines
 * are then added through AddDevice and AddLine. A line record is stored once under its
 * device-numplan-map pkid, while the per-device lists hold that pkid, with regular lines and
 * profile lines in separate lists. Record writes pass through storeLine and eraseLine, which keep
 * the index by partition and number in step with the records.
 */
#include "dbaccess/cache/DeviceLineCache.h"

#include <algorithm>

#include "Sdl/runtime/SdlProcessBase.h"
#include "db/dBProcs.h"
#include "db/dBProcsDeviceSupport.h"
#include "dbaccess/cache/CacheTrace.h"

using namespace dbaccess;

namespace {
// The ORDER BY is part of the contract with QueryPhoneButtonTemplate, which takes a change of
// template pkid as the start of a new button list. The outer join also returns templates that have
// no buttons.
const char* const kPhoneTemplateQuery =
    "SELECT phonetemplate.pkid AS PhPkId, phonetemplate.name AS PhName, phonetemplate.numofbuttons AS PhNumButtons, "
    "phoneButton.pkid AS PbPkId, phoneButton.buttonnum AS PbNumber, phoneButton.tkfeature AS PbFeature, "
    "phoneButton.label AS PbLabel FROM phonetemplate LEFT OUTER JOIN phonebutton AS phoneButton ON phonetemplate.pkid "
    "= phoneButton.fkphonetemplate ORDER BY phonetemplate.pkid, phoneButton.buttonnum";
// The column aliases are the names the row handlers read by, so an alias and its reader must
// change together.
const char* const kCommonDeviceQuery =
    "SELECT CommonDeviceConfig.pkid AS cdcpkid, CommonDeviceConfig.tkuserlocale AS cdcuserlocale, "
    "CommonDeviceConfig.tkipaddressingmode AS cdcIpAddrMode FROM CommonDeviceConfig";
const char* const kCommonPhoneQuery =
    "SELECT CommonPhoneConfig.pkid AS cpcpkid, CommonPhoneConfig.tkdndoption AS dndoption FROM CommonPhoneConfig";
// This is an inner join, so a profile whose pilot reference is null or matches no pilot gives no
// row and stays out of the cache.
const char* const kVMProfileQuery =
    "SELECT VMPR.pkid AS VMProfilePkid, VMPR.isdefault AS DefaultVMProfile, VMPR.fkvoicemessagingpilot AS "
    "VMPilotPkid, VMPL.directorynumber AS VMPilotDir FROM voicemessagingprofile AS VMPR, voicemessagingpilot AS VMPL "
    "WHERE VMPR.fkvoicemessagingpilot = VMPL.pkid";

// Borrows the equality of the device-name map, so both treat letter case alike.
bool equalsIgnoringCase(const std::string& a, const char* b)
{
    return CTIDB_DeviceNameEq()(a, b);
}
}  // namespace

// CtiTrace is declared ahead of mStaticInfoUtil in the class and so is already constructed when
// passed on here; swapping the declarations would hand over an unconstructed stream. localeUtil
// and procs are held by reference and must outlive the cache.
CTIDeviceLineCache::CTIDeviceLineCache(SdlProcessBase* process, const CTILocaleUtil& localeUtil, dBProcs& procs)
    : mLocaleUtil(localeUtil), mStaticInfoUtil(CtiTrace), mProcs(procs)
{
    // Set in the body, so the process name and pointer are not yet in place while mStaticInfoUtil
    // is being constructed.
    CtiTrace.mProcessId = SdlProcessId(kCacheProcessName);
    CtiTrace.mProcessPtr = process;
}

// ---- Fill -------------------------------------------------------------------

bool CTIDeviceLineCache::InitializeDeviceLineCache()
{
    traceText(CtiTrace, Level::Error, "CTIDeviceLineCache::InitializeDeviceLineCache");
    // Runs first because the statistics it refreshes are meant for the joins that follow. Its
    // result is dropped, so the fill goes on without it.
    DoDummyQuery();
    QueryPhoneButtonTemplate();
    QueryCommonDeviceConfig();
    QueryCommonPhoneConfig();
    mStaticInfoUtil.QueryDeviceStaticInfo();
    QueryDeviceLineInfoForEndUsers();
    QueryDeviceLineInfoForAppUsers();
    QueryDeviceProfileLineInfoForEMDevices();
    QueryVMProfileConfig();
    // The caller learns the result of this last step only; the results of the earlier queries go
    // to the trace.
    return QueryAndAddRemoteDestinationInfo();
}

bool CTIDeviceLineCache::DoDummyQuery()
{
    const char* const name = "CTIDeviceLineCache::DoDummyQuery";
    traceText(CtiTrace, Level::Error, name);
    bool result = false;
    // Built before the try block so that both handlers can use the texts.
    const FailureTexts failure = failureTexts(name);
    try {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // Fresh statistics for the joins that follow, where the driver keeps them.
        const std::string statement = connector.driverKind() == dbl::DriverKind::PostgreSQL
                                          ? "ANALYZE Device"
                                          : connector.driverKind() == dbl::DriverKind::SQLite
                                                ? "ANALYZE"
                                                : "update statistics for table typedeviceprofile";
        // False does not have to mean an exception: a statement that reports a count of zero gives
        // it too.
        result = connector.executeUpdate(statement) != 0;
    } catch (const odbc::SQLException& e) {
        traceText(CtiTrace, Level::Error, failure.sqlFailure + e.what());
    } catch (...) {
        traceText(CtiTrace, Level::Error, failure.unknownFailure);
    }
    traceReturned(CtiTrace, "CTIDeviceLineCache::DoDummyQuery returned", result);
    return result;
}

// Unlike the other fills, this one reports whether a row was seen, so an empty table returns false
// even when the query itself worked.
bool CTIDeviceLineCache::QueryPhoneButtonTemplate()
{
    const char* const name = "CTIDeviceLineCache::QueryPhoneButtonTemplate";
    traceText(CtiTrace, Level::Error, name);
    bool anyRow = false;
    std::string current;
    runFillQuery(CtiTrace, name, kPhoneTemplateQuery, QueryTrace::Standard,
                 {std::string(name) + " - ERROR SQLException - ", std::string(name) + " - Unknown Exception"},
                 everyRow([&](const odbc::ResultSet& row) {
        const std::string templatePkid = row.getString("PhPkId");
        // Empties the list at the first row of each template, so a repeated fill replaces the
        // buttons instead of doubling them. With rows (A,1), (A,2), (B,1), the list of A is
        // cleared at the first row and that of B at the third, leaving two buttons and one. Were
        // the rows to come as A, B, A, the second A would wipe the button already read.
        if (!anyRow || templatePkid != current) mPhoneTemplatePkidToPhoneButtonInfoMap[templatePkid].clear();
        current = templatePkid;
        anyRow = true;
        // Buttons are kept in ascending button number, as the query delivers them. A template
        // without buttons still gets one entry here, built from the null columns of the outer
        // join.
        mPhoneTemplatePkidToPhoneButtonInfoMap[templatePkid].push_back(
            {row.getString("PbPkId"), getUnsigned(row, "PbNumber"), getUnsigned(row, "PbFeature"),
             row.getString("PbLabel")});
    }));
    traceReturned(CtiTrace, "CTIDeviceLineCache::QueryPhoneButtonTemplate returned", anyRow);
    return anyRow;
}

bool CTIDeviceLineCache::QueryCommonDeviceConfig()
{
    const char* const name = "CTIDeviceLineCache::QueryCommonDeviceConfig";
    traceText(CtiTrace, Level::Error, name);
    const bool result = runFillQuery(CtiTrace, name, kCommonDeviceQuery, QueryTrace::Standard, failureTexts(name),
                                     everyRow([&](const odbc::ResultSet& row) {
        // Assignment overwrites an entry with the same pkid, so a repeated fill refreshes it;
        // entries whose row has since gone from the table are not removed.
        mCommonDeviceInfoMap[row.getString("cdcpkid")] = {getUnsigned(row, "cdcuserlocale"),
                                                          getUnsigned(row, "cdcIpAddrMode")};
    }));
    traceReturned(CtiTrace, std::string(name) + " returned ", result);
    return result;
}

bool CTIDeviceLineCache::QueryCommonPhoneConfig()
{
    const char* const name = "CTIDeviceLineCache::QueryCommonPhoneConfig";
    traceText(CtiTrace, Level::Error, name);
    const bool result = runFillQuery(CtiTrace, name, kCommonPhoneQuery, QueryTrace::Standard, failureTexts(name),
                                     everyRow([&](const odbc::ResultSet& row) {
        mCommonPhoneInfoMap[row.getString("cpcpkid")] = {getUnsigned(row, "dndoption")};
    }));
    traceReturned(CtiTrace, std::string(name) + " returned ", result);
    return result;
}

bool CTIDeviceLineCache::QueryVMProfileConfig()
{
    const char* const name = "CTIDeviceLineCache::QueryVMProfileConfig";
    traceText(CtiTrace, Level::Detailed, name);
    const bool result = runFillQuery(CtiTrace, name, kVMProfileQuery, QueryTrace::None, failureTexts(name),
                                     everyRow([&](const odbc::ResultSet& row) {
        const std::string profile = row.getString("VMProfilePkid");
        std::string pilotDir = row.getString("VMPilotDir");
        // The word NULL stored as text counts as no pilot number, so users of the profile see an
        // empty number and not a dialable-looking string.
        if (equalsIgnoringCase(pilotDir, "NULL")) pilotDir.clear();
        mVMProfilePkidToVMProfileInfoMap[profile] = {pilotDir, row.getString("VMPilotPkid")};
        // If several rows carry the flag, the last one read wins, and the query sets no order. If
        // none does, the previous default stays.
        if (row.getBoolean("DefaultVMProfile")) mDefaultVMProfilePkid = profile;
    }));
    traceReturned(CtiTrace, std::string(name) + " returned ", result);
    return result;
}

// ---- Additions ----------------------------------------------------------------

bool CTIDeviceLineCache::AddDevice(const CTIDB_PkID& devicePkid, const CtiDBAccessDeviceInfo& device)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::AddDevice" << " devPkid=" << devicePkid << " devName=" << device.mDBDeviceName;
    });
    // A device known by both pkid and name keeps its cached record; the one passed in is ignored,
    // so this is not a way to update a device.
    if (mDevicePkidToDeviceInfoMap.contains(devicePkid) && mDeviceNameToDevicePkidMap.contains(device.mDBDeviceName)) {
        traceText(CtiTrace, Level::Error, " CTIDeviceLineCache::AddDevice - Device already in Cache");
    } else {
        mDevicePkidToDeviceInfoMap.emplace(devicePkid, device);
        mDeviceNameToDevicePkidMap.emplace(device.mDBDeviceName, devicePkid);
    }
    // Gives the device empty line lists, so a device without lines is still found in both maps.
    // Lists that already exist keep their entries.
    mDevicePkidToDevNumPlanPkidListMap.emplace(devicePkid, PkidList());
    mDevicePkidToProfileLineInfoListMap.emplace(devicePkid, ProfileLineList());
    return true;
}

// Takes the line by value because its instance is adjusted before storing, and the caller's copy
// must stay as it was. A false answer means the device already listed this regular line; the
// record has been refreshed all the same.
bool CTIDeviceLineCache::AddLine(const CTIDB_PkID& devicePkid, const CTIDB_PkID& devNumPlanPkid,
                                 CtiDBAccessLineInfo line, bool bProfileLineUpdate)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::AddLine" << " devPkid=" << devicePkid << " devNumPlanPkid=" << devNumPlanPkid
          << " bProfileLineUpdate=" << flag(bProfileLineUpdate);
    });
    auto device = mDevicePkidToDeviceInfoMap.find(devicePkid);
    const bool cached = device != mDevicePkidToDeviceInfoMap.end();
    // A profile line is numbered from the template of the logged-in profile, a regular line from
    // the device's own. A device that is not cached gives an empty template pkid.
    const CTIDB_PkID templatePkid =
        !cached ? CTIDB_PkID() : bProfileLineUpdate ? device->second.mEMPhoneTemplatePkID : device->second.mPhoneTemplatePkID;
    traceText(CtiTrace, Level::Detailed, "CTIDeviceLineCache::AddLine phoneTemplatePkid=" + templatePkid);
    // Must come before storeLine: it works on the local copy through a reference, and a later
    // change would not reach the cached record.
    UpdateLineInstanceUsingPhoneTemplateForAddedLine(templatePkid, devicePkid, line);
    storeLine(devNumPlanPkid, line);
    bool answer = true;
    // The id below is computed from mDBEMBase and mDBDeviceId of the device record, so this branch
    // needs a cached device.
    if (bProfileLineUpdate && cached) {
        const uint32_t id =
            dbdev::profileLineId(line.mLineNPIndex, device->second.mDBEMBase, device->second.mDBDeviceId, line.mDNUsage);
        auto list = mDevicePkidToProfileLineInfoListMap.find(devicePkid);
        if (list == mDevicePkidToProfileLineInfoListMap.end()) {
            mDevicePkidToProfileLineInfoListMap[devicePkid] = {{devNumPlanPkid, id, line.mMaxNumCalls, line.mBusyTrigger}};
        } else {
            traceText(CtiTrace, Level::Detailed, "CTIDeviceLineCache::AddLine - found device");
            ProfileLineList& entries = list->second;
            auto same = std::find_if(entries.begin(), entries.end(),
                                     [&](const CtiDBAccessProfileLineInfo& e) { return e.mDevNumPlanPkid == devNumPlanPkid; });
            // Adding a profile line again replaces its entry, refreshing the id and the call
            // limits, so a pkid is not listed twice.
            if (same != entries.end()) {
                *same = {devNumPlanPkid, id, line.mMaxNumCalls, line.mBusyTrigger};
            } else {
                // Finds the first entry with a greater id and inserts before it. With ids 10 and
                // 30, a new 20 goes before the 30; a new 40 finds none and goes to the end, and an
                // equal id lands behind the one already there.
                auto after = std::find_if(entries.begin(), entries.end(),
                                          [&](const CtiDBAccessProfileLineInfo& e) { return e.mLineIdNumber > id; });
                entries.insert(after, {devNumPlanPkid, id, line.mMaxNumCalls, line.mBusyTrigger});
            }
        }
        traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
            t << "CTIDeviceLineCache::AddLine lineCount="
              << static_cast<unsigned>(mDevicePkidToDevNumPlanPkidListMap[devicePkid].size());
        });
        return true;
    }
    auto own = mDevicePkidToDevNumPlanPkidListMap.find(devicePkid);
    if (own == mDevicePkidToDevNumPlanPkidListMap.end()) {
        own = mDevicePkidToDevNumPlanPkidListMap.emplace(devicePkid, PkidList{devNumPlanPkid}).first;
    } else {
        traceText(CtiTrace, Level::Detailed, "CTIDeviceLineCache::AddLine - found device");
        // Regular lines keep the order in which they were added. A repeated pkid is not appended,
        // and the answer turns false.
        answer = std::find(own->second.begin(), own->second.end(), devNumPlanPkid) == own->second.end();
        if (answer) own->second.push_back(devNumPlanPkid);
    }
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::AddLine lineCount=" << static_cast<unsigned>(own->second.size());
    });
    return answer;
}

// ---- Line records and their index ----------------------------------------------

void CTIDeviceLineCache::storeLine(const CTIDB_PkID& devNumPlanPkid, const CtiDBAccessLineInfo& line)
{
    // The old record has to go first, since its partition and number are what lead to its old
    // index entry. If a line moves from number 1000 to 1001, a plain overwrite would leave its
    // pkid under 1000 as well. The line passed in must therefore not refer to the cached record
    // itself, which is destroyed before the copy is taken.
    eraseLine(devNumPlanPkid);
    mDevNumPlanPkidToLineInfoMap[devNumPlanPkid] = line;
    mLineByNumberIndex[{line.mLinePartition, line.mLineDir}].insert(devNumPlanPkid);
}

// Removes the record and its index entry but not the pkid in any device's list; that is left to
// the caller. An unknown pkid is ignored, which lets storeLine call this for new lines too.
void CTIDeviceLineCache::eraseLine(const CTIDB_PkID& devNumPlanPkid)
{
    auto it = mDevNumPlanPkidToLineInfoMap.find(devNumPlanPkid);
    if (it == mDevNumPlanPkidToLineInfoMap.end()) return;
    // Reads the key from the record, so this must happen before the record is erased.
    auto key = mLineByNumberIndex.find({it->second.mLinePartition, it->second.mLineDir});
    if (key != mLineByNumberIndex.end()) {
        key->second.erase(devNumPlanPkid);
        // Several appearances can share one partition and number, so the key goes only with its
        // last pkid. Keeping an empty set would let a lookup find a key with no record behind it.
        if (key->second.empty()) mLineByNumberIndex.erase(key);
    }
    mDevNumPlanPkidToLineInfoMap.erase(it);
}

// ---- Static information and plain lookups -------------------------------------

bool CTIDeviceLineCache::IsDeviceCTISupported(DBLTypeModel model, DBLTypeProduct product,
                                              DBLTypeDeviceProtocol protocol) const
{
    // Filled by the lookup; the feature test after && runs only on a hit, so an unknown
    // combination counts as unsupported.
    DeviceStaticInfo info;
    const bool supported =
        mStaticInfoUtil.GetDeviceStaticInfo(model, product, protocol, info) && supportsFeature(info.mSupportsFeature, CTIControlled);
    traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::IsDeviceCTISupported" << " model=" << model << " prod=" << product
          << " Proto=" << protocol << " supported=" << flag(supported);
    });
    return supported;
}

// On a miss the three outputs keep what the caller put there, and the trace line reads them either
// way, so callers should initialize them first.
bool CTIDeviceLineCache::GetDeviceStaticInfo(DBLTypeModel model, DBLTypeProduct product,
                                             DBLTypeDeviceProtocol protocol, std::string& deviceTypeName,
                                             DBLTypeVtxClass& vtxClass, CTIDeviceSupportsFeature& features) const
{
    DeviceStaticInfo info;
    const bool found = mStaticInfoUtil.GetDeviceStaticInfo(model, product, protocol, info);
    if (found) {
        deviceTypeName = info.mDeviceTypeName;
        vtxClass = info.mVTXClass;
        features = info.mSupportsFeature;
    }
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::GetDeviceStaticInfo-" << " success=" << flag(found) << " model=" << model
          << " prod=" << product << " Proto=" << protocol << " DevTypeName=" << deviceTypeName
          << " VTX=" << static_cast<unsigned>(vtxClass) << " SupFeature=" << features;
    });
    return found;
}

// This lookup and the three below it consult the loaded tables alone; a miss returns false and
// starts no database query.
bool CTIDeviceLineCache::GetPhoneTemplate(const CTIDB_PkID& templatePkid, ButtonList& out) const
{
    return mPhoneTemplatePkidToPhoneButtonInfoMap.findValue(templatePkid, out);
}

bool CTIDeviceLineCache::GetCommonDeviceInfo(const CTIDB_PkID& pkid, CtiDBAccessCommonDeviceInfo& out) const
{
    return mCommonDeviceInfoMap.findValue(pkid, out);
}

bool CTIDeviceLineCache::GetCommonPhoneInfo(const CTIDB_PkID& pkid, CtiDBAccessCPCInfo& out) const
{
    return mCommonPhoneInfoMap.findValue(pkid, out);
}

bool CTIDeviceLineCache::GetVMProfile(const CTIDB_PkID& pkid, CtiDBVoiceMailProfileInfo& out) const
{
    return mVMProfilePkidToVMProfileInfoMap.findValue(pkid, out);
}
