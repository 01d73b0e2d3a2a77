// Line records of devices and of the profiles logged in on them.

#include <algorithm>
#include <cstring>

#include "db/dBProcs.h"
#include "db/dBProcsDeviceSupport.h"
#include "platform/dbl/PreparedStatement.h"

using namespace dbdev;

namespace {

// The pickup group of a line (alias NumPlan) and the group's own number.
const char* const kPickupJoins =
    " LEFT OUTER JOIN PickupGroupLineMap PGLM ON PGLM.fkNumPlan_Line = NumPlan.pkid"
    " LEFT OUTER JOIN PickupGroup PG ON PG.pkid = PGLM.fkPickupGroup"
    " LEFT OUTER JOIN NumPlan PGNP ON PGNP.pkid = PG.fkNumPlan_Pickup"
    " LEFT OUTER JOIN RoutePartition PGRP ON PGRP.pkid = PGNP.fkRoutePartition";

// The lines of the profile logged in on a device; the device is a bound key.
const char* const kProfileLinesQuery =
    "SELECT DISTINCT D.CtiID AS DeviceCtiID, D.pkid AS DevicePkID, %LINE%, EMD.CtiIDBase AS EMBase, "
    "EMD.MismatchedLogin AS MismatchedLoginFlag, EMD.fkPhoneTemplate AS EMPhoneTemplatePkID, "
    "PSF.Param AS SupportedMaxCalls FROM Device D INNER JOIN ExtensionMobilityDynamic EMD ON EMD.fkDevice = D.pkid"
    " LEFT OUTER JOIN DeviceNumPlanMap DNPM ON DNPM.fkDevice = EMD.fkDevice_CurrentLoginProfile%JOINS%"
    " LEFT OUTER JOIN ProductSupportsFeature PSF ON PSF.tkModel = D.tkModel AND PSF.tkDeviceProtocol = "
    "D.tkDeviceProtocol AND PSF.tkProduct = D.tkProduct AND PSF.tkSupportsFeature = 30"
    " WHERE D.pkid = ? ORDER BY DeviceNPMNumPlanIndex";

// Fills the shared column list and joins into a query template. Each marker is replaced at its
// first occurrence, so a template may carry it once. The text is taken by value, which leaves the
// constant templates unchanged for the next call.
std::string expand(std::string text)
{
    const std::pair<const char*, const char*> parts[] = {{"%LINE%", kLineColumns}, {"%JOINS%", kLineJoins}};
    for (const auto& [marker, value] : parts)
        if (size_t at = text.find(marker); at != std::string::npos) text.replace(at, std::strlen(marker), value);
    return text;
}

// A line whose calls the phone cannot all show after a mismatched login.
void capMismatchedLogin(CtiLineData& line, uint32_t supportedMaxCalls)
{
    constexpr uint32_t kUnknownModelCalls = 2;
    constexpr uint32_t kUnknownModelBusyTrigger = 1;
    // Zero is taken as an unknown limit. The fixed pair then replaces what the line had, in either
    // direction: 4 calls with trigger 4 become 2 and 1, and a line set to 1 call is raised to 2.
    if (supportedMaxCalls == 0) {
        line.maxNumCalls = kUnknownModelCalls;
        line.busyTrigger = kUnknownModelBusyTrigger;
    } else if (supportedMaxCalls < line.maxNumCalls) {
        // With a limit of 3, a line with 4 calls and busy trigger 4 ends at 3 and 3, and one with
        // 4 and 2 ends at 3 and 2. The trigger is lowered along with the calls, since one above
        // the maximum could not be reached.
        line.maxNumCalls = supportedMaxCalls;
        if (supportedMaxCalls < line.busyTrigger) line.busyTrigger = supportedMaxCalls;
    }
}

// The device's own lines or those of the profile logged in on it.
struct PkidLineRead {
    const char* name;
    const char* from;          // the device and its line map, as DNPM
    // Must be an alias that the query in "from" selects, because readLinesByPkid reads the phone
    // template through it.
    const char* templateAlias;
    // Profile goes with queries that also select EMBase and DeviceCtiID, as both profile queries
    // here do.
    LineId id;
    const char* zeroRows;
    const char* sqlFailure;
    const char* unknownFailure;
    // Must agree with the line map in "from". ReadCallPickupInfoFromDB uses it to choose between
    // the device's map and the profile's, and matches its rows to the lines read here by line key.
    bool emLogin;
};

// The line map is outer-joined, so a device without lines still gives a row that carries its phone
// template. Zero rows therefore mean that no device has this key.
const PkidLineRead kDeviceLines = {
    "dBProcs::ReadDeviceLineInfoByDevicePkidFromDB",
    "SELECT %LINE%, Device.fkPhoneTemplate AS DevicePhoneTemplate FROM Device"
    " LEFT OUTER JOIN DeviceNumPlanMap DNPM ON Device.pkid = DNPM.fkDevice%JOINS%"
    " WHERE Device.pkid = ? ORDER BY DNPM.NumPlanIndex ASC",
    "DevicePhoneTemplate",
    LineId::Stored,
    "ReadDeviceLineInfoByDevicePkidFromDB ::zero rows returned in query",
    "ReadDeviceLineInfoByDevicePkidFromDB ::dBProcs::open - SQLException - ",
    "ReadDeviceLineInfoByDevicePkidFromDB dBProcs::open - Unknown Exception",
    false,
};

// The device key is the same kind of input as above, but the lines hang on the login profile and
// the template comes from the login row. The inner join gives zero rows for a device that has no
// ExtensionMobilityDynamic row.
const PkidLineRead kProfileLines = {
    "dBProcs::ReadDeviceProfileLineInfoByDevicePkidFromDB",
    "SELECT %LINE%, EMD.fkPhoneTemplate AS EMProfileTemplatePkid, EMD.CtiIDBase AS EMBase, "
    "Device.CtiID AS DeviceCtiID FROM Device INNER JOIN ExtensionMobilityDynamic EMD ON Device.pkid = EMD.fkDevice"
    " LEFT OUTER JOIN DeviceNumPlanMap DNPM ON EMD.fkDevice_CurrentLoginProfile = DNPM.fkDevice%JOINS%"
    " WHERE Device.pkid = ? ORDER BY DNPM.NumPlanIndex ASC",
    "EMProfileTemplatePkid",
    LineId::Profile,
    "ReadDeviceProfileLineInfoByDevicePkidFromDB ::zero rows returned in query",
    "ReadDeviceProfileLineInfoByDevicePkidFromDB ::dBProcs::open - SQLException - ",
    "ReadDeviceProfileLineInfoByDevicePkidFromDB dBProcs::open - Unknown Exception",
    true,
};

// Shared body of the two public reads by device key. It collects the rows, then assigns line
// instances from the phone template, then adds the pickup groups. The connector belongs to the
// caller and is used for the pickup query too.
bool readLinesByPkid(dBProcs& procs, const PkidLineRead& read, const CCtiApiPKID& devicePkid,
                     std::vector<CtiDBLineInfo>& lines, dbl::Connector& connector)
{
    return guarded(procs, read.sqlFailure, read.unknownFailure, [&] {
        traceDetailed(procs, read.name);
        auto statement = connector.prepareStatement(expand(read.from));
        statement->setString(1, devicePkid.c_str());
        dbl::XResultSetPtr rows = connector.executeQuery(statement);
        if (!rows || !rows->next()) {
            traceError(procs, read.zeroRows);
            return false;
        }
        // Taken from the first row, before the loop moves on; after the loop the result set no
        // longer stands on a row.
        const CCtiApiPKID templatePkid = rows->getString(read.templateAlias).c_str();
        LineListBuilder builder{lines};
        builder.start();
        // The test for zero rows has already moved to the first row, so it must be added before
        // the next call to next(). An ordinary while loop would lose the first line.
        do builder.add(*rows, read.id, LineLabels::Label);
        while (rows->next());
        // Needs the complete list and the highest plain index, so it cannot run until the loop has
        // ended.
        procs.UpdateLineInstanceUsingPhoneTemplate(templatePkid, lines, builder.highestPlainIndex);
        // The result is not used: ReadCallPickupInfoFromDB returns false when no line is in a
        // pickup group, and that must not fail the line read.
        if (builder.count > 0) procs.ReadCallPickupInfoFromDB(connector, devicePkid, lines, builder.count, read.emLogin);
        return true;
    });
}

} // namespace

