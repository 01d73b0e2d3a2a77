#pragma once
// Database set: a line's forward search spaces, a device's key for a
// redirect, one line of a device and the packets of a device's lines, the
// login-history check of a certificate login and the reset of certificate
// login state, and the caches' notices about one device.

#include <string>
#include <vector>

#include "CtiInterface/CtiInterface_ProviderDeviceMessages.h"
#include "signals/SignalsDbRemoteDestinations.h"

namespace CtiSig {

// The node list as the login-history check carries it: the flag block, then
// a count and five bytes per node.
template <>
struct Field<CtiZqList> {
    static constexpr size_t kNodeBytes = 5;
    static constexpr size_t kLeast = 12 + 4;
    static void put(SdlByteWriter& w, const CtiZqList& v)
    {
        const std::list<CtiZqNode> nodes = v.GetZqList();
        w.put8(v.isCurrModify() ? 1 : 0);
        w.putZeros(3);
        w.put32(v.GetHighestPriorityNode());
        w.put32(v.GetCurrentNode());
        w.put32(static_cast<uint32_t>(nodes.size()));
        for (const CtiZqNode& n : nodes) {
            w.put32(n.mNode);
            w.put8(n.mStatus ? 1 : 0);
        }
    }
    static bool get(SdlByteReader& r, CtiZqList& v)
    {
        uint8_t modify, status;
        uint32_t highest, current, count;
        if (!r.get8(modify) || !r.skip(3) || !r.get32(highest) || !r.get32(current) || !r.get32(count)) return false;
        if (count > r.remaining() / kNodeBytes) return false;
        std::list<CtiZqNode> nodes;
        for (uint32_t i = 0; i < count; ++i) {
            CtiZqNode n;
            if (!r.get32(n.mNode) || !r.get8(status)) return false;
            n.mStatus = status != 0;
            nodes.push_back(n);
        }
        v = CtiZqList(nodes, highest);
        v.SetCurrentNode(current);
        v.SetCurrModify(modify != 0);
        return true;
    }
};

}  // namespace CtiSig

// ---------------------------------------------------------------- forward search spaces

class CtiDbQueryCFWCSSReq : public SdlSignal {
    CTI_SIGNAL(CtiDbQueryCFWCSSReq, SdlSignal, kCtiTraceFlag)
    DbQueryCFWCSSMsg varDbQueryCFWCSSReq;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<168>(&S::varDbQueryCFWCSSReq); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("Dn = ", CtiSig::at(&S::varDbQueryCFWCSSReq, &DbQueryCFWCSSMsg::dn)); }
};

class CtiDbQueryCFWCSSRes : public SdlSignal {
    CTI_SIGNAL(CtiDbQueryCFWCSSRes, SdlSignal, kCtiTraceFlag)
    DbQueryCFWCSSResMsg varDbQueryCFWCSSRes;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<172>(&S::varDbQueryCFWCSSRes); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Dn = ", CtiSig::at(&S::varDbQueryCFWCSSRes, &DbQueryCFWCSSResMsg::dn));
    }
};

// ---------------------------------------------------------------- certificate logins

constexpr uint32_t kCtiLoginCertCompromised = 0x8CCC00D9;
constexpr uint32_t kCtiLoginHistoryRefused = 0x8CCC00D7;
constexpr uint32_t kCtiLoginCertNotValid = 0x8CCC00D8;
constexpr uint32_t kCtiLoginThirdPartyNotRecorded = 0x8CCC0141;

// The not-after time's slot (16 bytes) carries nothing: a receiver has the
// time as absent.
class CtiDbVerifyUserLoginHistory : public SdlSignal {
    CTI_SIGNAL(CtiDbVerifyUserLoginHistory, SdlSignal, kCtiTraceFlag)
    static constexpr size_t kCertTimeSlot = 16;
    CtiDbVerifyUserLoginHistoryMsg varDbVerifyUserLoginHistory;
    template <class S = Self> static constexpr auto wire()
    {
        typedef CtiDbVerifyUserLoginHistoryMsg M;
        constexpr auto m = []<class T>(T M::*f) { return CtiSig::at(&S::varDbVerifyUserLoginHistory, f); };
        return CtiSig::form(CtiSig::raw<816>(m(&M::mNodeId), m(&M::mInstanceId), m(&M::mAppLoginUserId),
                                             m(&M::mReconnectRedirCount), m(&M::mIsThirdPartyCert),
                                             m(&M::mIsChainVerified), CtiSig::slot<kCertTimeSlot>(),
                                             m(&M::mX509peerCert_PubKeyLen)),
                            CtiSig::fields(m(&M::mCTIList)));
    }
    template <class S = Self> static constexpr auto dump()
    {
        typedef CtiDbVerifyUserLoginHistoryMsg M;
        constexpr auto m = []<class T>(T M::*f) { return CtiSig::at(&S::varDbVerifyUserLoginHistory, f); };
        return CtiSig::dump(" AppLoginUserId=", m(&M::mAppLoginUserId), " mIsThirdPartyCert=", m(&M::mIsThirdPartyCert),
                            " X509PeerCertPubKeyLen=", m(&M::mX509peerCert_PubKeyLen));
    }
};

