#pragma once
// Routing answers, digit-analysis notify patterns and the call parameters
// of the station line requests that set up a call.

#include <cstdint>
#include <memory>
#include <string>

#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "signals/ccvalues/CcStrings.h"

enum ExternalCallControlDirective : uint32_t {
    EXTERNALCALLCONTROL_NONE = 0,
    EXTERNALCALLCONTROL_CONTINUE = 1,
    EXTERNALCALLCONTROL_DIVERT = 2,
    EXTERNALCALLCONTROL_REJECT = 3,
};

enum ResetCallHistorySpecification : uint32_t {
    DoNotReset = 0,
    ResetOriginalCalledOnly = 1,
    ResetLastRedirectingOnly = 2,
    ResetOriginalCalledAndLastRedirecting = 3,
    ResetLastHopOnly = 4,
    ResetToPreviousHop = 5,
};

struct CallingCalledNumberModification {
    DVNString callingNumber;
    DVNString calledNumber;
    DVNString callingName;
    DVNString calledName;
};

struct RoutingData {
    ExternalCallControlDirective mDirective = EXTERNALCALLCONTROL_NONE;
    ResetCallHistorySpecification mResetCallHistorySpecification = DoNotReset;
    CallingCalledNumberModification mCallingCalledNumberModification;
    DVNString mAnnounceId;
    DVNString mDestination = "-1";
    DVNString mFallbackDest = "-1";
    DVNString mReasonString;
};

struct RoutingResultCode {
    uint32_t routingResultCode = 0;
};

// The answer to an external routing query; the routing data is optional.
struct RoutingDataInfo {
    RoutingDataInfo() = default;
    RoutingDataInfo(const RoutingDataInfo& o) { *this = o; }
    RoutingDataInfo& operator=(const RoutingDataInfo& o)
    {
        if (this != &o) {
            mRoutingResultCode = o.mRoutingResultCode;
            mRoutingDataObjPtr = o.mRoutingDataObjPtr ? std::make_unique<RoutingData>(*o.mRoutingDataObjPtr) : nullptr;
        }
        return *this;
    }
    RoutingResultCode mRoutingResultCode;
    std::unique_ptr<RoutingData> mRoutingDataObjPtr;
};

// An indicator (0 or 1) with a database key, carried through unread.
struct ExtRecord {
    uint32_t indicator = 0;
    DVNString key;
    template <class S = ExtRecord> static constexpr auto wire() { return CtiSig::fields(&S::indicator, &S::key); }
};

enum SsNotifyType : uint32_t { SS_NOTIFY_NONE = 0, SS_INTERCEPT = 1, SS_MONITOR = 2 };

// A digit-analysis notify pattern: a fixed part, then six texts.
struct NotifyPatt {
    SdlProcessId sdlProcessId;
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    bool fireInt = false;
    SsNotifyType ssNotifyType = SS_NOTIFY_NONE;
    std::string partition;
    std::string path;
    std::string routePatt;
    std::string whereClause;
    std::string dNCepn;
    std::string patt;
};

// Call parameters of the station requests that set up a call.
struct CtiCallParmsSigs {
    CCtiApiAddress callingParty;
    bool calledPartySpecified = false;
    CCtiApiAddress calledParty;
    CtiUserToUserData userData;
    DVNString callingPartyPatt;
    DVNString callingPartyPartition;
    DVNString calledPartyPatt;
    DVNString calledPartyPartition;
};

namespace CtiSig {

template <>
struct Field<RoutingDataInfo> {
    static constexpr size_t kLeast = 5;
    static void put(SdlByteWriter& w, const RoutingDataInfo& v);
    static bool get(SdlByteReader& r, RoutingDataInfo& v);
};

template <>
struct Field<NotifyPatt> {
    static constexpr size_t kLeast = 36 + 6 * 4;
    static void put(SdlByteWriter& w, const NotifyPatt& v);
    static bool get(SdlByteReader& r, NotifyPatt& v);
};

}  // namespace CtiSig
