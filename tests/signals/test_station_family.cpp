// Station family: every registered class in one table (its name and kind,
// creation by name, trace flag, priority, size, copy, round trip and buffer
// dump), checked against the family's registration table.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <typeinfo>

#include "Sdl/link/SdlLinkFamilies.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationMedia.h"
#include "signals/SignalsZQStationNotify.h"
#include "tests/signals/SignalTestBytes.h"
#include "tests/signals/StationFamilyCases.h"

namespace {

std::string bufferDump(const SdlSignal& s)
{
    std::vector<char> area(16384);
    SdlDumpDataBuffer b(area.data(), area.size());
    s.dumpData(b);
    return std::string(b.text());
}
template <class R>
std::string recordText(const R& r)
{
    std::vector<char> area(4096);
    SdlDumpDataBuffer b(area.data(), area.size());
    r.dumpData(b);
    return std::string(b.text());
}

const CCtiApiDeviceHandle kDh(1, 2);
const CCtiApiLineHandle kLh(3, 4);
const CCtiApiCallHandle kCh(1, 5);
const CCtiApiGlobalCallHandle kGch(1, 77);
const SdlProcessId kPid(1, 200, 5, 2);
const SdlProcessId kStation(1, 100, 9, 1);
const unsigned char kFe80[16] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
const std::string kZeros33(33, '0');

void fillTransmissionish(CtiStartTransmissionEventSigs& e)
{
    e.deviceHandle = kDh;
    e.callHandle = CCtiApiCallHandle(3, 4);
    e.remoteIpAddr = 10;
    e.remoteRtpPortNumber = 5000;
    e.millisecondPacketSize = 20;
    e.compressionType = 4;
    e.qualifierOut.precedenceValue = 1;
    e.qualifierOut.ssValue = 1;
    e.qualifierOut.maxFramesPerPacket = 2;
    e.mediaConnectionType = 1;
}

CTIVideoInfo stream(unsigned keyTx, unsigned keyRx, unsigned saltTx, unsigned saltRx)
{
    CTIVideoInfo v;
    v.mStreamId = 1;
    v.mMediaType = CCtiApiMediaType_Main_Video;
    v.mbKeyInfoPresent = true;
    const unsigned char k[32] = {0x5a};
    v.mMultiMediaEncryptionKeyInfo.mKeyDataTx.set(k, keyTx);
    v.mMultiMediaEncryptionKeyInfo.mKeyDataRx.set(k, keyRx);
    v.mMultiMediaEncryptionKeyInfo.mSaltDataTx.set(k, saltTx);
    v.mMultiMediaEncryptionKeyInfo.mSaltDataRx.set(k, saltRx);
    return v;
}

CtiDeviceSoftkeyPressedEventSigs softkeyEvent()
{
    CtiDeviceSoftkeyPressedEventSigs e;
    e.softkeyID = 5;
    e.applicationID = 9;
    e.deviceHandle = kDh;
    e.globalCallHandle = kGch;
    e.callHandle = kCh;
    e.callState = CtiConnectedState;
    e.callingPartyInfo.dn = "1000";
    e.calledPartyNameInfo.displayName = "Desk";
    return e;
}
std::string softkeyText()
{
    const CtiDeviceSoftkeyPressedEventSigs e = softkeyEvent();
    return " softkeyID=5 applicationID=9 DH=1|2 CH=1|5 GCH=1|77 CallState=8 callingPartyInfo=" +
           recordText(e.callingPartyInfo) + " callingPartyNameInfo=" + recordText(e.callingPartyNameInfo) +
           " GlobalizedCgPn= calledPartyInfo=" + recordText(e.calledPartyInfo) + " calledPartyNameInfo=" +
           recordText(e.calledPartyNameInfo) + " originalCalledPartyInfo=" + recordText(e.originalCalledPartyInfo) +
           " originalCalledPartyNameInfo=" + recordText(e.originalCalledPartyNameInfo) + " lastRedirectingNumberInfo=" +
           recordText(e.lastRedirectingNumberInfo) + " lastRedirectingPartyNameInfo=" +
           recordText(e.lastRedirectingPartyNameInfo);
}

std::vector<StationCase> provisionCases()
{
    return {
        row<CtiCcNodeIdChangedNotify>("CtiCcNodeIdChangedNotify", 160, 160,
            [](auto& s) { s.mCallHandle = kCh; s.mLineHandle = kLh; s.mCcNodeId = 5; }, " LH=3|4 CH=1|5 CcNodeId=5"),
        row<CtiStationShutdownNotify>("CtiStationShutdownNotify", 288, 288,
            [](auto& s) { s.mDeviceName = "SEP1"; s.mDLMNodeId = 3; s.mDeviceHandle = kDh; }, "deviceName=SEP1 DLMNodeId=3 DH=1|2"),
        row<CtiLoginUserIdNotify>("CtiLoginUserIdNotify", 808, 808,
            [](auto& s) { s.mDeviceType = 7; s.mDeviceName = "SEP1"; s.mLoginUserId = L"jo"; s.mDbDeviceId = 9;
                          s.mReason = CtiLoginUserIdNotifyReason_DeviceRegistered; },
            "deviceType=7 deviceName=SEP1 deviceId=9 loginUserId=jo reason=1"),
        row<StationDeviceNotificationRegReq>("StationDeviceNotificationRegReq", 276, 276,
            [](auto& s) { s.mDeviceName = "SEP1"; }, "DeviceName=SEP1"),
        row<StationDeviceNotificationUnRegReq>("StationDeviceNotificationUnRegReq", 276, 276,
            [](auto& s) { s.mDeviceName = "SEP1"; }, "DeviceName=SEP1"),
        row<StationDeviceNotificationRegResp>("StationDeviceNotificationRegResp", 280, 280,
            [](auto& s) { s.mDeviceName = "SEP1"; s.mSecond = 4; }, "DeviceName=SEP1"),
        row<StationDeviceNotificationUnRegResp>("StationDeviceNotificationUnRegResp", 280, 280,
            [](auto& s) { s.mDeviceName = "SEP1"; s.mSecond = 4; }, "DeviceName=SEP1"),
        row<UserLoginNotificationRegReq>("UserLoginNotificationRegReq", 660, 660,
            [](auto& s) { s.mLoginUserId = L"jo"; }, "login userId=jo"),
        row<UserLoginNotificationUnRegReq>("UserLoginNotificationUnRegReq", 660, 660,
            [](auto& s) { s.mLoginUserId = L"jo"; }, "login userId=jo"),
        row<UserLoginNotificationRegResp>("UserLoginNotificationRegResp", 664, 664,
            [](auto& s) { s.mLoginUserId = L"jo"; s.mResult = UserLoginNotificationReg_AlreadyRegistered; },
            "login userId=jo result=1"),
        row<UserLoginNotificationUnRegResp>("UserLoginNotificationUnRegResp", 664, 664,
            [](auto& s) { s.mLoginUserId = L"jo"; }, "login userId=jo result=0"),
        row<CtiClearSubscriptions>("CtiClearSubscriptions", 160, 160, [](auto& s) { s.mCtiHandlerPid = kPid; }, ""),
        row<CtiRegisterParkDNMonitorReq>("CtiRegisterParkDNMonitorReq", 300, 300,
            [](auto& s) { s.mAsyncResp = 3; s.mParkDNToMonitor = "7000"; s.mParkPartition = "P"; s.mLineHandle = kLh; },
            "AsyncResponse=3 mParkDNToMonitor=7000 Partition=P LH=3|4"),
        row<CtiUnRegisterParkDNMonitorReq>("CtiUnRegisterParkDNMonitorReq", 172, 172,
            [](auto& s) { s.mAsyncResp = 3; s.mLineHandle = kLh; }, "AsyncResponse=3 LH=3|4"),
        row<CtiRequestTimerCleanupReq>("CtiRequestTimerCleanupReq", 172, 172,
            [](auto& s) { s.mAsyncResp = 7; s.mCtiInterface = kPid; s.mLineHandle = kLh; }, "AsyncResponse=7 LH=3|4"),
        row<CtiRestartNCATimerReq>("CtiRestartNCATimerReq", 180, 180,
            [](auto& s) { s = CtiRestartNCATimerReq(kPid, 9, kLh, kCh); }, " CH=1|5 LH=3|4 mSsKey = 9"),
        row<CtiRestartNCATimerRes>("CtiRestartNCATimerRes", 164, 164,
            [](auto& s) { s.mLineHandle = kLh; s.mSsKey = 9; s.mCallHandle = kCh; s.mResult = 0x8CCC0001; },
            " LH=3|4 CH=1|5 mSsKey = 9 mResult=0x8ccc0001"),
        row<CtiSetupWaitReq>("CtiSetupWaitReq", 152, 152,
            [](auto& s) { s.mCtiData.ctiActive = true; s.mCtiData.farEndDeviceType = CTI_IN_CLUSTER; s.mCtiData.dorvaneId = 2; }, ""),
        nameOnly<CtiLinePlayDTMFTimer>("CtiLinePlayDTMFTimer"),
        nameOnly<CtiLineStopToneTimer>("CtiLineStopToneTimer"),
        nameOnly<CtiRingTimer>("CtiRingTimer"),
        nameOnly<CtiWaitForSetupResponseTimer>("CtiWaitForSetupResponseTimer"),
        nameOnly<CtiTransferResponseTimer>("CtiTransferResponseTimer"),
        nameOnly<CtiCommandResponseTimer>("CtiCommandResponseTimer"),
        nameOnly<CtiNewCallAcceptTimer>("CtiNewCallAcceptTimer"),
        nameOnly<CheckDeviceOwnerAliveTimeout>("CheckDeviceOwnerAliveTimeout"),
    };
}

std::vector<StationCase> deviceCases()
{
    return {
        row<CtiDeviceOpenDeviceReq>("CtiDeviceOpenDeviceReq", 1310, 1310,
            [](auto& s) { s.mAsyncResp = 7; s.mDeviceHandle = kDh; s.mDeviceName = "SEP1"; s.mFilterBitmap.set(0);
                          s.mApplicationIdListCount = 2; s.mApplicationIdList[0] = 7; s.mApplicationIdList[1] = 8;
                          s.mIsCTIC = true; s.mAppIPAddress.ipv4 = 0x0100007F; },
            "AsyncResponse=7 DH=1|2 Name=SEP1 Type=0 VtxClass=0 TerminateMedia=0 RequestType=0 RtpDestination0|0"
            " ApplnIpAddrMode=0 Filter Bitmap=" + kZeros33 + "1 AppLoginUserId= AppIPAddr=  ipAddrType=0 ipv4=127.0.0.1"
            " ApplicationIDListCount = 2 ApplicationIds are 7, 8,  mSoftKeyApplicationID = 0 ProviderIDListCount = 0"
            " ProviderIds are  IsCTIConnectionTLS = T"),
        row<CtiDeviceOpenDeviceRes>("CtiDeviceOpenDeviceRes", 352, 352,
            [](auto& s) { s.mAsyncResp = 5; s.mDeviceHandle = kDh; s.mDeviceName = "SEP1"; s.mDeviceType = 7;
                          s.mStationPid = kStation; s.mOpenResult = 0x8CCC0004; s.mEncodingType = 2;
                          s.mRequestType = DEVICE_REGISTER_REQUEST; s.mDSSDeviceState = 3; },
            " mAsyncResponse = 5 DH=1|2 Name=SEP1 Type=7 StationPid=(1,100,9,1) mOpenResult=0x8ccc0004 mEncodingType=2"
            " mRequestType=1 mDSSDeviceState = 3"),
        row<CtiDeviceCloseDeviceReq>("CtiDeviceCloseDeviceReq", 204, 204,
            [](auto& s) { s.mAsyncResp = 6; s.mDeviceHandle = kDh; s.mbCloseImmediate = false; },
            " mAsyncResponse = 6 DH=1|2 CloseImmediate = F"),
        row<CtiDeviceCloseDeviceRes>("CtiDeviceCloseDeviceRes", 160, 160,
            [](auto& s) { s.mAsyncResp = 6; s.mDeviceHandle = kDh; s.mTerminateProcess = true; s.mCloseResult = 0x8CCC0004; },
            " mAsyncResponse = 6 DH=1|2 Result=0x8ccc0004 TerminateProcess=T"),
        row<CtiDeviceCloseNotify>("CtiDeviceCloseNotify", 156, 156,
            [](auto& s) { s.deviceHandle = kDh; s.closeReason = 3; s.bSingle = true; }, " DH=1|2 Reason=3"),
        row<CtiResetDeviceCloseNotify>("CtiResetDeviceCloseNotify", 152, 152,
            [](auto& s) { s.mDeviceHandle = kDh; s.mCloseReason = 2; }, " DH=1|2 Reason=2"),
        row<CtiCleanupHandlesReq>("CtiCleanupHandlesReq", 148, 148, [](auto& s) { s.mDeviceHandle = kDh; }, " DH=1|2"),
        row<CheckDeviceOwnerAliveReq>("CheckDeviceOwnerAliveReq", 1272, 1272,
            [](auto& s) { s.mMediaTerminatingDeviceHandle = kDh; s.mbOpenRequest = true; s.mPendingReqParams.asyncResp = -2;
                          s.mPendingReqParams.deviceName = "SEP1"; s.mPendingReqParams.deviceHandle = CCtiApiDeviceHandle(5, 6);
                          s.mPendingReqParams.ctiInterface = SdlProcessId(3, 200, 4, 1); },
            "mDeviceName=SEP1 DH=1|2 mReturnDeviceHandle=5,6 mReturnCtiInterface.nodeId=3 mbOpenRequest=T mAsyncResponse=-2"),
        row<CheckDeviceOwnerAliveRes>("CheckDeviceOwnerAliveRes", 1272, 1272,
            [](auto& s) { s.mMediaTerminatingDeviceHandle = kDh; s.mPendingReqParams.deviceName = "SEP1"; },
            "mDeviceName=SEP1 DH=1|2 mReturnDeviceHandle=0,0 mReturnCtiInterface.nodeId=0 mbOpenRequest=F mAsyncResponse=0"),
        row<CtiDeviceRegisterNotify>("CtiDeviceRegisterNotify", 1004, 1004,
            [](auto& s) { s.deviceName = "SEP1"; s.deviceType = 7; s.dbDeviceId = 9; s.loginUserId = L"jo";
                          s.mProfilePkid = "pk"; s.StationPid = kStation; s.mEncodingType = 2; s.mDeviceLocale = 1;
                          s.mProtocol = 2; s.mAltScript = "ja"; s.mTransport = 3; s.mOutboundCallRollOverMode = 1;
                          s.mIPv4Addr = 100; s.mIPv6Addr.set(kFe80, 16); s.mAppDeviceCapability = 4;
                          s.mUserDeviceCapability = 5; s.mCTIHandlerPid = kPid; },
            "deviceName=SEP1 deviceType=7 deviceId=9 bHotelingAllowed=F loginUserId=jo Profile=pk StationPid(1,100,9,1)"
            " MediaTerminationType=5 Encoding=2 Locale=1 Protocol=2 Alt Script=ja Transport=3 Rollover=1 BIB=F DNDOption=0"
            " IPv4=100 IPv6=fe80::1 ActiveIpAddrMode=3 AppPolicy=4 UserPolicy=5"),
        row<CtiDeviceUnRegisterNotify>("CtiDeviceUnRegisterNotify", 904, 904,
            [](auto& s) { s.deviceName = "SEP1"; s.deviceType = 7; s.dbDeviceId = 9; s.bHotelingAllowed = true;
                          s.mOutboundCallRollOverMode = 1; s.mbBIBEnabled = true; s.loginUserId = L"jo"; s.mProfilePkid = "pk";
                          s.unRegisterReason = CtiDeviceUnRegisterReason_Reset; s.mDNDOption = 2; s.mStationPid = kStation;
                          s.mLoginStatus = DeviceLoginStatus_Logout; },
            "deviceName=SEP1 deviceType=7 deviceId=9 bHotelingAllowed=T Rollover=1 BIB=T loginUserId=jo Profile=pk"
            " unRegisterReason=1 DNDOption=2"),
        row<CtiUpdateDeviceRegisterInfoNotify>("CtiUpdateDeviceRegisterInfoNotify", 328, 328,
            [](auto& s) { s.deviceName = "SEP1"; s.mStationPid = kStation; s.mIPv4Addr = 100; s.mIPv6Addr.set(kFe80, 16);
                          s.mActiveIpAddrMode = DeviceIpAddrMode_ipv6; },
            "deviceName=SEP1 StationPid(1,100,9,1) IPv4=100 IPv6=fe80::1 ActiveIpAddrMode=1"),
        row<CtiDeviceStateNotify>("CtiDeviceStateNotify", 520, 520,
            [](auto& s) { s.deviceHandle = kDh; s.deviceState.eventId = CtiDeviceState_DisplayChanged;
                          s.deviceState.displayChange = "Hi"; s.deviceState.unicodeDisplayChange = L"Hi"; },
            " DH=1|2"),
        row<CtiDeviceUnRegisterReq>("CtiDeviceUnRegisterReq", 148, 148, [](auto& s) { s.mDeviceHandle = kDh; }, " DH=1|2"),
        row<CtiDeviceResetReq>("CtiDeviceResetReq", 168, 168,
            [](auto& s) { s.deviceHandle = kDh; s.mCtiInterface = kPid; }, " DH=1|2"),
        row<StationRegisterCTIDeviceReq>("StationRegisterCTIDeviceReq", 620, 620,
            [](auto& s) { s.mDeviceName = "SEP1"; s.mDeviceType = 7; s.mVtxClass = 1; s.mTerminateMedia = 2;
                          s.mRtpDestination = {10, 5000}; s.mbTLSConnection = true; s.mAppIPAddress.ipv4 = 0x0100007F; },
            "Name=SEP1 Type=7 VtxClass=1 TerminateMedia=2 RtpDestination10|5000TLSConn=TAppIPAddress:  ipAddrType=0"
            " ipv4=127.0.0.1 IpAddrMode=0"),
        row<StationRegisterCTIDeviceRes>("StationRegisterCTIDeviceRes", 300, 300,
            [](auto& s) { s.mDeviceName = "SEP1"; s.mStationPid = kStation; s.mResult = 0x8CCC0001; },
            "Name=SEP1 StationPid=(1,100,9,1) mResult=0x8ccc0001"),
        row<CtiEnableReq>("CtiEnableReq", 1129, 1129,
            [](auto& s) { s.mDataCount = 2; s.mEnableReqData[0].mLineHandle = kLh; s.mEnableReqData[1].mLineHandle = CCtiApiLineHandle(3, 5);
                          s.mEnableReqData[0].mLineFilter.set(48); s.mbConsultWithoutMedia = true;
                          s.mMediaTerminationType = 1; s.uu.info.bytes = "ab"; },
            " mDataCount=2 LH=3|4 LH=3|5 mbMore=T bConsultWithoutMedia=T mediaTerm=1"),
        row<CtiEnableRes>("CtiEnableRes", 184, 184,
            [](auto& s) { s.callHandle = kCh; s.callState = CtiConnectedState; s.mLineHandle = kLh; s.mCtiInterface = kPid; s.mLine = 2; },
            " CH=1|5 CallState=8 LH=3|4 Line=2"),
        row<CtiUpdateDeviceFilterBitmapReq>("CtiUpdateDeviceFilterBitmapReq", 210, 210,
            [](auto& s) { s.mAsyncResp = 3; s.mDeviceHandle = kDh; s.mDeviceFilterBitmap.set(0); s.mDeviceFilterBitmap.set(33); },
            "AsyncResponse=3 DH=1|2 mDeviceFilterBitmap=1" + std::string(32, '0') + "1"),
        row<CtiUpdateDeviceFilterBitmapRes>("CtiUpdateDeviceFilterBitmapRes", 194, 194,
            [](auto& s) { s.mAsyncResp = 3; s.mResult = 0x8CCC0004; s.mDeviceFilterBitmap.set(5); },
            "AsyncResponse=3 Result=0x8ccc0004"),
        row<CtiDeviceUpdateDeviceReq>("CtiDeviceUpdateDeviceReq", 714, 714,
            [](auto& s) { s.mAsyncResp = 7; s.mDeviceHandle = kDh; s.mDeviceName = "SEP1"; s.mRequestTimeout = 500;
                          s.mFilterBitmap.set(33); s.mApplicationIdListCount = 1; s.mApplicationIdList[0] = 9; s.mMediaCaps.capCount = 2; },
            "AsyncResponse = 7 DH=1|2 Name=SEP1 Type=0 VtxClass=0 TerminateMedia=0 RtpDestination0|0 MediaCapCount=2"
            " Filter Bitmap=1" + kZeros33 + "Timeout=500 ApplnIpAddrMode=0 ApplicationIDListCount = 1 ApplicationIds are 9, "
            " ProviderIDListCount = 0 ProviderIds are "),
        row<CtiDeviceUpdateDeviceRes>("CtiDeviceUpdateDeviceRes", 320, 320,
            [](auto& s) { s.mAsyncResp = -3; s.mStationPid = kStation; s.mDeviceHandle = kDh; s.mDeviceName = "SEP1";
                          s.mDeviceType = 7; s.mOpenResult = 0x8CCC0001; },
            "AsyncResponse = -3 DH=1|2 Name=SEP1 Type=7 StationPid=(1,100,9,1) Result=0x8ccc0001"),
        row<CtiUpdateDeviceMultiMediaCapabilityInfoNotify>("CtiUpdateDeviceMultiMediaCapabilityNotifyInfo", 284, 284,
            [](auto& s) { s.mInfo.deviceName = "SEP1"; s.mInfo.mVideoCapability = 3; }, "deviceName=SEP1 VideoCapability=3"),
        row<CtiQLMXChangeNotify>("CtiQLMXChangeNotify", 412, 412,
            [](auto& s) { s.mInstanceId = "i1"; s.mDbModificationType = CtiDbModification_Update; s.mUserState = UserState_CertCompromised; },
            "InstanceId: i1 | mDbModificationType: 2 | mUserState: 3"),
        row<CtiDbChangeNotify>("CtiDbChangeNotify", 196, 196,
            [](auto& s) { s.szPkid = "pk"; s.dnRestrict = true; s.mChangeNotifyType = DbChangeNotify_DNRestricted; },
            "mChangeNotifyType=2"),
    };
}

std::vector<StationCase> requestCases()
{
    return {
        row<CtiDeviceDisplayStringReq>("CtiDeviceDisplayStringReq", 492, 492,
            [](auto& s) { s.mAsyncResp = 3; s.mDeviceHandle = kDh; s.mDisplayTimeout = 10; s.mUnicodeDisplayString = L"Hi";
                          s.mDisplayString = "Hi"; },
            " AsyncResponse=3 DH=1|2 DispString=Hi unicodeDisplayString=Hi DisplayTimeout=10"),
        row<CtiDeviceDisplayStringRes>("CtiDeviceDisplayStringRes", 156, 156,
            [](auto& s) { s.mAsyncResp = 3; s.mDeviceHandle = kDh; s.mResult = 0x8CCC0099; }, " AsyncResponse=3 DH=1|2 Result=0x8ccc0099"),
        row<CtiSetLampReq>("CtiSetLampReq", 164, 164,
            [](auto& s) { s.mDeviceStimulus = 1; s.mLampMode = 2; s.mDeviceHandle = kDh; s.mStimulusInstance = 1; s.mAsyncResp = 8; },
            "AsyncResponse=8 DH=1|2 DeviceStimulus=1 LampMode=2"),
        row<CtiSetLampRes>("CtiSetLampRes", 156, 156,
            [](auto& s) { s.mAsyncResp = 8; s.mDeviceHandle = kDh; }, " AsyncResponse=8 DH=1|2 Result=0x0"),
        row<CtiDeviceEnableSoftKeyReq>("CtiDeviceEnableSoftKeyReq", 156, 156,
            [](auto& s) { s.mAsyncResp = 4; s.mDeviceHandle = kDh; s.mApplicationID = 9; }, "AsyncResponse=4 DH=1|2 AppID=9"),
        row<CtiDeviceDisableSoftKeyReq>("CtiDeviceDisableSoftKeyReq", 156, 156,
            [](auto& s) { s.mAsyncResp = 4; s.mDeviceHandle = kDh; s.mApplicationID = 9; }, "AsyncResponse=4 DH=1|2 AppID=9"),
        row<CtiDeviceEnableSoftKeyRes>("CtiDeviceEnableSoftKeyRes", 156, 156,
            [](auto& s) { s.mAsyncResp = 4; s.mDeviceHandle = kDh; s.mResult = 12; }, "AsyncResponse=4 DH=1|2 Result=12"),
        row<CtiDeviceDisableSoftKeyRes>("CtiDeviceDisableSoftKeyRes", 156, 156,
            [](auto& s) { s.mAsyncResp = 4; s.mDeviceHandle = kDh; s.mResult = 12; }, "AsyncResponse=4 DH=1|2 Result=12"),
        row<CtiDeviceDataPassThroughReq>("CtiDeviceDataPassThroughReq", 177, 185,
            [](auto& s) { s.mAsyncResp = 2; s.mMediaResourceID.mResourceID = 11; s.mDeviceDataSize = 5; s.mDeviceHandle = kDh;
                          s.mDeviceData.set(reinterpret_cast<const unsigned char*>("hello"), 5); },
            "Async Response=2 DH=1|2 Device Data Size=5 Feature Data Size=0 AppId=0 ProvId=0 ResId= resource ID=11 Ci=0"),
        row<CtiDeviceDataPassThroughResp>("CtiDeviceDataPassThroughResp", 2164, 2164,
            [](auto& s) { s.mAsyncResp = 2; s.mDeviceDataSize = 3; s.mDeviceHandle = kDh; s.mResult = 0x8CCC001F;
                          s.mDeviceData.set(reinterpret_cast<const unsigned char*>("abc"), 3); },
            "Async Response=2 DH=1|2 Data Size=3 Result=0x8ccc001f Data=abc"),
        row<CtiDeviceDNDSetReq>("CtiDeviceDNDSetReq", 173, 173,
            [](auto& s) { s.mCtiInterface = kPid; s.mAsyncResp = 7; s.mDeviceHandle = kDh; s.mDNDStatus = true; },
            "AsyncResponse=7 mCtiInterface(1,200,5,2) DH=1|2 DNDStatus=T"),
        row<CtiDeviceDNDSetRes>("CtiDeviceDNDSetRes", 156, 156,
            [](auto& s) { s.mAsyncResp = 7; s.mDeviceHandle = kDh; }, "Async Response=7 DH=1|2 Result=0x0"),
        row<CtiDeviceGetDNDOptionReq>("CtiDeviceGetDNDOptionReq", 140, 140,
            [](auto& s) { s.mCtiInterface = kPid; s.mAsyncResp = 7; s.mDeviceHandle = kDh; },
            "AsyncResponse=7 mCtiInterface(1,200,5,2) DH=1|2", "AsyncResponse=0 mCtiInterface(0,0,0,0) DH=0|0"),
        row<CtiDeviceGetDNDOptionRes>("CtiDeviceGetDNDOptionRes", 160, 160,
            [](auto& s) { s.mAsyncResp = 7; s.mDeviceHandle = kDh; s.mDNDOption = 1; }, "Async Response=7 DH=1|2 Result=0x0"),
        row<CtiDeviceGetSnapshotReq>("CtiDeviceGetSnapshotReq", 172, 172,
            [](auto& s) { s.mAsyncResp = 3; s.mCtiInterface = kPid; s.mDeviceHandle = kDh; }, "AsyncResponse=3 DH=1|2"),
        row<CtiDeviceGetSnapshotRes>("CtiDeviceGetSnapshotRes", 156, 156,
            [](auto& s) { s.mAsyncResp = 3; s.mDeviceHandle = kDh; s.mReturnCode = -5; }, "AsyncResponse=3 DH=1|2Return Code=-5"),
        row<CtiDeviceSetGetPortSupportReq>("CtiDeviceSetGetPortSupportReq", 156, 156,
            [](auto& s) { s.mDeviceHandle = kDh; s.mbGetPortEnabled = true; s.mAsyncResp = 7; }, "AsyncRes=7 DH=1|2GetPortEnabled=T"),
        row<CtiDeviceSetGetPortSupportRes>("CtiDeviceSetGetPortSupportRes", 160, 160,
            [](auto& s) { s.mAsyncResp = 7; s.mDeviceHandle = kDh; s.mbGetPortEnabled = true; }, "AsyncResponse=7 DH=1|2 Result=0x0"),
        row<CtiDeviceHuntLogStatusUpdateRequest>("CtiDeviceHuntLogStatusUpdateRequest", 176, 176,
            [](auto& s) { s.mCtiInterface = kPid; s.mAsyncResp = 7; s.mDeviceHandle = kDh; s.mHuntLogStatus = 1; },
            "AsyncResponse=7 mCtiInterface(1,200,5,2) DH=1|2 HuntLogStatus=1"),
        row<CtiDeviceHuntLogStatusUpdateResponse>("CtiDeviceHuntLogStatusUpdateResponse", 156, 156,
            [](auto& s) { s.mAsyncResp = 7; s.mDeviceHandle = kDh; }, "Async Response=7 DH=1|2 Result=0x0"),
        row<CtiAdminSetMsgWaitingReq>("CtiAdminSetMsgWaitingReq", 292, 292,
            [](auto& s) { s.mLineDir = "1000"; s.mAsyncResp = 3; s.mLineHandle = kLh; s.mLampMode = 2; },
            "AsyncResponse=3Dir=1000 LampMode=2"),
        row<CtiAdminSetMsgWaitingRes>("CtiAdminSetMsgWaitingRes", 156, 156,
            [](auto& s) { s.mLineHandle = kLh; s.mAsyncResp = 3; s.mResult = 1; }, "AsyncResponse=3 LH=3|4 Result=0x1"),
        row<CtiDeviceChangeRtpDefaultsReq>("CtiDeviceChangeRtpDefaultsReq", 184, 184,
            [](auto& s) { s.mCtiInterface = kPid; s.mDeviceHandle = kDh; s.mRtpDestination = {10, 5000}; s.mAsyncResp = 3; },
            "AsyncResponse=3 DH=1|2 RtpDestination10|5000"),
        row<CtiDeviceChangeRtpDefaultsRes>("CtiDeviceChangeRtpDefaultsRes", 148, 148,
            [](auto& s) { s.mAsyncResp = 3; s.mResult = 0x8CCC0001; }, "AsyncResponse=3 Result=0x8ccc0001"),
    };
}

std::vector<StationCase> noticeCases()
{
    return {
        row<CtiDeviceSoftkeyPressedNotify>("CtiDeviceSoftkeyPressedNotify", 4204, 4204,
            [](auto& s) { s.mSoftkeyPressedEvent = softkeyEvent(); }, softkeyText()),
        row<CtiDeviceDataPassThroughNotify>("CtiDeviceDataPassThroughNotify", 2172, 2172,
            [](auto& s) { s.mApplicationID = 9; s.mProviderID = 8; s.mMediaResourceID.mResourceID = 11; s.mConnectionCi = 4;
                          s.mDeviceDataSize = 3; s.mDeviceData.set(reinterpret_cast<const unsigned char*>("abc"), 3); s.mDeviceHandle = kDh; },
            " AppId=9 DH=1|2 Device Data Size=3 ProvId=8 ResId= resource ID=11 Ci=4 Data=abc"),
        row<CtiDeviceDNDStatusChangeNotify>("CtiDeviceDNDStatusChangeNotify", 153, 153,
            [](auto& s) { s.mDeviceHandle = kDh; s.mDNDStatus = true; }, " DH=1|2 DNDStatus=T"),
        row<CtiDeviceDNDOptionChangeNotify>("CtiDeviceDNDOptionChangeNotify", 292, 292,
            [](auto& s) { s.mDeviceHandle = kDh; s.mDeviceName = "SEP1"; s.mDNDOption = 2; }, " DH=1|2 DNDOption=2"),
        row<CtiDeviceSnapshotNotify>("CtiDeviceSnapshotNotify", 2552, 2552,
            [](auto& s) { s.mSnapshotEvent.deviceHandle = kDh; s.mSnapshotEvent.callCount = 2;
                          s.mSnapshotEvent.deviceSecurityInfo[0].callHandle = kCh;
                          s.mSnapshotEvent.deviceSecurityInfo[1] = {CCtiApiCallHandle(1, 6), MEDIA_NOT_ENCRYPTED}; },
            " DH=1|2 CallCount=2 CH=1|5 SecurityIndicator=0 CH=1|6 SecurityIndicator=3"),
        row<CtiDeviceSnapshotCompletedNotify>("CtiDeviceSnapshotCompletedNotify", 148, 148,
            [](auto& s) { s.mDeviceHandle = kDh; }, " DH=1|2"),
        row<CtiRingingNotify>("CtiRingingNotify", 168, 168,
            [](auto& s) { s.mRingingEvent.dorvaneId = 1; s.mRingingEvent.lineHandle = kLh; s.mRingingEvent.globalCallHandle = kGch;
                          s.mRingingEvent.callHandle = kCh; },
            " LH=3|4 CH=1|5 GCH=1|77"),
        row<CtiStartTransmissionNotify>("CtiStartTransmissionNotify", 356, 356,
            [](auto& s) { fillTransmissionish(s.mStartTransmissionEvent); },
            " DH=1|2 CH=3|4 remoteIpAddr=10 IpV6=:: ipAddrMode=3 remoteRtpPortNumber=5000 msPacketSize=20 compType=4"
            " precedenceValue=1 ssValue=1 maxFramesPerPacket=2 g723BitRate=0 MConnType=1"),
        row<CtiStartReceptionNotify>("CtiStartReceptionNotify", 348, 348,
            [](auto& s) { auto& e = s.mStartReceptionEvent; e.deviceHandle = kDh; e.callHandle = CCtiApiCallHandle(3, 4);
                          e.ipAddr = 10; e.ipV6Addr.set(kFe80, 16); e.rtpPortNumber = 5000; e.millisecondPacketSize = 20;
                          e.compressionType = 4; e.qualifierIn.ecValue = 1; e.mediaConnectionType = 1; },
            " DH=1|2 CH=3|4 rtpDestIPV4=10 IpV6=fe80::1 ipAddrMode=3 rtpDestPort=5000 msPacketSize=20 compType=4 ecValue=1"
            " g723BitRate=0 MConnType=1"),
        row<CtiStopTransmissionNotify>("CtiStopTransmissionNotify", 300, 300,
            [](auto& s) { s.mStopTransmissionEvent.deviceHandle = kDh; s.mStopTransmissionEvent.callHandle = kCh;
                          s.mStopTransmissionEvent.mediaConnectionType = 2; },
            " DH=1|2 CH=1|5 MConnType=2"),
        row<CtiStopReceptionNotify>("CtiStopReceptionNotify", 300, 300,
            [](auto& s) { s.mStopReceptionEvent.deviceHandle = kDh; s.mStopReceptionEvent.callHandle = kCh;
                          s.mStopReceptionEvent.mediaDeviceName = "MTP1"; },
            " DH=1|2 CH=1|5 MConnType=0"),
        row<CtiOpenLogicalChannelNotify>("CtiOpenLogicalChannelNotify ", 176, 176,
            [](auto& s) { auto& e = s.mCtiOpenLogicalChannelEvent; e.deviceHandle = kDh; e.callHandle = kCh;
                          e.millisecondPacketSize = 20; e.compressionType = 4; e.bSetRTP = true; },
            " DH=1|2 CH=1|5 msPacketSize=20 compType=4"),
        row<CtiTransmissionKeyNotify>("CtiTransmissionKeyNotify", 240, 240,
            [](auto& s) { auto& e = s.mTransmissionKeyEvent; e.deviceHandle = kDh; e.callHandle = kCh;
                          e.ctiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.algorithmID = DVN_AES_CM_128_HMAC_SHA1_80;
                          e.ctiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.keylen = 16;
                          e.ctiMediaEncryptionKeyInfo.mediaEncryptionKeyInfo.keyData.key.bytes[0] = 0x5a; },
            " DH=1|2 CH=1|520"),
        row<CtiReceptionKeyNotify>("CtiReceptionKeyNotify", 240, 240,
            [](auto& s) { auto& e = s.mReceptionKeyEvent; e.deviceHandle = kDh; e.callHandle = kCh;
                          e.ctiMediaEncryptionKeyInfo.securityIndicator = MEDIA_NOT_ENCRYPTED; },
            " DH=1|2 CH=1|503"),
        row<CtiMultiMediaStreamsInfoNotify>("CtiMultiMediaStreamsNotifyInfo", 329, 345,
            [](auto& s) { auto& e = s.mmultiMediaStreamsInfoEvent; e.deviceHandle = kDh; e.callHandle = kCh;
                          e.videoStreamInfo = {stream(16, 16, 14, 14)}; e.mVideoStreamCount = 1; },
            " DH=1|2 CH=1|5 MultiMediaStreamInfo :" + recordText(stream(16, 16, 14, 14))),
        row<CtiDeviceOpenReceiveChannelNotify>("CtiDeviceOpenReceiveChannelNotify", 172, 172,
            [](auto& s) { auto& e = s.mOpenReceiveChannelEvent; e.dorvaneId = 1; e.deviceHandle = kDh; e.callHandle = kCh;
                          e.partyIdentifier = 3; e.compressionType = 4; e.millisecondPacketSize = 20; },
            " CH=1|5 dorvaneId=1 DH=1|2 partyIdentifier=3 compressionType=4 MillisecondPacketSize=20"),
        row<CtiDeviceOpenReceiveChannelTimeout>("CtiDeviceOpenReceiveChannelTimeout", 148, 148,
            [](auto& s) { s.mConferenceID = 7; s.mPartyIdentifier = 3; s.mUserDefined = 99; }, "mConferenceID=7 mPartyIdentifier=3"),
        row<CtiSpecifyReceiveChannel>("CtiSpecifyReceiveChannel", 160, 160,
            [](auto& s) { s.callHandle = kCh; s.mRtpDestination = {10, 5000}; s.mPartyIdentifier = 3; },
            " CH=1|5 RtpDestination10|5000 mPartyIdentifier=3"),
    };
}

std::vector<StationCase> allCases()
{
    std::vector<StationCase> all;
    for (auto part : {provisionCases, deviceCases, requestCases, noticeCases, lineCases, parkCases, callCases,
                      callEventCases, deviceLineCases})
        for (StationCase& c : part()) all.push_back(std::move(c));
    return all;
}

void checkInstance(const StationCase& c)
{
    std::unique_ptr<SdlSignal> created(SdlSignalType::create(c.name));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(typeid(*created), typeid(*std::unique_ptr<SdlSignal>(c.make(false))));
    EXPECT_EQ(created->mSignalId, c.type->signalId());
    EXPECT_EQ(created->traceFlag(), 0x8000u);
    const bool timer = dynamic_cast<SdlTimer*>(created.get()) != nullptr;
    EXPECT_EQ(timer, c.kind == kTimerSignal);
    EXPECT_EQ(created->mPriority, timer ? kHighPriority : kNormalPriority);
    if (timer) { EXPECT_EQ(static_cast<SdlTimer&>(*created).mUserDefined, 0u); }

    std::unique_ptr<SdlSignal> filled(c.make(true));
    filled->mSdlSignalTag.tagId = 0x01020304;
    std::ostringstream stream;
    filled->dumpData(stream);
    EXPECT_EQ(stream.str(), c.streamDump == kOwnDump ? bufferDump(*filled) : c.streamDump);
    // A row without a stated text holds the instance to its own: copies and round trips keep it.
    const std::string dump = c.dump == kOwnDump ? bufferDump(*filled) : c.dump;
    const std::string dumpAfterTrip = c.dumpAfterTrip.empty() ? dump : c.dumpAfterTrip;
    EXPECT_EQ(bufferDump(*filled), dump);
    std::unique_ptr<SdlSignal> copy(filled->createCopy());
    EXPECT_EQ(typeid(*copy), typeid(*filled));
    EXPECT_EQ(bufferDump(*copy), dump);
    const std::string bytes = bytesOf(*filled);
    EXPECT_EQ(bytesOf(*copy), bytes);
    EXPECT_EQ(bytes.size(), c.bytes);
    EXPECT_EQ(filled->dataSize(), c.dataSize);

    std::unique_ptr<SdlSignal> back(c.make(false));
    SdlByteReader in(bytes);
    ASSERT_TRUE(back->extract(in));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(bytesOf(*back), bytes);
    EXPECT_EQ(back->mSdlSignalTag.tagId, 0x01020304u);
    EXPECT_EQ(bufferDump(*back), dumpAfterTrip);

    std::unique_ptr<SdlSignal> cut(c.make(false));
    SdlByteReader shortIn(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(cut->extract(shortIn));
}

}  // namespace

TEST(StationFamily, EveryClassRegistersCopiesTravelsAndDumpsAsStated)
{
    SignalsZQStationInit();
    std::set<const SdlSignalType*> covered;
    for (const StationCase& c : allCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SdlSignalType::find(c.name), c.type);
        EXPECT_STREQ(c.type->name(), c.name);
        EXPECT_EQ(c.type->kind(), c.kind);
        EXPECT_NE(c.type->signalId(), 0u);   // the family's first registration of the name
        EXPECT_TRUE(covered.insert(c.type).second);
        if (c.make) checkInstance(c);
        else EXPECT_EQ(std::unique_ptr<SdlSignal>(SdlSignalType::create(c.name)), nullptr);
    }
    // The table above is the family's registration table, class for class.
    std::set<const SdlSignalType*> registered;
    for (const StationFamilyEntry& e : stationFamilyTypes()) registered.insert(e.type);
    EXPECT_EQ(registered, covered);
    EXPECT_EQ(stationFamilyTypes().size(), covered.size());
}

