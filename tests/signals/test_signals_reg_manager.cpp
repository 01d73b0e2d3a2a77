// The registration manager set: registration order, one row per class
// (creation by name, trace flag, size, copy, round trip, buffer dump), the
// byte forms packed by hand and the cut of over-long texts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/SignalsRegManager.h"
#include "tests/signals/SignalTestBytes.h"

namespace {

// One row of the table test. bytes is the packed length with the 140-byte header, dataSize what
// the signal states of itself. They differ by four for each counted text, whose length word
// travels but is not stated: 150 against 146 with one text, 175 against 167 with two.
struct RegCase {
    const char* name;
    uint32_t bytes;
    uint32_t dataSize;
    std::function<SdlSignal*()> make;
    const std::type_info* cls;
    const char* bufferText;
};

template <class S>
RegCase row(uint32_t bytes, uint32_t dataSize, std::function<void(S&)> fill, const char* bufferText)
{
    // The caller names S, so a generic lambda can be turned into the std::function taken here.
    // fill is captured by value because make runs after row has returned.
    return {S::myType.name(), bytes, dataSize,
            [fill] {
                // Whoever calls make owns the signal.
                S* s = new S();
                fill(*s);
                return static_cast<SdlSignal*>(s);
            },
            &typeid(S), bufferText};
}

const SdlProcessId kHandler(1, 200, 30, 2);

// room is the length the dump is told of and must not exceed the 1,024 bytes of area; with 0 the
// result is empty. The area is static and written again by the next call, so the text is returned
// as a string of its own.
std::string bufferDump(const SdlSignal& s, int room = 1024)
{
    static char area[1024];
    SdlDumpDataBuffer b(area, room);
    s.dumpData(b);
    return std::string(b.text());
}

}  // namespace

TEST(RegManagerSignals, RegisteredInOrderAsSignals)
{
    SignalsRegManagerInit();
    // Starting at 0 demands that the first id be above 0 too. The ids must rise strictly, so no
    // two names can share one, but gaps between them are allowed.
    uint32_t last = 0;
    for (const char* name : {"CtiDeviceRegistrationStatusReq", "CtiDeviceRegistrationStatusRes",
                             "CtiDeviceRegistrationStatusNotify", "CtiSubscribeRegUnRegNotificationReq",
                             "CtiSubscribeRegUnRegNotificationRes", "CtiUnsubscribeRegUnRegNotificationInd",
                             "CtiUnSubscribeRegUnRegNotificationReq", "CtiUnSubscribeRegUnRegNotificationRes",
                             "CtiRegistrationInfoReq", "CtiRegistrationInfoRes", "CtiDeviceLoginStatusReq",
                             "CtiDeviceLoginStatusRes"}) {
        SCOPED_TRACE(name);
        const SdlSignalType* t = SdlSignalType::find(name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind(), kStandardSignal);
        EXPECT_GT(t->signalId(), last);
        last = t->signalId();
    }
}