// Appends the logged-in profile's lines to the caller's vector. A device without a login row or
// without usable lines still returns true and adds nothing, so true does not mean that lines were
// found.
bool dBProcs::ReadProfileLineInfoFromDB(const CCtiApiPKID& devicePkid, std::vector<CtiLineData>& lines)
{
    return guarded(*this, "dBProcs::ReadProfileLineInfoFromDB - ", "dBProcs::ReadProfileLineInfoFromDB - Unknown Exception",
                   [&] {
        traceDetailed(*this, "ReadProfileLineInfoFromDB");
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadProfileLineInfoFromDB",
            expand(kProfileLinesQuery),
            {devicePkid.c_str()});
        // Turns true when a line is kept, not when a row is read. The two device-wide values below
        // are thus read again on each row skipped before the first kept line.
        bool taken = false;
        uint32_t supportedMaxCalls = 0;
        bool mismatchedLogin = false;
        uint32_t highest = 0;
        CCtiApiPKID templatePkid;
        while (rows && rows->next()) {
            if (!taken) {
                supportedMaxCalls = decimalOrZero(rows->getString("SupportedMaxCalls"));
                mismatchedLogin = rows->getBoolean("MismatchedLoginFlag");
            }
            CtiDBLineInfo line;
            if (!readLineRow(*rows, LineId::Profile, LineLabels::Label, line)) continue;
            const uint32_t usage = getUnsigned(*rows, "DeviceNPMFeatureID");
            // An intercom line belongs to the profile's lines only on its default device.
            if (usage == PATTERN_DEVICE_INTERCOM &&
                !(line.mIComDefDevPkid == CCtiApiPKID(rows->getString("DevicePkID").c_str())))
                continue;
            CtiLineData data = line.mLineInfo;
            // The caller gets the line without its labels and voice-mail profile. They are cleared
            // in the copy, which is also what the call limits below are applied to.
            data.lineLabel.reset();
            data.unicodeLineLabel.reset();
            data.lineVMProfile.reset();
            // Intercom lines do not count here. Plain lines at 1 and 2 with an intercom line at 5
            // give 2.
            if (usage == PATTERN_DEVICE) highest = std::max(highest, data.lineNPIndex);
            if (mismatchedLogin) capMismatchedLogin(data, supportedMaxCalls);
            templatePkid = rows->getString("EMPhoneTemplatePkID").c_str();
            lines.push_back(data);
            taken = true;
        }
        // Runs after the loop because it needs all kept lines and the highest plain index. If no
        // line was kept, the template key is still in its initial state.
        UpdateDnResMsgLineInstanceUsingPhoneTemplate(templatePkid, lines, highest);
        return true;
    });
}

