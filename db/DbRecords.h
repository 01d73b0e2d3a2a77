#pragma once
// Records the certificate, forwarding, user, park and dial-rule procedures
// take and fill. The signals that carry them map these fields one to one.

#include <openssl/asn1.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Utilities/CtiZqList.h"
#include "signals/ccvalues/DVNString.h"

class SdlProcess;

// Certificate-map dynamic row states.
enum QlmxUserState : int {
    UserState_Free = 0,
    UserState_LoggedIn = 1,
    UserState_FurtherLogin = 2,
    UserState_CertCompromised = 3,
};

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
};

// The records of one user-change notice: never more than kMaxUsers, never
// end users and application users mixed.
struct DbCtiUserChangeNotifyMsg {
    static constexpr uint32_t kMaxUsers = 50;
    uint32_t mCount = 0;
    bool mbEndUser = false;
    UserSettings mUserSettings[kMaxUsers];
};

// "Count=.. EndUser=.." then each user's id, flags and permission bits.
void dumpUserChangeNotify(std::ostream& out, const DbCtiUserChangeNotifyMsg& notice);

// Where the role and group procedures send their user-change notices: the
// signal layer installs the sender that outputs the notice to "CTIDbAccess".
class DbUserChangeSender {
public:
    virtual ~DbUserChangeSender() = default;
    virtual void sendUserChange(SdlProcess* via, const DbCtiUserChangeNotifyMsg& notice) = 0;
};

struct CtiResetNodeIDandStateMsg {
    SdlNodeId mNodeId = 0;
    CCtiApiInstanceId mInstanceId;
    bool mbEndUser = false;
    bool mCTIRestart = false;
};

struct CtiDbVerifyUserLoginHistoryMsg {
    SdlNodeId mNodeId = 0;
    CCtiApiInstanceId mInstanceId;
    CCtiApiLoginUserId mAppLoginUserId;
    uint32_t mReconnectRetryCount = 0;
    bool mIsThirdPartyCert = false;
    // Set by the session only after it verified the peer's chain and its
    // revocation; travels in the padding byte after mIsThirdPartyCert. An
    // unverified third-party certificate is never registered.
    bool mIsChainVerified = false;
    // Owned by the session's peer certificate, which outlives the request.
    const ASN1_TIME* mX509peerCert_notAfter = nullptr;
    int32_t mX509peerCert_PubKeyLen = 0;
    CtiZqList mCTIList;
};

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

struct DbQueryCFWCSSMsg {
    DVNString dn;
    DVNString dnPartition;
    DVNString CFAdn;
    CCtiApiPKID CFAcss;
    CCtiApiPKID CFAscss;
    int32_t tkCFACSSActivationPolicy = 0;
    CCtiApiLineHandle mLocalLineHandle;
    CCtiApiPKID szPkid;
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
};

// One call-park number.
struct _tag_ParkDNInfo {
    SdlNodeId nodeId = 0;
    CCtiApiCtiLineDir parkDN;
    CCtiApiPartition partition;
    uint32_t uniqueIdentifiers = 0;
};
typedef _tag_ParkDNInfo ParkDNInfo;
