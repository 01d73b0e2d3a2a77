// Element structures in their wire forms for each client version.

#include <gtest/gtest.h>

#include "qbe/QbeElements.h"
#include "tests/qbe/QbeHandFrames.h"

namespace {

struct Holder {
    CTI_UINT devCount = 0;
    CCtiApiDeviceInfo devices[3];
    CTI_UINT lineCount = 0;
    CCtiApiLineInfo lines[2];
    CCtiApiPartyDnInfo party;
};

// Builds one array or structure reference at 32 of a 16-byte fixed part.
template <class Field>
CCtiInterfaceMsgBuffer place(const Field& field, const Holder& h, uint32_t version)
{
    CCtiInterfaceMsgBuffer out;
    QbeFrameWriter w(out);
    w.setPosition(48);
    QbeWire::BuildContext c{w, version};
    QbeWire::buildFields(c, 0, 48, QbeWire::list(field), h);
    out.mMsgSize = w.position();
    return out;
}

TEST(QbeElements, DeviceInfoElementSizeAndFieldsFollowTheVersion)
{
    Holder h;
    h.devCount = 1;
    CCtiApiDeviceInfo& d = h.devices[0];
    d.mDeviceName = "SEP1";
    d.mDeviceType = 7;
    d.mbRegistrationAllowed = true;
    d.mDNDOption = 0;
    d.mDeviceIpAddrMode = static_cast<CtiIpAddrMode>(2);
    d.mbIsVisitingDevice = true;
    auto field = QbeWire::array<QbeElem_DeviceInfo>(32, &Holder::devCount, &Holder::devices);
    struct Case {
        uint32_t version, size, dnd, ipMode;
    } cases[] = {{0x80000, 48, 0, 0}, {0x90000, 60, 1, 0}, {0xA0000, 68, 1, 2}, {0xB0000, 72, 1, 2}};
    for (const Case& c : cases) {
        CCtiInterfaceMsgBuffer out = place(field, h, c.version);
        uint32_t at = wordAt(out, 32);
        EXPECT_EQ(at, 48u);
        EXPECT_EQ(wordAt(out, 40), 1u);
        EXPECT_EQ(wordAt(out, 44), c.size);
        EXPECT_EQ(wordAt(out, at + 8), 7u);
        EXPECT_EQ(wordAt(out, at + 12), 0xFFFFFFFFu);
        // The name follows the element; alt script and type name are single NULs.
        EXPECT_EQ(wordAt(out, at), 48 + c.size);
        EXPECT_EQ(wordAt(out, at + 4), 5u);
        EXPECT_EQ(textAt(out, at + 32), std::string(1, '\0'));
        EXPECT_EQ(wordAt(out, 36), c.size + 5 + 1 + 1);
        if (c.size > 48) {
            EXPECT_EQ(wordAt(out, at + 48), c.dnd);
        }
        if (c.size > 60) {
            EXPECT_EQ(wordAt(out, at + 60), c.ipMode);
        }
        if (c.size == 68) {   // items follow at 68: no visiting flag
            EXPECT_EQ(textAt(out, at), std::string("SEP1", 5));
        }
        if (c.size == 72) {
            EXPECT_EQ(wordAt(out, at + 68), 0xFFFFFFFFu);
        }
    }
}

TEST(QbeElements, LineInfoByVersion)
{
    Holder h;
    h.lineCount = 1;
    CCtiApiLineInfo& l = h.lines[0];
    l.mDN = "1000";
    l.mRecordingFlag = 5;
    l.mLineLabel = "label";
    l.mPickupGroupDN = "77";
    l.mIntercomSpeeddial.mSpeeddial = "2000";
    auto field = QbeWire::array<QbeElem_LineInfo>(32, &Holder::lineCount, &Holder::lines);
    struct Case {
        uint32_t version, size, record;
        bool label, pickup;
    } cases[] = {{0x80000, 108, 0, false, false},
                 {0x90001, 132, 2, false, false},
                 {0xD0000, 132, 2, true, true},
                 {0xE0000, 132, 5, true, true}};
    for (const Case& c : cases) {
        CCtiInterfaceMsgBuffer out = place(field, h, c.version);
        uint32_t at = wordAt(out, 32);
        EXPECT_EQ(wordAt(out, 44), c.size);
        EXPECT_EQ(textAt(out, at), std::string("1000", 5));
        if (c.size == 132) {
            EXPECT_EQ(wordAt(out, at + 80), c.record) << std::hex << c.version;
            uint32_t ic = wordAt(out, at + 68);
            EXPECT_EQ(wordAt(out, at + 76), 32u);
            EXPECT_EQ(textAt(out, ic), std::string("2000", 5));
            EXPECT_EQ(wordAt(out, at + 72), 32u + 5 + 1 + 2);
            EXPECT_EQ(wordAt(out, at + 84) != 0, c.label);
            EXPECT_EQ(wordAt(out, at + 116) != 0, c.pickup);
        }
    }
}

TEST(QbeElements, PartyDnInfoCarriesTwoUrlsEvenWithAnEmptyUser)
{
    Holder h;
    h.party.url.host = "h";
    h.party.url.port = 5060;
    h.party.numberType = CtiNumberType_National;
    auto field = QbeWire::element<QbeElem_PartyDNInfo>(32, &Holder::party);
    CCtiInterfaceMsgBuffer out = place(field, h, 0x100000);
    uint32_t at = wordAt(out, 32);
    EXPECT_EQ(at, 48u);
    EXPECT_EQ(wordAt(out, 40), 44u);
    EXPECT_EQ(wordAt(out, at + 40), 2u);
    for (uint32_t urlRef : {at, at + 12}) {
        uint32_t url = wordAt(out, urlRef);
        EXPECT_EQ(wordAt(out, urlRef + 4), 28u + 1 + 2);
        EXPECT_EQ(wordAt(out, urlRef + 8), 28u);
        EXPECT_EQ(textAt(out, url), std::string(1, '\0'));
        EXPECT_EQ(textAt(out, url + 8), std::string("h", 2));
        EXPECT_EQ(wordAt(out, url + 16), 5060u);
    }
    EXPECT_EQ(wordAt(out, 36), out.mMsgSize - 48);
}

TEST(QbeElements, ArraysOfNoElementsStillStateTheElementSize)
{
    Holder h;
    auto field = QbeWire::array<QbeElem_LineInfo>(32, &Holder::lineCount, &Holder::lines);
    CCtiInterfaceMsgBuffer out = place(field, h, 0x80000);
    EXPECT_EQ(wordAt(out, 36), 0u);
    EXPECT_EQ(wordAt(out, 40), 0u);
    EXPECT_EQ(wordAt(out, 44), 108u);
}

TEST(QbeElements, AnArrayIsCutAtItsLastWholeElement)
{
    Holder h;
    h.devCount = 3;
    for (auto& d : h.devices) d.mDeviceName = std::string(100, 'd').c_str();
    CCtiInterfaceMsgBuffer out;
    out.mBufferSize = 48 + 2 * (72 + 101 + 2) + 50;
    QbeFrameWriter w(out);
    w.setPosition(48);
    QbeWire::BuildContext c{w, 0x100000};
    QbeWire::buildFields(c, 0, 48, QbeWire::list(QbeWire::array<QbeElem_DeviceInfo>(32, &Holder::devCount, &Holder::devices)), h);
    EXPECT_TRUE(w.cut());
    EXPECT_EQ(wordAt(out, 40), 2u);
    EXPECT_EQ(wordAt(out, 36), 2u * (72 + 101 + 2));
}

TEST(QbeElements, ReadsIntercomAndRtpStructures)
{
    HandFrame f(0, 16);
    f.word(32, 0);
    // Intercom structure: DN (60 chars, read as 49), label, wide label.
    uint32_t at = f.item(std::string(32, '\0').data(), 32);
    f.text(at + 0, std::string(60, '5'));
    f.text(at + 8, "lbl");
    f.wide(at + 16, u"W", 2);
    f.ref(32, at, f.size() - at);
    f.word(40, 32);
    uint32_t rtp = f.item(std::string(12, '\0').data(), 12);
    f.bytes(rtp, std::string(20, '\x7F'));
    f.word(rtp + 8, 1234);
    QbeFrameView v(f.data(), f.size());
    struct Target {
        CCtiApiIntercomSpeeddial ic;
        CCtiApiRTPDestinationV6 rtp;
    } t;
    QbeWire::ReadContext c{v, 0x100000};
    uint32_t r = QbeWire::readFields(c, 0, QbeWire::list(QbeWire::element<QbeElem_IntercomSpeeddialInfo>(32, &Target::ic)), t, false);
    EXPECT_EQ(r, 0u);
    EXPECT_EQ(t.ic.mSpeeddial.length(), 49u);
    EXPECT_STREQ(t.ic.mSpeeddialName.c_str(), "lbl");
    EXPECT_TRUE(t.ic.mSpeeddialUnicodeName == L"W");
    EXPECT_EQ(QbeWire::readFields(c, rtp, QbeElem_RTPDestinationV6::fields, t.rtp, false), 0u);
    EXPECT_EQ(t.rtp.mIpAddr.length(), 16u);
    EXPECT_EQ(t.rtp.mRtpPortNumber, 1234u);
    // A text reference of an element pointing outside ends the read.
    f.ref(at + 8, 20, 4);
    QbeFrameView bad(f.data(), f.size());
    QbeWire::ReadContext cb{bad, 0x100000};
    EXPECT_EQ(QbeWire::readFields(cb, at, QbeElem_IntercomSpeeddialInfo::fields, t.ic, false), 0x8CCC0052u);
}

TEST(QbeFilterReaders, DeviceFilterTakesOneWordPerStartedFourBytes)
{
    HandFrame f(0, 0);
    std::vector<uint32_t> words(40, 0xFFFFFFFF);
    f.words(0, words, 0);   // reference not used: read from its offset
    uint32_t at = 32;
    QbeFrameView v(f.data(), f.size());
    CCtiApiDeviceEventFilter all, two, newer;
    QbeFilters::readDevice(v, at, 160, 0xB0000, all);
    EXPECT_TRUE(all.bDeviceModeChanged);
    EXPECT_TRUE(all.bDeviceHuntLogStatusChange);
    EXPECT_FALSE(all.bDeviceOpenMediaPortForCallEvent);
    QbeFilters::readDevice(v, at, 160, 0xC0000, newer);
    EXPECT_TRUE(newer.bDeviceOpenMediaPortForCallEvent);
    QbeFilters::readDevice(v, at, 5, 0xC0000, two);
    EXPECT_TRUE(two.bDeviceModeChanged);
    EXPECT_TRUE(two.bKeyPressed);
    EXPECT_FALSE(two.bFeatureButtonPressed);
    // Words past the bytes received are false.
    CCtiApiDeviceEventFilter edge;
    QbeFilters::readDevice(v, static_cast<uint32_t>(f.size()) - 4, 132, 0xC0000, edge);
    EXPECT_TRUE(edge.bDeviceModeChanged);
    EXPECT_FALSE(edge.bKeyPressed);
}

// Only the protocol's true word sets a flag (a 1 does not); the filter sets
// one flag per started four bytes, at most all 33; the media-port flag
// exists from 0xC0000.
TEST(QbeFilterReaders, DeviceFilterFlagsFollowTheStructureSizeAndTheTrueWord)
{
    const struct {
        const char* name;
        uint32_t bytes, word, version, set;
    } cases[] = {
        {"40 bytes", 40, Qbe::kTrue, 0xC0000, 10},
        {"200 bytes", 200, Qbe::kTrue, 0xC0000, 33},
        {"words of 1", 200, 1, 0xC0000, 0},
        {"200 bytes from 0xBFFFF", 200, Qbe::kTrue, 0xBFFFF, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandFrame f(0, 0);
        f.words(0, std::vector<uint32_t>(50, c.word), 0);
        QbeFrameView v(f.data(), f.size());
        CCtiApiDeviceEventFilter filter;
        QbeFilters::readDevice(v, 32, c.bytes, c.version, filter);
        const std::vector<bool> flags = {
#define CTI_FILTER_FLAG_VALUE(name) filter.name,
            CTI_DEVICE_EVENT_FILTER_FLAGS(CTI_FILTER_FLAG_VALUE)
#undef CTI_FILTER_FLAG_VALUE
        };
        ASSERT_EQ(flags.size(), 33u);
        uint32_t set = 0;
        for (size_t i = 0; i < flags.size(); ++i) {
            set += flags[i] ? 1 : 0;
            if (c.set == 10) { EXPECT_EQ(flags[i], i < 10) << i; }
        }
        EXPECT_EQ(set, c.set);
        EXPECT_EQ(filter.bDeviceOpenMediaPortForCallEvent, c.set == 33);
    }
}

TEST(QbeFilterReaders, LineFilterWordsFollowTheClientVersion)
{
    HandFrame f(0, 0);
    std::vector<uint32_t> words(41, 0xFFFFFFFF);
    words[3] = 7;
    words[1] = 1;
    f.words(0, words, 0);
    QbeFrameView v(f.data(), f.size());
    CCtiApiLineEventFilter a, b;
    QbeFilters::readLine(v, 32, 0x90001, a);
    EXPECT_EQ(a.dwToneChanged, 7u);
    EXPECT_TRUE(a.bCallStateChanged);
    EXPECT_FALSE(a.bDtmf);
    EXPECT_TRUE(a.bHoldReversion);
    EXPECT_FALSE(a.bLineHuntCallStatusEvent);
    EXPECT_FALSE(a.bCallPresentEvent);
    EXPECT_TRUE(a.bCallSecurityStatusUpdate);
    EXPECT_TRUE(a.bCallRecordingFailedEvent);
    QbeFilters::readLine(v, 32, 0x80000, b);
    EXPECT_FALSE(b.bHoldReversion);
    EXPECT_FALSE(b.bCallAttributeInfo);
    EXPECT_TRUE(b.bExistingCallCompleted);
    EXPECT_FALSE(b.bMonitorTerminatedEvent);
}

}  // namespace
