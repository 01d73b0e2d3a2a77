// Device reads: one device with its lines (by key, for extension-mobility
// changes), one device record by name or key, and the small questions
// about a device.

#include "db/dBProcs.h"
#include "db/dBProcsDeviceSupport.h"
#include "platform/dbl/PreparedStatement.h"

using namespace dbdev;

namespace {

DBLTypeUserLocale localeOf(uint32_t value) { return static_cast<DBLTypeUserLocale>(value); }

// The first locale that is set wins, with 0 standing for unset: the device or profile value, then
// the common device configuration, then the default held by procs. Values 0 and 3 give 3; 0 and 0
// give the default, which is returned as it is even if it is 0 itself.
DBLTypeUserLocale effectiveUserLocale(const dBProcs& procs, uint32_t locale, uint32_t commonConfigLocale)
{
    if (locale != 0) return localeOf(locale);
    if (commonConfigLocale != 0) return localeOf(commonConfigLocale);
    return localeOf(procs.mEPDefaultUserLocale);
}

CtiDeviceProtocolType protocolOf(const odbc::ResultSet& row, const char* alias)
{
    return convertDbDeviceProtocolToCti(getUnsigned(row, alias));
}

// ---- One device with its lines, by key -----------------------------------

enum class LineRead { Plain, EM, EMCC };

// One variant of the device-with-lines read, as data: readDeviceWithLines runs the same steps for
// each and branches on kind. The from text must contain %JOINS% where the line joins go, because
// deviceLineQuery replaces that marker without testing whether it was found.
struct DeviceLineRead {
    LineRead kind;
    const char* name;          // entry trace and query trace prefix
    const char* shortName;     // failure and zero-row texts
    const char* from;          // the tables and conditions after the select list
};

// These columns rely on the from text to join MediaMixer, CDC and EndUser. LoginUserId depends on
// how EndUser is joined: by Device.fkEndUser in the plain read, by EMD.fkEndUser in the two
// profile reads.
const char* const kDeviceLineColumns =
    "Device.pkid AS devicePkId, Device.Name AS DName, Device.tkModel AS DeviceModel, "
    "Device.tkDeviceProtocol AS DeviceProtocol, Device.tkProduct AS DeviceProduct, Device.fkDevicePool AS fDevicePool, "
    "Device.CtiID AS DeviceCtiID, Device.AllowHotelingFlag AS AllowHoteling, MediaMixer.MaxStreams AS MediaMixerMaxStreams, "
    "Device.tkUserLocale AS DevicetkUserLocale, Device.tkDNDOption AS DNDOption, CDC.pkid AS commondeviceconfigpkid, "
    "Device.fkCommonPhoneConfig AS commonphoneconfigpkid, Device.AllowCTIControlFlag AS DeviceAllowCTIControlFlag, "
    "Device.tkOutboundCallRollover AS outboundcallrollover, Device.tkStatus_BuiltInBridge AS DeviceBIB, "
    "EndUser.userid AS LoginUserId, Device.fkPhoneTemplate AS DevicePhoneTemplate";

const char* const kEMColumns =
    ", EMD.fkDevice_CurrentLoginProfile AS EMProfilePkId, EMD.CtiIDBase AS EMBase, "
    "EMD.tkUserLocale AS EMDevicetkUserLocale, EMD.tkDNDOption AS EDNDOption, EMD.fkPhoneTemplate AS EMPhoneTemplatePkID, "
    "EMD.AllowCTIControlFlag AS EMDeviceAllowCTIControlFlag, EMD.MismatchedLogin AS MismatchedLoginFlag, "
    "PSF2.Param AS SupportedMaxCalls";

const char* const kEMCCColumns =
    ", EMCCD.DeviceName AS EMCCDeviceName, EMCCD.tkModel AS EMCCDeviceModel, EMCCD.tkDeviceProtocol AS EMCCDeviceProtocol, "
    "EMCCD.tkProduct AS EMCCDeviceProduct, EMCCD.tkIPAddressingMode AS EMCCDeviceIpAddrMode";

#define PLEXOR_CONFIG_JOINS \
    " LEFT OUTER JOIN CommonDeviceConfig CDC ON Device.fkCommonDeviceConfig = CDC.pkid" \
    " LEFT OUTER JOIN MediaMixer ON Device.pkid = MediaMixer.fkDevice"
#define PLEXOR_EM_MODEL "(SELECT tkModel FROM ProductSupportsFeature WHERE tkSupportsFeature = 15)"
// The inner join on ExtensionMobilityDynamic drops a device that has no row there; the read then
// reports zero rows and returns false.
#define PLEXOR_EM_FROM \
    " FROM Device INNER JOIN ExtensionMobilityDynamic EMD ON Device.pkid = EMD.fkDevice" \
    " INNER JOIN TypeModel ON TypeModel.enum = Device.tkModel"

// Starts with a comma because it first extends the select list: DNDStatus is joined in here, while
// the other two reads get it from ReadDNDStatus. Ordering by NumPlanIndex puts the lines in the
// list in index order. A device without lines still yields a row, with no directory number.
const DeviceLineRead kPlainRead = {
    LineRead::Plain, "dBProcs::ReadDeviceLineInfoFromDB", "ReadDeviceLineInfoFromDB",
    ", DND.DNDStatus AS DNDStatus FROM Device LEFT OUTER JOIN DeviceNumPlanMap DNPM ON Device.pkid = DNPM.fkDevice"
    "%JOINS% LEFT OUTER JOIN DNDDynamic DND ON Device.pkid = DND.fkDevice" PLEXOR_CONFIG_JOINS
    " LEFT OUTER JOIN EndUser ON Device.fkEndUser = EndUser.pkid"
    " WHERE Device.pkid = ? AND Device.tkModel IN " PLEXOR_EM_MODEL " AND Device.tkDeviceProfile = 0"
    " ORDER BY DNPM.NumPlanIndex ASC",
};

// Lines hang on the login profile, not on the device: DeviceNumPlanMap is joined through
// EMD.fkDevice_CurrentLoginProfile. With nobody logged in that key is null, so the device still
// comes back, but without lines.
const DeviceLineRead kEMRead = {
    LineRead::EM, "dBProcs::ReadDeviceProfileLineInfoForEMDeviceFromDB", "ReadDeviceProfileLineInfoForEMDeviceFromDB",
    PLEXOR_EM_FROM " LEFT OUTER JOIN DeviceNumPlanMap DNPM ON EMD.fkDevice_CurrentLoginProfile = DNPM.fkDevice"
    "%JOINS%" PLEXOR_CONFIG_JOINS " LEFT OUTER JOIN EndUser ON EMD.fkEndUser = EndUser.pkid"
    " LEFT OUTER JOIN ProductSupportsFeature PSF2 ON PSF2.tkModel = Device.tkModel AND PSF2.tkDeviceProtocol = "
    "Device.tkDeviceProtocol AND PSF2.tkProduct = Device.tkProduct AND PSF2.tkSupportsFeature = 30"
    " WHERE Device.pkid = ? AND Device.tkModel IN " PLEXOR_EM_MODEL " AND Device.tkDeviceProfile = 0"
    " AND Device.AllowHotelingFlag <> 0 ORDER BY DNPM.NumPlanIndex ASC",
};

// Model, protocol and product for the call limit come from EMCCDynamic rather than Device. The
// condition lets a device through when no profile is logged in, since there need not be an
// EMCCDynamic model to test then.
const DeviceLineRead kEMCCRead = {
    LineRead::EMCC, "dBProcs::ReadDeviceProfileLineInfoForEMCCDeviceFromDB",
    "ReadDeviceProfileLineInfoForEMCCDeviceFromDB",
    PLEXOR_EM_FROM " LEFT OUTER JOIN EMCCDynamic EMCCD ON EMD.fkDevice = EMCCD.fkDevice"
    " LEFT OUTER JOIN DeviceNumPlanMap DNPM ON EMD.fkDevice_CurrentLoginProfile = DNPM.fkDevice"
    "%JOINS%" PLEXOR_CONFIG_JOINS " LEFT OUTER JOIN EndUser ON EMD.fkEndUser = EndUser.pkid"
    " LEFT OUTER JOIN ProductSupportsFeature PSF2 ON PSF2.tkModel = EMCCD.tkModel AND PSF2.tkDeviceProtocol = "
    "EMCCD.tkDeviceProtocol AND PSF2.tkProduct = EMCCD.tkProduct AND PSF2.tkSupportsFeature = 30"
    " WHERE Device.pkid = ? AND (EMD.fkDevice_CurrentLoginProfile IS NULL OR EMCCD.tkModel IN " PLEXOR_EM_MODEL ")"
    " AND Device.tkDeviceProfile = 0 AND Device.AllowHotelingFlag <> 0 ORDER BY DNPM.NumPlanIndex ASC",
};

// The from text goes last and may itself begin with a further column. An EMCC read takes both
// extra column lists, an EM read only the first.
std::string deviceLineQuery(const DeviceLineRead& read)
{
    std::string text = std::string("SELECT ") + kLineColumns + ", " + kDeviceLineColumns;
    if (read.kind != LineRead::Plain) text += kEMColumns;
    if (read.kind == LineRead::EMCC) text += kEMCCColumns;
    std::string from = read.from;
    // 7 is the length of %JOINS%. A from text without the marker makes find return npos and
    // replace throw std::out_of_range, which guarded turns into the unknown-exception line and
    // false.
    from.replace(from.find("%JOINS%"), 7, kLineJoins);
    return text + from;
}

// References to the caller's own variables, filled in place by fillFromLineRow. They keep their
// earlier values when the read ends before a row is accepted, and may be partly written when a
// database failure interrupts the filling.
struct DeviceLineOut {
    CtiDBDeviceInfo& device;
    DBLTypeUserLocale& userLocale;
    CCtiApiPKID& commonDeviceConfigPkid;
    CCtiApiPKID& commonPhoneConfigPkid;
};

// The device record from one row of a device-and-line read.
void fillFromLineRow(dBProcs& procs, dbl::Connector& connector, const odbc::ResultSet& row, LineRead kind,
                     DeviceLineOut& out)
{
    CtiDBDeviceInfo& d = out.device;
    const bool visiting = kind == LineRead::EMCC;
    const bool em = kind != LineRead::Plain;
    d.mDBpkID = row.getString("devicePkId").c_str();
    d.mDBDeviceName = row.getString(visiting ? "EMCCDeviceName" : "DName").c_str();
    d.mDBDeviceType = getUnsigned(row, visiting ? "EMCCDeviceModel" : "DeviceModel");
    d.mProtocol = protocolOf(row, visiting ? "EMCCDeviceProtocol" : "DeviceProtocol");
    d.mProduct = getUnsigned(row, visiting ? "EMCCDeviceProduct" : "DeviceProduct");
    if (visiting) d.mIpAddrMode = static_cast<_DBLTypeIPAddressingMode_>(getUnsigned(row, "EMCCDeviceIpAddrMode"));
    if (em) d.mbDBIsVisitingDevice = visiting;
    d.mDBDevicePoolPkId = row.getString("fDevicePool").c_str();
    d.mDBDeviceId = getUnsigned(row, "DeviceCtiID");
    d.mDBHotelingFlag = row.getLong("AllowHoteling") != 0;
    d.mDBMaxPorts = getUnsigned(row, "MediaMixerMaxStreams");
    if (em) {
        // Must be read before loggedIn is computed below, which tests this key.
        d.mDBEMProfilePkId = row.getString("EMProfilePkId").c_str();
        d.mDBEMBase = getUnsigned(row, "EMBase");
    }
    // Extension-mobility columns count while a profile is logged in.
    const bool loggedIn = em && !d.mDBEMProfilePkId.isEmpty();
    out.userLocale = localeOf(getUnsigned(row, loggedIn ? "EMDevicetkUserLocale" : "DevicetkUserLocale"));
    d.mDNDOption = static_cast<_DBLTypeDNDOption_>(getUnsigned(row, loggedIn ? "EDNDOption" : "DNDOption"));
    if (em) d.mEMPhoneTemplatePkID = row.getString("EMPhoneTemplatePkID").c_str();
    out.commonDeviceConfigPkid = row.getString("commondeviceconfigpkid").c_str();
    out.commonPhoneConfigPkid = row.getString("commonphoneconfigpkid").c_str();
    d.mbDBDeviceRestricted =
        row.getLong(loggedIn ? "EMDeviceAllowCTIControlFlag" : "DeviceAllowCTIControlFlag") == 0;
    if (em) {
        // The DND status is looked up under the profile's key while one is logged in and under the
        // device's key otherwise. For a plain read the query has already joined the status.
        const CCtiApiPKID key = loggedIn ? d.mDBEMProfilePkId : d.mDBpkID;
        traceDetailed(procs, procs.ReadDNDStatus(connector, key, d) ? "ReadDeviceProfileInfoFromDB::DNDStatus updated"
                                                                   : "ReadDeviceProfileInfoFromDB::DNDStatus NOT updated");
    } else {
        d.mbDNDStatus = row.getBoolean("DNDStatus");
    }
    d.mOutboundCallRollOverMode = getUnsigned(row, "outboundcallrollover");
    d.mbBIBEnabled = getBibEnabledFlag(getUnsigned(row, "DeviceBIB"));
    setWide(d.mDBLoginUserId, row.getString("LoginUserId"));
    if (em) {
        d.mDBMismatchedLoginFlag = row.getBoolean("MismatchedLoginFlag");
        d.mDBMaxCallsSupported = decimalOrZero(row.getString("SupportedMaxCalls"));
    }
    d.mPhoneTemplatePkID = row.getString("DevicePhoneTemplate").c_str();
}

// Runs one of the three reads and fills out and lines. False means no row, an over-long name or a
// failure; true does not promise lines, as a device with none is still a successful read.
bool readDeviceWithLines(dBProcs& procs, const DeviceLineRead& read, dbl::Connector& connector,
                         const CCtiApiPKID& devicePkid, std::vector<CtiDBLineInfo>& lines, DeviceLineOut& out)
{
    // guarded takes plain char pointers, so the joined texts are kept in named strings that
    // outlive the call.
    const std::string sqlText = std::string(read.shortName) + " ::dBProcs::open - SQLException - ";
    const std::string unknownText = std::string(read.shortName) + " dBProcs::open - Unknown Exception";
    return guarded(procs, sqlText.c_str(), unknownText.c_str(), [&] {
        traceDetailed(procs, read.kind == LineRead::Plain ? std::string(read.name)
                                                          : std::string(read.name) + "DevPkid" + devicePkid.c_str());
        auto statement = connector.prepareStatement(deviceLineQuery(read));
        statement->setString(1, devicePkid.c_str());
        procs.traceQuery(read.name, *statement);
        dbl::XResultSetPtr rows = connector.executeQuery(statement);
        if (!rows || !rows->next()) {
            traceError(procs, std::string(read.shortName) + " ::zero rows returned in query");
            return false;
        }
        const std::string group = rows->getString("devicePkId");
        const std::string name = rows->getString(read.kind == LineRead::EMCC ? "EMCCDeviceName" : "DName");
        // Checked before the builder clears lines and before out is written, so a refused device
        // leaves the caller's data untouched.
        if (name.size() > kMaxDeviceName) {
            traceError(procs, tooLongName(name));
            return false;
        }
        // A device's own lines carry their id in DeviceNumPlanMap; profile lines get one computed
        // from the CTI id of the device they are shown on, so the same profile has different ids
        // on different devices.
        const LineId id = read.kind == LineRead::Plain ? LineId::Stored : LineId::Profile;
        const LineLabels labels = read.kind == LineRead::EMCC ? LineLabels::Text : LineLabels::Label;
        LineListBuilder builder{lines};
        builder.start();
        // The test above already moved to the first row, hence do-while; a plain while on next()
        // would skip the first line.
        do {
            if (read.kind == LineRead::Plain)
                traceError(procs, "--->fetching lines and devices from DB." +
                                      withoutBackslashes(rows->getString("NPMDNOrPattern")));
            builder.add(*rows, id, labels);
            // Rows of one device repeat the device columns, so the record needs filling once, but
            // it must also be filled when there is no line at all. With two numbered rows count is
            // 1 and then 2, and only the first fills. If the first row has no number, count is 0
            // and the next row fills again.
            if (builder.count <= 1) fillFromLineRow(procs, connector, *rows, read.kind, out);
        } while (rows->next() && CCtiApiPKID(rows->getString("devicePkId").c_str()) == CCtiApiPKID(group.c_str()));
        // Has to wait for the loop: it needs the finished list, the highest plain index and the
        // template key that fillFromLineRow stored. Profile reads skip it.
        if (read.kind == LineRead::Plain)
            procs.UpdateLineInstanceUsingPhoneTemplate(out.device.mPhoneTemplatePkID, lines, builder.highestPlainIndex);
        // The last argument tells the pickup read whether the lines came from a login profile.
        // With no lines there is nothing to complete and the call is saved.
        if (builder.count > 0)
            procs.ReadCallPickupInfoFromDB(connector, devicePkid, lines, builder.count, read.kind != LineRead::Plain);
        return true;
    });
}

// ---- One device record, by name or by key ---------------------------------

enum class RecordRead { ByName, ByCondition, Visiting };

// Shared by the three record readers. It ends in AND, so a condition must be appended. The joins
// through DeviceNumPlanMap give one row per line, which is why readRecord walks the rows although
// it wants one device; they are outer joins, so a device without lines, login or configuration
// still appears.
const char* const kRecordQuery =
    "SELECT Device.Name AS DName, Device.pkid AS devicePkId, Device.fkDevicePool AS fDevicePool, "
    "Device.CtiID AS DeviceCtiID, Device.tkModel AS DeviceModel, Device.AllowHotelingFlag AS AllowHoteling, "
    "Device.tkUserLocale AS DevicetkUserLocale, Device.fkPhoneTemplate AS DevicePhoneTemplate, "
    "Device.tkDeviceProtocol AS DeviceProtocol, Device.tkProduct AS DeviceProduct, "
    "Device.AllowCTIControlFlag AS DeviceAllowCTIControlFlag, Device.tkOutboundCallRollover AS outboundcallrollover, "
    "Device.tkStatus_BuiltInBridge AS DeviceBIB, Device.tkDNDOption AS DNDOption, Device.fkCommonDeviceConfig AS CDCPkid, "
    "Device.fkCommonPhoneConfig AS CPCPkid, Device.fkCallingSearchSpace_Reroute AS rerouteCSS, "
    "EndUser.userid AS LoginUserId, EMD.fkDevice_CurrentLoginProfile AS EMProfilePkId, "
    "EMD.tkUserLocale AS EMDevicetkUserLocale, EMD.AllowCTIControlFlag AS EMDeviceAllowCTIControlFlag, "
    "EMD.CtiIDBase AS EMBase, EMD.MismatchedLogin AS MismatchedLoginFlag, EMD.fkPhoneTemplate AS EMPhoneTemplatePkID, "
    "EMD.tkDNDOption AS EDNDOption, NumPlan.DNOrPattern AS NPMDNOrPattern, NumPlan.tkPatternUsage AS NPMFeatureID, "
    "CDC.tkUserLocale AS commondeviceconfiguserlocale, CDC.tkIPAddressingMode AS commondeviceconfigIpAddrMode, "
    "CPC.tkDNDOption AS CDNDOption, EMCCD.DeviceName AS EMCCDeviceName, EMCCD.tkModel AS EMCCDeviceModel, "
    "EMCCD.tkDeviceProtocol AS EMCCDeviceProtocol, EMCCD.tkProduct AS EMCCDeviceProduct, "
    "EMCCD.tkIPAddressingMode AS EMCCDeviceIpAddrMode FROM Device"
    " LEFT OUTER JOIN ExtensionMobilityDynamic EMD ON EMD.fkDevice = Device.pkid"
    " LEFT OUTER JOIN EMCCDynamic EMCCD ON EMCCD.fkDevice = EMD.fkDevice"
    " LEFT OUTER JOIN EndUser ON Device.fkEndUser = EndUser.pkid"
    " LEFT OUTER JOIN DeviceNumPlanMap DNPM ON DNPM.fkDevice = Device.pkid"
    " LEFT OUTER JOIN NumPlan ON NumPlan.pkid = DNPM.fkNumPlan"
    " LEFT OUTER JOIN CommonDeviceConfig CDC ON Device.fkCommonDeviceConfig = CDC.pkid"
    " LEFT OUTER JOIN CommonPhoneConfig CPC ON Device.fkCommonPhoneConfig = CPC.pkid"
    " WHERE Device.tkDeviceProfile = 0 AND ";

const char* const kByName = "my_lower(Device.Name) = my_lower(?)";
// The parentheses matter after kRecordQuery: without them AND would bind to the name test alone,
// and a key match would let device profiles through. There are two markers, name first and key
// second.
const char* const kByNameOrPkid = "(my_lower(Device.Name) = my_lower(?) OR Device.pkid = ?)";

// The pointers are optional results. fillRecord writes through the two key pointers for ByName and
// through ipAddrMode for ByCondition without testing them, so a caller of those kinds must set
// them; dndOption is tested and may stay null. The initialisers below rely on the member order.
struct RecordOut {
    CtiDBDeviceInfo& device;
    DBLTypeUserLocale& userLocale;
    bool& intercom;
    CCtiApiPKID* commonDeviceConfigPkid = nullptr;   // reader by name
    CCtiApiPKID* commonPhoneConfigPkid = nullptr;
    _DBLTypeIPAddressingMode_* ipAddrMode = nullptr; // reader by condition
    _DBLTypeDNDOption_* dndOption = nullptr;         // readers by condition and visiting
};

// Fills the record for all three kinds, taking name, model, protocol and product from EMCCDynamic
// for a visiting device and from Device otherwise. It calls ReadDNDStatus on the connector while
// the caller's result set is still open.
void fillRecord(dBProcs& procs, dbl::Connector& connector, const odbc::ResultSet& row, RecordRead kind, RecordOut& out)
{
    CtiDBDeviceInfo& d = out.device;
    const bool visiting = kind == RecordRead::Visiting;
    d.mDBpkID = row.getString("devicePkId").c_str();
    d.mDBDeviceName = row.getString(visiting ? "EMCCDeviceName" : "DName").c_str();
    d.mDBDeviceType = getUnsigned(row, visiting ? "EMCCDeviceModel" : "DeviceModel");
    d.mProtocol = protocolOf(row, visiting ? "EMCCDeviceProtocol" : "DeviceProtocol");
    d.mProduct = getUnsigned(row, visiting ? "EMCCDeviceProduct" : "DeviceProduct");
    if (visiting) d.mIpAddrMode = static_cast<_DBLTypeIPAddressingMode_>(getUnsigned(row, "EMCCDeviceIpAddrMode"));
    // ByName leaves this flag untouched; the other two set it either way.
    if (kind != RecordRead::ByName) d.mbDBIsVisitingDevice = visiting;
    d.mDBDevicePoolPkId = row.getString("fDevicePool").c_str();
    d.mDBDeviceId = getUnsigned(row, "DeviceCtiID");
    d.mDBHotelingFlag = row.getLong("AllowHoteling") != 0;
    d.mDBEMProfilePkId = row.getString("EMProfilePkId").c_str();
    d.mDBEMBase = getUnsigned(row, "EMBase");
    d.mPhoneTemplatePkID = row.getString("DevicePhoneTemplate").c_str();

    // A stored login profile key is what counts as logged in. Locale, DND option and CTI
    // permission then come from the EMD columns, while key, pool and CTI id stay the device's.
    const bool loggedIn = !d.mDBEMProfilePkId.isEmpty();
    const uint32_t locale = getUnsigned(row, loggedIn ? "EMDevicetkUserLocale" : "DevicetkUserLocale");
    // Only the other two readers fall back to the common configuration and the default; ByName
    // hands back the raw value, so 0 can reach its caller.
    out.userLocale = kind == RecordRead::ByName
                         ? localeOf(locale)
                         : effectiveUserLocale(procs, locale, getUnsigned(row, "commondeviceconfiguserlocale"));
    const bool dnd = procs.ReadDNDStatus(connector, loggedIn ? d.mDBEMProfilePkId : d.mDBpkID, d);
    const char* dndTrace = kind == RecordRead::ByCondition
                               ? (dnd ? "ReadSingleDeviceInfoFromDB::DNDStatus updated"
                                      : "ReadSingleDeviceInfoFromDB::DNDStatus NOT updated")
                               : (dnd ? "ReadDeviceProfileInfoFromDB::DNDStatus updated"
                                      : "ReadDeviceProfileInfoFromDB::DNDStatus NOT updated");
    if (kind == RecordRead::ByName) {
        procs.CtiTrace.mSdiTraceDetailed = true;
        procs.CtiTrace << dndTrace;
        WriteTraceToStdout(procs.CtiTrace);
    } else {
        traceDetailed(procs, dndTrace);
    }
    // The record keeps the option as stored on the device or profile; the separate dndOption
    // result is settled by GetDNDOption together with the common phone configuration's value.
    d.mDNDOption = static_cast<_DBLTypeDNDOption_>(getUnsigned(row, loggedIn ? "EDNDOption" : "DNDOption"));
    if (out.dndOption)
        *out.dndOption = GetDNDOption(d.mDNDOption, static_cast<_DBLTypeDNDOption_>(getUnsigned(row, "CDNDOption")));
    d.mbDBDeviceRestricted = row.getLong(loggedIn ? "EMDeviceAllowCTIControlFlag" : "DeviceAllowCTIControlFlag") == 0;
    d.mOutboundCallRollOverMode = getUnsigned(row, "outboundcallrollover");
    d.mbBIBEnabled = getBibEnabledFlag(getUnsigned(row, "DeviceBIB"));
    setWide(d.mDBLoginUserId, row.getString("LoginUserId"));
    // Without a login, ByName does not write these two fields, so they keep what the record held
    // before.
    if (kind != RecordRead::ByName || loggedIn) {
        d.mDBMismatchedLoginFlag = row.getBoolean("MismatchedLoginFlag");
        d.mEMPhoneTemplatePkID = row.getString("EMPhoneTemplatePkID").c_str();
    }
    if (kind == RecordRead::ByName) {
        *out.commonDeviceConfigPkid = row.getString("CDCPkid").c_str();
        *out.commonPhoneConfigPkid = row.getString("CPCPkid").c_str();
        d.mRerouteCSS = row.getString("rerouteCSS").c_str();
    }
    // The key goes along with the mode, since the mode column comes from an outer join and a
    // device may have no common configuration.
    if (kind == RecordRead::ByCondition)
        *out.ipAddrMode = GetFinalIpAddrMode(
            CCtiApiString_CaseSensitive<40>(row.getString("CDCPkid").c_str()),
            static_cast<_DBLTypeIPAddressingMode_>(getUnsigned(row, "commondeviceconfigIpAddrMode")));
}

struct RecordReader {
    RecordRead kind;
    const char* name;
    const char* shortName;
};

const RecordReader kByNameReader = {RecordRead::ByName, "dBProcs::ReadDeviceInfoByDeviceName", "ReadDeviceInfoByDeviceName"};
const RecordReader kByConditionReader = {RecordRead::ByCondition, "dBProcs::ReadSingleDeviceInfoFromDB",
                                         "ReadSingleDeviceInfoFromDB"};
const RecordReader kVisitingReader = {RecordRead::Visiting, "dBProcs::ReadSingleDeviceInfoForEMCCDeviceFromDB",
                                      "ReadSingleDeviceInfoForEMCCDeviceFromDB"};

// The reader by name writes its progress to standard output, like the
// start-up lines; the others to the trace files.
void progress(dBProcs& procs, const RecordReader& reader, bool error, const std::string& line)
{
    if (reader.kind != RecordRead::ByName) {
        error ? traceError(procs, line) : traceDetailed(procs, line);
        return;
    }
    (error ? procs.CtiTrace.mSdiTraceError : procs.CtiTrace.mSdiTraceDetailed) = true;
    procs.CtiTrace << line;
    WriteTraceToStdout(procs.CtiTrace);
}

// Reads one device record by name or by name-or-key. Unlike the line read it keeps no line list:
// it counts numbered rows only to know when to stop filling the record, and looks at them for
// intercom lines.
bool readRecord(dBProcs& procs, const RecordReader& reader, dbl::Connector& connector,
                const CtiDBDeviceSelection& selection, RecordOut& out)
{
    const std::string sqlText = std::string(reader.shortName) + " ::dBProcs::open - SQLException - ";
    const std::string unknownText = std::string(reader.shortName) + " dBProcs::open - Unknown Exception";
    return guarded(procs, sqlText.c_str(), unknownText.c_str(), [&] {
        const bool byName = reader.kind == RecordRead::ByName;
        progress(procs, reader, false,
                 std::string(reader.name) + (byName ? " DeviceName" : ": DeviceName=") + selection.mDeviceName.c_str() +
                     (byName ? "" : std::string(" DevicePkid=") + selection.mDevicePkid.c_str()));
        // One marker for ByName and two for the others; the bindings below must follow the same
        // byName test.
        auto statement = connector.prepareStatement(std::string(kRecordQuery) + (byName ? kByName : kByNameOrPkid));
        statement->setString(1, selection.mDeviceName.c_str());
        if (!byName) {
            statement->setString(2, selection.mDevicePkid.c_str());
            procs.traceQuery(reader.name, *statement);
        }
        dbl::XResultSetPtr rows = connector.executeQuery(statement);
        if (!rows || !rows->next()) {
            progress(procs, reader, true, std::string(reader.shortName) + " ::zero rows returned in query");
            return false;
        }
        // An EMCC device is measured by the name that fillRecord will store, and before out is
        // touched.
        const std::string name = rows->getString(reader.kind == RecordRead::Visiting ? "EMCCDeviceName" : "DName");
        if (name.size() > kMaxDeviceName) {
            progress(procs, reader, true, tooLongName(name));
            return false;
        }
        const std::string first = rows->getString("devicePkId");
        int lineCount = 0;
        do {
            // Name and key may match two different devices. The first row's device wins, and
            // reading stops at the first row of another one. ByName does not apply this test and
            // goes through all its rows.
            if (!byName && rows->getString("devicePkId") != first) break;
            if (!rows->getString("NPMDNOrPattern").empty()) {
                // Set for an intercom line on a device without hoteling, and never cleared here:
                // the caller must pass it in as false to learn anything from it.
                if (rows->getLong("AllowHoteling") == 0 && getUnsigned(*rows, "NPMFeatureID") == PATTERN_DEVICE_INTERCOM)
                    out.intercom = true;
                ++lineCount;
            }
            // Filling repeats until a second numbered row is seen, so a device without lines is
            // filled too.
            if (lineCount <= 1) fillRecord(procs, connector, *rows, reader.kind, out);
        } while (rows->next());
        return true;
    });
}

} // namespace

