/*
 * Defines the bulk registration records, how they are written and read, and the signals that carry
 * them. The two subscription records keep a device count apart from their list, so they have no
 * wire() and get Field specialisations that handle count and entries together. Writing cuts the
 * count to the list, and reading checks it against the bytes left before it makes an entry. The
 * specialisations must stay ahead of the signal classes, because a specialisation has to be
 * declared before its first use.
 */
#pragma once
// Bulk device registration family: the registration manager subscribes
// many devices at once at a node's "CTIRegistrar" and asks a station
// process to report a device's registration.

#include <list>

#include "CtiInterface/CtiInterface_ProviderDeviceMessages.h"
#include "signals/SignalsSupplementary.h"

// The numbers go out as 32-bit words and are also printed in the dumps, where one label spells out
// 2 for subscribe and 3 for unsubscribe, so they cannot be renumbered freely.
enum SubscriptionToDVNType : uint32_t {
    SubscriptionToDVNType_Unknown = 0,
    SubscriptionToDVNType_None = 1,
    SubscriptionToDVNType_Subscribe = 2,
    SubscriptionToDVNType_Unsubscribe = 3,
};

struct SubUnsubToDVNReqInfo {
    SubscriptionToDVNType mSubscriptionType = SubscriptionToDVNType_Unknown;
    CTIDeviceName mDeviceName;
    // A name varies in length, so the entry is written field by field and not as one raw block.
    template <class S = SubUnsubToDVNReqInfo> static constexpr auto wire() { return CtiSig::fields(&S::mSubscriptionType, &S::mDeviceName); }
};

struct SubUnsubToDVNResInfo {
    SubscriptionToDVNType mSubscriptionType = SubscriptionToDVNType_Unknown;
    DeviceLoginStatus mDeviceLoginStatus = DeviceLoginStatus_Unknown;
    SdlProcessId mStationPid;
    CTIDeviceName mDeviceName;
    template <class S = SubUnsubToDVNResInfo> static constexpr auto wire()
    {
        typedef S E;
        // The fixed part is one raw block of 4 + 4 + 20 bytes, the 20 being the process id; the
        // name varies in length and follows as a field of its own.
        return CtiSig::form(CtiSig::raw<28>(&E::mSubscriptionType, &E::mDeviceLoginStatus, &E::mStationPid),
                            CtiSig::fields(&E::mDeviceName));
    }
};

struct CtiBulkDeviceRegistrationSubUnsubReqMsg {
    // The sender has to set this as well as fill the list: left at 0, no entry is written however
    // many the list holds.
    uint32_t mnNumDevices = 0;
    SdlProcessId mCtiPid;
    std::list<SubUnsubToDVNReqInfo> mSubUnsubDeviceList;
};

struct CtiBulkDeviceRegistrationSubUnsubResMsg {
    uint32_t mnNumDevices = 0;
    std::list<SubUnsubToDVNResInfo> mSubUnsubDeviceList;
};

struct CtiReportDeviceRegisterIndMsg {
    SdlProcessId mDestinationPid;
    SdlProcessId mCtiHandlerPid;
    CTIDeviceName mDeviceName;
    template <class S = CtiReportDeviceRegisterIndMsg> static constexpr auto wire()
    {
        typedef S M;
        // Two process ids of 20 bytes each make the raw block, and the name follows it.
        return CtiSig::form(CtiSig::raw<40>(&M::mDestinationPid, &M::mCtiHandlerPid), CtiSig::fields(&M::mDeviceName));
    }
};