class CtiDbVerifyUserLoginHistoryRes : public SdlSignal {
    CTI_SIGNAL(CtiDbVerifyUserLoginHistoryRes, SdlSignal, kCtiTraceFlag)
    CCtiApiInstanceId mInstanceId;
    uint32_t mResult = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<268>(&S::mInstanceId, &S::mResult); }
};

class CtiResetNodeIDandState : public SdlSignal {
    CTI_SIGNAL(CtiResetNodeIDandState, SdlSignal, kCtiTraceFlag)
    CtiResetNodeIDandStateMsg varResetNodeIDandState;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<272>(&S::varResetNodeIDandState); }
};

// ---------------------------------------------------------------- a device's key

class CtiDbQueryDevicePkidReq : public SdlSignal {
    CTI_SIGNAL(CtiDbQueryDevicePkidReq, SdlSignal, kCtiTraceFlag)
    CCtiApiDeviceName mDeviceName;
    uint32_t mSsKey = 0;   // the asking redirect
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<140>(&S::mDeviceName, &S::mSsKey); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" deviceName = ", &S::mDeviceName, " SsKey=", &S::mSsKey); }
};

// The key text lives in the process that built the answer: its 24-byte slot
// carries nothing and a receiver has it empty.
class CtiDbQueryDevicePkidRes : public SdlSignal {
    CTI_SIGNAL(CtiDbQueryDevicePkidRes, SdlSignal, kCtiTraceFlag)
    static constexpr size_t kTextSlot = 24;
    std::string mDevicePKID;
    uint32_t mResult = 0;
    uint32_t mSsKey = 0;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<32>(CtiSig::slot<kTextSlot>(), &S::mResult, &S::mSsKey); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" DevicePKID = ", &S::mDevicePKID, " Result = ", &S::mResult, " SsKey=", &S::mSsKey);
    }
};

// ---------------------------------------------------------------- lines of a device

class CtiDbSingleLineInfoFetchReq : public SdlSignal {
    CTI_SIGNAL(CtiDbSingleLineInfoFetchReq, SdlSignal, kCtiDbTraceFlag)
    CCtiApiPKID mDevicePkid;
    CCtiApiPKID mDevNumPlanPkid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<96>(&S::mDevicePkid, &S::mDevNumPlanPkid); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" DevicePkid=", &S::mDevicePkid, " DNPMPkid=", &S::mDevNumPlanPkid);
    }
};

class CtiDbChangeLineAddedToDeviceNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeLineAddedToDeviceNotify, SdlSignal, kCtiTraceFlag)
    CCtiApiPKID mDevicePkid;
    CCtiApiPKID mDeviceNumPlanPkid;
    CtiDBLineInfo mSingleLineInfo;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<2640>(&S::mDevicePkid, &S::mDeviceNumPlanPkid, &S::mSingleLineInfo);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("DevPkid=", &S::mDevicePkid, " mDeviceNumPlanPkid=", &S::mDeviceNumPlanPkid);
    }
};

// One packet of a device's lines; the count says how many follow, at most 36.
struct CtiDbDnResMsg {
    uint32_t mLineInfoSentSoFar = 0;
    uint32_t mTotalLines = 0;
    bool bMore = false;
    uint32_t lineCountInThisPacket = 0;
    uint32_t mResult = 0;
    std::vector<CtiLineData> mLineInfo;
    template <class S = CtiDbDnResMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(
            CtiSig::raw<20>(&M::mLineInfoSentSoFar, &M::mTotalLines, &M::bMore,
                            CtiSig::ListCount<&M::lineCountInThisPacket, &M::mLineInfo, kCtiMaxLinesPerPage>{},
                            &M::mResult),
            CtiSig::fields(CtiSig::CappedList<&M::lineCountInThisPacket, &M::mLineInfo, kCtiMaxLinesPerPage>{}));
    }
    uint32_t linesWritten() const { return ctiLinesWritten(lineCountInThisPacket, mLineInfo); }
};