// True means that the query ran, not that a line was found: without a usable row, info is left
// exactly as it came in. The caller should fill it beforehand, since some of its values are
// carried over on success too.
bool dBProcs::ReadSingleLineInfoFromDB(CCtiApiPKID devNumPlanPkid, CtiDBLineInfo& info)
{
    return guarded(*this, "dBProcs::ReadSingleLineInfoFromDB - ", "dBProcs::ReadSingleLineInfoFromDB - Unknown Exception",
                   [&] {
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadSingleLineInfoFromDB",
            std::string("SELECT DISTINCT ") + kLineColumns +
            ", PGNP.DNOrPattern AS PGDN, PGRP.Name AS PGPartition FROM NumPlan"
            " INNER JOIN DeviceNumPlanMap DNPM ON DNPM.fkNumPlan = NumPlan.pkid"
            " INNER JOIN Device ON Device.pkid = DNPM.fkDevice" + kLineDetailJoins + kPickupJoins +
            " WHERE DNPM.pkid = ?",
            {devNumPlanPkid.c_str()});
        // Everything is gathered in this local record and assigned to info at the end, so an
        // exception while reading the later columns does not leave the caller with a half-filled
        // record.
        CtiDBLineInfo read;
        if (!rows || !rows->next() || !readLineRow(*rows, LineId::Stored, LineLabels::Label, read)) return true;
        // The line's partition name goes to the outer record; the inner one,
        // the speed dial when there is none and the pilot stay the caller's.
        read.mDevNumPlanPkid = devNumPlanPkid;
        // This copy must come before the next line, which overwrites the inner name with the
        // caller's. In the other order the partition just read would be lost.
        read.mLinePartition = read.mLineInfo.linePartition;
        read.mLineInfo.linePartition = info.mLineInfo.linePartition;
        if (read.mLineInfo.intercomSpeeddial.mSpeeddial.isEmpty())
            read.mLineInfo.intercomSpeeddial = info.mLineInfo.intercomSpeeddial;
        read.mLineInfo.lineVMPilot = info.mLineInfo.lineVMPilot;
        read.mLineInfo.pickupGroupDN = rows->getString("PGDN").c_str();
        read.mLineInfo.pickupGroupPartition = rows->getString("PGPartition").c_str();
        info = read;
        return true;
    });
}

