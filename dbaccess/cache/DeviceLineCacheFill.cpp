// The device fill of the device/line cache: the devices of end users, of
// application users and those with an extension-mobility login, each set
// from one join query whose rows come grouped by device, one row per line
// appearance and the rows joined to it.

#include <algorithm>

#include "db/dBProcs.h"
#include "db/dBProcsDeviceSupport.h"
#include "dbaccess/cache/DeviceLineCache.h"
#include "platform/dbl/DblUtil.h"

using namespace dbaccess;

namespace {

// Compared with a row's DeviceClass in loggedInDeviceOfRow. The logged-in query spells the same
// moniker in its WHERE clause, so the two must change together.
const char* const kVisitingClass = "CLASS_EMCC";

// The shared query parts are macros because only adjacent string literals are joined at compile
// time; a const char* could not stand between them.
#define PLEXOR_CTI_MODELS "(SELECT tkModel FROM ProductSupportsFeature WHERE (tkSupportsFeature = 15))"
// NumPlan and RoutePartition are already joined for the line itself, so this second join needs the
// aliases passed as np and rp. It reads NumPlan.pkid and so must follow PLEXOR_NUMPLAN_JOINS. The
// outer joins keep lines without a pickup group.
#define PLEXOR_PICKUP_JOINS(np, rp)                                                   \
    " LEFT OUTER JOIN PickupGroupLineMap PKLM ON PKLM.fkNumPlan_Line = NumPlan.pkid" \
    " LEFT OUTER JOIN PickupGroup ON PickupGroup.pkid = PKLM.fkPickupGroup"          \
    " LEFT OUTER JOIN NumPlan " np " ON " np ".pkid = PickupGroup.fkNumPlan_Pickup"  \
    " LEFT OUTER JOIN RoutePartition " rp " ON " np ".fkRoutePartition = " rp ".pkid"
// Needs DNPM joined earlier in the query. The outer joins keep the row of a device that has no
// line.
#define PLEXOR_NUMPLAN_JOINS                                                            \
    " LEFT OUTER JOIN NumPlan ON NumPlan.pkid = DNPM.fkNumPlan"                         \
    " LEFT OUTER JOIN CallForwardDynamic CFD ON NumPlan.pkid = CFD.fkNumPlan"           \
    " LEFT OUTER JOIN RoutePartition ON NumPlan.fkRoutePartition = RoutePartition.pkid"

// The device columns of the two user queries; the owner's alias differs.
#define PLEXOR_USER_DEVICE_COLUMNS(owner)                                                                          \
    ", Device.pkid AS devicePkId, Device.Name AS DName, Device.fkDevicePool AS fDevicePool, "                      \
    "Device.tkModel AS DeviceModel, Device.CtiID AS DeviceCtiID, Device.AllowHotelingFlag AS AllowHoteling, "      \
    "Device.tkUserLocale AS DevicetkUserLocale, CDC.pkid AS commondeviceconfigpkid, "                              \
    "Device.fkCommonPhoneConfig AS commonphoneconfigpkid, Device.tkDeviceProtocol AS DeviceProtocol, "             \
    "Device.tkProduct AS DeviceProduct, Device.AllowCTIControlFlag AS DeviceAllowCTIControlFlag, " owner           \
    ".userid AS LoginUserId, Device.fkPhoneTemplate AS DevicePhoneTemplate, DND.DNDStatus AS DNDStatus, "          \
    "Device.tkOutboundCallRollover AS outboundcallrollover, Device.tkStatus_BuiltInBridge AS DeviceBIB, "          \
    "Device.tkDNDOption AS DNDOption, Device.fkCallingSearchSpace_Reroute AS rerouteCSS"

// The joins from a user's device map (alias map, device key fkDevice) on.
#define PLEXOR_USER_DEVICE_JOINS(map, owner, ownerJoin)                                                \
    " LEFT OUTER JOIN DeviceNumPlanMap DNPM ON " map ".fkDevice = DNPM.fkDevice"                       \
    " LEFT OUTER JOIN RecordingDynamic RD ON DNPM.pkid = RD.fkDeviceNumPlanMap"                        \
    " INNER JOIN Device ON Device.pkid = " map ".fkDevice"                                             \
    " LEFT OUTER JOIN DNDDynamic DND ON Device.pkid = DND.fkDevice"                                    \
    " LEFT OUTER JOIN CommonDeviceConfig CDC ON Device.fkCommonDeviceConfig = CDC.pkid" PLEXOR_NUMPLAN_JOINS \
    " LEFT OUTER JOIN EndUser " ownerJoin " ON Device.fkEndUser = " owner ".pkid" PLEXOR_PICKUP_JOINS("NP2", "RP2")

// EndUser2 is the owner named by Device.fkEndUser, while the plain EndUser is the user whose
// device list is read, so LoginUserId can differ from that user. Sorting by Device.Name keeps a
// device's rows together, which loadDeviceSet relies on to see where a group ends; NumPlanIndex
// then puts its lines in order.
const char* const kEndUserDevicesFrom =
    ", NP2.DNOrPattern AS PGDN, RP2.Name AS PGPartition" PLEXOR_USER_DEVICE_COLUMNS("EndUser2")
    " FROM EndUser INNER JOIN EndUserDeviceMap EUDM ON EndUser.pkid = EUDM.fkEndUser"
    PLEXOR_USER_DEVICE_JOINS("EUDM", "EndUser2", "EndUser2")
    " WHERE (Device.tkModel IN " PLEXOR_CTI_MODELS ") AND (Device.tkDeviceProfile = 0)"
    " ORDER BY Device.Name, DNPM.NumPlanIndex";

// Device profiles in an application user's list load like devices.
const char* const kAppUserDevicesFrom =
    ", NP2.DNOrPattern AS PGDN, RP2.Name AS PGPartition" PLEXOR_USER_DEVICE_COLUMNS("EndUser")
    " FROM ApplicationUser INNER JOIN ApplicationUserDeviceMap AUDM ON ApplicationUser.pkid = AUDM.fkApplicationUser"
    PLEXOR_USER_DEVICE_JOINS("AUDM", "EndUser", "")
    " WHERE (Device.tkModel IN " PLEXOR_CTI_MODELS ")"
    " ORDER BY Device.Name, DNPM.NumPlanIndex";

// A visiting device's model is its cross-cluster record's.
const char* const kLoggedInDevicesFrom =
    ", PGNP.DNOrPattern AS PGDN, PGRP.Name AS PGPartition, TC.moniker AS DeviceClass, Device.pkid AS devicePkId, "
    "Device.Name AS deviceName, EMCCD.DeviceName AS EMCCDeviceName, Device.tkModel AS DeviceModel, "
    "EMCCD.tkModel AS EMCCDeviceModel, Device.tkDeviceProtocol AS DeviceProtocol, "
    "EMCCD.tkDeviceProtocol AS EMCCDeviceProtocol, Device.tkProduct AS DeviceProduct, "
    "EMCCD.tkProduct AS EMCCDeviceProduct, EMCCD.tkIPAddressingMode AS EMCCDeviceIpAddrMode, "
    "Device.fkDevicePool AS fDevicePool, Device.CtiID AS DeviceCtiID, Device.AllowHotelingFlag AS AllowHoteling, "
    "EMD.fkDevice_CurrentLoginProfile AS EMProfilePkId, EMD.MismatchedLogin AS MismatchedLoginFlag, "
    "EMD.AllowCTIControlFlag AS EMDeviceAllowCTIControlFlag, EMD.tkUserLocale AS EMDevicetkUserLocale, "
    "CDC.pkid AS commondeviceconfigpkid, EMD.tkDNDOption AS EDNDOption, DND.DNDStatus AS EDNDStatus, "
    "Device.fkCommonPhoneConfig AS commonphoneconfigpkid, EMD.CtiIDBase AS EMBase, "
    "Device.tkOutboundCallRollover AS outboundcallrollover, Device.tkStatus_BuiltInBridge AS DeviceBIB, "
    "EndUser.userid AS LoginUserId, Device.fkPhoneTemplate AS DevicePhoneTemplate, "
    "EMD.fkPhoneTemplate AS EMPhoneTemplatePkID"
    " FROM Device INNER JOIN ExtensionMobilityDynamic EMD ON Device.pkid = EMD.fkDevice"
    " LEFT OUTER JOIN DeviceNumPlanMap DNPM ON EMD.fkDevice_CurrentLoginProfile = DNPM.fkDevice"
    " LEFT OUTER JOIN DNDDynamic DND ON EMD.fkDevice_CurrentLoginProfile = DND.fkDevice"
    " LEFT OUTER JOIN EMCCDynamic EMCCD ON EMD.fkDevice = EMCCD.fkDevice"
    " LEFT OUTER JOIN RecordingDynamic RD ON DNPM.pkid = RD.fkDeviceNumPlanMap"
    " LEFT OUTER JOIN CommonDeviceConfig CDC ON Device.fkCommonDeviceConfig = CDC.pkid"
    " INNER JOIN TypeModel ON TypeModel.enum = Device.tkModel" PLEXOR_NUMPLAN_JOINS PLEXOR_PICKUP_JOINS("PGNP", "PGRP")
    " LEFT OUTER JOIN EndUser ON EMD.fkEndUser = EndUser.pkid"
    " INNER JOIN TypeClass TC ON TC.enum = Device.tkClass"
    " WHERE ((TC.moniker = 'CLASS_EMCC' AND EMCCD.tkModel IN " PLEXOR_CTI_MODELS ") OR (TC.moniker <> 'CLASS_EMCC' AND "
    "Device.tkModel IN " PLEXOR_CTI_MODELS ")) AND (Device.tkDeviceProfile = 0) AND "
    "((Device.AllowHotelingFlag <> 0) AND (EMD.fkDevice_CurrentLoginProfile IS NOT NULL))"
    " ORDER BY Device.Name, DNPM.NumPlanIndex";

#undef PLEXOR_USER_DEVICE_JOINS
#undef PLEXOR_USER_DEVICE_COLUMNS
#undef PLEXOR_NUMPLAN_JOINS
#undef PLEXOR_PICKUP_JOINS
#undef PLEXOR_CTI_MODELS

// The line columns come first, so the rest must begin with a comma.
std::string selectWith(const char* rest) { return std::string("SELECT ") + dbdev::kLineColumns + rest; }

uint32_t column(const odbc::ResultSet& row, const char* alias) { return getUnsigned(row, alias); }

// The line a row carries, if any.
bool lineOfRow(const odbc::ResultSet& row, bool profileQuery, CTIDB_PkID& key, CtiDBAccessLineInfo& line)
{
    CtiDBLineInfo element;
    // False means the row has no line. key and line are then left as passed in, so the caller must
    // test the result before using them.
    if (!dbdev::readLineRow(row, dbdev::LineId::Stored, profileQuery ? dbdev::LineLabels::Text : dbdev::LineLabels::Label,
                            element))
        return false;
    key = element.mDevNumPlanPkid.c_str();
    line = fullLineRecordFrom(element);
    // The three queries give the pickup columns these same aliases, whatever table aliases they
    // use inside.
    line.mPickupGroupDN = row.getString("PGDN");
    line.mPickupGroupPartition = row.getString("PGPartition");
    return true;
}

// The device record of a row of a user query.
CtiDBAccessDeviceInfo userDeviceOfRow(const odbc::ResultSet& row)
{
    // Builds a fresh record whose login fields stay at their defaults. Storing it over a logged-in
    // device drops the login until the logged-in set is loaded again.
    CtiDBAccessDeviceInfo d;
    d.mDBDeviceName = row.getString("DName");
    d.mDBDevicePoolPkId = row.getString("fDevicePool");
    d.mDBDeviceType = column(row, "DeviceModel");
    d.mDBDeviceId = column(row, "DeviceCtiID");
    d.mDBHotelingFlag = column(row, "AllowHoteling") != 0;
    d.mDeviceUserLocale = static_cast<DBLTypeUserLocale>(column(row, "DevicetkUserLocale"));
    d.mCommonDevConfigPkId = row.getString("commondeviceconfigpkid");
    d.mCommonPhoneConfigPkId = row.getString("commonphoneconfigpkid");
    d.mProtocol = ConvertToCtiProtocolType(column(row, "DeviceProtocol"));
    d.mProduct = column(row, "DeviceProduct");
    // The column says that CTI control is allowed, the field that it is restricted, so the test is
    // inverted: 0 gives true and 1 gives false.
    d.mbDBDeviceRestricted = column(row, "DeviceAllowCTIControlFlag") == 0;
    d.mDBLoginUserId = dbl::util::toUCS2(row.getString("LoginUserId"));
    d.mPhoneTemplatePkID = row.getString("DevicePhoneTemplate");
    d.mbDNDStatus = row.getBoolean("DNDStatus");
    d.mOutboundCallRollOverMode = column(row, "outboundcallrollover");
    d.mbBIBEnabled = CTIDeviceLineCache::getBibEnabledFlag(column(row, "DeviceBIB"));
    d.mDNDOption = static_cast<DBLTypeDNDOption>(column(row, "DNDOption"));
    d.mRerouteCSS = row.getString("rerouteCSS");
    return d;
}

// The fields a login sets, on a device some user already brought in too.
void applyLoginOfRow(const odbc::ResultSet& row, CtiDBAccessDeviceInfo& d)
{
    // This pkid is what marks the device as logged in for the lookups by profile. The restriction,
    // locale and do-not-disturb values below then follow the login instead of the device.
    d.mDBEMProfilePkId = row.getString("EMProfilePkId");
    d.mDBMismatchedLoginFlag = row.getBoolean("MismatchedLoginFlag");
    d.mbDBDeviceRestricted = column(row, "EMDeviceAllowCTIControlFlag") == 0;
    d.mDeviceUserLocale = static_cast<DBLTypeUserLocale>(column(row, "EMDevicetkUserLocale"));
    d.mCommonDevConfigPkId = row.getString("commondeviceconfigpkid");
    d.mDNDOption = static_cast<DBLTypeDNDOption>(column(row, "EDNDOption"));
    d.mbDNDStatus = row.getBoolean("EDNDStatus");
    d.mCommonPhoneConfigPkId = row.getString("commonphoneconfigpkid");
    d.mDBEMBase = column(row, "EMBase");
    d.mOutboundCallRollOverMode = column(row, "outboundcallrollover");
    d.mbBIBEnabled = CTIDeviceLineCache::getBibEnabledFlag(column(row, "DeviceBIB"));
    d.mDBLoginUserId = dbl::util::toUCS2(row.getString("LoginUserId"));
    d.mPhoneTemplatePkID = row.getString("DevicePhoneTemplate");
    // Both templates are kept: finishGroup uses this one for the profile's lines and
    // mPhoneTemplatePkID for the device's own.
    d.mEMPhoneTemplatePkID = row.getString("EMPhoneTemplatePkID");
}

// A logged-in device the user queries did not bring in.
CtiDBAccessDeviceInfo loggedInDeviceOfRow(const odbc::ResultSet& row)
{
    CtiDBAccessDeviceInfo d;
    // A visiting device takes its name, model, protocol and product from the EMCCD columns, while
    // its id, pool and hoteling flag still come from the Device row.
    const bool visiting = row.getString("DeviceClass") == kVisitingClass;
    d.mDBDeviceName = row.getString(visiting ? "EMCCDeviceName" : "deviceName");
    d.mDBDeviceType = column(row, visiting ? "EMCCDeviceModel" : "DeviceModel");
    d.mProtocol = ConvertToCtiProtocolType(column(row, visiting ? "EMCCDeviceProtocol" : "DeviceProtocol"));
    d.mProduct = column(row, visiting ? "EMCCDeviceProduct" : "DeviceProduct");
    // Other devices keep the default record's mode, since the query reads an addressing mode only
    // from the EMCCD record.
    if (visiting) d.mIpAddrMode = static_cast<DBLTypeIPAddressingMode>(column(row, "EMCCDeviceIpAddrMode"));
    d.mbIsVisitingDevice = visiting;
    d.mDBDevicePoolPkId = row.getString("fDevicePool");
    d.mDBDeviceId = column(row, "DeviceCtiID");
    d.mDBHotelingFlag = column(row, "AllowHoteling") != 0;
    applyLoginOfRow(row, d);
    return d;
}

}  // namespace