// Looks up the device class first, because an EMCC device keeps its identity in another table. An
// unknown key returns false with no error line of its own.
bool dBProcs::ReadDeviceProfileLineInfoFromDB(CCtiApiString_CaseSensitive<40> devicePkid, CtiDBDeviceInfo& device,
                                              std::vector<CtiDBLineInfo>& lines, DBLTypeUserLocale& userLocale,
                                              CCtiApiString_CaseSensitive<40>& commonDeviceConfigPkid,
                                              CCtiApiString_CaseSensitive<40>& commonPhoneConfigPkid,
                                              dbl::Connector& connector)
{
    return guarded(*this, "ReadDeviceProfileLineInfoFromDB ::dBProcs::open - SQLException - ",
                   "ReadDeviceProfileLineInfoFromDB dBProcs::open - Unknown Exception", [&] {
        traceDetailed(*this, std::string("dBProcs::ReadDeviceProfileLineInfoFromDBDevPkid") + devicePkid.c_str());
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadDeviceProfileLineInfoFromDB",
            "SELECT tkClass AS DeviceClass FROM Device WHERE pkid = ?",
            {devicePkid.c_str()});
        if (!rows || !rows->next()) return false;
        const bool visiting = getUnsigned(*rows, "DeviceClass") == CLASS_EMCC;
        // A member pointer can choose between the two only while their signatures are identical;
        // change both together.
        const auto read = visiting ? &dBProcs::ReadDeviceProfileLineInfoForEMCCDeviceFromDB
                                   : &dBProcs::ReadDeviceProfileLineInfoForEMDeviceFromDB;
        return (this->*read)(connector, devicePkid, device, lines, userLocale, commonDeviceConfigPkid,
                             commonPhoneConfigPkid);
    });
}