// Adds pickup numbers and partitions to lines that were read before, matching them by line key. It
// returns true if the query gave a row, even when no entry in the vector matched.
bool dBProcs::ReadCallPickupInfoFromDB(dbl::Connector& connector, const CCtiApiPKID& devicePkid,
                                       std::vector<CtiDBLineInfo>& lines, int32_t lineCount, bool emLogin)
{
    return guarded(*this, "dBProcs::ReadCallPickupInfoFromDB() - ERROR SQLException - ",
                   "dBProcs::ReadCallPickupInfoFromDB - Unknown Exception", [&] {
        traceDetailed(*this, "READPICKUPINFO - Begin - " + GetCurrentTimeIncMS());
        // During a login the lines hang on the profile and not on the device, so the map is
        // reached through the login row. The other branch goes straight from the device to its own
        // map.
        const char* lineMap = emLogin ? " INNER JOIN ExtensionMobilityDynamic EMD ON EMD.fkDevice = Device.pkid"
                                        " LEFT OUTER JOIN DeviceNumPlanMap DNPM ON DNPM.fkDevice = "
                                        "EMD.fkDevice_CurrentLoginProfile"
                                      : " LEFT OUTER JOIN DeviceNumPlanMap DNPM ON DNPM.fkDevice = Device.pkid";
        // Comparing PGLM.fkNumPlan_Line in the WHERE clause removes lines without a pickup group,
        // in spite of the outer joins. Such lines get no row and keep the pickup fields they had.
        auto statement = connector.prepareStatement(
            std::string("SELECT NumPlan.pkid AS npmpkid, PGNP.DNOrPattern AS PGDN, PGRP.Name AS PGPartition FROM Device") +
            lineMap + " LEFT OUTER JOIN NumPlan ON NumPlan.pkid = DNPM.fkNumPlan" + kPickupJoins +
            " WHERE Device.pkid = ? AND Device.tkDeviceProfile = 0 AND PGLM.fkNumPlan_Line = NumPlan.pkid"
            " ORDER BY DNPM.NumPlanIndex ASC");
        statement->setString(1, devicePkid.c_str());
        traceDetailed(*this, "READPICKUPINFO - BeforeQuery - " + GetCurrentTimeIncMS());
        traceStatement(*this, "dBProcs::ReadCallPickupInfoFromDB - SQL Query - ", *statement);
        dbl::XResultSetPtr rows = connector.executeQuery(statement);
        traceDetailed(*this, "READPICKUPINFO - AfterQuery - " + GetCurrentTimeIncMS());
        bool any = false;
        // Keeps the index within the vector: a count of 5 for 3 lines searches 3. A count of zero
        // or less searches none; cast directly, -1 would become a huge value and the whole vector
        // would be searched.
        const size_t searched = lineCount > 0 ? std::min(lines.size(), static_cast<size_t>(lineCount)) : 0;
        while (rows && rows->next()) {
            any = true;
            const CCtiApiPKID linePkid = rows->getString("npmpkid").c_str();
            for (size_t i = 0; i < searched; ++i) {
                if (!(lines[i].mLinePkid == linePkid)) continue;
                lines[i].mLineInfo.pickupGroupDN = rows->getString("PGDN").c_str();
                lines[i].mLineInfo.pickupGroupPartition = rows->getString("PGPartition").c_str();
                break;
            }
        }
        traceDetailed(*this, "READPICKUPINFO - END - " + GetCurrentTimeIncMS());
        return any;
    });
}