// The device whose rows are being read, and how many of its rows carried a line.
struct CTIDeviceLineCache::DeviceGroup {
    // True from startGroup to finishGroup, the span in which pkid names the current device. It
    // stays false while the rows of a device with too long a name are skipped.
    bool open = false;
    CTIDB_PkID pkid;
    // Counts rows, not distinct lines: a line repeated on two rows counts 2. Only the user sets
    // raise it.
    uint32_t lines = 0;
};

// Belongs before the other two sets. It empties the lists of each device it meets, and both user
// sets write records without login fields, which would undo what the logged-in set stored.
bool CTIDeviceLineCache::QueryDeviceLineInfoForEndUsers()
{
    const char* const name = "CTIDeviceLineCache::QueryDeviceLineInfoForEndUsers";
    traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) {
        t.mSdlTraceError = true;
        t << name;
    });
    const bool result = loadDeviceSet(DeviceSet::EndUsers, name, failureTexts(name));
    traceReturned(CtiTrace, std::string(name) + " returned ", result);
    return result;
}

// Adds to the lists the end users' set left and does not restart them. False can also mean that
// the query brought no usable device.
bool CTIDeviceLineCache::QueryDeviceLineInfoForAppUsers()
{
    const char* const name = "CTIDeviceLineCache::QueryDeviceLineInfoForAppUsers";
    traceText(CtiTrace, Level::Error, name);
    const bool result = loadDeviceSet(
        DeviceSet::AppUsers, name, {std::string(name) + " - ERROR SQLException - ", std::string(name) + " - Unknown Exception"});
    traceReturned(CtiTrace, "CTIDeviceLineCache::QueryDeviceLineInfoForAppUsers returned", result);
    return result;
}

