#pragma once
// Registration manager set: a device's registration status and its changes,
// subscriptions to registration notices for a user's devices or one device,
// the registration report and a device's login status.

#include "CtiInterface/CtiInterface_BaseTypes.h"
#include "signals/SignalsDbLines.h"
#include "signals/SignalsZQStationTypes.h"

enum DeviceRegistrationStatus : uint32_t {
    DeviceRegistration_Unknown = 0,
    DeviceRegistration_Registered = 1,
    DeviceRegistration_Unregistered = 2,
    DeviceRegistration_Paused = 3,
};

enum DeviceRegStatusNotifyReason : uint32_t {
    DeviceRegReason_Unknown = 0,
    DeviceRegReason_PausedOneTime = 1,
    DeviceRegReason_Subscription = 2,
    DeviceRegReason_LinkOutOfService = 3,
};

enum RegUnRegSubscriptionType : uint32_t {
    RegUnRegSubscription_Unknown = 0,
    RegUnRegSubscription_User = 1,
    RegUnRegSubscription_Device = 2,
};

enum RegistrationInfoReqType : uint32_t {
    RegistrationInfoReq_Unknown = 0,
    RegistrationInfoReq_User = 1,
    RegistrationInfoReq_Device = 2,
};

namespace CtiSig {

// A pid in these dumps: "(" node, application, number and instance joined by "," ")".
template <auto Pid>
constexpr auto pidTuple()
{
    return [](auto& sink, const auto& s) { CtiSig::putPidTuple(sink, s.*Pid); };
}

// The user for type 1, the device for type 2, else the text given.
template <auto Type, auto User, auto Device>
constexpr auto subject(const char* otherwise)
{
    return [otherwise](auto& sink, const auto& s) {
        if (s.*Type == 1) {
            sink.text(" LoginUserId=");
            putValue(sink, s.*User);
        } else if (s.*Type == 2) {
            sink.text(" Device=");
            putValue(sink, s.*Device);
        } else {
            sink.text(otherwise);
        }
    };
}

}  // namespace CtiSig

// dataSize counts the texts' characters but not their length words.
template <class S>
uint32_t ctiRegDataSize(const S& s, uint32_t fixedBytes)
{
    uint32_t n = SdlSignal::kHeaderSize + fixedBytes;
    if constexpr (requires { s.mDeviceName; }) n += static_cast<uint32_t>(s.mDeviceName.mString.size());
    if constexpr (requires { s.mLoginUserId; }) n += static_cast<uint32_t>(s.mLoginUserId.mString.size());
    return n;
}

class CtiDeviceRegistrationStatusReq : public SdlSignal {
    CTI_SIGNAL(CtiDeviceRegistrationStatusReq, SdlSignal, kCtiTraceFlag)
    bool mbOneTimeNotifyIfPaused = false;
    bool mbSubscribeForNotification = false;
    CTIDeviceName mDeviceName;
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 2); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<2>(&S::mbOneTimeNotifyIfPaused, &S::mbSubscribeForNotification),
                            CtiSig::fields(&S::mDeviceName));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("Device=", &S::mDeviceName, " bPauseNotify=", &S::mbOneTimeNotifyIfPaused,
                            " bUnRegNotify=", &S::mbSubscribeForNotification);
    }
};

struct CtiRegistrationStatusFields {
    DeviceRegistrationStatus mRegistrationStatus = DeviceRegistration_Unknown;
    SdlProcessId mStationPid;   // the device's station process
    CTIDeviceName mDeviceName;
};

class CtiDeviceRegistrationStatusRes : public SdlSignal, public CtiRegistrationStatusFields {
    CTI_SIGNAL(CtiDeviceRegistrationStatusRes, SdlSignal, kCtiTraceFlag)
    typedef CtiRegistrationStatusFields F;
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 24); }
    template <class S = CtiDeviceRegistrationStatusRes> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<24>(&S::mRegistrationStatus, &S::mStationPid), CtiSig::fields(&S::mDeviceName));
    }
    template <class S = CtiDeviceRegistrationStatusRes> static constexpr auto bufferDump()
    {
        return CtiSig::dump("Device=", &S::mDeviceName, " Status=", &S::mRegistrationStatus, " StationPid=",
                            CtiSig::pidTuple<&S::mStationPid>());
    }
};