TEST(RegManagerSignals, EveryClassCopiesTravelsAndDumpsAsStated)
{
    const std::vector<RegCase> cases = {
        row<CtiDeviceRegistrationStatusReq>(140 + 2 + 4 + 4, 146, [](auto& s) {
            s.mbOneTimeNotifyIfPaused = true; s.mbSubscribeForNotification = true; s.mDeviceName = "SEP1";
        }, "Device=SEP1 bPauseNotify=T bUnRegNotify=T"),
        row<CtiDeviceRegistrationStatusRes>(140 + 24 + 8, 168, [](auto& s) {
            s.mRegistrationStatus = DeviceRegistration_Paused; s.mStationPid = SdlProcessId(2, 100, 7, 1);
            s.mDeviceName = "SEP1";
        }, "Device=SEP1 Status=3 StationPid=(2,100,7,1)"),
        row<CtiDeviceRegistrationStatusNotify>(140 + 28 + 8, 172, [](auto& s) {
            s.mRegistrationStatus = DeviceRegistration_Unregistered; s.mRegStatusReason = DeviceRegReason_LinkOutOfService;
            s.mDeviceName = "SEP1";
        }, "Device=SEP1 Status=2 StationPid=(0,0,0,0)"),
        row<CtiSubscribeRegUnRegNotificationReq>(140 + 24 + 4 + 4 + 3, 167, [](auto& s) {
            s.mSubscriptionType = RegUnRegSubscription_User; s.mCtiHandlerPid = kHandler; s.mLoginUserId = L"bob";
        }, "SubType=1 CTIHandlerPid=(1,200,30,2) LoginUserId=bob"),
        row<CtiSubscribeRegUnRegNotificationRes>(140 + 8 + 8 + 4, 152, [](auto& s) {
            // Building the signal from a device name sets its subtype to 2. The result is printed
            // unsigned: 0x8CCC0000 comes out as 2362179584, not as a negative number.
            s = CtiSubscribeRegUnRegNotificationRes("SEP1", 0x8CCC0000);
        }, "SubType=2 Result=2362179584 Device=SEP1"),
        row<CtiUnsubscribeRegUnRegNotificationInd>(140 + 20 + 4 + 3, 163, [](auto& s) {
            // No subtype is printed for this signal, so its expected text starts with the blank
            // that stands before the handler.
            s.mCtiHandlerPid = kHandler; s.mLoginUserId = L"bob";
        }, " CTIHandlerPid=(1,200,30,2) LoginUserId=bob"),
        row<CtiUnSubscribeRegUnRegNotificationReq>(140 + 24 + 8 + 4, 168, [](auto& s) {
            s = CtiUnSubscribeRegUnRegNotificationReq(kHandler, "SEP1");
        }, "SubType=2 CTIHandlerPid=(1,200,30,2) Device=SEP1"),
        row<CtiUnSubscribeRegUnRegNotificationRes>(140 + 8 + 4 + 4, 148, [](auto& s) { s.mResult = 1; },
            "SubType=0 Result=1"),
        row<CtiRegistrationInfoReq>(140 + 24 + 8 + 4, 168, [](auto& s) { s = CtiRegistrationInfoReq(kHandler, "SEP1"); },
            "ReqType=2 CTIHandlerPid=(1,200,30,2) Device=SEP1"),
        row<CtiRegistrationInfoRes>(140 + 8 + 4 + 4, 148, [](auto& s) { s.mResult = 0; },
            "ReqType=0 Result=0 Invalid Req Type"),
        row<CtiDeviceLoginStatusReq>(140 + 4 + 15, 155, [](auto& s) { s.mDeviceName = "SEP0123456789AB"; },
            "Device=SEP0123456789AB"),
        row<CtiDeviceLoginStatusRes>(140 + 8 + 8, 152, [](auto& s) {
            s.mLoginStatus = DeviceLoginStatus_Login; s.mRegistrationStatus = DeviceRegistration_Registered;
            s.mDeviceName = "SEP1";
        }, "Device=SEP1 LoginStatus=1 RegStatus=1"),
    };
    for (const RegCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SdlSignal> created(SdlSignalType::create(c.name));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(typeid(*created), *c.cls);
        EXPECT_EQ(created->traceFlag(), 0x8000u);
        EXPECT_EQ(created->mPriority, kNormalPriority);
        std::unique_ptr<SdlSignal> s(c.make());
        EXPECT_EQ(bufferDump(*s), c.bufferText);
        // The stream form of the dump writes nothing for these classes; their text comes from the
        // buffer form.
        std::ostringstream stream;
        s->dumpData(stream);
        EXPECT_EQ(stream.str(), "");
        std::unique_ptr<SdlSignal> copy(s->createCopy());
        EXPECT_EQ(bufferDump(*copy), c.bufferText);
        const std::string bytes = bytesOf(*s);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(s->dataSize(), c.dataSize);
        // Copying the signal made by name gives one with default values and the right class to
        // read into, without the loop having to know the class.
        std::unique_ptr<SdlSignal> back(created->createCopy());
        SdlByteReader in(bytes);
        ASSERT_TRUE(back->extract(in));
        EXPECT_EQ(in.remaining(), 0u);
        // The bytes are compared as well as the dump because a dump can leave a field out: a user
        // subscription does not print its device name.
        EXPECT_EQ(bytesOf(*back), bytes);
        EXPECT_EQ(bufferDump(*back), c.bufferText);
        // One byte less must fail the read even where that byte ends a zero length word, as in a
        // result whose last text is empty.
        SdlByteReader shortIn(bytes.data(), bytes.size() - 1);
        std::unique_ptr<SdlSignal> cut(created->createCopy());
        EXPECT_FALSE(cut->extract(shortIn));
    }
}