// Belongs last, because it lays the login's values over the records the user sets wrote.
bool CTIDeviceLineCache::QueryDeviceProfileLineInfoForEMDevices()
{
    const char* const name = "CTIDeviceLineCache::QueryDeviceProfileLineInfoForEMDevices";
    traceText(CtiTrace, Level::Error, name);
    const bool result = loadDeviceSet(DeviceSet::LoggedIn, name, failureTexts(name));
    traceReturned(CtiTrace, std::string(name) + " returned ", result);
    return result;
}

// One pass over the set's rows. A group ends where the device pkid changes;
// a group cut off by a failure is not finished, so its line instances stay
// as they were. Users' sets answer whether a group was finished, the
// logged-in set whether any row came.
bool CTIDeviceLineCache::loadDeviceSet(DeviceSet set, const char* qualifiedName, const FailureTexts& failure)
{
    // Each text is put together once, on the first call, and kept for later loads.
    static const std::string endUsers = selectWith(kEndUserDevicesFrom);
    static const std::string appUsers = selectWith(kAppUserDevicesFrom);
    static const std::string loggedIn = selectWith(kLoggedInDevicesFrom);
    const std::string& sql = set == DeviceSet::EndUsers ? endUsers : set == DeviceSet::AppUsers ? appUsers : loggedIn;
    DeviceGroup group;
    bool anyRow = false, anyFinished = false;
    const bool readToEnd = runFillQuery(CtiTrace, qualifiedName, sql, QueryTrace::Standard, failure,
                                        everyRow([&](const odbc::ResultSet& row) {
        // Set before the name check, so a row skipped for its name still counts in the logged-in
        // set's answer.
        anyRow = true;
        const CTIDB_PkID pkid = row.getString("devicePkId");
        if (group.open && pkid == group.pkid) {
            addGroupRow(set, group, row);
            return;
        }
        // The previous group must be finished while group.pkid still names it, before the new pkid
        // is stored below.
        if (group.open) {
            finishGroup(set, group);
            anyFinished = true;
        }
        const std::string name = row.getString(set == DeviceSet::LoggedIn ? "deviceName" : "DName");
        // The group is closed at this point, so each further row of the same device comes here
        // again and is skipped. Nothing is stored for it.
        if (name.size() > dbdev::kMaxDeviceName) {
            traceText(CtiTrace, Level::Error, dbdev::tooLongName(name));
            return;
        }
        // startGroup and addGroupRow index the maps with group.pkid, so it is set first. The
        // opening row also goes through addGroupRow because it may carry the first line.
        group.pkid = pkid;
        startGroup(set, group, row);
        addGroupRow(set, group, row);
    }));
    // No following row closes the last group. With rows of devices A, A, B, the change to B
    // finishes A, and this finishes B; after a failed read B stays unfinished.
    if (readToEnd && group.open) {
        finishGroup(set, group);
        anyFinished = true;
    }
    // A user set can answer true after a failed read, if an earlier group was finished before the
    // failure.
    return set == DeviceSet::LoggedIn ? anyRow : anyFinished;
}

