// The cache process's handling of configuration changes: each notice is
// applied to the caches, and what the device/line manager, the
// registration manager, the query process or the manager must know of the
// changed object is passed on to them.

#include <algorithm>

#include "dbaccess/cache/CTIDbAccessTrace.h"
#include "dbaccess/cache/CacheNotices.h"
#include "signals/SignalsChangeNotify.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsDbRemoteDestinations.h"
#include "signals/SignalsZQStation.h"

using namespace dbaccess;

namespace {

constexpr const char* kRegManagerProcess = "CTIDeviceRegManager";

// A pkid or name of a notice as the caches key it.
CTIDB_PkID text(const auto& field) { return field.c_str(); }

bool isIntercomUsage(uint32_t usage) { return usage == kIntercomPatternUsage || usage == kIntercomLineUsage; }

DeviceLoginStatus emStatusOf(const CtiDBDeviceInfo& device)
{
    if (device.mDBEMProfilePkId.isEmpty()) return DeviceLoginStatus_Logout;
    return device.mDBLoginUserId.length() > 0 ? DeviceLoginStatus_Login : DeviceLoginStatus_LogoutWithProfile;
}

// A model's static information; CTI-capable when it is known and allows
// CTI control.
struct ModelInfo {
    std::string typeName;
    DBLTypeVtxClass vtxClass = VTX_CLASS_NOT_APPLICABLE;
    CTIDeviceSupportsFeature features = 0;
    bool ctiCapable = false;
};

ModelInfo modelInfo(const DbAccess& caches, DeviceType model, DBLTypeProduct product, CtiDeviceProtocolType protocol)
{
    ModelInfo m;
    m.ctiCapable = caches.GetDeviceStaticInfo(model, product, protocol, m.typeName, m.vtxClass, m.features) &&
                   supportsFeature(m.features, CTIControlled);
    return m;
}

SdlProcessId deviceLineMgr() { return SdlProcessId(kDeviceLineMgrProcess); }

}  // namespace

// ---- What several handlers send ---------------------------------------------------

void CTIDbAccess::sendDirDeviceChange(const CTIDB_PkID& userPkid, const CtiDbChangeInfo& change)
{
    if (mDbAccess.SubscriptionExistsForUserChangeNotification(userPkid)) sendUserDeviceChange(this, change);
}

void CTIDbAccess::sendRdConfigChange(const CCtiApiDeviceName& deviceName, uint32_t activeTransactionId,
                                     bool activeReset, uint32_t changeTransactionId)
{
    std::string pkid;
    std::vector<CtiRemoteDestinationData> destinations;
    if (!mDbAccess.ReadRDInfoByDeviceNameOrPkid(deviceName, pkid, destinations)) return;
    output(CtiDbRdConfigChangeNotify(deviceName, activeTransactionId, destinations, activeReset, changeTransactionId),
           deviceLineMgr());
}

void CTIDbAccess::sendIntercomLineChange(const CTIDB_PkID& devicePkid, bool added)
{
    CtiDbIntercomLineChangeNotify notice;
    notice.mDeviceName = mDbAccess.GetDeviceNameFromPkid(devicePkid).c_str();
    notice.mIntercomAdded = added;
    output(notice, deviceLineMgr());
}

// ---- Devices --------------------------------------------------------------------------

void CTIDbAccess::ready_CtiDbDeviceConfigurationChangeNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDbDeviceConfigurationChangeNotify&>(s);
    const ModelInfo model = modelInfo(mDbAccess, n.mDeviceType, n.mProduct, n.mProtocol);
    if (!model.ctiCapable) return;
    mDbAccess.UpdateDeviceInfo(n);
    n.mDeviceTypeName = model.typeName.c_str();
    n.mDeviceVTXClass = model.vtxClass;
    n.mSupportsFeature = model.features;
    n.mIpAddrMode = mDbAccess.GetIpAddressingMode(text(n.mCommonDeviceConfigPkid));
    if (mDbAccess.UpdateDeviceDNDOption(n)) sendDndOptionChanged(this, text(n.mDeviceName), n.mDNDOption);
    output(n, deviceLineMgr());
}

void CTIDbAccess::ready_CtiDeviceDeletedFromDbNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDeviceDeletedFromDbNotify&>(s);
    mDbAccess.DeleteDeviceFromCache(text(n.mDeviceName), text(n.mDevicePkid));
    output(n, deviceLineMgr());
}