bool dBProcs::ReadDeviceProfileLineInfoForEMDeviceFromDB(dbl::Connector& connector,
                                                         CCtiApiString_CaseSensitive<40> devicePkid,
                                                         CtiDBDeviceInfo& device, std::vector<CtiDBLineInfo>& lines,
                                                         DBLTypeUserLocale& userLocale,
                                                         CCtiApiString_CaseSensitive<40>& commonDeviceConfigPkid,
                                                         CCtiApiString_CaseSensitive<40>& commonPhoneConfigPkid)
{
    DeviceLineOut out{device, userLocale, commonDeviceConfigPkid, commonPhoneConfigPkid};
    return readDeviceWithLines(*this, kEMRead, connector, devicePkid, lines, out);
}

bool dBProcs::ReadDeviceProfileLineInfoForEMCCDeviceFromDB(dbl::Connector& connector,
                                                           CCtiApiString_CaseSensitive<40> devicePkid,
                                                           CtiDBDeviceInfo& device, std::vector<CtiDBLineInfo>& lines,
                                                           DBLTypeUserLocale& userLocale,
                                                           CCtiApiString_CaseSensitive<40>& commonDeviceConfigPkid,
                                                           CCtiApiString_CaseSensitive<40>& commonPhoneConfigPkid)
{
    DeviceLineOut out{device, userLocale, commonDeviceConfigPkid, commonPhoneConfigPkid};
    return readDeviceWithLines(*this, kEMCCRead, connector, devicePkid, lines, out);
}

