#pragma once
// Records that the database signals carry and the database procedures take
// and fill: user settings and user-change notices, the login-history check
// and the reset of certificate login state, the forward writes and queries,
// pickup subscriptions and the remote-destination requests. Declared once
// here; the procedures and the signals share them.

#include <ctime>
#include <ostream>

#include <openssl/asn1.h>

#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Utilities/CtiZqList.h"
#include "signals/SignalFields.h"
#include "signals/SignalsPlxrTypes.h"
#include "signals/ccvalues/DVNString.h"

// ---------------------------------------------------------------- users

// The per-user CTI settings record.
struct UserSettings {
    bool mbCTIEnabled = false;
    bool mbSuperProvider = false;
    bool mbModifyingCallingNumber = false;
    bool mbCallParkDnMonitor = false;
    bool mbEndUser = false;
    CCtiApiPKID mPkid;
    int32_t mAppCount = 0;
    CCtiApiLoginUserId mUserId;
    bool mbSecurityEnabled = false;
    bool mbKeyMaterialEnabled = false;
    bool mbCallMonitoringEnabled = false;
    bool mbCallRec = false;
    uint32_t mUserPermAndSysC = 0;

    // Bits of mUserPermAndSysC.
    static constexpr uint32_t kXfrConfControl = 1;
    static constexpr uint32_t kRollOverControl = 2;

    void clear() { *this = UserSettings(); }
    bool operator==(const UserSettings&) const = default;
    template <class S = UserSettings> static constexpr auto wire()
    {
        typedef S U;
        return CtiSig::raw<588>(&U::mbCTIEnabled, &U::mbSuperProvider, &U::mbModifyingCallingNumber,
                                &U::mbCallParkDnMonitor, &U::mbEndUser, &U::mPkid, &U::mAppCount, &U::mUserId,
                                &U::mbSecurityEnabled, &U::mbKeyMaterialEnabled, &U::mbCallMonitoringEnabled,
                                &U::mbCallRec, &U::mUserPermAndSysC);
    }
};

// The records of one user-change notice: never more than kMaxUsers, never
// end users and application users mixed.
struct DbCtiUserChangeNotifyMsg {
    static constexpr uint32_t kMaxUsers = 50;
    uint32_t mCount = 0;
    bool mbEndUser = false;
    UserSettings mUserSettings[kMaxUsers];
    // The records a reader or a dump may use.
    uint32_t validCount() const { return std::min(mCount, kMaxUsers); }
};

// "Count=.. EndUser=.." then each valid user's id, flags and permission bits.
void dumpUserChangeNotify(std::ostream& out, const DbCtiUserChangeNotifyMsg& notice);

// ---------------------------------------------------------------- certificate logins

// A certificate time held by value, so that no signal points into a
// certificate another object owns; absent when there was none or it could
// not be read.
struct CtiCertTime {
    bool mPresent = false;
    std::tm mUtc{};
    static CtiCertTime of(const ASN1_TIME* time);
};

struct CtiResetNodeIDandStateMsg {
    SdlNodeId mNodeId = 0;
    CCtiApiInstanceId mInstanceId;
    bool mbEndUser = false;
    bool mCTIRestart = false;
    template <class S = CtiResetNodeIDandStateMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<272>(&M::mNodeId, &M::mInstanceId, &M::mbEndUser, &M::mCTIRestart);
    }
};

struct CtiDbVerifyUserLoginHistoryMsg {
    SdlNodeId mNodeId = 0;
    CCtiApiInstanceId mInstanceId;
    CCtiApiLoginUserId mAppLoginUserId;
    uint32_t mReconnectRedirCount = 0;
    bool mIsThirdPartyCert = false;
    // Set by the session only after it verified the peer's chain and its
    // revocation; travels in the padding byte after mIsThirdPartyCert. An
    // unverified third-party certificate is never registered.
    bool mIsChainVerified = false;
    // The not-after time of the client certificate; its 16-byte slot carries
    // nothing, and a receiver has the time as absent.
    CtiCertTime mX509peerCert_notAfter;
    int32_t mX509peerCert_PubKeyLen = 0;
    CtiZqList mCTIList;
};

