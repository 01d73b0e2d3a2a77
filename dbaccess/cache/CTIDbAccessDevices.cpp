// The cache process's answers about one device: its lines and dynamic
// information, its full record, its pkid, its pool's nodes and its
// directory numbers. Devices the caches do not hold go to "Db".

#include <algorithm>
#include <exception>

#include "dbaccess/cache/CTIDbAccessTrace.h"
#include "platform/dbl/SQLException.h"
#include "signals/SignalsCTIDatabase.h"
#include "signals/SignalsZQStationLineDevice.h"

using namespace dbaccess;

namespace {

// The answer's message before anything is known of the device.
CtiDeviceLineRecord freshDeviceLineRecord(const CCtiApiDeviceName& name)
{
    CtiDeviceLineRecord m;
    m.mDeviceName = name;
    m.mDeviceInfoDynamic.mDeviceLocale = USER_LOCALE_ENGLISH_UNITED_STATES;
    m.mDeviceInfoDynamic.mConfiguredIpAddrMode = DeviceIpAddrMode_unknown;
    m.mDeviceRegistrationInfo.mTerminateMedia = CtiTerminateMedia_NoRegistration;
    return m;
}

void fillDynamicInfo(CCtiApiDeviceInfoDynamic& d, const DbDeviceView& view, const std::string& altScript)
{
    d.mDeviceLocale = view.locale;
    d.mAltScript = altScript.c_str();
    d.mDNDOption = view.dndOption;
    d.mConfiguredIpAddrMode = static_cast<CtiIpAddrMode>(view.ipAddrMode);
    d.mbHotelingAllowed = view.device.mDBHotelingFlag;
    d.mbDeviceRestricted = view.device.mbDBDeviceRestricted;
    d.mOutboundCallRollOverMode = view.device.mOutboundCallRollOverMode;
    d.mbBIBEnabled = view.device.mbBIBEnabled;
    d.mbDNDStatus = view.device.mbDNDStatus;
    d.mLoginStatus = 0;
}

}  // namespace

void CTIDbAccess::ready_CtiGetDeviceAndLineInfoReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiGetDeviceAndLineInfoReq&>(s);
    CtiGetDeviceAndLineInfoRes res;
    res.mAsyncResp = req.mAsyncResp;
    res.mResMsg = freshDeviceLineRecord(req.mDeviceName);
    CtiDeviceLineRecord& m = res.mResMsg;
    auto fail = [&] {
        res.mResult = kCacheGeneralFailure;
        output(res, s.mSenderPid);
    };
    try {
        std::string pkid;
        DbDeviceView view;
        if (mDbAccess.ReadDeviceInfoByDeviceNameOrPkid(req.mDeviceName.c_str(), pkid, view) != DeviceFound) {
            appTrace("DbAccess::ready_CtiGetDeviceAndLineInfoReq - Device not found or not supported");
            return fail();
        }
        fillDynamicInfo(m.mDeviceInfoDynamic, view, mDbAccess.GetAltScript(view.features, view.locale));
        m.mRegistrationStatus = CtiDeviceRegistrationStatus_Unregistered;

        std::string rdPkid;
        std::vector<CtiRemoteDestinationData> destinations;
        if (mDbAccess.ReadRDInfoByDeviceNameOrPkid(req.mDeviceName, rdPkid, destinations)) {
            m.mEventContent = CtiDeviceContent_RemoteDestinations;
            m.mRemoteDestinationInfo = destinations;
            m.mRDCount = static_cast<CTI_UINT>(destinations.size());
        }

        std::string linePkid;
        std::vector<CtiLineData> lines;
        if (!mDbAccess.ReadLineInfoByDeviceNameOrPkid(req.mDeviceName, linePkid, lines)) {
            appTrace("DbAccess::ready_CtiGetDeviceAndLineInfoReq - error reading line info from cache *************** ");
            return fail();
        }
        const size_t n = lines.size();
        m.mEventContent |= CtiDeviceContent_Dynamic;
        if (n > 0) m.mEventContent |= CtiDeviceContent_Lines;
        m.mTotalLines = static_cast<CTI_UINT>(n);

        // Full packets first; from the second on they carry the lines alone.
        const size_t full = n / kCtiMaxLinesPerPage;
        const size_t rest = n % kCtiMaxLinesPerPage;
        for (size_t i = 0; n >= kCtiMaxLinesPerPage && i < full; ++i) {
            auto first = lines.begin() + static_cast<std::ptrdiff_t>(i * kCtiMaxLinesPerPage);
            m.mLineInfo.assign(first, first + static_cast<std::ptrdiff_t>(kCtiMaxLinesPerPage));
            if (i > 0) m.mEventContent = CtiDeviceContent_Lines;
            m.mLineCount = static_cast<CTI_UINT>(kCtiMaxLinesPerPage);
            m.mbMoreLines = i + 1 < full || rest != 0;
            res.mResult = 0;
            output(res, s.mSenderPid);
        }
        if (n == 0 || rest != 0) {
            m.mLineInfo.assign(lines.end() - static_cast<std::ptrdiff_t>(rest), lines.end());
            m.mLineCount = static_cast<CTI_UINT>(rest);
            m.mbMoreLines = false;
            res.mResult = 0;
            output(res, s.mSenderPid);
        }
    } catch (...) {
        fail();
    }
}

