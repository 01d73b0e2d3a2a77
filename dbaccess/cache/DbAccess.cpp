#include "dbaccess/cache/DbAccess.h"

#include <algorithm>

#include "Utilities/ZQUtility.h"
#include "db/dBProcsDeviceSupport.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/SQLException.h"
#include "signals/SignalsCTIDatabase.h"

using dbaccess::flag;
using dbaccess::Level;
using dbaccess::traceLine;
using dbaccess::traceText;

namespace {

constexpr uint32_t kDevicePkidUnknown = 0x8CCC0146;
constexpr const char* kDevicePkidQuery = "SELECT pkid AS DevicePkId FROM Device WHERE name = ?";

template <size_t N>
void putNodes(CtiLogStream& t, const unsigned long (&nodes)[N])
{
    t << " NodeId";
    for (size_t i = 0; i < N; ++i) t << (i ? "," : "") << nodes[i];
}

}  // namespace

DbAccess::DbAccess(SdlProcessBase* owner, dBProcs& procs)
    : mLocaleUtil(owner),
      mDeviceLineCache(owner, mLocaleUtil, procs),
      mUserCache(owner),
      mDevicePoolCache(owner),
      mADRCache(CtiTrace)
{
    CtiTrace.mProcessId = SdlProcessId(dbaccess::kCacheProcessName);
    CtiTrace.mProcessPtr = owner;
    traceText(CtiTrace, Level::Detailed, "DbAccess::DbAccess");
}

DbAccess::~DbAccess() = default;

void DbAccess::open(SdlProcessBase* process, bool)
{
    traceText(CtiTrace, Level::Error, "DbAccess::open");
    mpProcessCTIDb = process;
    mLocaleUtil.InitialiazeLocaleUtil();
    mDeviceLineCache.InitializeDeviceLineCache();
    mUserCache.InitializeUserCache();
    mDevicePoolCache.InitializeDevicePoolCache();
    mADRCache.InitAppDialRulesCache();
}

void DbAccess::close() { traceText(CtiTrace, Level::Error, "DbAccess::close - success"); }

// ---- Composite reads --------------------------------------------------------

void DbAccess::QueryDevicePkid(std::string& devicePkid, const std::string& deviceName, uint32_t& result)
{
    traceText(CtiTrace, Level::Error, "DbAccess::QueryDevicePkid");
    try {
        traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
            t << "CTIDeviceLineCache::QueryDevicePkid - SQL Query " << kDevicePkidQuery << " " << deviceName;
        });
        dbl::Connector connector(dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto statement = connector.prepareStatement(kDevicePkidQuery);
        statement->setString(1, deviceName);
        dbl::XResultSetPtr rows = connector.executeQuery(statement);
        if (rows && rows->next()) devicePkid = rows->getString("DevicePkId");
        if (devicePkid.empty()) result = kDevicePkidUnknown;
    } catch (const odbc::SQLException& e) {
        traceText(CtiTrace, Level::Error, std::string("QueryDevicePkid::QueryDevicePkid - ERROR SQLException - ") + e.what());
        result = kDevicePkidUnknown;
    } catch (...) {
        traceText(CtiTrace, Level::Error, "QueryDevicePkid::QueryDevicePkid - Unknown Exception");
        result = kDevicePkidUnknown;
    }
    traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) {
        t << "QueryDevicePkid::QueryDevicePkid Result : " << static_cast<int>(result);
    });
}

