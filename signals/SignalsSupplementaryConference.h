#pragma once
// The conference state a notification request may carry: the conference's
// ids, what changed, three named participants and the list of all of them
// (at most 16). Read, traced and copied only; nothing here builds one.

#include <vector>

#include "CtiInterface/CtiInterface_CommonTypes.h"
#include "signals/SignalsSupplementaryCallInfo.h"
#include "signals/SignalsSupplementaryHold.h"
#include "signals/SignalsSupplementaryTrace.h"

enum class ConfActionFlag : uint32_t { Null = 0, add = 1, REMOVE = 2, REMOVE_ALL = 3, UPDATE = 4, UPDATE_SECURITY = 5 };

struct ParticipantInfo {
    bool supportAlt = false;   // never travels
    DvnTextEncoding partyDisplayEnc = Ascii;
    CtiCallState state = static_cast<CtiCallState>(0);
    uint32_t ci = 0;
    CtiFarEndDeviceType farEndDeviceType = CTI_UNKNOWN;
    GlobalCallIdentifier originalCallGCI;
    int32_t locale = 0;
    bool needFeatureActData = true;
    uint32_t dnPatt = kDevicePatternUsage;
    CallSecurityStatus callSecurityStatusType = CallSecurityStatusUnknown;
    DorvaneDeviceType mZQDeviceType = NoDeviceType;
    bool isOffnetDevice = false;
    CcPtyNum partyModifiedDn;
    CiDVNString partyLineCepn;
    CiDVNString partyDeviceCepn;
    DVNString partitionSearchSpace;
    DVNString partition;
    PartyDisplayNameInfo partyDisplayNameInfo;
    DVNString bridgeParticipantID;
    CtiApiHuntMemberInfo partyHuntMemberInfo;
    CiDVNString partyHuntMemberLineCEPN;

    // The count a holding request's data size gives the participant.
    uint32_t countedSize() const;
};

// The participant list: it grows as entries are reached and never past 16.
class ParticipantInfos {
public:
    static constexpr size_t kMaxParticipants = 16;
    size_t allocatedSize() const { return mParticipantInfos.size(); }
    // Entry i, the list grown to hold it; none at or beyond the ceiling.
    ParticipantInfo* grow(size_t i);
    // Entry i, or a default participant when the list does not reach it.
    const ParticipantInfo& constRef(size_t i) const;
    void clear() { mParticipantInfos.clear(); }

    std::vector<ParticipantInfo> mParticipantInfos;
};

struct ConferencePartyInfo {
    ConferencePartyInfo() = default;
    // The list is copied only as far as the participant count reaches.
    ConferencePartyInfo(const ConferencePartyInfo& o);
    ConferencePartyInfo& operator=(const ConferencePartyInfo& o);

    GlobalCallIdentifier conferenceGCI;
    uint32_t confId = 0;
    uint32_t reSendFlag = 0;
    ConfActionFlag confActionFlag = ConfActionFlag::Null;
    bool allowedToRemoveParticipants = false;
    uint32_t numberOfParticipant = 0;
    ParticipantInfo changedParticipant;
    ParticipantInfo conferenceController;
    ParticipantInfo requestor;
    DVNString conferenceControllerDeviceName;
    DVNString conferenceRequestorDeviceName;
    ParticipantInfos participantInfo;

    uint32_t countedSize() const;
    // The record's trace, written when it names a change.
    void trace(CtiSig::SsTrace& t) const;
};

namespace CtiSig {

// The head, then the hunt member's number and partition (a 32-bit length
// and the characters; a reader keeps what fits before the first NUL and
// consumes the rest), then the hunt member's line name.
template <>
struct Field<ParticipantInfo> {
    static constexpr size_t kLeast = 45 + 9 + 5 * 2 + 4 + 8 + 2 + 4 + 4 + 2;
    static void put(SdlByteWriter& w, const ParticipantInfo& v);
    static bool get(SdlByteReader& r, ParticipantInfo& v);
};

// The head, the list's length and its entries; a list longer than 16
// fails the signal.
template <>
struct Field<ConferencePartyInfo> {
    static constexpr size_t kLeast = 28 + 3 * Field<ParticipantInfo>::kLeast + 2 * 2 + 4;
    static void put(SdlByteWriter& w, const ConferencePartyInfo& v);
    static bool get(SdlByteReader& r, ConferencePartyInfo& v);
};

// Nothing for a participant whose number holds no digits.
void traceParticipant(SsTrace& t, const ParticipantInfo& p);

}  // namespace CtiSig