DeviceQueryResult CTIDbAccess::sendDbSimpleDeviceServerRes(const CCtiApiDeviceName& deviceName,
                                                           const std::string& devicePkid, bool intercom,
                                                           CtiDeviceGroup group)
{
    std::string pkid = devicePkid;
    DbDeviceView view;
    const DeviceQueryResult found = mDbAccess.ReadDeviceInfoByDeviceNameOrPkid(deviceName.c_str(), pkid, view);
    const CtiDBAccessDeviceInfo& d = view.device;
    DbSimpleDeviceServerRes res;
    for (size_t i = 0; i < kCtiPoolNodes; ++i) {
        res.mServer[i] = view.servers[i];
        res.mNodeId[i] = static_cast<uint32_t>(view.nodes[i]);
    }
    res.mDeviceName = deviceName;
    res.mDeviceType = d.mDBDeviceType;
    res.mDeviceId = d.mDBDeviceId;
    res.mbHotelingFlag = d.mDBHotelingFlag;
    res.mProtocol = d.mProtocol;
    res.mProduct = d.mProduct;
    res.mDNDStatus = d.mbDNDStatus;
    res.mbDeviceRestricted = d.mbDBDeviceRestricted;
    res.mOutboundCallRollOverMode = d.mOutboundCallRollOverMode;
    res.mbBIBEnabled = d.mbBIBEnabled;
    res.mbIsVisitingDevice = d.mbIsVisitingDevice;
    res.mDevicePKID = devicePkid.c_str();
    res.mDevicePoolPKID = d.mDBDevicePoolPkId.c_str();
    res.mLoginUserId = d.mDBLoginUserId.c_str();
    res.mProfilePkid = d.mDBEMProfilePkId.c_str();
    res.mDeviceTypeName = view.typeName.c_str();
    res.mDeviceVTXClass = view.vtxClass;
    res.mSupportsFeature = view.features;
    res.mDeviceLocale = view.locale;
    res.mDNDOption = view.dndOption;
    res.mIpAddrMode = static_cast<CtiIpAddrMode>(view.ipAddrMode);
    res.mAltScript = mDbAccess.GetAltScript(view.features, view.locale).c_str();
    res.mbInt = intercom;
    res.mDeviceGroup = group;
    res.mRC = found == DeviceFound;
    output(res, SdlProcessId(kDeviceLineMgrProcess));
    return found;
}

void CTIDbAccess::ready_DbSimpleDeviceServerReq(SdlSignal& s)
{
    const auto& req = static_cast<const DbSimpleDeviceServerReq&>(s);
    std::string pkid = req.mDevicePkid.c_str();
    DeviceQueryResult found = DeviceNotFound;
    bool intercom = false;
    if (mDbAccess.ReadIntercomFlagByDeviceNameOrPkid(req.mDeviceName, pkid, intercom)) {
        if (intercom)
            traceDetailed([](CtiLogStream& t) {
                t << "ready_DbSimpleDeviceServerReq (ReadLineInfoByDeviceNameOrPkid) IntercomDN configured on device";
            });
        found = sendDbSimpleDeviceServerRes(req.mDeviceName, req.mDevicePkid.c_str(), intercom, req.mDeviceGroup);
    } else {
        traceDetailed([](CtiLogStream& t) { t << "ready_DbSimpleDeviceServerReq (ReadLineInfoByDeviceNameOrPkid) failed"; });
    }
    if (found != DeviceNotFound) return;
    CtiAddDeviceLineInfoToCacheReq fetch;
    fetch.mDeviceName = req.mDeviceName;
    fetch.mDeviceGroup = req.mDeviceGroup;
    output(fetch, SdlProcessId(kQueryProcess));
}

void CTIDbAccess::ready_CtiAddDeviceLineInfoToCacheRes(SdlSignal& s)
{
    const auto& res = static_cast<const CtiAddDeviceLineInfoToCacheRes&>(s);
    sendDbSimpleDeviceServerRes(res.mDeviceName, res.mDevicePkid.c_str(), res.mbInt, res.mDeviceGroup);
}

