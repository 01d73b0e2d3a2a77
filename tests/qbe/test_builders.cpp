// Frames the server builds: header, provider session layouts by version,
// and the output buffer bound.

#include <gtest/gtest.h>

#include "CtiInterface/CtiInterface_Line.h"
#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/CQBEInterface.h"
#include "tests/qbe/QbeHandFrames.h"

namespace {

// Copies just the mMsgSize bytes that belong to the frame, so whatever lies behind them in the
// buffer takes no part in a comparison.
std::vector<uint8_t> bytesOf(const CCtiInterfaceMsgBuffer& out) { return {out.mBuffer, out.mBuffer + out.mMsgSize}; }

// Lays out each word in four bytes, lowest byte first, whatever the host's byte order: 0x100000
// becomes 00 00 10 00. Expected frames can thus be written as lists of words.
std::vector<uint8_t> le(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> b;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return b;
}

TEST(QbeBuild, SmallMessagesAreTheStatedBytes)
{
    CQBEInterface codec;
    codec.adaptToClientProtocolVersion(0x90000);   // never changes what the header says
    // One buffer serves the three builds. A later frame overwrites the earlier one, so each
    // comparison has to come before the next Build.
    CCtiInterfaceMsgBuffer out;

    CCtiApiHeartbeat hb;
    ASSERT_EQ(codec.Build(&out, &hb), 0u);
    // Word 0 is the frame size less 8, so a bare 32-byte header says 24. The last three words are
    // where the fixed part starts (32), its size and the size of the items behind it, both 0 here.
    EXPECT_EQ(bytesOf(out), le({24, 0, 0xFFFFDDDD, 0x100000, 120, 32, 0, 0}));

    CCtiApiProviderClosedEvent closed;
    closed.mReason = CtiHandlerShutdownReason_HeartbeatMissed;
    ASSERT_EQ(codec.Build(&out, &closed), 0u);
    // The fixed part is a single word, the reason, so the size grows to 36 bytes and word 0 to 28.
    EXPECT_EQ(bytesOf(out), le({28, 0, 0xFFFFDDDD, 0x100000, 155, 32, 4, 0, 1}));

    CCtiApiProviderCloseResponse close;
    close.mApiRequestID = 5;
    close.mApiResult = 0x8CCC0001;
    ASSERT_EQ(codec.Build(&out, &close), 0u);
    EXPECT_EQ(bytesOf(out), le({32, 0, 0xFFFFDDDD, 0x100000, 10, 32, 8, 0, 5, 0x8CCC0001}));
}

// The fixed part is 52 bytes, so the first item lies at 32 + 52 = 84. Each item is found through
// an offset and a length in the fixed part. Text lengths count the closing NUL, while the
// certificate's 3 bytes have none. The plug-in version, which is not set here, still takes one NUL
// byte.
TEST(QbeBuild, InitResponseItemsFollowInOrder)
{
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    CCtiApiProviderInitResponse r;
    r.mApiRequestID = 1;
    r.mZQVersion = "14.0";
    r.mPluginLocation = "loc";
    r.mProviderId = 0x42;
    r.mNonce = "n";
    const unsigned char cert[] = {1, 2, 3};
    r.mDVNCertificate.set(cert, 3);
    ASSERT_EQ(codec.Build(&out, &r), 0u);
    EXPECT_EQ(wordAt(out, 16), 311u);
    EXPECT_EQ(wordAt(out, 24), 52u);
    // The provider id stands between the location's reference at 56 and the nonce's at 68, which
    // is why the list of references below skips 64.
    EXPECT_EQ(wordAt(out, 64), 0x42u);
    // version at 84 (5), plug-in version at 89 (1), location at 90 (4), nonce at 94 (2), cert at 96 (3).
    std::vector<uint32_t> refs = {wordAt(out, 40), wordAt(out, 44), wordAt(out, 48), wordAt(out, 52), wordAt(out, 56),
                                  wordAt(out, 60), wordAt(out, 68), wordAt(out, 72), wordAt(out, 76), wordAt(out, 80)};
    EXPECT_EQ(refs, (std::vector<uint32_t>{84, 5, 89, 1, 90, 4, 94, 2, 96, 3}));
    EXPECT_EQ(out.mMsgSize, 99u);
    EXPECT_EQ(wordAt(out, 28), 99u - 84u);
    EXPECT_EQ(wordAt(out, 0), 91u);
    // The length 15 has to be given, since a plain literal would end at the NUL after "14.0". It
    // is 5 + 1 + 4 + 2 + 3.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.mBuffer + 84), 15), std::string("14.0\0\0loc\0n\0\x01\x02\x03", 15));
}

TEST(QbeBuild, OpenResponseLayout)
{
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    CCtiApiProviderOpenResponse r;
    r.mApiRequestID = 3;
    r.mApiResult = 0;
    r.mZQVersion = "v";
    r.mClientHeartbeat = 30;
    r.mServerHeartbeat = 31;
    r.mCtiTimer = 5;
    r.mProviderId = 9;
    r.mIsFIPSEnabled = true;
    ASSERT_EQ(codec.Build(&out, &r), 0u);
    std::vector<uint32_t> words;
    for (uint32_t off = 16; off < 84; off += 4) words.push_back(wordAt(out, off));
    // From the PDU at 16 to the end of the fixed part at 84. The items take 4 bytes: "v" with its
    // NUL, and one NUL for each of two empty texts at 86 and 87. The true FIPS flag goes out with
    // all bits set, not as 1.
    EXPECT_EQ(words, (std::vector<uint32_t>{4, 32, 52, 4, 3, 0, 84, 2, 30, 31, 5, 86, 1, 87, 1, 9, 0xFFFFFFFF}));
}

// The login user is a wide text whose reference takes four words from 80: offset, bytes, units and
// unit size. "ab" with its NUL is 3 units of 2 bytes, so 6 bytes. For 0xB0000 these words are zero
// and the bytes are left out, which moves the cluster id from 121 to 115 and the size from 123 to
// 117.
TEST(QbeBuild, OpenCompletedEventByClientVersion)
{
    CCtiApiProviderOpenCompletedEvent e;
    e.mApiRequestID = 8;
    e.mZQVersion = "v1";
    e.mClientHeartbeat = 1;
    e.mServerHeartbeat = 2;
    e.mbMonitorCallParkDNs = true;
    e.mProviderId = 3;
    e.mDSCPForCTI2Apps = 4;
    e.mEnableIpv6 = false;
    e.mLoginUserID = L"ab";
    e.mNoOfDaysPwdToExp = 5;
    e.mTotalControllableDevices = 6;
    e.mClusterId = "c";
    struct Case {
        uint32_t version;
        std::vector<uint32_t> from32;   // words 32 .. 111
        uint32_t size;
    } cases[] = {
        {0xB0000, {0, 8, 112, 3, 1, 2, 115, 0, 0xFFFFFFFF, 3, 4, 0, 0, 0, 0, 0, 5, 6, 115, 2}, 117},
        {0xC0000, {0, 8, 112, 3, 1, 2, 115, 0, 0xFFFFFFFF, 3, 4, 0, 115, 6, 3, 2, 5, 6, 121, 2}, 123},
    };
    for (const Case& c : cases) {
        CQBEInterface codec;
        codec.adaptToClientProtocolVersion(c.version);
        CCtiInterfaceMsgBuffer out;
        ASSERT_EQ(codec.Build(&out, &e), 0u);
        EXPECT_EQ(wordAt(out, 16), 126u);
        // The fixed part stays at 80 bytes for both versions; the older client gets zeros in the
        // login user's words, not a shorter layout.
        EXPECT_EQ(wordAt(out, 24), 80u);
        std::vector<uint32_t> words;
        for (uint32_t off = 32; off < 112; off += 4) words.push_back(wordAt(out, off));
        EXPECT_EQ(words, c.from32) << std::hex << c.version;
        EXPECT_EQ(out.mMsgSize, c.size);
    }
}

// Shares PDU 126 with the completed event, with the reason in the first word where that event has
// 0. The heartbeats go out as 0. An empty wide text still takes one 2-byte NUL, 117 to 119, and
// the empty cluster id one byte, so the frame ends at 120.
TEST(QbeBuild, OpenFailureEventCarriesEmptyItemsAndZeros)
{
    CCtiApiProviderOpenFailureEvent e;
    e.mReason = 0x8CCC00A0;
    e.mApiRequestID = 8;
    e.mZQVersion = "v";
    e.mDescriptionText = "no";
    e.mProviderId = 3;
    e.mEnableIpv6 = true;
    e.mNoOfDaysPwdToExp = 7;
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    ASSERT_EQ(codec.Build(&out, &e), 0u);
    std::vector<uint32_t> words;
    for (uint32_t off = 32; off < 112; off += 4) words.push_back(wordAt(out, off));
    // version at 112 (2), description at 114 (3), wide "" at 117 (2), cluster "" at 119 (1).
    EXPECT_EQ(words, (std::vector<uint32_t>{0x8CCC00A0, 8, 112, 2, 0, 0, 114, 3, 0, 3, 0, 0xFFFFFFFF, 117, 2, 1, 2, 7,
                                            0, 119, 1}));
    EXPECT_EQ(out.mMsgSize, 120u);
}

TEST(QbeBuild, EveryProviderBuilderWritesTheStatedHeader)
{
    CCtiApiProviderInitResponse init;
    CCtiApiProviderOpenResponse open;
    CCtiApiProviderOpenCompletedEvent completed;
    CCtiApiProviderOpenFailureEvent failed;
    CCtiApiProviderCloseResponse close;
    CCtiApiProviderClosedEvent closed;
    CCtiApiHeartbeat hb;
    CCtiApiGenericFailureResponse generic;
    generic.mApiResult = 0x8CCC0052;
    struct Case {
        const CCtiApiObject* object;
        uint32_t pdu, fixed;
    } cases[] = {{&init, 311, 52},   {&open, 4, 52}, {&completed, 126, 80}, {&failed, 126, 80},
                 {&close, 10, 8},     {&closed, 155, 4}, {&hb, 120, 0},      {&generic, 0, 16}};
    for (uint32_t version : {0x80000u, 0xC0000u, 0x100000u}) {
        CQBEInterface codec;
        codec.adaptToClientProtocolVersion(version);
        for (const Case& c : cases) {
            CCtiInterfaceMsgBuffer out;
            // Filled with a non-zero byte so that a header word the builder does not write shows
            // up as 0xEEEEEEEE, above all the word at 4 that must be 0.
            std::fill(std::begin(out.mBuffer), std::end(out.mBuffer), 0xEE);
            ASSERT_EQ(codec.Build(&out, c.object), 0u);
            EXPECT_EQ(wordAt(out, 0), out.mMsgSize - 8);
            EXPECT_EQ(wordAt(out, 4), 0u);
            EXPECT_EQ(wordAt(out, 8), 0xFFFFDDDDu);
            EXPECT_EQ(wordAt(out, 12), 0x100000u);
            EXPECT_EQ(wordAt(out, 16), c.pdu);
            EXPECT_EQ(wordAt(out, 20), 32u);
            EXPECT_EQ(wordAt(out, 24), c.fixed);
            EXPECT_EQ(out.mMsgSize, 32 + c.fixed + wordAt(out, 28));
        }
    }
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    ASSERT_EQ(codec.Build(&out, &generic), 0u);
    EXPECT_EQ(wordAt(out, 36), 0x8CCC0052u);
}

TEST(QbeBuild, RefusesNullInputAndUnknownObjects)
{
    TraceRecorder trace;
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    CCtiApiHeartbeat hb;
    EXPECT_EQ(codec.Build(nullptr, &hb), 0x8CCC0000u);
    EXPECT_EQ(codec.Build(&out, nullptr), 0x8CCC0000u);
    EXPECT_TRUE(trace.has("MX: CQBEInterface::Build(): Unknown Failure"));
    CCtiApiLineOpenRequest notBuilt;
    // An object without a builder gives another result than a null argument: 0x8CCC0051 against
    // 0x8CCC0000.
    EXPECT_EQ(codec.Build(&out, &notBuilt), 0x8CCC0051u);
    EXPECT_TRUE(trace.has("Unknown objectID=37"));
    EXPECT_TRUE(trace.has("MX: CQBEInterface::Build(): CTIERR_UNRECOGNIZABLE_PDU"));
    // An object that names a message of another class is not read as that class.
    CCtiApiHeartbeat misnamed;
    misnamed.mApiObjectID = CCtiApiLineNewCallEvent::kApiObjectID;
    // Cleared first, so the 32 below can only come from this Build: the refused object still
    // leaves a bare header in the buffer.
    out.mMsgSize = 0;
    EXPECT_EQ(codec.Build(&out, &misnamed), 0x8CCC0051u);
    EXPECT_EQ(out.mMsgSize, 32u);
}

// Build still returns 0 when it cuts; the trace line is what tells of it. With a limit of 100 the
// items run 84 to 89 and 89 to 92, and the location would need 92 + 9 = 101. From there on nothing
// is added, and the references of the location and the nonce stay 0.
TEST(QbeBuild, AFrameThatWouldNotFitIsCutAtItsLastWholeItem)
{
    TraceRecorder trace;
    CQBEInterface codec;
    CCtiInterfaceMsgBuffer out;
    out.mBufferSize = 100;   // room for version and plug-in version, not the location
    CCtiApiProviderInitResponse r;
    r.mZQVersion = "1234";          // 84..89
    r.mPluginVersion = "pv";        // 89..92
    r.mPluginLocation = "location"; // would end at 101
    r.mNonce = "n";                 // would fit, but follows a cut item
    ASSERT_EQ(codec.Build(&out, &r), 0u);
    EXPECT_EQ(out.mMsgSize, 92u);
    EXPECT_EQ(wordAt(out, 0), 84u);
    EXPECT_EQ(wordAt(out, 28), 8u);
    EXPECT_EQ(wordAt(out, 48), 89u);
    EXPECT_EQ(wordAt(out, 56), 0u);
    EXPECT_EQ(wordAt(out, 60), 0u);
    EXPECT_EQ(wordAt(out, 68), 0u);
    EXPECT_TRUE(trace.has("objectID=313 cut at 92 bytes"));

    // The full buffer: a 4,096-byte certificate and long texts still fit.
    CCtiInterfaceMsgBuffer full;
    std::vector<unsigned char> cert(4096, 0xAB);
    r.mDVNCertificate.set(cert.data(), 4096);
    ASSERT_EQ(codec.Build(&full, &r), 0u);
    EXPECT_LE(full.mMsgSize, 16384u);
    // A cut would have left this length at 0, so the full 4,096 shows that the certificate, the
    // last item, went out.
    EXPECT_EQ(wordAt(full, 80), 4096u);
}

}  // namespace