DeviceQueryResult DbAccess::ReadDeviceInfoByDeviceNameOrPkid(const std::string& deviceName, std::string& devicePkid,
                                                             DbDeviceView& view)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::ReadDeviceInfoByDeviceNameOrPkid" << " devPkid=" << devicePkid;
    });
    if (devicePkid.empty() && !mDeviceLineCache.GetDevicePkidGivenDeviceName(deviceName, devicePkid))
        return DeviceNotFound;
    const CtiDBAccessDeviceInfo* cached = mDeviceLineCache.findDevice(devicePkid);
    if (!cached) return DeviceNotFound;
    view.device = *cached;
    const CtiDBAccessDeviceInfo& device = view.device;
    mDevicePoolCache.GetServerAndNodeFromDevicePool(device.mDBDevicePoolPkId, view.servers, view.nodes);
    view.locale = mDeviceLineCache.computeUserLocale(device.mDeviceUserLocale, device.mCommonDevConfigPkId);
    view.ipAddrMode = device.mbIsVisitingDevice ? device.mIpAddrMode
                                                : mDeviceLineCache.GetIpAddrMode(device.mCommonDevConfigPkId);
    view.dndOption = mDeviceLineCache.getDNDOption(device.mDNDOption, device.mCommonPhoneConfigPkId);
    const bool known =
        mDeviceLineCache.GetDeviceStaticInfo(device.mDBDeviceType, device.mProduct,
                                             ConvertToDBProtocolType(device.mProtocol), view.typeName, view.vtxClass,
                                             view.features);
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::ReadDeviceInfoByDeviceNameOrPkid - " << "GetDeviceStaticInfo success=" << flag(known)
          << " model=" << device.mDBDeviceType << " prod=" << device.mProduct
          << " Proto=" << static_cast<int>(device.mProtocol) << " DevTypeName=" << view.typeName
          << " VTX=" << static_cast<int>(view.vtxClass) << " SupFeature=" << view.features;
    });
    if (known && supportsFeature(view.features, CTIControlled)) return DeviceFound;
    traceText(CtiTrace, Level::Error, "DbAccess::ReadDeviceInfoByDeviceNameOrPkid - DeviceNotSupported");
    return DeviceNotSupported;
}

CtiLineData DbAccess::lineDataOf(const CtiDBAccessDeviceInfo& device, const CtiDBAccessLineInfo& line, bool profileLine)
{
    CtiLineData d;
    d.lineIdNumber = profileLine ? dbdev::profileLineId(line.mLineNPIndex, device.mDBEMBase, device.mDBDeviceId, line.mDNUsage)
                                 : line.mLineIdNumber;
    d.maxNumCalls = line.mMaxNumCalls;
    d.lineInstance = line.mLineInstance;
    d.busyTrigger = line.mBusyTrigger;
    d.lineNPIndex = line.mLineNPIndex;
    d.dnRestrict = line.mDBDNRestricted;
    d.dnAutoAnswer = line.mAutoAnswer;
    d.dnUsage = line.mDNUsage;
    d.recordingFlag = line.mRecordingFlag;
    d.lineDir = line.mLineDir.c_str();
    d.lineDisplayName = line.mDisplayName.c_str();
    d.unicodeLineDisplayName = line.mUnicodeDisplayName.c_str();
    d.linePartition = line.mLinePartition.c_str();
    d.intercomSpeeddial.mSpeeddial = line.mIntercomDBSpeeddialDN.c_str();
    d.intercomSpeeddial.mSpeeddialName = line.mIntercomDBSpeeddialName.c_str();
    d.intercomSpeeddial.mSpeeddialUnicodeName = line.mUnicodeIntercomDBSpeeddialName.c_str();
    d.pickupGroupDN = line.mPickupGroupDN.c_str();
    d.pickupGroupPartition = line.mPickupGroupPartition.c_str();
    d.lineLabel = line.mLabel.c_str();
    d.unicodeLineLabel = line.mUnicodeLabel.c_str();
    if (!line.isIntercom()) d.lineVMPilot = mDeviceLineCache.GetVMPilotGivenVMprofile(line.mVMProfilePkid).c_str();
    return d;
}

template <class Visit>
bool DbAccess::walkReportedLines(const CCtiApiDeviceName& deviceName, std::string& devicePkid, Visit visit)
{
    static constexpr const char* kName = "DbAccess::ReadLineInfoByDeviceNameOrPkid";
    traceLine(CtiTrace, Level::Detailed,
              [&](CtiLogStream& t) { t << kName << " DevPkid=" << devicePkid << " DevName=" << deviceName.c_str(); });
    if (devicePkid.empty() && !mDeviceLineCache.GetDevicePkidGivenDeviceName(deviceName.c_str(), devicePkid))
        return false;
    const CtiDBAccessDeviceInfo* device = mDeviceLineCache.findDevice(devicePkid);
    if (!device) return false;

    const bool profileLines = !device->mDBEMProfilePkId.empty();
    auto report = [&](const CTIDB_PkID& key) {
        const CtiDBAccessLineInfo* line = mDeviceLineCache.findLine(key);
        if (!line || line->mLineInstance == 0) return;
        auto traceOwnLine = [&] {
            traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
                t << kName << " pattern=" << line->mLineDir << " dnUsage=" << line->mDNUsage
                  << " defDevPkid=" << line->mIntercomDefDevPkID;
            });
        };
        if (!profileLines) traceOwnLine();
        // An intercom line is reported on its default device only.
        if (line->isIntercom() && line->mIntercomDefDevPkID != devicePkid) {
            if (!profileLines) traceOwnLine();
            return;
        }
        visit(*device, *line, profileLines);
    };
    if (!profileLines) {
        const CTIDeviceLineCache::PkidList* lines = mDeviceLineCache.findLines(devicePkid);
        if (!lines) return false;
        for (const CTIDB_PkID& key : *lines) report(key);
    } else {
        const CTIDeviceLineCache::ProfileLineList* lines = mDeviceLineCache.findProfileLines(devicePkid);
        if (!lines) return false;
        for (const CtiDBAccessProfileLineInfo& l : *lines) report(l.mDevNumPlanPkid);
    }
    return true;
}

