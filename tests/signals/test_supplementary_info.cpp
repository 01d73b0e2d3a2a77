// Information requests and indications: the message-waiting request packed
// by hand, the sizes the family states, and the traces' conditional parts.

#include <gtest/gtest.h>

#include <memory>

#include "signals/SignalsSupplementaryInfo.h"
#include "tests/signals/SignalTestBytes.h"
#include "tests/signals/SupplementaryTestSupport.h"

TEST(SupplementaryInfo, MessageWaitingRequestBytesAndTrace)
{
    SsInfoReqMsg m;
    m.ssNode = 3, m.ssType = ssTypeOfNode(3);
    m.find.fid = kMessageWaitingFeatureId, m.find.sv = kMessageWaitingOff;
    m.emwiData.voiceMsgC = true, m.emwiData.numberOfVoiceMsgNew = 2, m.emwiData.numberOfVoiceMsgOld = 1;
    m.emwiData.numberOfFaxMsgNew = 9;   // not flagged: not traced
    m.authorizationCodeRequired = true;
    SsInfoReq s(m);
    EXPECT_EQ(s.varSsInfoReqMsg.ssType, 0x03000000u);

    Packed p;
    p.header(2).u32(0x03000000).u32(0).u32(3).u32(0).zeros(20).u32(122).u32(1).u32(0).u32(0).u32(0).u32(0);
    p.u8(1).u8(0).u8(0).u8(0).u32(2).u32(1).u32(0).u32(0).u32(9).u32(0).u32(0).u32(0).u32(0).u8(0).u8(1);
    p.u32(0).u32(0).u8(1);                 // the absent party number
    p.u16(0).u16(0).u16(0);                // on/off number, search space, CEPN
    p.zeros(22).u32(0).u8(0).u32(0);       // feature data, user word
    EXPECT_EQ(bytesOf(s), p.b);
    EXPECT_EQ(p.size(), 140u + 102 + 9 + 6 + 27 + 4);
    EXPECT_EQ(s.dataSize(), p.size() - 10 + (46 - 9));

    const std::string t = signalTrace(s);
    EXPECT_NE(t.find(" numVoiceMsgNew=2 numVoiceMsgOld=1 FDataType=0"), std::string::npos) << t;
    EXPECT_EQ(t.find("numFax"), std::string::npos);
    EXPECT_EQ(t.find("CEPN="), std::string::npos);
    EXPECT_EQ(t.rfind("Type=50331648 Key=0 Node=3 Party=0 DevId=(0,0,0) CSS= dn=pi=0si1 FeatId=122", 0), 0u) << t;

    SsInfoReq back;
    SdlByteReader in(p.b);
    ASSERT_TRUE(back.extract(in));
    EXPECT_TRUE(back.varSsInfoReqMsg.authorizationCodeRequired);
    EXPECT_EQ(back.varSsInfoReqMsg.emwiData.numberOfFaxMsgNew, 9u);
}

TEST(SupplementaryInfo, IndicationsAndTheirSizes)
{
    SsInfoInd ind;
    ind.varSsInfoIndMsg.deviceId1 = SdlProcessId(1, 100, 5, 2);
    ind.varSsInfoIndMsg.deviceName1 = "SEP1";
    ind.varSsInfoIndMsg.pkidList.mPkidList = {"a", "b"};
    const std::string t = signalTrace(ind);
    EXPECT_NE(t.find(" DevId1=(1,5,2)DevName1=SEP1"), std::string::npos) << t;
    EXPECT_NE(t.find(" videoCall=FabDevModel= 255"), std::string::npos) << t;
    EXPECT_EQ(bytesOf(ind).size(), ind.dataSize() + 16 + 2 * 2 - 2 * (46 - 9));

    EXPECT_EQ(bytesOf(SsConnectInfoInd()).size(), 208u);
    EXPECT_EQ(SsConnectInfoInd().dataSize(), 208u);
    SsUpdateInfoReq req;
    EXPECT_EQ(bytesOf(req).size(), 200u);
    EXPECT_EQ(req.varSsUpdateInfoReqMsg.confidentialAccessLevelInfoRes.resConfidentialAccessLevelInfo.calVal, -10);
    EXPECT_NE(signalTrace(req).find(" CAL={v=-1, m=-1, tDev=F, res=F, devType=0} CAL={v=-10,"), std::string::npos);

    auto update = std::make_unique<SsUpdateInfoInd>();
    update->varSsUpdateInfoIndMsg.geoLocation.setData("pk", "", "here", UserDevice);
    EXPECT_EQ(update->dataSize(), 140u + 80 + 10 + 2 + 4);
    EXPECT_EQ(bytesOf(*update).size(), update->dataSize() + 6);
    std::unique_ptr<SdlSignal> copy(update->createCopy());
    update.reset();
    EXPECT_EQ(static_cast<SsUpdateInfoInd&>(*copy).varSsUpdateInfoIndMsg.geoLocation.record()->geolocValue, "here");

    SsDataInd data;
    data.varSsDataIndMsg.cdpn = "123";
    EXPECT_EQ(bytesOf(data).size(), data.dataSize() + 20);
    Packed tooMany;
    tooMany.header(2).zeros(44).u32(255).zeros(64).zeros(22).u32(0).u8(0).u16(0).u16(0).u32(49).bytes(std::string(49, '1'));
    SdlByteReader in(tooMany.b);
    EXPECT_FALSE(data.extract(in));   // a digit count above 48 rejects the signal
}