// Reads the device's own lines, whether or not a profile is logged in; the profile's lines come
// from ReadDeviceProfileLineInfoFromDB.
bool dBProcs::ReadDeviceLineInfoFromDB(CCtiApiString_CaseSensitive<40> devicePkid, CtiDBDeviceInfo& device,
                                       std::vector<CtiDBLineInfo>& lines, DBLTypeUserLocale& userLocale,
                                       CCtiApiString_CaseSensitive<40>& commonDeviceConfigPkid,
                                       CCtiApiString_CaseSensitive<40>& commonPhoneConfigPkid, dbl::Connector& connector)
{
    DeviceLineOut out{device, userLocale, commonDeviceConfigPkid, commonPhoneConfigPkid};
    return readDeviceWithLines(*this, kPlainRead, connector, devicePkid, lines, out);
}

bool dBProcs::ReadDeviceInfoByDeviceName(CCtiApiDeviceName name, CtiDBDeviceInfo& device, DBLTypeUserLocale& userLocale,
                                         CCtiApiPKID& commonDeviceConfigPkid, CCtiApiPKID& commonPhoneConfigPkid,
                                         bool& intercom, dbl::Connector& connector)
{
    RecordOut out{device, userLocale, intercom, &commonDeviceConfigPkid, &commonPhoneConfigPkid};
    // Only the name is set: this reader's query has no marker for the key.
    CtiDBDeviceSelection selection;
    selection.mDeviceName = name;
    return readRecord(*this, kByNameReader, connector, selection, out);
}

