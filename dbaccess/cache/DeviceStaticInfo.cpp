/*
 * Loads a table of what each device model can do, keyed by model, product and protocol, and
 * answers lookups from it. QueryDeviceStaticInfo gets one row per supported feature and folds the
 * rows of a key into one entry with a set of feature bits. Keys without the CTIControlled bit are
 * not stored, so GetDeviceStaticInfo reports them as not found. The query's sort order and the
 * grouping code depend on each other.
 */
#include "dbaccess/cache/DeviceStaticInfo.h"

#include <cstdlib>

#include "dbaccess/cache/CacheTrace.h"

using namespace dbaccess;

namespace {
const char* const kName = "DeviceStaticInfoUtil::QueryDeviceStaticInfo";
// The codes in the condition are those of kFeatureCodes, and a new feature has to go into both.
// The order puts the rows of one key side by side, as the grouping needs.
const char* const kQuery =
    "SELECT TypeModel.tkVtxClass AS VtxClass, TypeModel.Name AS DeviceTypeName, PSF.tkSupportsFeature AS "
    "SupportsFeature, PSF.param AS SupportedMaxCalls, PSF.tkdeviceprotocol AS DeviceProtocol, PSF.tkproduct AS "
    "Product, PSF.tkModel AS DeviceModel FROM TypeModel INNER JOIN ProductSupportsFeature AS PSF ON TypeModel.Enum = "
    "PSF.tkModel WHERE tkSupportsFeature = 15 OR tkSupportsFeature = 30 OR tkSupportsFeature = 49 OR "
    "tkSupportsFeature = 72 OR tkSupportsFeature = 96 OR tkSupportsFeature = 77 ORDER by tkModel, tkproduct, "
    "tkdeviceprotocol";

constexpr DBLTypeModel kModelCtiPort = 72;
constexpr DBLTypeModel kModelCtiRoutePoint = 73;

struct FeatureCode {
    int32_t code;
    CTISupportedFeatures bit;
};
constexpr FeatureCode kFeatureCodes[] = {
    {15, CTIControlled}, {49, AltScript}, {30, MaxCallLimit},
    {72, Dnd},           {96, ConnectedTransferConference}, {77, OutboundCallRollOver},
};
}  // namespace

CTISupportedFeatures DeviceStaticInfoUtil::featureOfCode(int32_t code)
{
    for (const FeatureCode& f : kFeatureCodes)
        if (f.code == code) return f.bit;
    // An unlisted code gives no bit, so adding it to a feature set changes nothing.
    return static_cast<CTISupportedFeatures>(0);
}

// For these models the protocol is stored as 0, which merges the rows of a product's different
// protocols into one entry. GetDeviceStaticInfo uses the protocol as given, so a lookup for them
// matches with protocol 0.
bool DeviceStaticInfoUtil::keyedWithoutProtocol(DBLTypeModel model)
{
    return model == kModelCtiPort || model == kModelCtiRoutePoint;
}

bool DeviceStaticInfoUtil::QueryDeviceStaticInfo()
{
    traceText(CtiTrace, Level::Error, kName);
    mDeviceStaticInfoMap.clear();
    // Rows of one key are consecutive: each group is closed when the key changes.
    bool open = false;
    DeviceSupportsFeatureKey key;
    DeviceStaticInfo group;
    auto close = [&] {
        // The open test covers the first row, when no group has been started, and a query without
        // rows.
        if (open && supportsFeature(group.mSupportsFeature, CTIControlled)) mDeviceStaticInfoMap[key] = group;
    };
    const bool result = runFillQuery(CtiTrace, kName, kQuery, QueryTrace::Standard, failureTexts(kName),
                                     everyRow([&](const odbc::ResultSet& row) {
        DeviceSupportsFeatureKey rowKey{getUnsigned(row, "DeviceModel"), getUnsigned(row, "Product"),
                                        getUnsigned(row, "DeviceProtocol")};
        if (keyedWithoutProtocol(rowKey.model)) rowKey.protocol = 0;
        // With rows of keys A, A, B, the first opens A, the second adds to it, and the third
        // stores A and opens B. B is stored by the call after the query.
        if (!open || !(rowKey == key)) {
            close();
            key = rowKey;
            group = DeviceStaticInfo();
            open = true;
        }
        group.mDeviceTypeName = row.getString("DeviceTypeName");
        group.mVTXClass = static_cast<DBLTypeVtxClass>(getUnsigned(row, "VtxClass"));
        const int32_t code = row.getInt("SupportsFeature");
        group.mSupportsFeature |= featureOfCode(code);
        // The parameter column is read as a call limit just for this feature's row; rows of other
        // features leave the limit alone. Text that does not start with a number gives 0.
        if (featureOfCode(code) == MaxCallLimit)
            group.mMaxCallsSupported = static_cast<uint32_t>(std::strtol(row.getString("SupportedMaxCalls").c_str(),
                                                                         nullptr, 10));
    }));
    // The group in progress when a query fails is lost.
    if (result) close();
    for (const auto& [k, v] : mDeviceStaticInfoMap)
        traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
            t << kName << " - " << " success" << " model=" << k.model << " prod=" << k.product
              << " Proto=" << k.protocol << " DevTypeName=" << v.mDeviceTypeName
              << " VTX=" << static_cast<int>(v.mVTXClass) << " SupFeature=" << v.mSupportsFeature
              << " MaxCalls=" << v.mMaxCallsSupported;
        });
    traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) { t << kName << " returned ..." << flag(result); });
    return result;
}

bool DeviceStaticInfoUtil::GetDeviceStaticInfo(DBLTypeModel model, DBLTypeProduct product,
                                               DBLTypeDeviceProtocol protocol, DeviceStaticInfo& out) const
{
    // The three parts must match exactly; a miss is traced and leaves the answer to the caller.
    if (mDeviceStaticInfoMap.findValue({model, product, protocol}, out)) return true;
    traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) {
        t << "DeviceStaticInfoUtil::GetDeviceStaticInfo" << " model=" << model << " prod=" << product
          << " Proto=" << protocol << " NOT SUPPORTED?";
    });
    return false;
}