void CTIDbAccess::ready_CtiDbDeviceDNDStatusChangeNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDbDeviceDNDStatusChangeNotify&>(s);
    mDbAccess.UpdateDeviceDNDStatus(n);
    output(n, deviceLineMgr());
}

void CTIDbAccess::ready_CtiDbDNDOptionChangeForProfileNotify(SdlSignal& s)
{
    if (mDbAccess.UpdateDeviceDNDOptionChangeForProfile(static_cast<CtiDbDNDOptionChangeForProfileNotify&>(s)))
        traceText(CtiTrace, Level::Detailed, "UpdateDeviceDNDOptionChangeForProfile is successfull");
}

void CTIDbAccess::ready_CtiDbChangeCDCChangedNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDbChangeCDCChangedNotify&>(s);
    traceDetailed([&](CtiLogStream& t) {
        t << "DbAccess::GetIpAddressingMode" << " signal ipAddrMode=" << static_cast<unsigned>(n.mIpAddrMode);
    });
    // The cached mode is compared before the cache takes the new one.
    if (mDbAccess.GetIpAddressingMode(text(n.mCDCPkid)) != n.mIpAddrMode) {
        traceText(CtiTrace, Level::Detailed, "ready_CtiDbChangeCDCChangedNotify");
        mDbAccess.sendIpAddressingModeChangeNotification(n);
    }
    mDbAccess.UpdateCommonDeviceConfig(n);
}

void CTIDbAccess::ready_CtiDbChangeCDCDeletedNotify(SdlSignal& s)
{
    mDbAccess.DeleteCommonDeviceConfig(static_cast<CtiDbChangeCDCDeletedNotify&>(s));
}

void CTIDbAccess::ready_CtiDbChangeCPCChangedNotify(SdlSignal& s)
{
    mDbAccess.UpdateCPC(static_cast<CtiDbChangeCPCChangedNotify&>(s));
}

void CTIDbAccess::ready_CtiDbRerouteCSSChangedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbRerouteCSSChangedNotify&>(s);
    mDbAccess.updateRerouteCSS(text(n.mDeviceName), text(n.mRerouteCSS));
}

void CTIDbAccess::ready_CtiDeviceEMLoginLogoutNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDeviceEMLoginLogoutNotify&>(s);
    CtiDBDeviceInfo& device = n.mDeviceInfo;
    const DeviceLoginStatus status = emStatusOf(device);
    if (device.mDBDeviceName.length() == 0)
        device.mDBDeviceName = mDbAccess.GetDeviceNameFromPkid(text(device.mDBpkID)).c_str();
    // A visiting phone is cached only while someone is logged in on it.
    if (device.mbDBIsVisitingDevice && status == DeviceLoginStatus_Logout) {
        mDbAccess.DeleteDeviceForEMCC(text(device.mDBpkID));
        CtiDeviceDeletedFromDbNotify deleted;
        deleted.mDeviceName = device.mDBDeviceName;
        deleted.mDevicePkid = device.mDBpkID;
        output(deleted, deviceLineMgr());
    }
    CtiDeviceEMLoginStatusChangeNotify login;
    login.mDeviceName = device.mDBDeviceName;
    login.mEMStatus = status;
    output(login, SdlProcessId(kRegManagerProcess));
    if (mDbAccess.UpdateLoggedInDeviceForEMLoginLogout(device, text(n.mUserPkid)))
        traceText(CtiTrace, Level::Error,
                  "CTIDbAccess::ready_CtiDeviceEMLoginLogoutNotify - Updated LoggedInDeviceList and sent DirDeviceChange "
                  "to corresponding users...");
}

// ---- Device pools and call-control groups ------------------------------------------------

void CTIDbAccess::ready_CtiDbChangeDevicePoolDeletedNotify(SdlSignal& s)
{
    mDbAccess.DeleteDevicePool(text(static_cast<const CtiDbChangeDevicePoolDeletedNotify&>(s).mDevicePoolPkid));
}

void CTIDbAccess::ready_CtiDbChangeDevicePoolUpdatedNotify(SdlSignal& s)
{
    mDbAccess.InsertOrUpdateDevicePool(static_cast<const CtiDbChangeDevicePoolUpdatedNotify&>(s));
}