bool dBProcs::ReadSingleDeviceInfoFromDB(dbl::Connector& connector, const CtiDBDeviceSelection& selection,
                                         CtiDBDeviceInfo& device, bool& intercom, DBLTypeUserLocale& userLocale,
                                         _DBLTypeIPAddressingMode_& ipAddrMode, _DBLTypeDNDOption_& dndOption)
{
    RecordOut out{device, userLocale, intercom, nullptr, nullptr, &ipAddrMode, &dndOption};
    return readRecord(*this, kByConditionReader, connector, selection, out);
}

// The unnamed IP mode parameter is left unwritten; a visiting device's mode goes into
// device.mIpAddrMode instead. The parameter keeps the argument list equal to that of
// ReadSingleDeviceInfoFromDB.
bool dBProcs::ReadSingleDeviceInfoForEMCCDeviceFromDB(dbl::Connector& connector, const CtiDBDeviceSelection& selection,
                                                      CtiDBDeviceInfo& device, bool& intercom,
                                                      DBLTypeUserLocale& userLocale, _DBLTypeIPAddressingMode_&,
                                                      _DBLTypeDNDOption_& dndOption)
{
    RecordOut out{device, userLocale, intercom, nullptr, nullptr, nullptr, &dndOption};
    return readRecord(*this, kVisitingReader, connector, selection, out);
}

