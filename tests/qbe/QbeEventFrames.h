#pragma once
// Hand packing of the records events carry (party number elements, the
// multimedia element, conference participants), and values for the parties
// of an event that tell each piece apart.

#include <string>

#include "CtiInterface/CtiInterface_Line.h"
#include "tests/qbe/QbeExpectedFrames.h"

// A party number element: its 44 bytes, the two URL elements from the one
// URL with their texts, the partition and the voice-mail box.
inline void packPartyDn(HandFrame& f, uint32_t refOff, const CCtiApiPartyDnInfo& p)
{
    const uint32_t at = reserveZeros(f, 44);
    for (uint32_t urlRef : {at, at + 12}) {
        const uint32_t u = reserveZeros(f, 28);
        f.word(u + 16, p.url.port);
        f.word(u + 20, p.url.transport);
        f.word(u + 24, p.url.urlType);
        f.text(u, p.url.user.c_str());
        f.text(u + 8, p.url.host.c_str());
        structRef(f, urlRef, u, 28);
    }
    f.text(at + 24, p.partition.c_str());
    f.text(at + 32, p.voiceMailbox.c_str());
    f.word(at + 40, p.numberType);
    structRef(f, refOff, at, 44);
}

inline std::u16string units(const CCtiApiUnicodeLineDirName& w)
{
    std::u16string out;
    const wchar_t* p = w;
    for (unsigned i = 0; i < w.length(); ++i) out += static_cast<char16_t>(static_cast<uint32_t>(p[i]) & 0xFFFF);
    return out;
}
inline void packWide(HandFrame& f, uint32_t refOff, const CCtiApiUnicodeLineDirName& w)
{
    const std::u16string u = units(w);
    f.wide(refOff, u, static_cast<uint32_t>(u.size() + 1));
}

inline void packMultiMediaCap(HandFrame& f, uint32_t refOff, const CCtiApiDeviceCallMultiMediaCap& m)
{
    const uint32_t at = reserveZeros(f, 12);
    f.word(at, m.mVideoCap);
    f.word(at + 4, m.mbTelepresenceInfo ? 1 : 0);
    f.word(at + 8, m.mScreenCount);
    structRef(f, refOff, at, 12);
}

// A participant's words at at (its 104 bytes already in the frame) and its
// items appended: number, unmodified number, name, wide name, number
// element, hunt member number and partition, bridge participant id.
inline void packParticipant(HandFrame& f, uint32_t at, const CCtiApiParticipantInfo& p)
{
    const CCtiApiPartyDnInfo& dn = p.mParticipantDnInfo;
    const CCtiApiPartyDisplayNameInfo& name = p.mParticipantName;
    f.word(at + 24, boolWord(dn.pi));
    f.word(at + 28, boolWord(name.pi));
    f.word(at + 32, p.mEndDeviceType);
    f.word(at + 36, p.mCallState);
    f.word(at + 56, name.userLocale);
    f.word(at + 72, p.mParticipantCH.mDorvaneId);
    f.word(at + 76, p.mParticipantCH.mCallLegId);
    f.text(at, dn.dn.c_str());
    f.text(at + 8, dn.unmodifiedDn.c_str());
    f.text(at + 16, name.displayName.c_str());
    packWide(f, at + 40, name.unicodeDisplayName);
    packPartyDn(f, at + 60, dn);
    f.text(at + 80, p.mPartyHuntMemberInfo.mDn.c_str());
    f.text(at + 88, p.mPartyHuntMemberInfo.mPartition.c_str());
    f.text(at + 96, p.mBridgeParticipantID.c_str());
}

// Values that tell a party's pieces apart: "n<i>", "u<i>", "name<i>",
// partition "p<i>", locale 10 + i, and a presentation pattern.
inline void fillParty(CCtiApiPartyDnInfo& dn, CCtiApiPartyDisplayNameInfo& name, int i)
{
    const std::string k = std::to_string(i);
    dn.dn = ("n" + k).c_str();
    dn.unmodifiedDn = ("u" + k).c_str();
    dn.pi = i % 2 == 1;
    dn.partition = ("p" + k).c_str();
    dn.voiceMailbox = ("v" + k).c_str();
    dn.numberType = static_cast<CCtiApiNumberType>(i);
    dn.url.urlType = CTI_SIP_URL;
    dn.url.user = ("user" + k).c_str();
    dn.url.host = "host";
    dn.url.port = 5060 + i;
    name.displayName = ("name" + k).c_str();
    name.pi = i % 2 == 0;
    name.userLocale = static_cast<DBLTypeUserLocale>(10 + i);
    name.unicodeDisplayName = std::wstring(L"w" + std::wstring(1, static_cast<wchar_t>(L'0' + i))).c_str();
}

inline CCtiApiParticipantInfo participant(int i)
{
    CCtiApiParticipantInfo p;
    p.mParticipantCH = CCtiApiCallHandle(1, 100 + i);
    fillParty(p.mParticipantDnInfo, p.mParticipantName, i);
    p.mEndDeviceType = 7;
    p.mCallState = static_cast<CtiCallState>(3);
    p.mBridgeParticipantID = ("bridge" + std::to_string(i)).c_str();
    p.mPartyHuntMemberInfo.mDn = ("h" + std::to_string(i)).c_str();
    p.mPartyHuntMemberInfo.mPartition = "hp";
    return p;
}

// Every text of a participant at its capacity.
inline CCtiApiParticipantInfo fullParticipant(int i)
{
    CCtiApiParticipantInfo p = participant(i);
    CCtiApiPartyDnInfo& dn = p.mParticipantDnInfo;
    dn.dn = std::string(49, 'd').c_str();
    dn.unmodifiedDn = std::string(49, 'u').c_str();
    dn.partition = std::string(64, 'p').c_str();
    dn.voiceMailbox = std::string(49, 'v').c_str();
    dn.url.user = std::string(100, 'r').c_str();
    dn.url.host = std::string(100, 'h').c_str();
    p.mParticipantName.displayName = std::string(99, 'n').c_str();
    p.mParticipantName.unicodeDisplayName = std::wstring(99, L'w').c_str();
    p.mPartyHuntMemberInfo.mDn = std::string(49, 'm').c_str();
    p.mPartyHuntMemberInfo.mPartition = std::string(64, 'q').c_str();
    p.mBridgeParticipantID = std::string(256, 'b').c_str();
    return p;
}