namespace CtiSig {

// The entries a count that lies apart from its list says: at most the
// list's own, and on reading no more than the bytes left can hold.
template <class E>
void putEntries(SdlByteWriter& w, const std::list<E>& list, uint32_t count)
{
    // Both conditions are needed: the count may be smaller than the list, and the end test keeps a
    // larger one from running past it.
    auto e = list.begin();
    for (uint32_t k = 0; k < count && e != list.end(); ++k, ++e) Field<E>::put(w, *e);
}
template <class E>
bool getEntries(SdlByteReader& r, std::list<E>& list, uint32_t count)
{
    list.clear();
    // Refuses an impossible count before anything is allocated. With entries of at least 8 bytes
    // and 80 bytes left, a count of 11 fails at once. Dividing avoids the overflow that
    // multiplying a large count could cause.
    if (count > r.remaining() / Field<E>::kLeast) return false;
    for (uint32_t k = 0; k < count; ++k) {
        list.emplace_back();
        // The entry is read in place, so on failure the list keeps the entries read so far and a
        // partly filled last one; the caller must discard the record when this returns false.
        if (!Field<E>::get(r, list.back())) return false;
    }
    return true;
}
// Gives the smaller of the stated count and the list's length. With 5 stated and 3 in the list it
// is 3; with 2 stated and 3 in the list it is 2, and the third entry is not written.
template <class M>
uint32_t writtenCount(const M& m)
{
    return std::min<uint32_t>(m.mnNumDevices, static_cast<uint32_t>(m.mSubUnsubDeviceList.size()));
}

template <>
struct Field<CtiBulkDeviceRegistrationSubUnsubReqMsg> {
    // Four bytes for the count and 20 for the process id, the size of a request with no devices.
    static constexpr size_t kLeast = 24;
    static void put(SdlByteWriter& w, const CtiBulkDeviceRegistrationSubUnsubReqMsg& v)
    {
        // The same n goes out as the count word and limits the entries, so a reader finds exactly
        // as many entries as the count says, even when mnNumDevices disagrees with the list.
        const uint32_t n = writtenCount(v);
        w.put32(n);
        v.mCtiPid.writeImage(w);
        putEntries(w, v.mSubUnsubDeviceList, n);
    }
    static bool get(SdlByteReader& r, CtiBulkDeviceRegistrationSubUnsubReqMsg& v)
    {
        // The order is that of put(), and the short-circuit matters: the count must have been read
        // before getEntries uses it.
        return r.get32(v.mnNumDevices) && v.mCtiPid.readImage(r) && getEntries(r, v.mSubUnsubDeviceList, v.mnNumDevices);
    }
};

template <>
struct Field<CtiBulkDeviceRegistrationSubUnsubResMsg> {
    // An answer has no process id of its own, so only the count is fixed; the station ids lie in
    // the entries.
    static constexpr size_t kLeast = 4;
    static void put(SdlByteWriter& w, const CtiBulkDeviceRegistrationSubUnsubResMsg& v)
    {
        const uint32_t n = writtenCount(v);
        w.put32(n);
        putEntries(w, v.mSubUnsubDeviceList, n);
    }
    static bool get(SdlByteReader& r, CtiBulkDeviceRegistrationSubUnsubResMsg& v)
    {
        return r.get32(v.mnNumDevices) && getEntries(r, v.mSubUnsubDeviceList, v.mnNumDevices);
    }
};

}  // namespace CtiSig

#define CTI_BULK(Cls) CTI_SIGNAL(Cls, SdlSignal, 0x8000)

class CtiBulkDeviceRegistrationSubUnsubReq : public SdlSignal {
    CTI_BULK(CtiBulkDeviceRegistrationSubUnsubReq)
    CtiBulkDeviceRegistrationSubUnsubReqMsg mSubUnsubReqMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::mSubUnsubReqMsg); }
    uint32_t statedDataSize() const;
    template <class S = CtiBulkDeviceRegistrationSubUnsubReq> static constexpr auto bufferDump()
    {
        return CtiSig::dump("NumDevices=", [](auto& sink, const S& s) {
            const auto& m = s.mSubUnsubReqMsg;
            // Shows the length of the list, not mnNumDevices, so it can differ from the count that
            // is written to the wire.
            sink.u(m.mSubUnsubDeviceList.size());
            sink.text(" CTIRegMgrPid=");
            sink.u(m.mCtiPid.mSdlNodeId), sink.text(","), sink.u(m.mCtiPid.mSdlAppId), sink.text(",");
            sink.u(m.mCtiPid.mSdlProcessNumber), sink.text(","), sink.u(m.mCtiPid.mSdlProcessInstance), sink.text(")");
            sink.text(" Devices-Sub(2)/Unsub(3)=>");
            for (const SubUnsubToDVNReqInfo& e : m.mSubUnsubDeviceList) {
                // A device named A that is being subscribed shows as A-2.
                sink.text(e.mDeviceName.mString), sink.text("-"), sink.i(static_cast<int32_t>(e.mSubscriptionType));
            }
        });
    }
};