bool DbAccess::ReadLineInfoByDeviceNameOrPkid(const CCtiApiDeviceName& deviceName, std::string& devicePkid,
                                              std::vector<CtiLineData>& out)
{
    return walkReportedLines(deviceName, devicePkid,
                             [&](const CtiDBAccessDeviceInfo& device, const CtiDBAccessLineInfo& line, bool profileLine) {
                                 out.push_back(lineDataOf(device, line, profileLine));
                             });
}

bool DbAccess::ReadIntercomFlagByDeviceNameOrPkid(const CCtiApiDeviceName& deviceName, std::string& devicePkid,
                                                  bool& intercom)
{
    intercom = false;
    return walkReportedLines(deviceName, devicePkid, [&](const CtiDBAccessDeviceInfo&, const CtiDBAccessLineInfo& line, bool) {
        intercom = intercom || line.isIntercom();
    });
}

bool DbAccess::poolNodesOf(const char* qualifiedName, const std::string& deviceName, const CTIDB_PkID& devicePkid,
                           bool& restricted, unsigned long (&nodes)[CtiDBAccessDeviceInfoLiteWithDP::kPoolNodes])
{
    const CtiDBAccessDeviceInfo* device = mDeviceLineCache.findDevice(devicePkid);
    if (!device) {
        traceText(CtiTrace, Level::Error, std::string(qualifiedName) + " DeviceInfo NOT found Device=" + deviceName);
        return false;
    }
    CTIDevicePoolCache::ServerList servers;
    CTIDevicePoolCache::NodeList poolNodes = {};
    if (!mDevicePoolCache.GetServerAndNodeFromDevicePool(device->mDBDevicePoolPkId, servers, poolNodes)) {
        traceText(CtiTrace, Level::Error, std::string(qualifiedName) + " Device Pool NOT found Device=" + deviceName);
        return false;
    }
    std::copy(std::begin(poolNodes), std::end(poolNodes), std::begin(nodes));
    restricted = device->mbDBDeviceRestricted;
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << qualifiedName << " " << deviceName << " Pkid=" << devicePkid;
        putNodes(t, nodes);
    });
    return true;
}

bool DbAccess::ReadDevicePoolInfo(const std::string& deviceName, CtiDBAccessDeviceInfoLiteWithDP& out)
{
    static constexpr const char* kName = "DbAccess::ReadDevicePoolInfo";
    traceText(CtiTrace, Level::Detailed, kName);
    CTIDB_PkID pkid;
    if (!mDeviceLineCache.GetDevicePkidGivenDeviceName(deviceName, pkid)) {
        traceText(CtiTrace, Level::Error, std::string(kName) + " device pkid NOT found Device=" + deviceName);
        return false;
    }
    traceText(CtiTrace, Level::Detailed, std::string(kName) + " device pkid found Pkid=" + pkid);
    bool restricted = false;
    unsigned long nodes[CtiDBAccessDeviceInfoLiteWithDP::kPoolNodes] = {};
    if (!poolNodesOf(kName, deviceName, pkid, restricted, nodes)) return false;
    out = CtiDBAccessDeviceInfoLiteWithDP(deviceName, pkid, restricted, nodes);
    return true;
}