void CTIDbAccess::ready_CtiDbChangeZQGroupDeletedNotify(SdlSignal& s)
{
    mDbAccess.DeleteZQGroup(text(static_cast<const CtiDbChangeZQGroupDeletedNotify&>(s).mZQGroupPkid));
}

void CTIDbAccess::ready_CtiDbChangeZQGroupMemberDeletedNotify(SdlSignal& s)
{
    mDbAccess.DeleteZQGroupMember(text(static_cast<const CtiDbChangeZQGroupMemberDeletedNotify&>(s).mZQGroupMemberPkid));
}

void CTIDbAccess::ready_CtiDbChangeZQGroupMemberAddedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeZQGroupMemberAddedNotify&>(s);
    mDbAccess.InsertZQGroupMember(text(n.mZQGroupMemberPkid), text(n.mZQGroupPkid), text(n.mZQPkid), n.mPriority,
                                  text(n.mNodeName), n.mNodeId);
}

void CTIDbAccess::ready_CtiDbADRChangedNotify(SdlSignal& s)
{
    mDbAccess.UpdateAppDialRulesCache(static_cast<const CtiDbADRChangedNotify&>(s).mADRInfoList);
}

// ---- Lines -------------------------------------------------------------------------------

void CTIDbAccess::ready_CtiDbLineInfoChangedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbLineInfoChangedNotify&>(s);
    const LineInfoChangedFlags& f = n.mLineInfoChangedFlags;
    const CTIDB_PkID line = text(n.mLinePkid);
    // The device/line manager hears of each change it keeps state for.
    auto forward = [&] { output(n, deviceLineMgr()); };
    if (f.mbCallFwdCSSChanged) {
        mDbAccess.UpdateCallFwdCSS(line, text(n.mLineCallFwdCSS));
        forward();
    }
    if (f.mbCallFwdsCSSChanged) {
        mDbAccess.UpdateCallFwdsCSS(line, text(n.mLineCallFwdsCSS));
        forward();
    }
    if (f.mbActivationPolicyChanged) {
        mDbAccess.UpdateActivationPolicy(line, static_cast<uint32_t>(n.mtkCFACSSActivationPolicy));
        forward();
    }
    if (f.mbSpeeddialChanged) mDbAccess.UpdateSpeeddial(line, n.mSpeeddial, n.mSpeeddialName, n.mSpeeddialUnicodeName);
    if (f.mbIComDefDevChanged) {
        mDbAccess.UpdateIntercomDefDev(line, text(n.mOldIComDefDevPkid), text(n.mNewIComDefDevPkid));
        forward();
    }
    if (f.mbLineAssociatedInfoChanged) mDbAccess.UpdateVMProfile(line, text(n.mVMProfilePkid));
    if (f.mbPickupGroupInfoChanged) mDbAccess.UpdatePGInfoForLine(line, n.mPickupGroupDN, n.mPickupGroupPartition);
    if (f.mbPartitionChanged) mDbAccess.UpdateLineParitionInfo(line, text(n.mPartitionPkid), text(n.mPartitionName));
    if (f.mbDevNumPlanChanged && mDbAccess.IsDevicePkidInCache(text(n.mDevicePkid))) {
        CtiDbSingleLineInfoFetchReq fetch;
        fetch.mDevicePkid = n.mDevicePkid;
        fetch.mDevNumPlanPkid = n.mDevNumPlanPkid;
        output(fetch, SdlProcessId(kQueryProcess));
    }
}

// A directory number's CTI restriction, on every cached line of it.
void CTIDbAccess::ready_CtiDbChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeNotify&>(s);
    if (n.mChangeNotifyType != DbChangeNotify_DNRestricted) return;
    mDbAccess.UpdateLineRestriction(text(n.szPkid), n.dnRestrict);
}

void CTIDbAccess::ready_CtiDbChangeLineAddedToDeviceNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeLineAddedToDeviceNotify&>(s);
    const CTIDB_PkID device = text(n.mDevicePkid);
    if (mDbAccess.AddLineToDevice(device, text(n.mDeviceNumPlanPkid), fullLineRecordFrom(n.mSingleLineInfo)) &&
        isIntercomUsage(n.mSingleLineInfo.mLineInfo.dnUsage))
        sendIntercomLineChange(device, true);
}

