// Information elements and media capability records: the CRC's check
// values, the conversions that cut at each form's capacity, and the modem
// relay compliance codes and negotiation as tables.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "signals/ccvalues/CcInfoElements.h"
#include "signals/ccvalues/CcMediaCapabilities.h"
// The station family's user-to-user types share the elements' names: both
// in one unit, neither clashes with the other.
#include "signals/SignalsZQStationDevice.h"

using namespace ccinfo;

namespace {
const unsigned char* bytes(const char* s)
{
    return reinterpret_cast<const unsigned char*>(s);
}
}  // namespace

TEST(CcInfoElements, Crc16MatchesItsCheckValues)
{
    const unsigned char zero = 0;
    const struct {
        const unsigned char* data;
        int length;
        uint16_t crc;
    } cases[] = {
        {bytes("123456789"), 9, 0x29B1},
        {&zero, 1, 0xE1F0},
        {bytes("A"), 1, 0xB915},
        {bytes("x"), 0, 0xFFFF},
        {bytes("x"), -3, 0xFFFF},
        {nullptr, 4, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(crc16(c.data, c.length), c.crc);
    }
}

TEST(CcInfoElements, DigitsAreCutToEachFixedFormsCapacity)
{
    const std::string thirty(30, '7');
    Q931CallingPtyNumVar var;
    var.cpnid = 0x6C, var.tn = 2, var.npi = 1, var.pi = 3, var.si = 1;
    var.nd = thirty.c_str();
    Q931CallingPtyNumMt fixed;
    fixed = var;
    EXPECT_EQ(fixed.nd.ne, 24u);
    EXPECT_EQ(std::string(fixed.nd.ea), thirty.substr(0, 24));
    EXPECT_EQ(fixed.cpnid, 0x6C);
    EXPECT_EQ(fixed.pi, 3);
    Q931CallingPtyNumVar back;
    back = fixed;
    EXPECT_STREQ(back.nd.c_str(), thirty.substr(0, 24).c_str());
    EXPECT_EQ(back.si, 1);

    // The other capacities: 22 and 48 digits.
    PriNi2ConnectedNumVar ni2;
    ni2.nd = thirty.c_str();
    PriNi2ConnectedNumMt ni2Fixed;
    ni2Fixed = ni2;
    EXPECT_EQ(ni2Fixed.nd.ne, 22u);
    const std::string sixty(60, '5');
    PriOriginalCalledNumberVar orig;
    orig.rn = sixty.c_str();
    orig.rc = 4;
    PriOriginalCalledNumberMt origFixed;
    origFixed = orig;
    EXPECT_EQ(origFixed.rn.ne, 48u);
    EXPECT_EQ(origFixed.rc, 4);

    // The fixed form's count is not trusted: its text decides.
    PriNi2UserCodeMt code;
    code.ucd.ne = 10;
    std::strcpy(code.ucd.ea, "123");
    PriNi2UserCodeVar codeVar;
    codeVar = code;
    EXPECT_EQ(codeVar.ucd.length(), 3u);

    Q931CalledPtyNumMt empty;
    Q931CalledPtyNumVar emptyVar;
    emptyVar.nd = "99";
    emptyVar = empty;
    EXPECT_TRUE(emptyVar.nd.isEmpty());
}

TEST(CcInfoElements, DisplayTextKeepsOrStopsAtANulByItsForm)
{
    Q931DisplayVar q;
    q.di.assign("abcd\0fgh", 8);
    Q931DisplayMt qFixed;
    qFixed = q;
    EXPECT_EQ(qFixed.di.ne, 8u);
    EXPECT_EQ(std::string(qFixed.di.ea, 8), std::string("abcd\0fgh", 8));

    BriDisplayTextVar b;
    b.di.assign("abcd\0fgh", 8);
    BriDisplayTextMt bFixed;
    bFixed = b;
    EXPECT_EQ(bFixed.di.ne, 4u);

    Q931DisplayVar longText;
    longText.di = std::string(90, 'n');
    qFixed = longText;
    EXPECT_EQ(qFixed.di.ne, 82u);
    Q931DisplayVar back;
    back = qFixed;
    EXPECT_EQ(back.di.length(), 82u);
}

TEST(CcInfoElements, UserDataIsHeldOnceAssignedAndCutTo2559Bytes)
{
    UserUserMt fixed;
    ccinfo::UserUserVar var;
    var = fixed;
    ASSERT_NE(var.usri.buffer(), nullptr);
    EXPECT_EQ(var.usri.buffer()->ne, 0u);

    const std::string big(3000, 'u');
    std::memcpy(fixed.usri.ea, big.data(), kUserUserCapacity);
    fixed.usri.ne = kUserUserCapacity;
    var = fixed;
    EXPECT_EQ(var.usri.buffer()->ne, 2559u);
    UserUserMt again;
    again = var;
    EXPECT_EQ(again.usri.ne, 2559u);
    EXPECT_EQ(again.usri.ea[2559], 0);

    TunneledUserUserVar tunneled;
    tunneled.pd = 8;
    tunneled.usri.buffer = std::make_unique<TunneledUserUserStringVar::Buffer>();
    tunneled.usri.buffer->ne = 3;
    std::memcpy(tunneled.usri.buffer->ea, "tun", 3);
    assignTunneled(var, tunneled);
    EXPECT_EQ(var.pd, 8);
    EXPECT_EQ(std::string(var.usri.buffer()->ea.get()), "tun");
}

TEST(CcMediaCapabilities, ComplianceCodesFollowTheFirstFailingCheck)
{
    const struct {
        const char* what;
        void (*change)(LatentMediaCapabilities&);
        int code;
    } cases[] = {
        {"defaults", [](LatentMediaCapabilities&) {}, kV150Compliant},
        {"version 0x10", [](LatentMediaCapabilities& c) { c.v150Caps.modemRelayCaps.capAndV = 0x20100000; }, kV150WrongVersion},
        {"bit 27 set", [](LatentMediaCapabilities& c) { c.v150Caps.modemRelayCaps.capAndV |= 1u << 27; }, kV150WrongAttributes},
        {"bit 29 clear", [](LatentMediaCapabilities& c) { c.v150Caps.modemRelayCaps.capAndV &= ~(1u << 29); }, kV150WrongAttributes},
        {"bit 2 of modulations clear", [](LatentMediaCapabilities& c) { c.v150Caps.modemRelayCaps.modAnd2833 &= ~4u; },
         kV150MissingModulations},
        {"channel 2 window 7", [](LatentMediaCapabilities& c) { c.v150Caps.sprtCaps.chan2MaxWindow = 7; }, kV150SprtOutOfRange},
        {"standard events 1", [](LatentMediaCapabilities& c) { c.sseCaps.standard = 1; }, kV150MissingSse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LatentMediaCapabilities caps;
        caps.setDefaults();
        c.change(caps);
        EXPECT_EQ(caps.validateV150CapsForMERCompliance(), c.code);
    }
}

TEST(CcMediaCapabilities, TransportChannelRangesAndNegotiation)
{
    const struct {
        uint16_t V150LC_Complete_SPRT_Payload_Caps::*value;
        uint16_t v;
        bool ok;
    } ranges[] = {
        {&V150LC_Complete_SPRT_Payload_Caps::chan0MaxPayload, 0, true},
        {&V150LC_Complete_SPRT_Payload_Caps::chan0MaxPayload, 256, true},
        {&V150LC_Complete_SPRT_Payload_Caps::chan0MaxPayload, 139, false},
        {&V150LC_Complete_SPRT_Payload_Caps::chan0MaxPayload, 257, false},
        {&V150LC_Complete_SPRT_Payload_Caps::chan1MaxWindow, 96, true},
        {&V150LC_Complete_SPRT_Payload_Caps::chan1MaxWindow, 97, false},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.v);
        V150MediaCapabilities caps;
        caps.sprtCaps.*r.value = r.v;
        EXPECT_EQ(caps.checkSprtCapsAgainstRanges(), r.ok);
    }

    const struct {
        uint16_t mine, theirs, mineAfter, theirsAfter;
    } negotiations[] = {
        {0, 150, 140, 0},       // the other first takes the default, then the records change places
        {200, 160, 160, 160},
        {140, 0, 0, 140},       // default against not signalled: both stand
        {150, 150, 150, 150},
    };
    for (const auto& n : negotiations) {
        SCOPED_TRACE(n.mine);
        V150MediaCapabilities caps;
        caps.sprtCaps.chan0MaxPayload = n.mine;
        V150LC_Complete_SPRT_Payload_Caps other;
        other.chan0MaxPayload = n.theirs;
        caps.negotiateSprtPayloadCaps(other);
        EXPECT_EQ(caps.sprtCaps.chan0MaxPayload, n.mineAfter);
        EXPECT_EQ(other.chan0MaxPayload, n.theirsAfter);
    }
}

TEST(CcMediaCapabilities, DynamicPayloadTypesAndLowestVersions)
{
    const struct {
        unsigned char type;
        bool ok;
    } payloads[] = {{95, false}, {96, true}, {127, true}, {128, false}};
    for (const auto& p : payloads) {
        SCOPED_TRACE(int(p.type));
        LatentMediaCapabilities caps;
        caps.setDefaults();
        EXPECT_EQ(caps.setV150DynamicPayload_SSE(p.type), p.ok);
        EXPECT_EQ(caps.getV150DynamicPayload_SSE(), p.ok ? p.type : 118);
    }

    T38MediaCapabilities v3, v0;
    v3.setV3Defaults();
    v0.setV0Defaults();
    EXPECT_EQ(v3.maxBitRate, 336u);
    EXPECT_EQ(v0.t38FaxMaxBuffer, 100);
    v3.setToLowestVersion(&v0);
    EXPECT_EQ(v3.version, 0);
    EXPECT_EQ(v0.version, 0);

    V150MediaCapabilities a, b;
    a.setDefaults();
    b.setDefaults();
    b.modemRelayCaps.capAndV = 0x20100000 | 0x00000ABC;
    a.setToLowestVersion(&b);
    EXPECT_EQ(a.modemRelayCaps.capAndV, 0x20100000u);
    EXPECT_EQ(b.modemRelayCaps.capAndV, 0x20100ABCu);
}
