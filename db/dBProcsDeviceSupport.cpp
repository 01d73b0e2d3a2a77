/*
 * Turns database rows into line records and computes the ids of profile lines. A caller builds its
 * select list and joins from the SQL fragments here, runs the query, and feeds each row to a
 * LineListBuilder, which calls readLineRow and keeps the records that carry a directory number.
 * The aliases in the fragments and those read by readLineRow are one contract and must change
 * together. Callers use start() before the first add(), since the builder appends to a vector it
 * does not own.
 */
#include "db/dBProcsDeviceSupport.h"

#include <algorithm>

#include "platform/dbl/PreparedStatement.h"

namespace dbdev {

void traceDetailed(dBProcs& procs, const std::string& line) { procs.traceDetail(line); }

void traceError(dBProcs& procs, const std::string& line) { procs.traceError(line); }

void traceStatement(dBProcs& procs, const std::string& prefix, const odbc::PreparedStatement& statement)
{
    traceDetailed(procs, prefix + statement.traceText());
}

dbl::XResultSetPtr keyedQuery(dBProcs& procs, dbl::Connector& connector, const char* name, const std::string& sql,
                              std::initializer_list<std::string> values)
{
    auto statement = connector.prepareStatement(sql);
    // Markers are numbered from 1, hence the increment before use; sql must contain as many
    // markers as there are values.
    int index = 0;
    for (const std::string& value : values) statement->setString(++index, value);
    procs.traceQuery(name, *statement);
    return connector.executeQuery(statement);
}

std::string tooLongName(const std::string& name)
{
    return "Device Name (" + name + ") greater than MAX (" + std::to_string(kMaxDeviceName) +
           ") chars.. Ignoring the device";
}

std::string withoutBackslashes(const std::string& text)
{
    std::string out = text;
    // A stored \+1555 becomes +1555; text made of backslashes alone becomes empty, which
    // readLineRow treats as no directory number.
    out.erase(std::remove(out.begin(), out.end(), '\\'), out.end());
    return out;
}

uint32_t getUnsigned(const odbc::ResultSet& row, const char* alias)
{
    // The conversion is modulo 2^32, so a column holding -2147483648 reads as 0x80000000, the
    // value profile line ids start from.
    return static_cast<uint32_t>(row.getLong(alias));
}

uint32_t decimalOrZero(const std::string& text)
{
    long long value = 0;
    return dbl::util::parseInteger(text, value) ? static_cast<uint32_t>(value) : 0;
}

uint32_t profileLineId(uint32_t index, uint32_t base, uint32_t deviceCtiId, uint32_t usage)
{
    constexpr uint32_t kLineIdBottom = 0x80000000u;
    constexpr uint32_t kLineIdTop = 0x800000FFu;
    const uint32_t block = (deviceCtiId << 10) + (base << 8);
    if (usage == PATTERN_DEVICE_INTERCOM || usage == PATTERN_CONF) return kLineIdTop + block - index;
    return kLineIdBottom + block + index;
}

const char* const kLineColumns =
    "DNPM.pkid AS devicenumplanpkid, NumPlan.pkid AS npmpkid, NumPlan.DNOrPattern AS NPMDNOrPattern, "
    "DNPM.DisplayAscii AS DeviceNPMDisplay, DNPM.CtiID AS DeviceNPMCtiID, DNPM.NumPlanIndex AS DeviceNPMNumPlanIndex, "
    "DNPM.MaxNumCalls AS DeviceNPMMaxNumCalls, DNPM.BusyTrigger AS DeviceNPMBusyTrigger, "
    "DNPM.Display AS DeviceNPMDisplayName, RoutePartition.pkid AS PartitionPkid, RoutePartition.Name AS fPartition, "
    "NumPlan.AllowCTIControlFlag AS DNAllowCTIControlFlag, CFD.fkCallingSearchSpace_CFA AS npmcfwdallcss, "
    "CFD.fkCallingSearchSpace_SCFA AS npmcfwdallscss, NumPlan.tkCFACSSActivationPolicy AS CFACSSActivationPolicy, "
    "NumPlan.tkAutoAnswer AS DeviceNPMAutoAnswFlag, NumPlan.tkPatternUsage AS DeviceNPMFeatureID, "
    "DNPM.SpeedDial AS DeviceNPMSpeedDial, DNPM.LabelAscii AS DeviceNPMTextAscii, DNPM.Label AS DeviceNPMText, "
    "RD.tkRecordingFlag AS recordingflag, NumPlan.fkDevice_IntercomDefault AS NPMIntercomDefDev, "
    "NumPlan.fkVoiceMessagingProfile AS VMProfile, DNPM.LabelAscii AS AsciiLabel, DNPM.Label AS UnicodeLabel";

// A macro, because only literals are concatenated at compile time and both constants below need
// this text.
#define PLEXOR_LINE_DETAIL_JOINS \
    " LEFT OUTER JOIN CallForwardDynamic CFD ON NumPlan.pkid = CFD.fkNumPlan" \
    " LEFT OUTER JOIN RoutePartition ON NumPlan.fkRoutePartition = RoutePartition.pkid" \
    " LEFT OUTER JOIN RecordingDynamic RD ON DNPM.pkid = RD.fkDeviceNumPlanMap"

const char* const kLineDetailJoins = PLEXOR_LINE_DETAIL_JOINS;
// NumPlan is joined first because the shared detail joins refer to it. All are outer joins, so a
// device without lines still yields a row.
const char* const kLineJoins = " LEFT OUTER JOIN NumPlan ON NumPlan.pkid = DNPM.fkNumPlan" PLEXOR_LINE_DETAIL_JOINS;
#undef PLEXOR_LINE_DETAIL_JOINS

bool readLineRow(const odbc::ResultSet& row, LineId id, LineLabels labels, CtiDBLineInfo& line)
{
    const std::string dn = withoutBackslashes(row.getString("NPMDNOrPattern"));
    // Reset before the early return, so a row without a directory number leaves a blank record
    // rather than the previous line's data.
    line = CtiDBLineInfo();
    if (dn.empty()) return false;

    CtiLineData& data = line.mLineInfo;
    line.mDevNumPlanPkid = row.getString("devicenumplanpkid").c_str();
    line.mLinePkid = row.getString("npmpkid").c_str();
    data.lineDir = dn.c_str();
    data.lineDisplayName = row.getString("DeviceNPMDisplay").c_str();
    const uint32_t index = getUnsigned(row, "DeviceNPMNumPlanIndex");
    const uint32_t usage = getUnsigned(row, "DeviceNPMFeatureID");
    // Only a Profile read touches EMBase and DeviceCtiID; a query used that way must select them
    // in addition to kLineColumns.
    data.lineIdNumber = id == LineId::Stored
                            ? getUnsigned(row, "DeviceNPMCtiID")
                            : profileLineId(index, getUnsigned(row, "EMBase"), getUnsigned(row, "DeviceCtiID"), usage);
    data.lineInstance = index;
    data.lineNPIndex = index;
    data.maxNumCalls = getUnsigned(row, "DeviceNPMMaxNumCalls");
    data.busyTrigger = getUnsigned(row, "DeviceNPMBusyTrigger");
    setWide(data.unicodeLineDisplayName, row.getString("DeviceNPMDisplayName"));
    line.mLinePartitionPkid = row.getString("PartitionPkid").c_str();
    data.linePartition = row.getString("fPartition").c_str();
    data.dnRestrict = row.getLong("DNAllowCTIControlFlag") == 0;
    line.mLineCallFwdCSS = row.getString("npmcfwdallcss").c_str();
    line.mLineCallFwdsCSS = row.getString("npmcfwdallscss").c_str();
    line.mtkCFACSSActivationPolicy = getUnsigned(row, "CFACSSActivationPolicy");
    data.dnAutoAnswer = getUnsigned(row, "DeviceNPMAutoAnswFlag");
    data.dnUsage = usage == PATTERN_DEVICE_INTERCOM ? 1 : 0;
    const std::string speedDial = row.getString("DeviceNPMSpeedDial");
    if (!speedDial.empty()) {
        data.intercomSpeeddial.mSpeeddial = speedDial.c_str();
        data.intercomSpeeddial.mSpeeddialName = row.getString("DeviceNPMTextAscii").c_str();
        setWide(data.intercomSpeeddial.mSpeeddialUnicodeName, row.getString("DeviceNPMText"));
    }
    data.recordingFlag = getUnsigned(row, "recordingflag");
    line.mIComDefDevPkid = row.getString("NPMIntercomDefDev").c_str();
    data.lineVMProfile = row.getString("VMProfile").c_str();
    const bool text = labels == LineLabels::Text;
    data.lineLabel = row.getString(text ? "DeviceNPMTextAscii" : "AsciiLabel").c_str();
    setWide(data.unicodeLineLabel, row.getString(text ? "DeviceNPMText" : "UnicodeLabel"));
    return true;
}

void LineListBuilder::add(const odbc::ResultSet& row, LineId id, LineLabels labels)
{
    CtiDBLineInfo line;
    if (!readLineRow(row, id, labels, line)) return;
    // Lines of other usages do not raise the index: plain lines at 1 and 2 with an intercom line
    // at 5 give 2.
    if (getUnsigned(row, "DeviceNPMFeatureID") == PATTERN_DEVICE)
        highestPlainIndex = std::max(highestPlainIndex, line.mLineInfo.lineNPIndex);
    lines.push_back(line);
    ++count;
}

} // namespace dbdev