// ---------------------------------------------------------------- forwarding

struct DbFwdUpdtMsg {
    bool updateCSSFlag = false;
    uint32_t ssParty = 0;
    bool CFAVoiceMailEnable = false;
    DVNString CFAdn;
    DVNString CFAcss;
    DVNString sCFAcss;
    DVNString dn;
    DVNString dnPartition;
    DVNString fullyQualifiedDirectoryNumberMask;
};

// The three texts are references inside the asking process: their slots
// carry nothing and a receiver has them empty.
struct DbQueryCFWCSSMsg {
    DVNString dn;
    DVNString dnPartition;
    DVNString CFAdn;
    CCtiApiPKID CFAcss;
    CCtiApiPKID CFAscss;
    int32_t tkCFACSSActivationPolicy = 0;
    CCtiApiLineHandle mLocalLineHandle;
    CCtiApiPKID szPkid;
    template <class S = DbQueryCFWCSSMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<168>(CtiSig::slot<12>(), &M::CFAcss, &M::CFAscss, &M::tkCFACSSActivationPolicy,
                                &M::mLocalLineHandle, &M::szPkid);
    }
};

struct DbQueryCFWCSSResMsg {
    DVNString dn;
    DVNString dnPartition;
    DVNString CFAdn;
    CCtiApiPKID FWDCSS;
    CCtiApiPKID FWDsCSS;
    int32_t tkCFACSSActivationPolicy = 0;
    CCtiApiLineHandle mLocalLineHandle;
    CCtiApiPKID LinePkid;
    bool bResult = false;
    template <class S = DbQueryCFWCSSResMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<172>(CtiSig::slot<12>(), &M::FWDCSS, &M::FWDsCSS, &M::tkCFACSSActivationPolicy,
                                &M::mLocalLineHandle, &M::LinePkid, &M::bResult);
    }
};

// ---------------------------------------------------------------- pickup subscriptions

enum DbPickupReqType : uint32_t {
    DbPickupReq_None = 0,
    DbPickupReq_Register = 1,
    DbPickupReq_Unregister = 2,
};

// A pickup-group alert subscription to set or clear; an empty number
// clears every subscription of the node.
struct DbPickupGroupUpdtMsg {
    bool subscription = false;
    CtiAsyncResp asyncResp = 0;
    SdlProcessId ctiHandlerPid;
    DbPickupReqType req = DbPickupReq_None;
    CCtiApiCtiLineDir dn;
    CCtiApiPartition dnPartition;
    template <class S = DbPickupGroupUpdtMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<160>(&M::subscription, &M::asyncResp, &M::ctiHandlerPid, &M::req, &M::dn, &M::dnPartition);
    }
};

// ---------------------------------------------------------------- remote destinations

struct CtiDbAddRemoteDestinationMsg {
    uint32_t mTransactionId = 0;
    CCtiApiDeviceName mCtiRemoteDeviceName;
    CCtiApiRemoteDestinationNumber mRemoteDestinationNumber;
    CCtiApiRemoteDestinationName mRemoteDestinationName;
    bool mIsActiveRd = false;
};

struct CtiDbUpdateRemoteDestinationMsg : CtiDbAddRemoteDestinationMsg {
    CCtiApiRemoteDestinationNumber mNewRemoteDestinationNumber;
};

struct CtiDbRemoveRemoteDestinationMsg {
    CCtiApiDeviceName mCtiRemoteDeviceName;
    CCtiApiRemoteDestinationNumber mRemoteDestinationNumber;
};

struct CtiDbResetIsActiveRdMsg {
    CCtiApiDeviceName mDeviceName;
    uint32_t mTransactionId = 0;
};