uint32_t DbAccess::ReadDeviceListWithDPForUser(const CTIDB_LoginUserId& userId, DeviceWithDPList& out)
{
    static constexpr const char* kName = "DbAccess::ReadDeviceListWithDPForUser";
    traceText(CtiTrace, Level::Detailed, kName);
    out.clear();
    CTIDB_PkID userPkid;
    bool bEndUser = false;
    if (!mUserCache.GetUserPkIdAndType(userId, userPkid, bEndUser)) {
        traceText(CtiTrace, Level::Error, std::string(kName) + " ERROR No User Pkid");
        return 0;
    }
    DevicePkidToLoggedInDeviceInfoList loggedIn;
    if (!mUserCache.GetLoggedInDeviceListForUser(userPkid, loggedIn))
        traceText(CtiTrace, Level::Detailed, std::string(kName) + " no logged-in devices UserPkid=" + userPkid);

    auto append = [&](const std::string& name, const CTIDB_PkID& pkid) {
        bool restricted = false;
        unsigned long nodes[CtiDBAccessDeviceInfoLiteWithDP::kPoolNodes] = {};
        if (poolNodesOf(kName, name, pkid, restricted, nodes)) out.emplace_back(name, pkid, restricted, nodes);
    };
    CTIUserCache::DeviceList controlled;
    if (mUserCache.GetDeviceListForUser(userPkid, controlled)) {
        traceText(CtiTrace, Level::Detailed, std::string(kName) + " controlled devices found UserPkid=" + userPkid);
        for (const CtiDBAccessDeviceInfoLite& d : controlled)
            if (!loggedIn.count(d.mDBDevicePkId)) append(d.mDBDeviceName, d.mDBDevicePkId);
    }
    for (const auto& [pkid, device] : loggedIn) append(device.mDeviceName, device.mDevicePkid);
    return static_cast<uint32_t>(out.size());
}

uint32_t DbAccess::ReadDeviceInfoPerRequest(DeviceFetchRequest& request, CtiDeviceListFetchInfo* out)
{
    const std::string userPkid = request.mUserPkid.c_str();
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "CTIDeviceLineCache::ReadDeviceInfoPerRequest" << " userPkid=" << userPkid;
    });
    const CTIUserCache::DeviceList* found = mUserCache.deviceListOf(userPkid);
    if (!found) {
        traceLine(CtiTrace, Level::Error, [&](CtiLogStream& t) {
            t << "ReadDeviceInfoPerRequest ELSE fetch size:devicelistsize" << request.mNumberOfDevices << 0u;
        });
        return 0;
    }
    const CTIUserCache::DeviceList& list = *found;
    const int32_t size = static_cast<int32_t>(list.size());
    if (size != request.mNumberOfDevices) request.mNumberOfDevices = size;
    uint32_t written = 0;
    for (int32_t i = 0; i < request.mNumberOfDBQueries && request.mNumberOfDevicesReturned + i < size; ++i) {
        const CtiDBAccessDeviceInfoLite& d = list[static_cast<size_t>(request.mNumberOfDevicesReturned + i)];
        out[i].mDevicePkId = d.mDBDevicePkId.c_str();
        out[i].mDeviceName = d.mDBDeviceName.c_str();
        out[i].mbDeviceRestricted = d.mbDBDeviceRestricted;
        ++written;
    }
    return written;
}

uint32_t DbAccess::ReadDeviceListForUser(const CTIDB_PkID& userPkid, bool bEndUser)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::ReadDeviceListForUser" << " userPkid=" << userPkid << " bEndUser=" << flag(bEndUser);
    });
    const CTIUserCache::DeviceList* list = mUserCache.deviceListOf(userPkid);
    if (!list) return 0;
    traceText(CtiTrace, Level::Detailed, "DbAccess::ReadDeviceListForUser device List found");
    return static_cast<uint32_t>(list->size());
}

namespace {

// The forward search spaces of a line record into a request's message.
void putForwardSpaces(DbQueryCFWCSSMsg& msg, const CtiDBAccessLineInfo& line)
{
    msg.CFAcss = line.mDBLineCFwdAllCSS.c_str();
    msg.CFAscss = line.mDBLineCFwdAllsCSS.c_str();
    msg.tkCFACSSActivationPolicy = static_cast<int32_t>(line.mtkCFACSSActivationPolicy);
}

void traceForwardSpaces(CtiLogStream& trace, const DbQueryCFWCSSMsg& msg)
{
    trace << "DbAccess::GetCallFwdAllCSS" << " CFwdAllCSSPkid=" << msg.CFAcss.c_str()
          << " CFwdAllsCSSPkid=" << msg.CFAscss.c_str() << " CFACSSActivationPolicy=" << msg.tkCFACSSActivationPolicy;
}

}  // namespace