void CTIDbAccess::ready_CtiDbChangeLineRemovedFromDeviceNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeLineRemovedFromDeviceNotify&>(s);
    const CTIDB_PkID device = text(n.mDevicePkid);
    // The record is read while the line is still cached.
    CtiDBAccessLineInfo line;
    const bool found = mDbAccess.GetLineInfo(text(n.mDevNumPlanPkid), line);
    if (!mDbAccess.DeleteLineFromDevice(device, text(n.mDevNumPlanPkid))) return;
    if (!found)
        traceText(CtiTrace, Level::Detailed,
                  "ready_CtiDbChangeLineRemovedFromDeviceNotify Failed to get lineInfo of deleted Line");
    else if (isIntercomUsage(line.mDNUsage))
        sendIntercomLineChange(device, false);
}

void CTIDbAccess::ready_CtiDbChangeUpdateLineInfoForDeviceAddedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeUpdateLineInfoForDeviceAddedNotify&>(s);
    if (mDbAccess.UpdateLineInfoForDevice(text(n.mDevicePkid), n.mDeviceLineInfo, n.bEmDevice))
        traceText(CtiTrace, Level::Error,
                  "CTIDbAccess::ready_CtiDbChangeUpdateLineInfoForDeviceAddedNotify - Updated Line info successfully");
}

void CTIDbAccess::ready_CtiDbChangeLineRecordingInfoNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeLineRecordingInfoNotify&>(s);
    mDbAccess.UpdateRecordingInfoToLine(text(n.mDevNumPlanPkid), n.mRecordingFlag);
}

void CTIDbAccess::ready_CtiDbPartitionChangedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbPartitionChangedNotify&>(s);
    mDbAccess.UpdatePartitionToCache(text(n.mPartitionPkid), text(n.mPartition));
}

void CTIDbAccess::ready_CtiPickupGroupUpdatedFromDbNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiPickupGroupUpdatedFromDbNotify&>(s);
    mDbAccess.UpdatePickupGroupInfo(n.mOldDNorPath, n.mOldPartition, n.mNewDNorPath, n.mNewPartition);
}

void CTIDbAccess::ready_CtiDbPhoneTemplateChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbPhoneTemplateChangeNotify&>(s);
    const size_t count = std::min(static_cast<size_t>(std::max(n.mPhoneButtons, 0)), kCtiMaxTemplateButtons);
    std::vector<CtiDBAccessPhoneButtonInfo> buttons;
    for (size_t i = 0; i < count; ++i) {
        const CtiDBPhoneButtonInfo& b = n.mPhoneButtonInfo[i];
        buttons.push_back({text(b.mPBPkid), b.mPBIndex, b.mPBFeature, b.mPBLabel});
    }
    mDbAccess.UpdatePhoneTemplateInfo(text(n.mPhoneTemplatePkID), buttons.data(), buttons.size());
}

void CTIDbAccess::ready_CtiDbPhoneTemplateDeletedNotify(SdlSignal& s)
{
    mDbAccess.DeletePhoneTemplateInfo(text(static_cast<const CtiDbPhoneTemplateDeletedNotify&>(s).mPhoneTemplatePkID));
}

void CTIDbAccess::ready_CtiDbVMProfileInfoChangedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbVMProfileInfoChangedNotify&>(s);
    if (n.mbDeleteAction)
        mDbAccess.DeleteVMProfile(text(n.mVMProfilePkid));
    else
        mDbAccess.UpdateVMPilotForVMProfile(text(n.mVMProfilePkid), text(n.mVMPilotPkid), text(n.mVMPilotDir),
                                            n.mbDefault);
}

void CTIDbAccess::ready_CtiDbVMPilotInfoChangedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbVMPilotInfoChangedNotify&>(s);
    mDbAccess.UpdateVMPilot(text(n.mVMPilotPkid), text(n.mVMPilotDir));
}

// ---- Control lists and profiles ------------------------------------------------------------

