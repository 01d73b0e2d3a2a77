#include "signals/SignalsSupplementaryConference.h"

namespace {

// What the stated sizes count: the record's own numbers, and each list
// entry's fixed bytes.
constexpr uint32_t kConferenceCounted = 187;
constexpr uint32_t kListEntryCounted = 53;

struct ParticipantHead {
    static constexpr auto wire()
    {
        typedef ParticipantInfo P;
        return CtiSig::form(CtiSig::raw<44>(&P::partyDisplayEnc, &P::state, &P::ci, &P::farEndDeviceType, &P::originalCallGCI,
                                            &P::locale, &P::needFeatureActData, &P::dnPatt, &P::callSecurityStatusType,
                                            &P::mZQDeviceType),
                            CtiSig::raw<1>(&P::isOffnetDevice),
                            CtiSig::fields(&P::partyModifiedDn, &P::partyLineCepn, &P::partyDeviceCepn,
                                           &P::partitionSearchSpace, &P::partition, &P::partyDisplayNameInfo,
                                           &P::bridgeParticipantID));
    }
};

struct ConferenceHead {
    static constexpr auto wire()
    {
        typedef ConferencePartyInfo C;
        return CtiSig::form(CtiSig::raw<28>(&C::conferenceGCI, &C::confId, &C::reSendFlag, &C::confActionFlag,
                                            &C::allowedToRemoveParticipants, &C::numberOfParticipant),
                            CtiSig::fields(&C::changedParticipant, &C::conferenceController, &C::requestor,
                                           &C::conferenceControllerDeviceName, &C::conferenceRequestorDeviceName));
    }
};

template <unsigned N>
void putHuntText(SdlByteWriter& w, const CCtiApiString<N>& text)
{
    CtiSig::putCounted(w, text.mData, strnlen(text.mData, std::min<uint32_t>(text.mLength, N)));
}

// Every byte the length announces is consumed; what fits before a NUL is kept.
template <unsigned N>
bool getHuntText(SdlByteReader& r, CCtiApiString<N>& text)
{
    std::string bytes;
    if (!CtiSig::getCounted(r, bytes)) return false;
    text.set(bytes.data(), static_cast<unsigned>(bytes.size()));
    return true;
}

}  // namespace

uint32_t ParticipantInfo::countedSize() const
{
    const DisplayNameInfo& name = partyDisplayNameInfo.nameInfo;
    return ccPtyNumDataSize(partyModifiedDn) + ssTextLength(partyLineCepn) + ssTextLength(partyDeviceCepn) +
           ssTextLength(partitionSearchSpace) + ssTextLength(partition) + ssTextLength(bridgeParticipantID) +
           ssTextLength(partyHuntMemberLineCEPN) + static_cast<uint32_t>(name.displayName.length()) +
           static_cast<uint32_t>(name.unicodeDisplayName.length()) + partyHuntMemberInfo.mDn.length() +
           partyHuntMemberInfo.mPartition.length();
}

ParticipantInfo* ParticipantInfos::grow(size_t i)
{
    if (i >= kMaxParticipants) return nullptr;
    if (i >= mParticipantInfos.size()) mParticipantInfos.resize(i + 1);
    return &mParticipantInfos[i];
}

const ParticipantInfo& ParticipantInfos::constRef(size_t i) const
{
    static const ParticipantInfo kDefault;
    return i < mParticipantInfos.size() ? mParticipantInfos[i] : kDefault;
}

ConferencePartyInfo::ConferencePartyInfo(const ConferencePartyInfo& o)
{
    *this = o;
}

ConferencePartyInfo& ConferencePartyInfo::operator=(const ConferencePartyInfo& o)
{
    if (this == &o) return *this;
    conferenceGCI = o.conferenceGCI;
    confId = o.confId;
    reSendFlag = o.reSendFlag;
    confActionFlag = o.confActionFlag;
    changedParticipant = o.changedParticipant;
    conferenceController = o.conferenceController;
    requestor = o.requestor;
    conferenceControllerDeviceName = o.conferenceControllerDeviceName;
    conferenceRequestorDeviceName = o.conferenceRequestorDeviceName;
    allowedToRemoveParticipants = o.allowedToRemoveParticipants;
    numberOfParticipant = o.numberOfParticipant;
    participantInfo.clear();
    const size_t n = std::min<size_t>(o.numberOfParticipant, o.participantInfo.allocatedSize());
    participantInfo.mParticipantInfos.assign(o.participantInfo.mParticipantInfos.begin(),
                                             o.participantInfo.mParticipantInfos.begin() + static_cast<ptrdiff_t>(n));
    return *this;
}

uint32_t ConferencePartyInfo::countedSize() const
{
    uint32_t n = kConferenceCounted + ssTextLength(conferenceControllerDeviceName) + ssTextLength(conferenceRequestorDeviceName);
    for (const ParticipantInfo* p : {&changedParticipant, &conferenceController, &requestor}) n += p->countedSize();
    for (const ParticipantInfo& p : participantInfo.mParticipantInfos) n += kListEntryCounted + p.countedSize();
    return n;
}