bool DbAccess::GetCallFwdAllCSS(DbQueryCFWCSSMsg& msg)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::GetCallFwdAllCSS");
    CtiDBAccessLineInfo line;
    if (!mDeviceLineCache.GetLineInfo(msg.dnPartition.str(), msg.dn.str(), line)) return false;
    putForwardSpaces(msg, line);
    msg.szPkid = line.mNumPlanPkid.c_str();
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        traceForwardSpaces(t, msg);
        t << " LinePkid=" << msg.szPkid.c_str();
    });
    return true;
}

bool DbAccess::GetCallFwdAllCSSByLinePkid(DbQueryCFWCSSMsg& msg, const CTIDB_PkID& linePkid)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::GetCallFwdAllCSSByLinePkid");
    CTIDB_PkID devNumPlanPkid;
    CtiDBAccessLineInfo line;
    if (!mDeviceLineCache.GetDevNumPlanPkidFromLinePkid(linePkid, devNumPlanPkid) ||
        !mDeviceLineCache.GetLineInfo(devNumPlanPkid, line))
        return false;
    putForwardSpaces(msg, line);
    msg.dn = line.mLineDir;
    msg.dnPartition = line.mLinePartition;
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        traceForwardSpaces(t, msg);
        t << " DN=" << msg.dn.c_str() << " Partition=" << msg.dnPartition.c_str();
    });
    return true;
}

std::string DbAccess::applyAppDialRules(const CCtiApiString_CaseInSensitive<128>& number)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::applyAppDialRules");
    std::string text = number.c_str();
    mADRCache.ApplyAppDialRules(text);
    return text;
}

// ---- Single-cache reads -----------------------------------------------------

bool DbAccess::ReadRDInfoByDeviceNameOrPkid(const CCtiApiDeviceName& deviceName, std::string& devicePkid,
                                            std::vector<CtiRemoteDestinationData>& out)
{
    traceLine(CtiTrace, Level::Detailed, [&](CtiLogStream& t) {
        t << "DbAccess::ReadRDInfoByDeviceNameOrPkid" << " DevPkid=" << devicePkid << " DevName=" << deviceName.c_str();
    });
    return mDeviceLineCache.ReadRDInfoByDeviceNameOrPkid(deviceName.c_str(), devicePkid, out);
}

std::string DbAccess::GetAltScript(CTIDeviceSupportsFeature features, DBLTypeUserLocale locale) const
{
    return mLocaleUtil.GetAltScript(features, locale);
}

CTIDB_LineDir DbAccess::GetVMPilotGivenVMprofile(const CTIDB_PkID& profilePkid)
{
    return mDeviceLineCache.GetVMPilotGivenVMprofile(profilePkid);
}

bool DbAccess::ReadCtiUserSettingsReq(const CTIDB_LoginUserId& userId, CTIDB_UserSettings& out)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::ReadCtiUserSettingsReq");
    CTIDB_PkID pkid;
    CTIDB_UserSettings settings;
    if (!mUserCache.GetUserPkId(userId, pkid) || !mUserCache.GetUserSettings(pkid, settings)) return false;
    out = settings;
    return true;
}

uint32_t DbAccess::ReadLoggedInDeviceListForUser(const CTIDB_PkID& userPkid,
                                                 std::vector<CtiLoggedInDeviceListFetchInfo>& out)
{
    return mUserCache.ReadLoggedInDeviceListForUser(userPkid, out);
}

bool DbAccess::getRerouteCSS(DbApplyADRAndQueryRerouteCSSMsg& msg)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::getRerouteCSS");
    CtiDBAccessDeviceInfo device;
    if (!mDeviceLineCache.getRerouteCSS(msg.ctiRemoteDeviceName.c_str(), device)) return false;
    msg.rerouteCSS = device.mRerouteCSS.c_str();
    traceText(CtiTrace, Level::Detailed, std::string("DbAccess::getADRAndRerouteCSS RerouteCSS=") + msg.rerouteCSS.c_str());
    return true;
}

bool DbAccess::updateRerouteCSS(const CTIDB_DeviceName& deviceName, const CTIDB_PkID& rerouteCSS)
{
    traceText(CtiTrace, Level::Detailed, "DbAccess::updateRerouteCSS");
    return mDeviceLineCache.updateRerouteCSS(deviceName, rerouteCSS);
}

bool DbAccess::GetDevicePkidGivenDeviceName(const CTIDB_DeviceName& name, CTIDB_PkID& out) const
{
    return mDeviceLineCache.GetDevicePkidGivenDeviceName(name, out);
}