class CtiDbDnRes : public SdlSignal {
    CTI_SIGNAL(CtiDbDnRes, SdlSignal, kCtiDbTraceFlag)
    CtiAsyncResp mSeqNumb = 0;
    CtiDbDnResMsg varDbDnRes;
    template <class S = Self> static constexpr auto wire() { return CtiSig::form(CtiSig::raw<4>(&S::mSeqNumb), CtiSig::fields(&S::varDbDnRes)); }
    static void dumpLines(auto& sink, const Self& s)
    {
        const CtiDbDnResMsg& m = s.varDbDnRes;
        for (uint32_t i = 0; i < m.linesWritten(); ++i) dumpLineValues(sink, m.mLineInfo[i]);
    }
    template <class S = Self> static constexpr auto dump()
    {
        typedef CtiDbDnResMsg M;
        constexpr auto m = []<class T>(T M::*f) { return CtiSig::at(&S::varDbDnRes, f); };
        return CtiSig::dump("mLineInfoSentSoFar =", m(&M::mLineInfoSentSoFar), " lineCountInThisPacket =",
                            m(&M::lineCountInThisPacket), " bMore =", m(&M::bMore), " CtiAsyncResponseId=",
                            &S::mSeqNumb, kCtiLineArrayPattern, [](auto& sink, const Self& s) { dumpLines(sink, s); });
    }
};

// ---------------------------------------------------------------- notices about one device

class CtiDbIntercomLineChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbIntercomLineChangeNotify, SdlSignal, kCtiTraceFlag)
    CCtiApiDeviceName mDeviceName;
    bool mIntercomAdded = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<136>(&S::mDeviceName), CtiSig::raw<1>(&S::mIntercomAdded));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" DeviceName = ", &S::mDeviceName, " IntercomAdded = ", &S::mIntercomAdded);
    }
};

class CtiDeviceEMLoginStatusChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceEMLoginStatusChangeNotify, SdlSignal, kCtiDbTraceFlag)
    CCtiApiDeviceName mDeviceName;
    DeviceLoginStatus mEMStatus = DeviceLoginStatus_Unknown;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<140>(&S::mDeviceName, &S::mEMStatus); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" devName=", &S::mDeviceName, " EMStatus=", &S::mEMStatus); }
};

class CtiDbDeviceDNDOptionChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbDeviceDNDOptionChangeNotify, SdlSignal, kCtiTraceFlag)
    CCtiApiDeviceName mDeviceName;
    DBLTypeDNDOption mDNDOption = DND_OPTION_RINGER_OFF;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<140>(&S::mDeviceName, &S::mDNDOption); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" DeviceName = ", &S::mDeviceName, " DNDOption = ", &S::mDNDOption);
    }
};

class CtiIPAddrModeChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiIPAddrModeChangedNotify, SdlSignal, kCtiTraceFlag)
    CCtiApiDeviceName mDeviceName;
    uint32_t mDeviceType = 0;   // the call-control type code
    DBLTypeIPAddressingMode mIpAddrMode = IPADDRESSINGMODE_IPV4_ONLY;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<144>(&S::mDeviceName, &S::mDeviceType, &S::mIpAddrMode); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("DeviceName=", &S::mDeviceName, " DeviceType=", &S::mDeviceType, " IpAddrMode=",
                            &S::mIpAddrMode);
    }
};

class CtiDeviceLineAssociatedInfoChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceLineAssociatedInfoChangedNotify, SdlSignal, kCtiTraceFlag)
    CCtiApiDeviceName mDeviceName;
    CCtiApiCtiLineDir mLineDir;
    CCtiApiPartition mLinePartition;
    CCtiApiCtiLineDir mVMPilotDir;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<320>(&S::mDeviceName, &S::mLineDir, &S::mLinePartition, &S::mVMPilotDir);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("devName=", &S::mDeviceName, " LineDN=", &S::mLineDir, " LinePart=",
                            &S::mLinePartition, " VMP=", &S::mVMPilotDir);
    }
};