class CtiBulkDeviceRegistrationSubUnsubRes : public SdlSignal {
    CTI_BULK(CtiBulkDeviceRegistrationSubUnsubRes)
    CtiBulkDeviceRegistrationSubUnsubResMsg mSubUnsubResMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::mSubUnsubResMsg); }
    uint32_t statedDataSize() const;
    template <class S = CtiBulkDeviceRegistrationSubUnsubRes> static constexpr auto bufferDump()
    {
        return CtiSig::dump("NumDevices=", [](auto& sink, const S& s) {
            const auto& m = s.mSubUnsubResMsg;
            sink.u(m.mSubUnsubDeviceList.size());
            sink.text(" Device-Sub/Unsub-RegStatus-StationPid [");
            for (const SubUnsubToDVNResInfo& e : m.mSubUnsubDeviceList) {
                sink.text("Device="), sink.text(e.mDeviceName.mString);
                sink.text(" SubType="), sink.i(static_cast<int32_t>(e.mSubscriptionType));
                sink.text(" LoginStat="), sink.i(static_cast<int32_t>(e.mDeviceLoginStatus));
                // The station is shown only for a subscribe entry that has one. The wire carries
                // the process id in every entry, null or not.
                if (e.mSubscriptionType == SubscriptionToDVNType_Subscribe && !e.mStationPid.isNull()) {
                    sink.text(" StationPid=");
                    CtiSig::putPidTuple(sink, e.mStationPid);
                }
                sink.text("-");
            }
            sink.text("]");
        });
    }
};

class CtiReportDeviceRegisterInd : public SdlSignal {
    CTI_BULK(CtiReportDeviceRegisterInd)
    CtiReportDeviceRegisterIndMsg mReportDeviceRegisterIndMsg;
    template <class S = Self> static constexpr auto wire() { return CtiSig::fields(&S::mReportDeviceRegisterIndMsg); }
    uint32_t statedDataSize() const
    {
        // Counts the name's characters but not the word that holds their number: a name of 15
        // characters gives the header plus 40 + 15 = 55.
        return kHeaderSize + kCountedFixed + static_cast<uint32_t>(mReportDeviceRegisterIndMsg.mDeviceName.mString.size());
    }
    template <class S = Self> static constexpr auto bufferDump()
    {
        typedef CtiReportDeviceRegisterIndMsg M;
        constexpr auto m = &S::mReportDeviceRegisterIndMsg;
        // at() reaches through the signal's record to the name. The process ids are written by the
        // lambda instead, because putPidTuple needs the sink.
        return CtiSig::dump(" Device=", CtiSig::at(m, &M::mDeviceName), " DestPid=", [](auto& sink, const Self& s) {
            CtiSig::putPidTuple(sink, s.mReportDeviceRegisterIndMsg.mDestinationPid);
            sink.text(" CTIHandlerPid=");
            CtiSig::putPidTuple(sink, s.mReportDeviceRegisterIndMsg.mCtiHandlerPid);
        });
    }
    // Both process ids, without the name's length word.
    static constexpr uint32_t kCountedFixed = 40;
};

// Every bulk registration signal name, in registration order.
const std::vector<const char*>& bulkRegistrationSignalNames();
// Lets the family cross links into this program; true once done.
bool bulkRegistrationFamilyCrossesLinks();
