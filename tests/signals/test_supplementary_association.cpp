// Association, movement and device administration signals: every class by
// its registered name, the records whose order or user word differ from
// their neighbours' against bytes packed by hand, and the message-type texts.

#include <gtest/gtest.h>

#include "Sdl/link/SdlLinkFamilies.h"
#include "signals/SignalsSupplementaryAssociation.h"
#include "signals/SignalsSupplementaryDeviceAdmin.h"
#include "tests/signals/SupplementaryTestSupport.h"

namespace {

std::vector<SsCase> associationCases()
{
    const uint32_t f = 0x200;
    return {
        row<SsAssociationInd>("SsAssociationInd", f, 172, 172,
            [](auto& s) { s.varSsAssociationIndMsg.ssOtherParty = 6; s.varSsAssociationIndMsg.ssOtherUserState = USER_STATE_HOLD; },
            "SsType=0 SsKey=0 SsNodeId=0 SsParty=0 SsNodeIdOther=0 SsOtherParty=6 ssUserState=0 ssOtherUserState=3"),
        row<SsReAssociationInd>("SsReAssociationInd", f, 176 + 2, 168 + 2,
            [](auto& s) { s.varSsReAssociationIndMsg.ssPartition = "pa"; },
            "SsType=0 SsKey=0 SsNode=0 SsParty=0 SsOtherParty=0 ssUserState=0 ssOtherUserState=0ssPattern=ssPartition=pa"
            "ssOtherPattern=ssOtherPartition="),
        row<SsMoveInd>("SsMoveInd", f, 160, 160, [](auto& s) { s.varSsMoveIndMsg.ssNewNode = 2; },
            "Type=0 Key=0 OldNode=0 Party=0 NewNode=2"),
        row<SsCallRerouteInd>("SsCallRerouteInd", f, 164, 164, [](auto& s) { s.userData = 5; }, " ss=0"),
        row<SsOrphanInd>("SsOrphanInd", f, 158 + 3, 156 + 3, [](auto& s) { s.varSsOrphanIndMsg.onBehalfOf = "mgr"; },
            "ssType=0 ssNode=0 ssKey=0 ss=0"),
        row<SsMediaDisconnectedInd>("SsMediaDisconnectedInd", f, 164, 164,
            [](auto& s) { s.varSsMediaDisconnectedIndMsg.ssOtherParty = 9; },
            "SsType=0 SsKey=0 SsNodeId=0 Ss=0 SsOtherParty=9"),
        row<SsResetDeviceReq>("SsResetDeviceReq", f, 168 + 3, 164 + 3,
            [](auto& s) { s.varSsResetDeviceReqMsg.deviceName = "SEP"; s.varSsResetDeviceReqMsg.resetType = 2; },
            "SsType=0 SsKey=0 SsNode=0 DevName=SEP CEPN= SsDevType=0 SsDevResetType=2"),
        row<SsUpdateAudioSourceReq>("SsUpdateAudioSourceReq", f, 172, 172,
            [](auto& s) { s.varSsUpdateAudioSourceReqMsg.audioSourceId = -1; },
            "SsType=0 SsKey=0 SsNode=0 DevName= SsDevType=0 AudioId=-1 DbUpdateAct=0"),
        row<SsLDAPChangeUserToDeviceReq>("SsLDAPChangeUserToDeviceReq", f, 172, 172, noFill<SsLDAPChangeUserToDeviceReq>,
            "SsType=0 SsKey=0 SsNode=0 DevName= UserIds= TypeMsg=DevMsg TypeNotf=AddDev"),
    };
}

}  // namespace

TEST(SupplementaryAssociation, EveryClassCreatesByNameTravelsCopiesAndTraces)
{
    ASSERT_TRUE(supplementaryFamilyCrossesLinks());
    for (const SsCase& c : associationCases()) {
        SCOPED_TRACE(c.name);
        checkFamilyRow(c);
        EXPECT_TRUE(SdlLinkFamilies::crosses(c.name));
    }
}