// Reads the device's own lines, whether or not a profile is logged in;
// ReadLineInfoByDeviceNameOrPkid makes that choice.
bool dBProcs::ReadDeviceLineInfoByDevicePkidFromDB(CCtiApiString_CaseSensitive<40> devicePkid,
                                                   std::vector<CtiDBLineInfo>& lines, dbl::Connector& connector)
{
    return readLinesByPkid(*this, kDeviceLines, devicePkid, lines, connector);
}

// Expects a device with a login row. Without one the query gives zero rows, which is traced as an
// error and returned as false.
bool dBProcs::ReadDeviceProfileLineInfoByDevicePkidFromDB(CCtiApiString_CaseSensitive<40> devicePkid,
                                                          std::vector<CtiDBLineInfo>& lines, dbl::Connector& connector)
{
    return readLinesByPkid(*this, kProfileLines, devicePkid, lines, connector);
}

// Picks the source of the lines: the profile's while one is logged in, otherwise the device's own.
// Both reads run on the connector opened here.
bool dBProcs::ReadLineInfoByDeviceNameOrPkid(CCtiApiString_CaseInSensitive<128> apiDeviceName,
                                             CCtiApiString_CaseSensitive<40> devicePkid,
                                             std::vector<CtiDBLineInfo>& lines)
{
    return guarded(*this, "ReadLineInfoByDeviceNameOrPkid ::dBProcs::open - SQLException - ",
                   "ReadLineInfoByDeviceNameOrPkid dBProcs::open - Unknown Exception", [&] {
        traceDetailed(*this, std::string("dBProcs::ReadLineInfoByDeviceNameOrPkid apiDeviceName =") +
                                 apiDeviceName.c_str() + " devicePkid = " + devicePkid.c_str());
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        // A login row may exist without a current profile, so its presence alone does not show a
        // login. Without the NOT NULL test such a device would be read through an empty profile
        // and lose its own lines.
        dbl::XResultSetPtr rows = keyedQuery(
            *this, connector, "dBProcs::ReadLineInfoByDeviceNameOrPkid",
            "SELECT fkDevice_CurrentLoginProfile AS EMProfilePkId FROM ExtensionMobilityDynamic "
            "WHERE fkDevice = ? AND fkDevice_CurrentLoginProfile IS NOT NULL",
            {devicePkid.c_str()});
        if (rows && rows->next()) return ReadDeviceProfileLineInfoByDevicePkidFromDB(devicePkid, lines, connector);
        return ReadDeviceLineInfoByDevicePkidFromDB(devicePkid, lines, connector);
    });
}
