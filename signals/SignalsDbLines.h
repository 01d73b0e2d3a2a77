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
    static constexpr auto wire() { return CtiSig::raw<168>(&Self::varDbQueryCFWCSSReq); }
    static constexpr auto dump() { return CtiSig::dump("Dn = ", CtiSig::at(&Self::varDbQueryCFWCSSReq, &DbQueryCFWCSSMsg::dn)); }
};

class CtiDbQueryCFWCSSRes : public SdlSignal {
    CTI_SIGNAL(CtiDbQueryCFWCSSRes, SdlSignal, kCtiTraceFlag)
    DbQueryCFWCSSResMsg varDbQueryCFWCSSRes;
    static constexpr auto wire() { return CtiSig::raw<172>(&Self::varDbQueryCFWCSSRes); }
    static constexpr auto dump()
    {
        return CtiSig::dump("Dn = ", CtiSig::at(&Self::varDbQueryCFWCSSRes, &DbQueryCFWCSSResMsg::dn));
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
    static constexpr auto wire()
    {
        typedef CtiDbVerifyUserLoginHistoryMsg M;
        constexpr auto m = []<class T>(T M::*f) { return CtiSig::at(&Self::varDbVerifyUserLoginHistory, f); };
        return CtiSig::form(CtiSig::raw<816>(m(&M::mNodeId), m(&M::mInstanceId), m(&M::mAppLoginUserId),
                                             m(&M::mReconnectRedirCount), m(&M::mIsThirdPartyCert),
                                             m(&M::mIsChainVerified), CtiSig::slot<kCertTimeSlot>(),
                                             m(&M::mX509peerCert_PubKeyLen)),
                            CtiSig::fields(m(&M::mCTIList)));
    }
    static constexpr auto dump()
    {
        typedef CtiDbVerifyUserLoginHistoryMsg M;
        constexpr auto m = []<class T>(T M::*f) { return CtiSig::at(&Self::varDbVerifyUserLoginHistory, f); };
        return CtiSig::dump(" AppLoginUserId=", m(&M::mAppLoginUserId), " mIsThirdPartyCert=", m(&M::mIsThirdPartyCert),
                            " X509PeerCertPubKeyLen=", m(&M::mX509peerCert_PubKeyLen));
    }
};

class CtiDbVerifyUserLoginHistoryRes : public SdlSignal {
    CTI_SIGNAL(CtiDbVerifyUserLoginHistoryRes, SdlSignal, kCtiTraceFlag)
    CCtiApiInstanceId mInstanceId;
    uint32_t mResult = 0;
    static constexpr auto wire() { return CtiSig::raw<268>(&Self::mInstanceId, &Self::mResult); }
};

class CtiResetNodeIDandState : public SdlSignal {
    CTI_SIGNAL(CtiResetNodeIDandState, SdlSignal, kCtiTraceFlag)
    CtiResetNodeIDandStateMsg varResetNodeIDandState;
    static constexpr auto wire() { return CtiSig::raw<272>(&Self::varResetNodeIDandState); }
};

// ---------------------------------------------------------------- a device's key

class CtiDbQueryDevicePkidReq : public SdlSignal {
    CTI_SIGNAL(CtiDbQueryDevicePkidReq, SdlSignal, kCtiTraceFlag)
    CCtiApiDeviceName mDeviceName;
    uint32_t mSsKey = 0;   // the asking redirect
    static constexpr auto wire() { return CtiSig::raw<140>(&Self::mDeviceName, &Self::mSsKey); }
    static constexpr auto dump() { return CtiSig::dump(" deviceName = ", &Self::mDeviceName, " SsKey=", &Self::mSsKey); }
};

// The key text lives in the process that built the answer: its 24-byte slot
// carries nothing and a receiver has it empty.
class CtiDbQueryDevicePkidRes : public SdlSignal {
    CTI_SIGNAL(CtiDbQueryDevicePkidRes, SdlSignal, kCtiTraceFlag)
    static constexpr size_t kTextSlot = 24;
    std::string mDevicePKID;
    uint32_t mResult = 0;
    uint32_t mSsKey = 0;
    static constexpr auto wire() { return CtiSig::raw<32>(CtiSig::slot<kTextSlot>(), &Self::mResult, &Self::mSsKey); }
    static constexpr auto dump()
    {
        return CtiSig::dump(" DevicePKID = ", &Self::mDevicePKID, " Result = ", &Self::mResult, " SsKey=", &Self::mSsKey);
    }
};

// ---------------------------------------------------------------- lines of a device

class CtiDbSingleLineInfoFetchReq : public SdlSignal {
    CTI_SIGNAL(CtiDbSingleLineInfoFetchReq, SdlSignal, kCtiDbTraceFlag)
    CCtiApiPKID mDevicePkid;
    CCtiApiPKID mDevNumPlanPkid;
    static constexpr auto wire() { return CtiSig::raw<96>(&Self::mDevicePkid, &Self::mDevNumPlanPkid); }
    static constexpr auto dump()
    {
        return CtiSig::dump(" DevicePkid=", &Self::mDevicePkid, " DNPMPkid=", &Self::mDevNumPlanPkid);
    }
};

class CtiDbChangeLineAddedToDeviceNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeLineAddedToDeviceNotify, SdlSignal, kCtiTraceFlag)
    CCtiApiPKID mDevicePkid;
    CCtiApiPKID mDeviceNumPlanPkid;
    CtiDBLineInfo mSingleLineInfo;
    static constexpr auto wire()
    {
        return CtiSig::raw<2640>(&Self::mDevicePkid, &Self::mDeviceNumPlanPkid, &Self::mSingleLineInfo);
    }
    static constexpr auto dump()
    {
        return CtiSig::dump("DevPkid=", &Self::mDevicePkid, " mDeviceNumPlanPkid=", &Self::mDeviceNumPlanPkid);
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
    static constexpr auto wire()
    {
        typedef CtiDbDnResMsg M;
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
    static constexpr auto wire() { return CtiSig::form(CtiSig::raw<4>(&Self::mSeqNumb), CtiSig::fields(&Self::varDbDnRes)); }
    static void dumpLines(auto& sink, const Self& s)
    {
        const CtiDbDnResMsg& m = s.varDbDnRes;
        for (uint32_t i = 0; i < m.linesWritten(); ++i) dumpLineValues(sink, m.mLineInfo[i]);
    }
    static constexpr auto dump()
    {
        typedef CtiDbDnResMsg M;
        constexpr auto m = []<class T>(T M::*f) { return CtiSig::at(&Self::varDbDnRes, f); };
        return CtiSig::dump("mLineInfoSentSoFar =", m(&M::mLineInfoSentSoFar), " lineCountInThisPacket =",
                            m(&M::lineCountInThisPacket), " bMore =", m(&M::bMore), " CtiAsyncResponseId=",
                            &Self::mSeqNumb, kCtiLineArrayPattern, [](auto& sink, const Self& s) { dumpLines(sink, s); });
    }
};

// ---------------------------------------------------------------- notices about one device

class CtiDbIntercomLineChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbIntercomLineChangeNotify, SdlSignal, kCtiTraceFlag)
    CCtiApiDeviceName mDeviceName;
    bool mIntercomAdded = false;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<136>(&Self::mDeviceName), CtiSig::raw<1>(&Self::mIntercomAdded));
    }
    static constexpr auto dump()
    {
        return CtiSig::dump(" DeviceName = ", &Self::mDeviceName, " IntercomAdded = ", &Self::mIntercomAdded);
    }
};

class CtiDeviceEMLoginStatusChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceEMLoginStatusChangeNotify, SdlSignal, kCtiDbTraceFlag)
    CCtiApiDeviceName mDeviceName;
    DeviceLoginStatus mEMStatus = DeviceLoginStatus_Unknown;
    static constexpr auto wire() { return CtiSig::raw<140>(&Self::mDeviceName, &Self::mEMStatus); }
    static constexpr auto dump() { return CtiSig::dump(" devName=", &Self::mDeviceName, " EMStatus=", &Self::mEMStatus); }
};

class CtiDbDeviceDNDOptionChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbDeviceDNDOptionChangeNotify, SdlSignal, kCtiTraceFlag)
    CCtiApiDeviceName mDeviceName;
    DBLTypeDNDOption mDNDOption = DND_OPTION_RINGER_OFF;
    static constexpr auto wire() { return CtiSig::raw<140>(&Self::mDeviceName, &Self::mDNDOption); }
    static constexpr auto dump()
    {
        return CtiSig::dump(" DeviceName = ", &Self::mDeviceName, " DNDOption = ", &Self::mDNDOption);
    }
};

class CtiIPAddrModeChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiIPAddrModeChangedNotify, SdlSignal, kCtiTraceFlag)
    CCtiApiDeviceName mDeviceName;
    uint32_t mDeviceType = 0;   // the call-control type code
    DBLTypeIPAddressingMode mIpAddrMode = IPADDRESSINGMODE_IPV4_ONLY;
    static constexpr auto wire() { return CtiSig::raw<144>(&Self::mDeviceName, &Self::mDeviceType, &Self::mIpAddrMode); }
    static constexpr auto dump()
    {
        return CtiSig::dump("DeviceName=", &Self::mDeviceName, " DeviceType=", &Self::mDeviceType, " IpAddrMode=",
                            &Self::mIpAddrMode);
    }
};

class CtiDeviceLineAssociatedInfoChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDeviceLineAssociatedInfoChangedNotify, SdlSignal, kCtiTraceFlag)
    CCtiApiDeviceName mDeviceName;
    CCtiApiCtiLineDir mLineDir;
    CCtiApiPartition mLinePartition;
    CCtiApiCtiLineDir mVMPilotDir;
    static constexpr auto wire()
    {
        return CtiSig::raw<320>(&Self::mDeviceName, &Self::mLineDir, &Self::mLinePartition, &Self::mVMPilotDir);
    }
    static constexpr auto dump()
    {
        return CtiSig::dump("devName=", &Self::mDeviceName, " LineDN=", &Self::mLineDir, " LinePart=",
                            &Self::mLinePartition, " VMP=", &Self::mVMPilotDir);
    }
};