void ConferencePartyInfo::trace(CtiSig::SsTrace& t) const
{
    t.u("Conf GCI=( ", conferenceGCI.dorvaneId), t.u(",", conferenceGCI.callId), t.k.text(")");
    t.u(" reSend= ", reSendFlag);
    static constexpr const char* kActions[] = {"", " Added ", " Removed ", " REMOVE_ALL  ", " UPDATE  "};
    const auto action = static_cast<uint32_t>(confActionFlag);
    if (action < std::size(kActions)) t.k.text(kActions[action]);
    const ParticipantInfo& c = changedParticipant;
    t.n(" MDn= ", c.partyModifiedDn);
    if (!c.partyLineCepn.isEmpty()) t.s(" chgPartyCepn=", c.partyLineCepn);
    t.k.text(" Display= "), t.value(c.partyDisplayNameInfo.nameInfo), t.i(" pi: ", static_cast<int32_t>(c.partyDisplayNameInfo.pi));
    t.u(" ci= ", c.ci), t.u(" numOfParconf= ", numberOfParticipant);
    t.k.text(" Controller:"), CtiSig::traceParticipant(t, conferenceController);
    t.k.text(" Requestor:"), CtiSig::traceParticipant(t, requestor);
}

namespace CtiSig {

void Field<ParticipantInfo>::put(SdlByteWriter& w, const ParticipantInfo& v)
{
    ParticipantHead::wire().put(w, v);
    putHuntText(w, v.partyHuntMemberInfo.mDn);
    putHuntText(w, v.partyHuntMemberInfo.mPartition);
    Field<CiDVNString>::put(w, v.partyHuntMemberLineCEPN);
}

bool Field<ParticipantInfo>::get(SdlByteReader& r, ParticipantInfo& v)
{
    return ParticipantHead::wire().get(r, v) && getHuntText(r, v.partyHuntMemberInfo.mDn) &&
           getHuntText(r, v.partyHuntMemberInfo.mPartition) && Field<CiDVNString>::get(r, v.partyHuntMemberLineCEPN);
}

void Field<ConferencePartyInfo>::put(SdlByteWriter& w, const ConferencePartyInfo& v)
{
    ConferenceHead::wire().put(w, v);
    w.put32(static_cast<uint32_t>(v.participantInfo.allocatedSize()));
    for (const ParticipantInfo& p : v.participantInfo.mParticipantInfos) Field<ParticipantInfo>::put(w, p);
}

bool Field<ConferencePartyInfo>::get(SdlByteReader& r, ConferencePartyInfo& v)
{
    uint32_t n;
    if (!ConferenceHead::wire().get(r, v) || !r.get32(n) || n > ParticipantInfos::kMaxParticipants) return false;
    v.participantInfo.clear();
    for (uint32_t i = 0; i < n; ++i)
        if (!Field<ParticipantInfo>::get(r, *v.participantInfo.grow(i))) return false;
    return true;
}

void traceParticipant(SsTrace& t, const ParticipantInfo& p)
{
    if (!p.partyModifiedDn.hasData() || p.partyModifiedDn.data().nd.isEmpty()) return;
    t.n(" partyModifiedDn=", p.partyModifiedDn), t.s(" partyLineCepn=", p.partyLineCepn);
    t.s(" partyDeviceCepn=", p.partyDeviceCepn), t.k.text(",");
    t.k.text(" partyDisplayNameInfo="), t.value(p.partyDisplayNameInfo.nameInfo);
    t.i(" pi: ", static_cast<int32_t>(p.partyDisplayNameInfo.pi)), t.k.text(",");
    t.i("\tpartyDisplayEncodingType=", static_cast<int32_t>(p.partyDisplayEnc)), t.k.text(",");
    t.u(" CI=", p.ci), t.k.text(","), t.i(" state=", static_cast<int32_t>(p.state)), t.k.text(",");
    t.u(" originalCallGCI=(", p.originalCallGCI.dorvaneId), t.u(",", p.originalCallGCI.callId), t.k.text("),");
    t.b(" needFeatureActData=", p.needFeatureActData);
    t.i(" callSecurityStatusType=", static_cast<int32_t>(p.callSecurityStatusType));
    t.b(" isOffnetDevice=", p.isOffnetDevice), t.i(" ZQ DevType=", static_cast<int32_t>(p.mZQDeviceType));
    t.s(" partitionSearchSpace=", p.partitionSearchSpace), t.s(" partition=", p.partition);
    t.b(" supportAlternativeScript=", p.supportAlt), t.s(" BridgeParticipantID=", p.bridgeParticipantID);
    t.i(" dnPatternUsage=", static_cast<int32_t>(p.dnPatt));
    if (!p.partyHuntMemberInfo.mDn.isEmpty()) {
        t.k.text(" partyHM-DN="), t.k.text(p.partyHuntMemberInfo.mDn.c_str());
        t.k.text(" partyHM-Part="), t.k.text(p.partyHuntMemberInfo.mPartition.c_str());
    }
    t.s(" HM-CEPN=", p.partyHuntMemberLineCEPN);
}

}  // namespace CtiSig