class CtiDeviceRegistrationStatusNotify : public SdlSignal, public CtiRegistrationStatusFields {
    CTI_SIGNAL(CtiDeviceRegistrationStatusNotify, SdlSignal, kCtiTraceFlag)
    typedef CtiRegistrationStatusFields F;
    DeviceRegStatusNotifyReason mRegStatusReason = DeviceRegReason_Unknown;
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 28); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<28>(&F::mRegistrationStatus, &S::mRegStatusReason, &F::mStationPid),
                            CtiSig::fields(&F::mDeviceName));
    }
    template <class S = CtiDeviceRegistrationStatusNotify> static constexpr auto bufferDump() { return CtiDeviceRegistrationStatusRes::bufferDump(); }
};

// Both subscription requests and the registration report request.
struct CtiRegSubscriptionReqFields {
    RegUnRegSubscriptionType mSubscriptionType = RegUnRegSubscription_Unknown;
    SdlProcessId mCtiHandlerPid;   // the session handler
    CTIDeviceName mDeviceName;
    CTILoginUserId mLoginUserId;
    typedef CtiRegSubscriptionReqFields F;
    template <class S = CtiRegSubscriptionReqFields> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<24>(&S::mSubscriptionType, &S::mCtiHandlerPid),
                            CtiSig::fields(&S::mDeviceName, &S::mLoginUserId));
    }
    template <class S = CtiRegSubscriptionReqFields> static constexpr auto bufferDump()
    {
        return CtiSig::dump("SubType=", &S::mSubscriptionType, " CTIHandlerPid=", CtiSig::pidTuple<&S::mCtiHandlerPid>(),
                            CtiSig::subject<&S::mSubscriptionType, &S::mLoginUserId, &S::mDeviceName>(""));
    }
};

class CtiSubscribeRegUnRegNotificationReq : public SdlSignal, public CtiRegSubscriptionReqFields {
    CTI_SIGNAL(CtiSubscribeRegUnRegNotificationReq, SdlSignal, kCtiTraceFlag)
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 24); }
};

class CtiUnSubscribeRegUnRegNotificationReq : public SdlSignal, public CtiRegSubscriptionReqFields {
    CTI_SIGNAL(CtiUnSubscribeRegUnRegNotificationReq, SdlSignal, kCtiTraceFlag)
    CtiUnSubscribeRegUnRegNotificationReq(const SdlProcessId& handler, const CTIDeviceName& device) : SdlSignal(myType)
    {
        mSubscriptionType = RegUnRegSubscription_Device;
        mCtiHandlerPid = handler;
        mDeviceName = device;
    }
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 24); }
};

struct CtiRegSubscriptionResFields {
    RegUnRegSubscriptionType mSubscriptionType = RegUnRegSubscription_Unknown;
    uint32_t mResult = 0;
    CTIDeviceName mDeviceName;
    CTILoginUserId mLoginUserId;
    typedef CtiRegSubscriptionResFields F;
    template <class S = CtiRegSubscriptionResFields> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<8>(&S::mSubscriptionType, &S::mResult),
                            CtiSig::fields(&S::mDeviceName, &S::mLoginUserId));
    }
    template <class S = CtiRegSubscriptionResFields> static constexpr auto bufferDump()
    {
        return CtiSig::dump("SubType=", &S::mSubscriptionType, " Result=", &S::mResult,
                            CtiSig::subject<&S::mSubscriptionType, &S::mLoginUserId, &S::mDeviceName>(""));
    }
};

class CtiSubscribeRegUnRegNotificationRes : public SdlSignal, public CtiRegSubscriptionResFields {
    CTI_SIGNAL(CtiSubscribeRegUnRegNotificationRes, SdlSignal, kCtiTraceFlag)
    CtiSubscribeRegUnRegNotificationRes(const CTIDeviceName& device, uint32_t result) : SdlSignal(myType)
    {
        mSubscriptionType = RegUnRegSubscription_Device;
        mResult = result;
        mDeviceName = device;
    }
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 8); }
};

