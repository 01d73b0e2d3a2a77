// Member-wise construction of the signals a session handler sends: each
// starts from its class's default (header from the type object, members
// empty) and takes its arguments.

#include <algorithm>
#include <cstring>

#include "signals/SignalsDeviceLineMgr.h"
#include "signals/SignalsPlxrProvider.h"
#include "signals/SignalsZQStationTypes.h"

// Each constructor here delegates to the default constructor of its own class and assigns its
// arguments in the body, since C++ allows no member initialisers beside a delegating call. The
// delegation supplies the type object and the default members, so a member that no argument covers
// keeps its default. Plain assignment does the work except for the address in DeAcquireDeviceReq,
// which passes through a byte writer.
CtiCloseDeviceAndLineReq::CtiCloseDeviceAndLineReq(CtiAsyncResp requestId, const CCtiApiDeviceName& deviceName,
                                                   const SdlProcessId& ctiHandlerPid)
    : CtiCloseDeviceAndLineReq()
{
    mRequestId = requestId;
    mDeviceName = deviceName;
    mCtiHandlerPid = ctiHandlerPid;
}

// No argument sets mbSubscribeForDeviceRegist: a caller that needs it sets it.
AcquireDeviceReq::AcquireDeviceReq(CtiAsyncResp requestId, const CCtiApiDeviceName& deviceName,
                                   const CCtiApiProviderEventFilter& filter, const SdlProcessId& ctiHandlerPid,
                                   uint32_t emTypes, uint32_t deviceGroup, const CCtiApiPKID& devicePkid)
    : AcquireDeviceReq()
{
    mRequestId = requestId;
    mDeviceName = deviceName;
    mFilterBitmap = filter;
    mCtiHandlerPid = ctiHandlerPid;
    // emTypes and deviceGroup are neighbours of the same type, so a call that swaps them still
    // compiles.
    mEMTypes = emTypes;
    mDeviceGroup = deviceGroup;
    mDevicePkid = devicePkid;
}

// Every slot of the list travels, whatever its count says; the address is
// copied by its own rule and kept as its image.
DeAcquireDeviceReq::DeAcquireDeviceReq(CtiAsyncResp requestId, const CtiDeAcquireDeviceSigs& devices,
                                       const SdlProcessId& ctiHandlerPid, const IpAddr& appIpAddress,
                                       bool delayRelease)
    : DeAcquireDeviceReq()
{
    mRequestId = requestId;
    mDeviceList = devices;
    mCtiHandlerPid = ctiHandlerPid;
    IpAddr copy(appIpAddress);
    SdlByteWriter image;
    CtiSig::Raw<IpAddr>::put(image, copy);
    // The smaller of the two sizes bounds the copy, so it neither reads past the image nor writes
    // past the member. When the image is shorter, the bytes after it keep what the default
    // constructor left there.
    std::memcpy(mAppIPAddress, image.bytes().data(), std::min(sizeof mAppIPAddress, image.bytes().size()));
    mDelayRelease = delayRelease;
}

// Order matters to callers: providerName and applicationName share one type, and three uint32_t
// arguments and two bools stand side by side, so the compiler does not notice a swap among them.
CtiProviderOpenReq::CtiProviderOpenReq(
    CtiAsyncResp asyncResp, const CCtiApiApplicationName& providerName,
    const CCtiApiString_CaseSensitive<49>& clientVersion, const CCtiApiLoginUserId& loginId,
    const CCtiApiPasswordString& password, const CCtiApiProviderEventFilter& providerEventFilter,
    const CCtiApiApplicationName& applicationName, uint32_t wantServerHeartbeat, uint32_t ctiRequestTimer,
    uint32_t zqAssignedApplicationId, const CCtiPluginName& pluginName, bool lightWeightProviderOpen,
    bool requestOldDeviceLineFetch, const CCtiApiAsymmetricEncryptedKeyData& asymmetricEncryptedKeyData,
    const CCtiApiSingleSignOnTicket& singleSignOnTicket, CtiAuthenticationType authType,
    const CCtiApiEncryptedSingleSignOnData& encryptedSingleSignOnData)
    : CtiProviderOpenReq()
{
    // The three resets must stay ahead of the assignments below, because a reset placed after them
    // would drop the value just taken.
    mPassword.reset();
    mAsymmetricEncryptedKeyData.reset();
    mEncryptedSingleSignOnData.reset();
    mAsyncResp = asyncResp;
    mProviderName = providerName;
    mClientVersion = clientVersion;
    mLoginId = loginId;
    mPassword = password;
    mProviderEventFilter = providerEventFilter;
    mApplicationName = applicationName;
    mWantServerHeartbeat = wantServerHeartbeat;
    mCtiRequestTimer = ctiRequestTimer;
    mZQAssignedApplicationId = zqAssignedApplicationId;
    mPluginName = pluginName;
    mbLightWeightProviderOpen = lightWeightProviderOpen;
    mbRequestOldDeviceLineFetch = requestOldDeviceLineFetch;
    mAsymmetricEncryptedKeyData = asymmetricEncryptedKeyData;
    mSingleSignOnTicket = singleSignOnTicket;
    mAuthType = authType;
    mEncryptedSingleSignOnData = encryptedSingleSignOnData;
}