void CTIDbAccess::ready_CtiDbChangeDeviceAddedToCtrlListNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeDeviceAddedToCtrlListNotify&>(s);
    const CTIDB_PkID user = text(n.mUserPkid);
    if (!mDbAccess.AddDeviceToCtrlList(text(n.mDevicePkid), n.mDeviceInfo, user, n.mDeviceUserLocale, text(n.mCDCPkid),
                                       text(n.mDevCPCPkid)))
        return;
    CtiDbChangeInfo change;
    change.mDevicePkid = n.mDevicePkid;
    change.mUserPkid = n.mUserPkid;
    change.mLoginUserId = mDbAccess.GetLoginUserIdFromPkid(user).c_str();
    change.mDeviceName = n.mDeviceInfo.mDBDeviceName;
    change.mChangeNotificationType = CtiAddDeviceNotification;
    sendDirDeviceChange(user, change);
}

void CTIDbAccess::ready_CtiDbChangeDeviceRemoveFromCtrlListNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeDeviceRemoveFromCtrlListNotify&>(s);
    const CTIDB_PkID device = text(n.mDevicePkid);
    const CTIDB_PkID user = text(n.mUserPkid);
    // The name is taken while the device is still listed.
    const CTIDB_DeviceName name = mDbAccess.GetDeviceNameFromPkid(device);
    if (!mDbAccess.DeleteDeviceFromCtrlList(device, user)) return;
    CtiDbChangeInfo change;
    change.mDevicePkid = n.mDevicePkid;
    change.mUserPkid = n.mUserPkid;
    change.mDeviceName = name.c_str();
    change.mLoginUserId = mDbAccess.GetLoginUserIdFromPkid(user).c_str();
    change.mChangeNotificationType = CtiDeAssociateDeviceNotification;
    sendDirDeviceChange(user, change);
}

void CTIDbAccess::ready_CtiDbChangeProfileAddedToCtrlListNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeProfileAddedToCtrlListNotify&>(s);
    mDbAccess.AddProfileToCtrlList(text(n.mProfilePkid), text(n.mProfileName), text(n.mUserPkid));
}

void CTIDbAccess::ready_CtiDbChangeProfileRemovedFromCtrlListNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeProfileRemovedFromCtrlListNotify&>(s);
    mDbAccess.DeleteProfileAndAssociatedDevicesFromCtrlList(text(n.mProfilePkid), text(n.mProfileName),
                                                            text(n.mUserPkid));
}

void CTIDbAccess::ready_CtiDbChangeProfileConfigurationChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeProfileConfigurationChangeNotify&>(s);
    mDbAccess.UpdateProfileInfo(text(n.mProfilePkid), text(n.mProfileName));
}

void CTIDbAccess::ready_CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeDeviceAddedByProfileAddedToCtrlListNotify&>(s);
    mDbAccess.AddDeviceToProfileLoggedInDeviceList(text(n.mUserPkid), text(n.mProfilePkid), n.mDeviceInfoLite);
}

// ---- Users -----------------------------------------------------------------------------------

void CTIDbAccess::ready_CtiDbChangeUserIdChangedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeUserIdChangedNotify&>(s);
    mDbAccess.UpdateUserIdToCache(text(n.mUserPkid), n.mbEndUser, loginIdOf(n.mOldUserId), loginIdOf(n.mNewUserId));
}

void CTIDbAccess::ready_CtiDbChangeUserRemovedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeUserRemovedNotify&>(s);
    const CTIDB_PkID user = text(n.mUserPkid);
    if (!mDbAccess.DeleteUserFromCache(user)) return;
    CtiDbChangeInfo change;
    change.mUserPkid = n.mUserPkid;
    change.mLoginUserId = n.mUserId;
    change.mChangeNotificationType = CtiUserDeleteNotification;
    sendDirDeviceChange(user, change);
}

void CTIDbAccess::ready_DbCtiUserChangeNotify(SdlSignal& s)
{
    const auto& n = static_cast<const DbCtiUserChangeNotify&>(s);
    for (uint32_t i = 0; i < n.validCount(); ++i) {
        CTIDB_UserSettings settings = n.mUserSettings[i];
        settings.mbEndUser = n.mbEndUser;
        mDbAccess.UpdateUserToCache(text(settings.mPkid), n.mbEndUser, settings);
    }
    output(n, SdlProcessId(kManagerProcess));
}

void CTIDbAccess::ready_ProviderSubscriptionRegNotify(SdlSignal& s)
{
    mDbAccess.AddUserSubscriptionForChangeNotification(loginIdOf(static_cast<const ProviderSubscriptionRegNotify&>(s).mUserId));
}