bool dBProcs::ReadDeviceInfoByDeviceNameOrPkid(CtiDBDeviceInfo& device, bool& intercom, DBLTypeUserLocale& userLocale,
                                               _DBLTypeIPAddressingMode_& ipAddrMode, _DBLTypeDNDOption_& dndOption)
{
    return guarded(*this, "ReadDeviceInfoByDeviceNameOrPkid ::dBProcs::open - SQLException - ",
                   "ReadDeviceInfoByDeviceNameOrPkid dBProcs::open - Unknown Exception", [&] {
        // device is both key and result: its name and pkid are taken into the selection before the
        // chosen reader overwrites the record. Either may identify the device.
        CtiDBDeviceSelection selection{device.mDBDeviceName, device.mDBpkID};
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // Fetches the class alone; the reader chosen by it then searches again with the same
        // selection and connector. No match returns false here, before device is written.
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadDeviceInfoByDeviceNameOrPkid",
            std::string("SELECT Device.tkClass AS DeviceClass FROM Device WHERE ") +
            kByNameOrPkid,
            {selection.mDeviceName.c_str(), selection.mDevicePkid.c_str()});
        if (!rows || !rows->next()) return false;
        if (getUnsigned(*rows, "DeviceClass") == CLASS_EMCC)
            return ReadSingleDeviceInfoForEMCCDeviceFromDB(connector, selection, device, intercom, userLocale, ipAddrMode,
                                                           dndOption);
        return ReadSingleDeviceInfoFromDB(connector, selection, device, intercom, userLocale, ipAddrMode, dndOption);
    });
}