// Each part of the family lets its node-crossing names cross as the program
// starts, with no call of the program's own: the names are read only after
// that part's type objects are built.
TEST(StationFamily, EveryNodeCrossingNameCrossesFromTheStart)
{
    for (const StationFamilyEntry& e : stationFamilyTypes()) {
        if (e.reach != StationFamilyEntry::kNodes) continue;
        ASSERT_NE(e.type->name(), nullptr);
        EXPECT_TRUE(SdlLinkFamilies::crosses(e.type->name())) << e.type->name();
    }
}

TEST(StationFamily, OddNamesAreTheOnlyNamesOfTheirClasses)
{
    const struct {
        const char* registered;
        const char* unknown;
    } cases[] = {
        {"CtiOpenLogicalChannelNotify ", "CtiOpenLogicalChannelNotify"},
        {"CtiUpdateDeviceMultiMediaCapabilityNotifyInfo", "CtiUpdateDeviceMultiMediaCapabilityInfoNotify"},
        {"CtiMultiMediaStreamsNotifyInfo", "CtiMultiMediaStreamsInfoNotify"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(SdlSignalType::find(c.registered), nullptr) << c.registered;
        EXPECT_EQ(SdlSignalType::find(c.unknown), nullptr) << c.unknown;
        EXPECT_EQ(std::unique_ptr<SdlSignal>(SdlSignalType::create(c.unknown)), nullptr) << c.unknown;
    }
    EXPECT_EQ(std::strlen(CtiOpenLogicalChannelNotify::myType.name()), 28u);
}
