#pragma once
// How call control re-arranged the parties of a call it supervises:
// association, re-association, movement, reroute, orphaning and media
// disconnection. The server registers them only.

#include "signals/SignalsSupplementaryHold.h"

struct SsAssociationIndMsg : SsTypeKeyNodeParty {
    uint32_t ssNodeOtherParty = 0;
    uint32_t ssOtherParty = 0;
    UserState ssUserState = USER_STATE_IDLE;
    UserState ssOtherUserState = USER_STATE_IDLE;
    template <class S = SsAssociationIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<32>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::ssNodeOtherParty, &M::ssOtherParty,
                               &M::ssUserState, &M::ssOtherUserState);
    }
};

struct SsReAssociationIndMsg : SsTypeKeyNodeParty {
    uint32_t ssOtherParty = 0;
    UserState ssUserState = USER_STATE_IDLE;
    UserState ssOtherUserState = USER_STATE_IDLE;
    DVNString ssPattern;
    DVNString ssPartition;
    DVNString ssOtherPattern;
    DVNString ssOtherPartition;
    template <class S = SsReAssociationIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(
            CtiSig::raw<28>(&M::ssType, &M::ssKey, &M::ssNode, &M::ss, &M::ssOtherParty, &M::ssUserState, &M::ssOtherUserState),
            CtiSig::fields(&M::ssPattern, &M::ssPartition, &M::ssOtherPattern, &M::ssOtherPartition));
    }
};

struct SsMoveIndMsg {
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ssOldNode = 0;
    uint32_t ss = 0;
    uint32_t ssNewNode = 0;
    template <class S = SsMoveIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<20>(&M::ssType, &M::ssKey, &M::ssOldNode, &M::ss, &M::ssNewNode);
    }
};

// The party before its node, then the other party: the reroute and media
// disconnection records.
struct SsPartyOtherMsg {
    uint32_t ssType = 0;
    uint32_t ssKey = 0;
    uint32_t ss = 0;
    uint32_t ssNode = 0;
    uint32_t ssOtherParty = 0;
    template <class S = SsPartyOtherMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::raw<20>(&M::ssType, &M::ssKey, &M::ss, &M::ssNode, &M::ssOtherParty);
    }
};

struct SsOrphanIndMsg {
    uint32_t ssType = 0;
    uint32_t ssNode = 0;
    uint32_t ssKey = 0;
    uint32_t ss = 0;
    DVNString onBehalfOf;
    template <class S = SsOrphanIndMsg> static constexpr auto wire()
    {
        typedef S M;
        return CtiSig::form(CtiSig::raw<16>(&M::ssType, &M::ssNode, &M::ssKey, &M::ss), CtiSig::fields(&M::onBehalfOf));
    }
};

CTI_SS_RAW_SIGNAL(SsAssociationInd, 32);
CTI_SS_FIELD_SIGNAL(SsReAssociationInd);
CTI_SS_RAW_SIGNAL(SsMoveInd, 20);
CTI_SS_FIELD_SIGNAL(SsOrphanInd);

// A record with the other party and the user word behind it, raw.
#define CTI_SS_PARTY_OTHER_SIGNAL(Cls)                                                                            \
    struct Cls##Msg : SsPartyOtherMsg {};                                                                         \
    class Cls : public SdlSignal {                                                                                \
        CTI_SS(Cls)                                                                                               \
        Cls##Msg var##Cls##Msg;                                                                                   \
        uint32_t userData = 0;                                                                                    \
        template <class S = Self> static constexpr auto wire() { return CtiSig::raw<24>(&S::var##Cls##Msg, &S::userData); }          \
        template <class S = Self> static constexpr auto bufferDump() { return CtiSig::dump(CtiSig::traced(&S::var##Cls##Msg, &S::trace)); } \
        static void trace(CtiSig::BufferSink& sink, const Cls##Msg& m);                                           \
    }

CTI_SS_PARTY_OTHER_SIGNAL(SsCallRerouteInd);
CTI_SS_PARTY_OTHER_SIGNAL(SsMediaDisconnectedInd);