void CTIDeviceLineCache::startGroup(DeviceSet set, DeviceGroup& group, const odbc::ResultSet& row)
{
    group.open = true;
    group.lines = 0;
    switch (set) {
    case DeviceSet::EndUsers:
        // The [] creates the list if the device is new, and clear drops lines kept from an earlier
        // load.
        mDevicePkidToDevNumPlanPkidListMap[group.pkid].clear();
        mDevicePkidToProfileLineInfoListMap[group.pkid].clear();
        break;
    case DeviceSet::AppUsers:
        // A device an end user brought in keeps its lists.
        mDevicePkidToDevNumPlanPkidListMap.emplace(group.pkid, PkidList());
        // emplace makes an empty list only when the device has none.
        mDevicePkidToProfileLineInfoListMap.emplace(group.pkid, ProfileLineList());
        break;
    case DeviceSet::LoggedIn:
        // The record must exist before addGroupRow runs, which takes mDBEMBase and mDBDeviceId
        // from it to work out the line ids.
        storeLoggedInDevice(group.pkid, row);
        mDevicePkidToProfileLineInfoListMap.emplace(group.pkid, ProfileLineList());
        break;
    }
}

void CTIDeviceLineCache::storeLoggedInDevice(const CTIDB_PkID& devicePkid, const odbc::ResultSet& row)
{
    auto cached = mDevicePkidToDeviceInfoMap.find(devicePkid);
    if (cached != mDevicePkidToDeviceInfoMap.end()) {
        // Changes the map's record in place, so the name, type, id and pool from the user query
        // stay.
        applyLoginOfRow(row, cached->second);
        return;
    }
    const CtiDBAccessDeviceInfo device = loggedInDeviceOfRow(row);
    // The key is the name in the record, which for a visiting device is the EMCCD one.
    mDeviceNameToDevicePkidMap[device.mDBDeviceName] = devicePkid;
    mDevicePkidToDeviceInfoMap[devicePkid] = device;
}