TEST(SupplementaryAssociation, RecordsFollowTheirOwnFieldOrder)
{
    // The orphan record puts the node before the key.
    Packed orphan;
    orphan.header(2).u32(1).u32(2).u32(3).u32(4).u16(1).bytes("x");
    SsOrphanInd o;
    SdlByteReader in(orphan.b);
    ASSERT_TRUE(o.extract(in));
    EXPECT_EQ(o.varSsOrphanIndMsg.ssNode, 2u);
    EXPECT_EQ(o.varSsOrphanIndMsg.ssKey, 3u);
    EXPECT_STREQ(o.varSsOrphanIndMsg.onBehalfOf.c_str(), "x");

    // Reroute and media disconnection: the party before its node, the user word last.
    SsCallRerouteInd r;
    r.varSsCallRerouteIndMsg.ss = 7, r.varSsCallRerouteIndMsg.ssNode = 8, r.userData = 0x99;
    EXPECT_EQ(bytesOf(r), Packed().header(2).u32(0).u32(0).u32(7).u32(8).u32(0).u32(0x99).b);

    SsReAssociationInd re;
    re.varSsReAssociationIndMsg.ssOtherParty = 5, re.varSsReAssociationIndMsg.ssOtherPartition = "op";
    EXPECT_EQ(bytesOf(re), Packed().header(2).zeros(16).u32(5).zeros(8).u16(0).u16(0).u16(0).u16(2).bytes("op").b);
}

TEST(SupplementaryAssociation, DeviceRequestsCarryTheUserWordFirstOrLast)
{
    SsResetDeviceReq reset;
    reset.userData = 0x11, reset.varSsResetDeviceReqMsg.ssType = 1, reset.varSsResetDeviceReqMsg.deviceType = 4;
    reset.varSsResetDeviceReqMsg.cepn = "ce";
    EXPECT_EQ(bytesOf(reset), Packed().header(2).u32(0x11).u32(1).u32(0).u32(0).u32(4).u32(0).u16(0).u16(2).bytes("ce").b);

    // The raw requests keep a place for each name; no name travels.
    SsUpdateAudioSourceReq audio;
    audio.varSsUpdateAudioSourceReqMsg.audioSourceId = -1, audio.varSsUpdateAudioSourceReqMsg.deviceName = "SEP1";
    audio.userData = 0x22;
    const Packed audioBytes = Packed().header(2).zeros(16).u32(0xFFFFFFFF).u32(0).u32(0).u32(0x22);
    EXPECT_EQ(bytesOf(audio), audioBytes.b);

    SsLDAPChangeUserToDeviceReq ldap;
    ldap.varSsLDAPChangeUserToDeviceReqMsg.typeOfNotification = DeleteDevice, ldap.userData = 0x33;
    Packed ldapBytes = Packed().header(2).zeros(12).u32(1).u32(2).zeros(8).u32(0x33);
    EXPECT_EQ(bytesOf(ldap), ldapBytes.b);

    // Whatever a peer puts in the name places is not read as a name.
    ldapBytes.b.replace(140 + 20, 8, "ABCDEFGH");
    SsLDAPChangeUserToDeviceReq back;
    SdlByteReader in(ldapBytes.b);
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(back.varSsLDAPChangeUserToDeviceReqMsg.deviceName.length(), 0u);
    EXPECT_EQ(back.userData, 0x33u);
}

TEST(SupplementaryAssociation, DirectoryChangeTracesNameTheMessageAndNotification)
{
    const struct {
        uint32_t message, notification;
        const char* tail;
    } cases[] = {
        {1, 1, " TypeMsg=DevMsg TypeNotf=AddDev"},
        {2, 2, " TypeMsg=UserMsg TypeNotf=RmDev"},
        {3, 0, " TypeMsg=Unknown TypeNotf=Unknown"},
        {0, 3, " TypeMsg=Unknown TypeNotf=Unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        SsLDAPChangeUserToDeviceReq s;
        s.varSsLDAPChangeUserToDeviceReqMsg.typeOfMessage = static_cast<LDAPChangeTypeOfMessage>(c.message);
        s.varSsLDAPChangeUserToDeviceReqMsg.typeOfNotification = static_cast<LDAPChangeTypeOfNotification>(c.notification);
        s.varSsLDAPChangeUserToDeviceReqMsg.userIds = "u1";
        EXPECT_EQ(signalTrace(s), std::string("SsType=0 SsKey=0 SsNode=0 DevName= UserIds=u1") + c.tail);
    }
}
