#pragma once
// Device administration: reset a device, change its audio source, apply a
// directory change of users and devices. Registered only. In the two raw
// requests the names keep a 4-byte place and do not travel.

#include "signals/SignalsSupplementaryHold.h"

enum LDAPChangeTypeOfMessage : uint32_t { DeviceMessage = 1, UserMessage = 2, UserDeleteMessage = 3 };
enum LDAPChangeTypeOfNotification : uint32_t { AddDevice = 1, DeleteDevice = 2 };

struct SsResetDeviceReqMsg : SsTypeKeyNode {
    uint32_t deviceType = 0;
    uint32_t resetType = 0;
    DVNString deviceName;
    CiDVNString cepn;
    template <class S = SsResetDeviceReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<20>(&M::ssType, &M::ssKey, &M::ssNode, &M::deviceType, &M::resetType),
                            CtiSig::fields(&M::deviceName, &M::cepn));
    }
};

class SsResetDeviceReq : public SdlSignal {
    CTI_SS(SsResetDeviceReq)
    uint32_t userData = 0;
    SsResetDeviceReqMsg varSsResetDeviceReqMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::userData, &S::varSsResetDeviceReqMsg); }
    uint32_t statedDataSize() const;
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsResetDeviceReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsResetDeviceReqMsg& m);
};

struct SsUpdateAudioSourceReqMsg : SsTypeKeyNode {
    uint32_t deviceType = 0;
    int32_t audioSourceId = 0;
    int32_t dbUpdateAction = 0;
    DVNString deviceName;   // stays on the sender's side
    template <class S = SsUpdateAudioSourceReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<28>(&M::ssType, &M::ssKey, &M::ssNode, &M::deviceType, &M::audioSourceId, &M::dbUpdateAction,
                               CtiSig::slot<4>());
    }
};

class SsUpdateAudioSourceReq : public SdlSignal {
    CTI_SS(SsUpdateAudioSourceReq)
    SsUpdateAudioSourceReqMsg varSsUpdateAudioSourceReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<32>(&S::varSsUpdateAudioSourceReqMsg, &S::userData); }
    template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::varSsUpdateAudioSourceReqMsg, &S::trace)); }
    static void trace(CtiSig::BufferSink& sink, const SsUpdateAudioSourceReqMsg& m);
};

struct SsLDAPChangeUserToDeviceReqMsg : SsTypeKeyNode {
    LDAPChangeTypeOfMessage typeOfMessage = DeviceMessage;
    LDAPChangeTypeOfNotification typeOfNotification = AddDevice;
    DVNString deviceName;   // stays on the sender's side
    DVNString userIds;      // stays on the sender's side
    template <class S = SsLDAPChangeUserToDeviceReqMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<28>(&M::ssType, &M::ssKey, &M::ssNode, &M::typeOfMessage, &M::typeOfNotification,
                               CtiSig::slot<8>());
    }
};

class SsLDAPChangeUserToDeviceReq : public SdlSignal {
    CTI_SS(SsLDAPChangeUserToDeviceReq)
    SsLDAPChangeUserToDeviceReqMsg varSsLDAPChangeUserToDeviceReqMsg;
    uint32_t userData = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<32>(&S::varSsLDAPChangeUserToDeviceReqMsg, &S::userData); }
    template <class S = Self> static constexpr auto bufferDump()
    {
        return CtiSig::dump(CtiSig::traced(&S::varSsLDAPChangeUserToDeviceReqMsg, &S::trace));
    }
    static void trace(CtiSig::BufferSink& sink, const SsLDAPChangeUserToDeviceReqMsg& m);
};
