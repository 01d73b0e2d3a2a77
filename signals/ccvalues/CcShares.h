#pragma once
// Small records and enumerations that many call-control payloads share.
// The fixed records travel inside raw images; the display name with its
// presentation and the end-to-end call reference travel field by field.

#include <cstdint>

#include "signals/SignalsZQStationTypes.h"
#include "signals/ccvalues/CcPtyNum.h"

enum DorvaneDeviceType : uint32_t {
    NoDeviceType = 0,
    UnicastMix = 1,
    MulticastMixer = 2,
    AccessDevice = 3,
    UserDevice = 4,
    ServerDevice = 5,
    QsigDevice = 6,
    PriGfpDevice = 7,
    SIPAccessDevice = 8,
    MixedDevice = 9,
    SIPMixedDevice = 10,
};

enum CallState : uint32_t {
    TCC_CALL_IDLE = 0,
    TCC_CALL_DIALING = 1,
    TCC_CALL_OFFERED = 2,
    TCC_CALL_ACCEPTED = 3,
    TCC_CALL_ALERTING = 4,
    TCC_CALL_ACTIVE = 5,
    TCC_CALL_CLEARING = 6,
    TCC_CALL_PATHREPLACE = 7,
};

enum UserState : uint32_t {
    USER_STATE_IDLE = 0,
    USER_STATE_OFFERED = 1,
    USER_STATE_OFFHOOK = 2,
    USER_STATE_HOLD = 3,
    USER_STATE_ONHOOK = 4,
    USER_STATE_ALERTING = 5,
};

// An endpoint's address. The sender's socket number means nothing here:
// it is written 0 and not kept on reading.
struct DslAddr {
    uint32_t iep = 0;
    uint32_t dsl = 0;
    uint16_t ipPort = 0;
    IpAddr ipAddr;
    uint32_t sessionIpAddr = 0;
    int32_t mSocket = 0;
    template <class S = DslAddr> static constexpr auto wire()
    {
        return CtiSig::raw<44>(&S::iep, &S::dsl, &S::ipPort, &S::ipAddr, &S::sessionIpAddr,
                               CtiSig::slot<4>());
    }
};

enum CallSecurityStatus : uint32_t {
    CallSecurityStatusUnknown = 0,
    CallSecurityStatusNotAuth = 1,
    CallSecurityStatusAuthenticated = 2,
    CallSecurityStatusEncrypted = 3,
    CallSecurityStatusMax = 4,
};

struct SecureStatusInfo {
    bool isSet = false;
    CallSecurityStatus secureStatus = CallSecurityStatusUnknown;
    template <class S = SecureStatusInfo> static constexpr auto wire() { return CtiSig::raw<8>(&S::isSet, &S::secureStatus); }
};

struct PartySecureStatus {
    SecureStatusInfo capability;
    SecureStatusInfo media;
    SecureStatusInfo feature;
    template <class S = PartySecureStatus> static constexpr auto wire()
    {
        return CtiSig::raw<24>(&S::capability, &S::media, &S::feature);
    }
};

struct GlobalCallIdentifier {
    uint32_t dorvaneId = 0;
    uint32_t callId = 0;
    template <class S = GlobalCallIdentifier> static constexpr auto wire() { return CtiSig::raw<8>(&S::dorvaneId, &S::callId); }
};

struct Precedence {
    uint32_t precedenceLv = 0;
    uint32_t precedenceDm = 0;
    template <class S = Precedence> static constexpr auto wire() { return CtiSig::raw<8>(&S::precedenceLv, &S::precedenceDm); }
};

// The Q.931 bearer capability, one octet field per byte.
struct CcBearerCapability {
    uint8_t l = 0, cs = 0, itc = 0, tm = 0, itr = 0, st = 0, c = 0, e = 0, sy = 0, itrdto = 0, trm = 0, l1i = 0,
            uil1p = 0, sa = 0, n = 0, ur = 0, ir = 0, notx = 0, norx = 0, fcotx = 0, fcorx = 0;
    int32_t spare = 0;
    uint8_t nosb = 0, nodb = 0, p = 0;
    uint32_t mxcsm = 0;
    uint32_t mncsm = 0;
    template <class S = CcBearerCapability> static constexpr auto wire()
    {
        typedef S B;
        return CtiSig::raw<40>(&B::l, &B::cs, &B::itc, &B::tm, &B::itr, &B::st, &B::c, &B::e, &B::sy, &B::itrdto, &B::trm,
                               &B::l1i, &B::uil1p, &B::sa, &B::n, &B::ur, &B::ir, &B::notx, &B::norx, &B::fcotx, &B::fcorx,
                               &B::spare, &B::nosb, &B::nodb, &B::p, &B::mxcsm, &B::mncsm);
    }
};

// A party's display name with its presentation.
struct PartyDisplayNameInfo {
    PartyDisplayNameInfo() { nameInfo.userLocale = USER_LOCALE_ENGLISH_UNITED_STATES; }
    IdPresentation pi = CPFlagNotSelected;
    DisplayNameInfo nameInfo;
    template <class S = PartyDisplayNameInfo> static constexpr auto wire() { return CtiSig::fields(&S::pi, &S::nameInfo); }
};

enum E2E_ProtocolID : uint32_t {
    E2E_Unknown = 0,
    E2E_SIP = 1,
    E2E_H323 = 2,
    E2E_CTI_JTAPI = 3,
    E2E_Q931 = 4,
};

// An end-to-end call reference; its protocol travels in 16 bits.
struct E2E_Data {
    E2E_ProtocolID mProtocolID = E2E_Unknown;
    DVNString mProtocolCallRef;
};

namespace CtiSig {

template <>
struct Field<E2E_Data> {
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const E2E_Data& v)
    {
        w.put16(static_cast<uint16_t>(v.mProtocolID));
        Field<DVNString>::put(w, v.mProtocolCallRef);
    }
    static bool get(SdlByteReader& r, E2E_Data& v)
    {
        uint16_t id;
        if (!r.get16(id)) return false;
        v.mProtocolID = static_cast<E2E_ProtocolID>(id);
        return Field<DVNString>::get(r, v.mProtocolCallRef);
    }
};

}  // namespace CtiSig