bool dBProcs::ReadDeviceAndLineInfoByDeviceName(CCtiApiDeviceName name, CtiDBDeviceInfo& device,
                                                DBLTypeUserLocale& userLocale, CCtiApiPKID& commonDeviceConfigPkid,
                                                CCtiApiPKID& commonPhoneConfigPkid, bool& intercom,
                                                std::vector<CtiDBLineInfo>& deviceLines,
                                                std::vector<CtiDBLineInfo>& profileLines, dbl::Connector& connector)
{
    // An empty name is looked up from the record's pkid, and with neither there is nothing to
    // search by. name is a by-value copy, so the caller's argument does not change.
    if (name.isEmpty()) {
        if (device.mDBpkID.isEmpty()) return false;
        ReadDeviceNameFromPkid(device.mDBpkID, name, connector);
    }
    if (!ReadDeviceInfoByDeviceName(name, device, userLocale, commonDeviceConfigPkid, commonPhoneConfigPkid, intercom,
                                    connector))
        return false;
    // Cleared only once the record has been read, so a false return leaves both lists as they
    // were.
    deviceLines.clear();
    profileLines.clear();
    // The results of the line reads are dropped: true means the device record was read, not that
    // its lines were. Both reads take the device's pkid, the profile one included, and
    // profileLines stays empty when no profile is logged in.
    ReadDeviceLineInfoByDevicePkidFromDB(device.mDBpkID, deviceLines, connector);
    if (!device.mDBEMProfilePkId.isEmpty())
        ReadDeviceProfileLineInfoByDevicePkidFromDB(device.mDBpkID, profileLines, connector);
    return true;
}