void CTIDbAccess::ready_ProviderSubscriptionUnRegNotify(SdlSignal& s)
{
    mDbAccess.RemoveUserSubscriptionForChangeNotification(
        loginIdOf(static_cast<const ProviderSubscriptionUnRegNotify&>(s).mUserId));
}

// ---- Remote destinations -------------------------------------------------------------------------

void CTIDbAccess::ready_CtiDbFetchDeviceRdInfoEvent(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbFetchDeviceRdInfoEvent&>(s);
    if (mDbAccess.AddRemoteDestinationInfoForDevice(text(n.mDevicePkid), n.mDbFetchDeviceRdInfoEvMsg.mRdInfo))
        traceText(CtiTrace, Level::Detailed, "CTIDbAccess::ready_CtiDbFetchDeviceRdInfoEvent - Updated Rd info successfully");
}

void CTIDbAccess::ready_CtiDbChangeUpdateRdInfoForDeviceAddedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeUpdateRdInfoForDeviceAddedNotify&>(s);
    if (mDbAccess.AddRemoteDestinationInfoForDevice(text(n.mDevicePkid), n.mRdInfo))
        traceText(CtiTrace, Level::Detailed,
                  "CTIDbAccess::ready_CtiDbChangeUpdateRdInfoForDeviceAddedNotify - Updated Remote Destination info "
                  "successfully");
}

void CTIDbAccess::ready_CtiDbRdInfoChangedNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbRdInfoChangedNotify&>(s);
    const RdInfoChangedFlags& f = n.mRdInfoChangedFlags;
    const CTIDB_PkID rd = text(n.mRdPkid);
    const CTIDB_RemoteDestinationName name = static_cast<const wchar_t*>(n.mRemoteDestinationName);
    traceText(CtiTrace, Level::Detailed, "CTIDbAccess::ready_CtiDbRdInfoChangeNotfy");
    if (f.mbRdNameChanged) mDbAccess.UpdateRdName(rd, name);
    if (f.mbRdDestinationNumberChanged) mDbAccess.UpdateRemoteDestinationNumber(rd, text(n.mRemoteDestinationNumber));
    if (f.mbIsActiveRdChanged) mDbAccess.UpdateActiveRd(rd, n.mIsActiveRd);
    // A destination without its number yet is nothing the manager can use.
    bool added = false;
    if (f.mbRemoteDestinationInfoAdded) {
        mDbAccess.AddRemoteDestinationInformation(text(n.mDevicePkid), rd, name);
    } else if (f.mbRemoteDestinationDynamicInfoAdded) {
        mDbAccess.AddRemoteDestinationDynamicInformation(rd, text(n.mRdDPkid), n.mIsActiveRd,
                                                         text(n.mRemoteDestinationNumber));
        added = n.mRemoteDestinationNumber.length() > 0;
    }
    CTIDB_PkID device = text(n.mDevicePkid);
    if (device.empty() && !mDbAccess.GetDevicePkidFromRdPkid(device, rd)) device.clear();
    CCtiApiDeviceName deviceName;
    deviceName = mDbAccess.GetDeviceNameFromPkid(device).c_str();
    if (f.mbRdNameChanged || f.mbRdDestinationNumberChanged || f.mbIsActiveRdChanged || f.mbTransactionIdChanged || added)
        sendRdConfigChange(deviceName, n.mActiveRdTransactionIDinDB, n.mIsActiveRdResetChangeNotification,
                           n.mTransactionIDfromDBCN);
}

void CTIDbAccess::ready_CtiDbChangeRdRemovedFromDeviceNotify(SdlSignal& s)
{
    const auto& n = static_cast<const CtiDbChangeRdRemovedFromDeviceNotify&>(s);
    const CTIDB_PkID device = text(n.mDevicePkid);
    traceText(CtiTrace, Level::Detailed, "ready_CtiDbChangeRdRemovedFromDeviceNotify");
    mDbAccess.DeleteRdFromDevice(device, text(n.mRdPkid));
    CCtiApiDeviceName deviceName;
    deviceName = mDbAccess.GetDeviceNameFromPkid(device).c_str();
    sendRdConfigChange(deviceName, n.mActiveRdTransactionIDinDB, false, 0);
}

// ---- Device and line data fetched by the query process ----------------------------------------------