void CTIDbAccess::ready_CtiDbQueryDevicePkidReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDbQueryDevicePkidReq&>(s);
    CtiDbQueryDevicePkidRes res;
    std::string pkid;
    uint32_t result = 0;
    if (!mDbAccess.GetDevicePkidGivenDeviceName(req.mDeviceName.c_str(), pkid))
        mDbAccess.QueryDevicePkid(pkid, req.mDeviceName.c_str(), result);
    res.mDevicePKID = pkid.c_str();
    res.mResult = result;
    res.mSsKey = req.mSsKey;
    output(res, SdlProcessId(kDeviceLineMgrProcess));
}

void CTIDbAccess::ready_CtiDevicePoolFetchReq(SdlSignal& s)
{
    const auto& req = static_cast<const CtiDevicePoolFetchReq&>(s);
    CtiDevicePoolFetchRes res;
    res.mEnumerationHandle = req.mEnumerationHandle;
    res.mResult = kCacheGeneralFailure;
    res.mDeviceInfo.mDeviceName = req.mDeviceName;
    try {
        CtiDBAccessDeviceInfoLiteWithDP pool;
        if (mDbAccess.ReadDevicePoolInfo(req.mDeviceName.c_str(), pool)) {
            res.mResult = 0;
            res.mDeviceInfo.mDeviceName = req.mDeviceName;
            for (size_t i = 0; i < kCtiPoolNodes; ++i) res.mDeviceInfo.mNodeId[i] = static_cast<uint32_t>(pool.mNodeId[i]);
            traceDetailed([&](CtiLogStream& t) {
                t << "ready_CtiDevicePoolFetchReq Query Success Device=" << req.mDeviceName.c_str();
            });
        }
    } catch (const odbc::SQLException& e) {
        traceError([&](CtiLogStream& t) { t << "ready_CtiDevicePoolFetchReq - SQLException - " << e.what(); });
    } catch (...) {
        traceError([](CtiLogStream& t) { t << "ready_CtiDevicePoolFetchReq - Unknown exception - "; });
    }
    output(res, s.mSenderPid);
}

void CTIDbAccess::ready_DbDnReq(SdlSignal& s)
{
    const auto& req = static_cast<const DbDnReq&>(s);
    auto noMore = [&] {
        DbNoMoreDns end;
        end.mSeqNumb = req.mSeqNumb;
        highPriorityOutput(end, s.mSenderPid);
    };
    if (req.mDeviceName.isEmpty()) return noMore();

    CtiDbDnRes packet;
    packet.mSeqNumb = req.mSeqNumb;
    CtiDbDnResMsg& m = packet.varDbDnRes;
    try {
        std::string pkid = req.mDevicePkid.c_str();
        std::vector<CtiLineData> lines;
        if (!mDbAccess.ReadLineInfoByDeviceNameOrPkid(req.mDeviceName, pkid, lines)) {
            appTrace("DbAccess::ready_DbDnReq - Forwarding to DB *************** ");
            output(req, SdlProcessId(kQueryProcess));
            return;
        }
        const uint32_t n = static_cast<uint32_t>(lines.size());
        m.mTotalLines = n;
        m.mResult = 0;
        bool sent = false;
        for (const CtiLineData& line : lines) {
            m.mLineInfo.push_back(line);
            if (m.mLineInfo.size() < kCtiMaxLinesPerPage) continue;
            m.mLineInfoSentSoFar += static_cast<uint32_t>(kCtiMaxLinesPerPage);
            m.lineCountInThisPacket = static_cast<uint32_t>(kCtiMaxLinesPerPage);
            m.bMore = m.mLineInfoSentSoFar < n;
            highPriorityOutput(packet, s.mSenderPid);
            m.mLineInfo.clear();
            sent = true;
        }
        if (!m.mLineInfo.empty()) {
            m.mLineInfoSentSoFar = n;
            m.lineCountInThisPacket = static_cast<uint32_t>(m.mLineInfo.size());
            m.bMore = false;
            highPriorityOutput(packet, s.mSenderPid);
            sent = true;
        }
        if (!sent) noMore();
    } catch (...) {
        m.mResult = kCacheGeneralFailure;
        highPriorityOutput(packet, s.mSenderPid);
    }
}

void CTIDbAccess::ready_CtiDbDnRes(SdlSignal& s)
{
    CtiDbDnRes packet(static_cast<const CtiDbDnRes&>(s));
    for (CtiLineData& line : packet.varDbDnRes.mLineInfo)
        if (line.dnUsage != kIntercomLineUsage)
            line.lineVMPilot = mDbAccess.GetVMPilotGivenVMprofile(line.lineVMProfile.c_str()).c_str();
    output(packet, SdlProcessId(kDeviceLineMgrProcess));
}

void CTIDbAccess::ready_DbNoMoreDns(SdlSignal& s) { output(s, SdlProcessId(kDeviceLineMgrProcess)); }
