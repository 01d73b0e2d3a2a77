#pragma once
// Field helpers for the events that carry a call's parties: a party's number
// record and name record travel in pieces at offsets of the owner's fixed
// part (number, unmodified number, presentation words, wide name, locale,
// number element), as do hunt members, line ids and session ids. Fixed is
// the owner's fixed part, header included; each helper views one member.

#include <utility>

#include "qbe/QbeElements.h"

namespace QbeParties {

using Dn = CCtiApiPartyDnInfo;
using Name = CCtiApiPartyDisplayNameInfo;
template <uint32_t Fixed, auto... F>
using In = QbeWire::Within<Fixed, F...>;

struct Number {
    template <uint32_t Fixed, uint32_t At, class P>
    static constexpr auto at(P m) { return QbeWire::inlined<In<Fixed, QbeWire::text(At, &Dn::dn)>>(0, m); }
};
struct Unmodified {
    template <uint32_t Fixed, uint32_t At, class P>
    static constexpr auto at(P m) { return QbeWire::inlined<In<Fixed, QbeWire::text(At, &Dn::unmodifiedDn)>>(0, m); }
};
struct NumberPi {
    template <uint32_t Fixed, uint32_t At, class P>
    static constexpr auto at(P m) { return QbeWire::inlined<In<Fixed, QbeWire::flag(At, &Dn::pi)>>(0, m); }
};
struct DisplayName {
    template <uint32_t Fixed, uint32_t At, class P>
    static constexpr auto at(P m) { return QbeWire::inlined<In<Fixed, QbeWire::text(At, &Name::displayName)>>(0, m); }
};
struct NamePi {
    template <uint32_t Fixed, uint32_t At, class P>
    static constexpr auto at(P m) { return QbeWire::inlined<In<Fixed, QbeWire::flag(At, &Name::pi)>>(0, m); }
};
struct WideName {
    template <uint32_t Fixed, uint32_t At, class P>
    static constexpr auto at(P m)
    {
        return QbeWire::inlined<In<Fixed, QbeWire::wide(At, &Name::unicodeDisplayName)>>(0, m);
    }
};
struct Locale {
    template <uint32_t Fixed, uint32_t At, class P>
    static constexpr auto at(P m) { return QbeWire::inlined<In<Fixed, QbeWire::word(At, &Name::userLocale)>>(0, m); }
};
struct PartyDn {
    template <uint32_t Fixed, uint32_t At, class P>
    static constexpr auto at(P m) { return QbeWire::element<QbeElem_PartyDNInfo>(At, m); }
};

template <class Kind, uint32_t Fixed, uint32_t Off, uint32_t Step, class... M, size_t... I>
constexpr auto spreadAt(std::index_sequence<I...>, M... m)
{
    return QbeWire::list(Kind::template at<Fixed, Off + Step * static_cast<uint32_t>(I)>(m)...);
}
// One field of a kind per member, at Off, Off + Step, Off + 2 * Step, ...
template <class Kind, uint32_t Fixed, uint32_t Off, uint32_t Step, class... M>
constexpr auto spread(M... m)
{
    return spreadAt<Kind, Fixed, Off, Step>(std::index_sequence_for<M...>{}, m...);
}
template <class Kind, uint32_t Fixed, uint32_t At, class P>
constexpr auto one(P m)
{
    return Kind::template at<Fixed, At>(m);
}

// A number and its name in the next reference.
template <uint32_t Fixed, uint32_t At, class C, class D, class N>
constexpr auto numberAndName(D C::*dn, N C::*name)
{
    return QbeWire::list(one<Number, Fixed, At>(dn), one<DisplayName, Fixed, At + 8>(name));
}

// The number and partition of a hunt member, of a line id; the two halves of
// a session id; a media resource id.
template <uint32_t Fixed, uint32_t At, class C>
constexpr auto huntMember(CtiApiHuntMemberInfo C::*m)
{
    using H = CtiApiHuntMemberInfo;
    return QbeWire::inlined<In<Fixed, QbeWire::text(At, &H::mDn), QbeWire::text(At + 8, &H::mPartition)>>(0, m);
}
template <uint32_t Fixed, uint32_t At, class C>
constexpr auto lineId(CCtiApiLineId C::*m)
{
    using L = CCtiApiLineId;
    return QbeWire::inlined<In<Fixed, QbeWire::text(At, &L::mLineDir), QbeWire::text(At + 8, &L::mPartition)>>(0, m);
}
template <uint32_t Fixed, uint32_t At, class C>
constexpr auto sessionId(CCtiApiSessionID C::*m)
{
    using S = CCtiApiSessionID;
    return QbeWire::inlined<In<Fixed, QbeWire::text(At, &S::deviceUUID), QbeWire::text(At + 8, &S::peerUUID)>>(0, m);
}
template <uint32_t Fixed, uint32_t At, class C>
constexpr auto mediaResource(CCtiApiMediaResourceID C::*m)
{
    return QbeWire::inlined<In<Fixed, QbeWire::word(At, &CCtiApiMediaResourceID::mResourceID)>>(0, m);
}

// Pattern usages 1 to 4 go out as they are, any other as unknown (0).
constexpr uint32_t patternUsage(uint32_t value, uint32_t) { return value >= 1 && value <= 4 ? value : 0; }
// Where a hunt-list call was cleared, as a boolean: not applicable is false.
constexpr uint32_t huntClearedAtMember(uint32_t value, uint32_t) { return value ? Qbe::kTrue : 0; }

}  // namespace QbeParties