TEST(RegManagerSignals, LongNamesAreCutAndTheLoginIdReadInPlace)
{
    // A device name of 20 characters keeps 15; the login id after it is
    // read from its place, its UTF-8 bytes decoded.
    Packed p;
    // After the header come the subscription type 1 and the process id as five words: a leading 0,
    // then 1, 200, 30 and 2, the numbers of kHandler.
    p.header(kNormalPriority).u32(1).u32(0).u32(1).u32(200).u32(30).u32(2);
    // The literal is split after the second escape because a and b are hex digits and would be
    // taken into it.
    p.counted("ABCDEFGHIJKLMNOPQRST").counted("\xc3\xa9" "ab");
    CtiSubscribeRegUnRegNotificationReq back;
    SdlByteReader in(p.b);
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(back.mDeviceName.mString, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(back.mLoginUserId.mString, L"\u00e9ab");
    // One character outside ASCII turns the whole login id into codes, so a and b print as 0x61
    // and 0x62. With type 1 the dump gives the login id and leaves out the device name, though one
    // is held.
    EXPECT_EQ(bufferDump(back), "SubType=1 CTIHandlerPid=(1,200,30,2) LoginUserId= 0xe9 0x61 0x62");

    // Writers send what they hold, bytes as packed.
    CtiSubscribeRegUnRegNotificationReq again;
    again.mSubscriptionType = RegUnRegSubscription_User;
    again.mCtiHandlerPid = kHandler;
    again.mDeviceName = "ABCDEFGHIJKLMNO";
    again.mLoginUserId = L"\u00e9ab";
    Packed q;
    q.header(kNormalPriority).u32(1).u32(0).u32(1).u32(200).u32(30).u32(2).counted("ABCDEFGHIJKLMNO").counted("\xc3\xa9" "ab");
    EXPECT_EQ(bytesOf(again), q.b);

    // A length past the bytes left fails the signal.
    Packed bad;
    // The count says 100, but three bytes follow.
    bad.header(kNormalPriority).u32(100).bytes("SEP");
    CtiDeviceLoginStatusReq failed;
    SdlByteReader rb(bad.b);
    EXPECT_FALSE(failed.extract(rb));
}

TEST(RegManagerSignals, DumpQuirks)
{
    CtiRegistrationInfoReq none;
    // A registration request left at type 0 prints its handler and then says the type is invalid;
    // a subscription request of type 0 just ends after the handler.
    none.mCtiHandlerPid = kHandler;
    EXPECT_EQ(bufferDump(none), "ReqType=0 CTIHandlerPid=(1,200,30,2) Invalid ReqType");
    CtiSubscribeRegUnRegNotificationReq other;
    EXPECT_EQ(bufferDump(other), "SubType=0 CTIHandlerPid=(0,0,0,0)");
    CtiDeviceRegistrationStatusReq flags;
    EXPECT_EQ(bufferDump(flags, 0), "");

    CTIDeviceNameHash hash;
    EXPECT_EQ(hash(CTIDeviceName("sep1")), hash(CTIDeviceName("SEP1")));
    // Together with the line above this pins the folding to upper case: folded to lower, "A" would
    // give the hash of "a". Names that compare equal must hash alike, or a hashed container would
    // not find them.
    EXPECT_EQ(hash(CTIDeviceName("A")), 0xC40BF6CCu);   // 32-bit FNV-1a of "A"
    EXPECT_TRUE(CTIDeviceName("sep1") == CTIDeviceName("SEP1"));
}