// The tkDeviceProfile condition makes a profile's key count as not found: false, an error line,
// and name unchanged.
bool dBProcs::ReadDeviceNameFromPkid(const CCtiApiPKID& devicePkid, CCtiApiDeviceName& name, dbl::Connector& connector)
{
    return guarded(*this, "ReadDeviceNameFromPkid ::dBProcs::open - SQLException - ",
                   "ReadDeviceNameFromPkid dBProcs::open - Unknown Exception", [&] {
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadDeviceNameFromPkid",
            "SELECT Name AS DeviceName FROM Device WHERE pkid = ? AND tkDeviceProfile = 0",
            {devicePkid.c_str()});
        if (!rows || !rows->next()) {
            traceError("ReadDeviceNameFromPkid ::zero rows returned in query");
            return false;
        }
        name = rows->getString("DeviceName").c_str();
        return true;
    });
}

// False has several causes: no such row, a device profile, a hoteling device in use by a profile,
// or a failure. Only isProfile tells one of them apart, and since it is set to true but never to
// false, the caller must clear it first.
bool dBProcs::ReadDeviceNameIfNotProfile(dbl::Connector& connector, CCtiApiPKID devicePkid, bool& isProfile,
                                         CCtiApiDeviceName& name)
{
    return guarded(*this, "ReadDeviceNameIfNotProfile ::dBProcs::open - SQLException - ",
                   "ReadDeviceNameIfNotProfile dBProcs::open - Unknown Exception", [&] {
        traceDetailed(*this, std::string("dBProcs::ReadDeviceNameIfNotProfile ChangeNotify=") + devicePkid.c_str());
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadDeviceNameIfNotProfile",
            "SELECT tkDeviceProfile AS tkdeviceprofile, AllowHotelingFlag AS allowhotelingflag, Name AS name "
            "FROM Device WHERE pkid = ?",
            {devicePkid.c_str()});
        if (!rows || !rows->next()) return false;
        if (rows->getLong("tkdeviceprofile") == 1) {
            isProfile = true;
            return false;
        }
        // A hoteling device with a profile logged in is left to the profile.
        if (rows->getLong("allowhotelingflag") == 1 && IsEMActive(connector, devicePkid)) return false;
        name = rows->getString("name").c_str();
        return true;
    });
}

// A database failure gives false too, the same answer as for a device in neither map.
bool dBProcs::IsDeviceCTIMonitored(CCtiApiPKID devicePkid)
{
    return guarded(*this, "IsDeviceCTIMonitored ::dBProcs::open - SQLException - ",
                   "IsDeviceCTIMonitored dBProcs::open - Unknown Exception", [&] {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // The table name is joined into the text because a marker cannot stand for one; both names
        // are fixed here. One row in either map is enough, and the second table is queried only if
        // the first has none.
        for (const char* table : {"ApplicationUserDeviceMap", "EndUserDeviceMap"}) {
            dbl::XResultSetPtr rows = keyedQuery(
                *this, connector, "dBProcs::IsDeviceCTIMonitored",
                std::string("SELECT pkid FROM ") + table + " WHERE fkDevice = ?",
                {devicePkid.c_str()});
            if (rows && rows->next()) return true;
        }
        return false;
    });
}

// Refreshes the DND status and, when an end user is given, the login data of the record passed in.
// True means only that the steps ran without an exception; a part that returned false shows up in
// the trace alone.
bool dBProcs::ReadDeviceInfoFromDB(CCtiApiPKID devicePkid, CCtiApiPKID endUserPkid, CtiDBDeviceInfo& device,
                                   DBLTypeUserLocale& userLocale)
{
    const char* name = "newReadDeviceInfoFromDB - ";
    return guarded(*this, "newReadDeviceInfoFromDB  - SQLException - ", "newReadDeviceInfoFromDB - Unknown Exception", [&] {
        traceDetailed(*this, "dBProcs::ReadDeviceInfoFromDB");
        traceDetailed(*this, std::string(name) + "connection start " + GetCurrentTimeIncMS());
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        traceDetailed(*this, std::string(name) + "connection end " + GetCurrentTimeIncMS());
        auto outcome = [&](bool ok, const char* what) {
            const std::string line = std::string(name) + what + (ok ? " returned SUCCESS" : " returned FAILED");
            ok ? traceDetailed(*this, line) : traceError(line);
        };
        // An absent user may arrive as an empty key or as the text NULL; both mean that the
        // device's own status is wanted.
        if (endUserPkid.isEmpty() || endUserPkid == "NULL") {
            outcome(ReadDNDStatus(connector, devicePkid, device), "ReadDNDStatus");
        } else {
            outcome(ReadEMInfo(connector, endUserPkid, device, userLocale), "ReadEMInfo");
            // Uses the profile key as the record holds it after ReadEMInfo, so the two calls must
            // stay in this order. It runs whatever ReadEMInfo returned.
            outcome(ReadDNDStatus(connector, device.mDBEMProfilePkId, device), "EM-ReadDNDStatus");
        }
        traceDetailed(*this, std::string(name) + "after the DND read " + GetCurrentTimeIncMS());
        return true;
    });
}