class CtiUnSubscribeRegUnRegNotificationRes : public SdlSignal, public CtiRegSubscriptionResFields {
    CTI_SIGNAL(CtiUnSubscribeRegUnRegNotificationRes, SdlSignal, kCtiTraceFlag)
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 8); }
};

class CtiUnsubscribeRegUnRegNotificationInd : public SdlSignal {
    CTI_SIGNAL(CtiUnsubscribeRegUnRegNotificationInd, SdlSignal, kCtiTraceFlag)
    SdlProcessId mCtiHandlerPid;
    CTILoginUserId mLoginUserId;
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 20); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<20>(&S::mCtiHandlerPid), CtiSig::fields(&S::mLoginUserId));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(" CTIHandlerPid=", CtiSig::pidTuple<&S::mCtiHandlerPid>(), " LoginUserId=",
                            &S::mLoginUserId);
    }
};

class CtiRegistrationInfoReq : public SdlSignal {
    CTI_SIGNAL(CtiRegistrationInfoReq, SdlSignal, kCtiTraceFlag)
    CtiRegistrationInfoReq(const SdlProcessId& handler, const CTIDeviceName& device)
        : SdlSignal(myType), mRegInfoReqType(RegistrationInfoReq_Device), mCtiHandlerPid(handler), mDeviceName(device)
    {
    }
    RegistrationInfoReqType mRegInfoReqType = RegistrationInfoReq_Unknown;
    SdlProcessId mCtiHandlerPid;
    CTIDeviceName mDeviceName;
    CTILoginUserId mLoginUserId;
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 24); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<24>(&S::mRegInfoReqType, &S::mCtiHandlerPid),
                            CtiSig::fields(&S::mDeviceName, &S::mLoginUserId));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("ReqType=", &S::mRegInfoReqType, " CTIHandlerPid=", CtiSig::pidTuple<&S::mCtiHandlerPid>(),
                            CtiSig::subject<&S::mRegInfoReqType, &S::mLoginUserId, &S::mDeviceName>(
                                " Invalid ReqType"));
    }
};

class CtiRegistrationInfoRes : public SdlSignal {
    CTI_SIGNAL(CtiRegistrationInfoRes, SdlSignal, kCtiTraceFlag)
    RegistrationInfoReqType mRegInfoReqType = RegistrationInfoReq_Unknown;
    uint32_t mResult = 0;
    CTIDeviceName mDeviceName;
    CTILoginUserId mLoginUserId;
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 8); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<8>(&S::mRegInfoReqType, &S::mResult),
                            CtiSig::fields(&S::mDeviceName, &S::mLoginUserId));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("ReqType=", &S::mRegInfoReqType, " Result=", &S::mResult,
                            CtiSig::subject<&S::mRegInfoReqType, &S::mLoginUserId, &S::mDeviceName>(
                                " Invalid Req Type"));
    }
};

class CtiDeviceLoginStatusReq : public SdlSignal {
    CTI_SIGNAL(CtiDeviceLoginStatusReq, SdlSignal, kCtiTraceFlag)
    CTIDeviceName mDeviceName;
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 0); }
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::mDeviceName); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump("Device=", &S::mDeviceName); }
};

class CtiDeviceLoginStatusRes : public SdlSignal {
    CTI_SIGNAL(CtiDeviceLoginStatusRes, SdlSignal, kCtiTraceFlag)
    DeviceLoginStatus mLoginStatus = DeviceLoginStatus_Unknown;
    DeviceRegistrationStatus mRegistrationStatus = DeviceRegistration_Unknown;
    CTIDeviceName mDeviceName;
    uint32_t statedDataSize() const { return ctiRegDataSize(*this, 8); }
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<8>(&S::mLoginStatus, &S::mRegistrationStatus),
                            CtiSig::fields(&S::mDeviceName));
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump("Device=", &S::mDeviceName, " LoginStatus=", &S::mLoginStatus, " RegStatus=",
                            &S::mRegistrationStatus);
    }
};

// The set registers before main; a program that must rebuild every signal
// of it by name calls this so the unit is linked in.
void SignalsRegManagerInit();