void CTIDbAccess::ready_CtiDeviceLineInfoUpdateCacheNotify(SdlSignal& s)
{
    auto& n = static_cast<CtiDeviceLineInfoUpdateCacheNotify&>(s);
    const int32_t mask = n.mEventContentMask;
    traceDetailed([&](CtiLogStream& t) {
        t << "CTIDbAccess::ready_CtiDeviceLineInfoUpdateCacheNotify - eventbitmask " << mask << " devinfo "
          << (mask & CtiCacheContent_DeviceRecord) << " emloginlogout " << (mask & CtiCacheContent_EMLines)
          << " lineinfo " << (mask & CtiCacheContent_Lines);
    });
    // The device is stored before its lines.
    if (mask & CtiCacheContent_DeviceRecord) {
        switch (n.mReason) {
        case CtiAddToCache_EMLoginLogout:
            updateDbCacheForEMDevice(n);
            break;
        case CtiAddToCache_AcquiredByApplication:
            updateDbCacheForAppAcquiredDevice(n);
            break;
        case CtiAddToCache_AddedToControlList:
            updateDbCacheForDeviceAddedToCtrlList(n);
            break;
        default:
            break;
        }
    }
    const CTIDB_PkID device = text(n.mDevicePkid);
    const CtiDbFetchDeviceLineInfoEventMsg& lines = n.varDbFetchDeviceLineInfoEvMsg;
    if ((mask & CtiCacheContent_Lines) &&
        mDbAccess.UpdateLineInfoForDevice(device, lines.mLineInfo, lines.mbFetchProfileLines))
        traceText(CtiTrace, Level::Error,
                  "CTIDbAccess::ready_CtiDeviceLineInfoUpdateCacheNotify - Updated Line info successfully");
    if ((mask & CtiCacheContent_EMLines) &&
        mDbAccess.UpdateDeviceProfileLinesForEMLoginLogout(device, lines.mLineInfo, lines.mLineInfoSentSoFar))
        traceText(CtiTrace, Level::Error,
                  "CTIDbAccess::ready_CtiDeviceLineInfoUpdateCacheNotify - Updated EM LoginLogout profile Line info "
                  "successfully");
}

void CTIDbAccess::updateDbCacheForEMDevice(CtiDeviceLineInfoUpdateCacheNotify& notice)
{
    CtiDBDeviceInfo& device = notice.mDeviceInfo;
    if (device.mDBDeviceName.length() == 0) {
        device.mDBDeviceName = mDbAccess.GetDeviceNameFromPkid(text(notice.mDevicePkid)).c_str();
        traceDetailed([&](CtiLogStream& t) {
            t << "ready_CtiDeviceLineInfoUpdateCacheNotify" << " Updated DeviceName=" << device.mDBDeviceName.c_str();
        });
    }
    mDbAccess.UpdateDeviceLineInfoForEMLoginLogout(notice);
}

void CTIDbAccess::updateDbCacheForAppAcquiredDevice(const CtiDeviceLineInfoUpdateCacheNotify& notice)
{
    const CtiDBDeviceInfo& device = notice.mDeviceInfo;
    if (!modelInfo(mDbAccess, device.mDBDeviceType, device.mProduct, device.mProtocol).ctiCapable) return;
    if (mDbAccess.AddDeviceToCache(text(device.mDBpkID), device, notice.mDeviceLocale,
                                   text(notice.mCommonDevConfigPkid), text(notice.mCommonPhoneConfigPkid)))
        traceText(CtiTrace, Level::Error,
                  "CTIDbAccess::ready_CtiDeviceLineInfoUpdateCacheNotify - Added DeviceToCache successfully "
                  "(appAcquired)");
}

void CTIDbAccess::updateDbCacheForDeviceAddedToCtrlList(const CtiDeviceLineInfoUpdateCacheNotify& notice)
{
    if (mDbAccess.AddDeviceToCache(text(notice.mDevicePkid), notice.mDeviceInfo, notice.mDeviceLocale,
                                   text(notice.mCommonDevConfigPkid), text(notice.mCommonPhoneConfigPkid)))
        traceText(CtiTrace, Level::Error,
                  "CTIDbAccess::ready_CtiDeviceLineInfoUpdateCacheNotify - Added DeviceToCache successfully");
}