void CTIDeviceLineCache::addGroupRow(DeviceSet set, DeviceGroup& group, const odbc::ResultSet& row)
{
    const bool profileLines = set == DeviceSet::LoggedIn;
    CTIDB_PkID key;
    CtiDBAccessLineInfo line;
    const bool carriesLine = lineOfRow(row, profileLines, key, line);
    // The line is stored before its pkid enters a list, so a listed pkid refers to a line that was
    // stored.
    if (carriesLine) storeLine(key, line);
    if (profileLines) {
        if (!carriesLine) return;
        const CtiDBAccessDeviceInfo& device = mDevicePkidToDeviceInfoMap[group.pkid];
        ProfileLineList& list = mDevicePkidToProfileLineInfoListMap[group.pkid];
        // Joined rows can repeat a line appearance, and a list kept from before may already hold
        // it. The existing entry then stays as it is.
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [&](const CtiDBAccessProfileLineInfo& e) { return e.mDevNumPlanPkid == key; });
        if (!listed)
            list.push_back({key, dbdev::profileLineId(line.mLineNPIndex, device.mDBEMBase, device.mDBDeviceId, line.mDNUsage),
                            line.mMaxNumCalls, line.mBusyTrigger});
        return;
    }
    if (carriesLine) {
        PkidList& own = mDevicePkidToDevNumPlanPkidListMap[group.pkid];
        // Repeated rows add the pkid once, and new lines keep the query's NumPlanIndex order.
        if (std::find(own.begin(), own.end(), key) == own.end()) own.push_back(key);
        ++group.lines;
    }
    // The device columns repeat on every row: its first row or first line stores it.
    if (group.lines > 1) return;
    // With three line rows, lines goes 1, 2, 3: the first row stores the record and the others
    // return above. A device without a line still has 0 here, so it is stored too and can be found
    // by pkid and name.
    const CtiDBAccessDeviceInfo device = userDeviceOfRow(row);
    mDeviceNameToDevicePkidMap[device.mDBDeviceName] = group.pkid;
    mDevicePkidToDeviceInfoMap[group.pkid] = device;
}

void CTIDeviceLineCache::finishGroup(DeviceSet set, DeviceGroup& group)
{
    group.open = false;
    const CtiDBAccessDeviceInfo& device = mDevicePkidToDeviceInfoMap[group.pkid];
    const bool profileLines = set == DeviceSet::LoggedIn;
    // Profile lines follow the login's template, the device's own lines the device's template.
    const CTIDB_PkID templatePkid = profileLines ? device.mEMPhoneTemplatePkID : device.mPhoneTemplatePkID;
    // Runs once per finished group, after its last row, so the template meets the complete line
    // list.
    UpdateLineInstanceUsingPhoneTemplate(templatePkid, group.pkid, profileLines);
}
