// What a session writes: frames as given, encoded objects, failure responses
// in their byte form, and nothing for an object that cannot be encoded.

#include "tests/server/SessionFixture.h"

using namespace session_test;

// The frame has three words, 12 bytes, of fixed part, while its head is changed to claim 4 and a
// length of 0.
TEST_F(SessionTest, AFrameWhoseSizesDisagreeIsReportedAndStillWrittenByteForByte)
{
    createSession();
    // Header says 4 bytes of fixed part; 12 bytes follow it.
    std::vector<unsigned char> f = frame(9, {1, 2, 3});
    Qbe::store32(&f[Qbe::kOffFixedSize], 4);
    Qbe::store32(&f[Qbe::kOffLen], 0);
    session()->OutputQbeMessage(f.data(), static_cast<uint32_t>(f.size()));
    rt.drain();
    const auto out = written();
    ASSERT_EQ(out.size(), 1u);
    std::vector<unsigned char> expected = f;
    // The length is the one field expected to change: it becomes the frame's size less the prefix.
    // The wrong fixed size of 4 goes out as it was given.
    Qbe::store32(&expected[Qbe::kOffLen], static_cast<uint32_t>(f.size() - Qbe::kPrefixSize));
    EXPECT_EQ(out[0].bytes, expected);
    EXPECT_EQ(rt.log.count("OutputQbeMessage: length mismatch"), 1);
    EXPECT_EQ(socket().received[0]->mPriority, kNormalPriority);
}

TEST_F(SessionTest, AnObjectTheCodecCannotBuildWritesNothingAndIsTraced)
{
    createSession();
    // Requests travel only towards the server: no builder for them.
    CCtiApiProviderCloseRequest request;
    // Nothing is returned to the caller when no frame can be built; the trace line is the sign
    // that the object was dropped.
    session()->OutputCtiMessage(request);
    rt.drain();
    EXPECT_TRUE(written().empty());
    EXPECT_EQ(rt.log.count("nothing sent"), 1);
}

TEST_F(SessionTest, AFailureResponseCarriesNumberResultAndTextAtTheirOffsets)
{
    createSession();
    session()->GenerateCtiGenericFailureResponse(0x1234, 0x8CCC0097, "Invalid dtmf digits");
    rt.drain();
    const auto out = written();
    ASSERT_EQ(out.size(), 1u);
    const Written& w = out[0];
    const std::string text = "Invalid dtmf digits";
    EXPECT_EQ(w.pdu(), kPduFailure);
    EXPECT_EQ(w.word(Qbe::kOffCookie), Qbe::kMagicCookie);
    // Four words of 4 bytes: the request number, the result, and the offset and size of the text
    // at 40 and 44.
    EXPECT_EQ(w.word(Qbe::kOffFixedSize), 16u);
    EXPECT_EQ(w.requestId(), 0x1234u);
    EXPECT_EQ(w.result(), 0x8CCC0097u);
    const uint32_t offset = w.word(40), size = w.word(44);
    // Widened before the addition so that the sum can't wrap around and slip under the frame's
    // size.
    ASSERT_LE(size_t{offset} + size, w.bytes.size());
    // Read up to a zero byte, so the comparison also needs the text to be terminated inside the
    // frame.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w.bytes[offset])), text);
    // Head, fixed part and variable part account for the whole frame, with no bytes left over.
    EXPECT_EQ(w.bytes.size(), Qbe::kHeaderSize + w.word(Qbe::kOffFixedSize) + w.word(Qbe::kOffVariableSize));

    ASSERT_EQ(alarms->names(), std::vector<std::string>{"CtiQbeFailureResponse"});
    const auto& p = alarms->raised[0].params;
    EXPECT_EQ(p.at("ErrorCode"), std::to_string(0x8CCC0097ul));
    // The alarm gives numbers in decimal: 0x1234 is 4660.
    EXPECT_EQ(p.at("SeqNumber"), "4660");
    EXPECT_EQ(p.at("ErrorMessageString"), text);
}

TEST_F(SessionTest, TheFailureWithoutAlarmRaisesNone)
{
    createSession();
    session()->GenerateCtiGenericFailureResponseWithoutAlarm(5, 0x8CCC0004, "Unknown device");
    rt.drain();
    EXPECT_EQ(writtenWithPdu(kPduFailure).size(), 1u);
    EXPECT_TRUE(alarms->raised.empty());
}

TEST_F(SessionTest, TheConnectionTypeFollowsTheListenPort)
{
    // Only 2749 counts as TLS; a port of 0 falls to TCP like the plain one.
    const struct {
        unsigned port;
        const char* type;
    } cases[] = {{2749, "TLS"}, {2748, "TCP"}, {0, "TCP"}};
    for (const auto& c : cases) {
        createSession(c.port);
        EXPECT_STREQ(session()->getCTIConnType(), c.type) << c.port;
        // The old session is stopped and drained before the next turn creates its own.
        session()->stopProcess();
        rt.drain();
    }
}

TEST_F(SessionTest, ThePerFrameLineKeepsItsMaskAndIsFoldedLikeAnyOther)
{
    createSession();
    // The log keeps a pointer to this local clock, so it must be taken out again, as the last line
    // does, before the test returns.
    ManualClock clock;
    rt.log.repeats().useClock(&clock);
    rt.log.repeats().enable(true);
    // Sends n equal frames and drains once after the last.
    auto send = [&](int n) {
        for (int i = 0; i < n; ++i) {
            std::vector<unsigned char> f = frame(9, {1, 2, 3});
            session()->OutputQbeMessage(f.data(), static_cast<uint32_t>(f.size()));
        }
        rt.drain();
    };
    // Its mask off: no line at all.
    const uint32_t flags = sdlRuntime().trace().typeFlags;
    // The mask covers two bits, 0x400000 and 0x800. Both are cleared here, and both are set for
    // the second round.
    sdlRuntime().trace().typeFlags = flags & ~0x400800u;
    send(2);
    EXPECT_EQ(rt.log.count("OutputQbeMessage"), 0);
    sdlRuntime().trace().typeFlags = flags | 0x400800u;
    send(50);
    // 2 frames from the silent round and 50 from the other: the mask governs the trace line, not
    // the writing.
    EXPECT_EQ(written().size(), 52u);
    EXPECT_EQ(rt.log.count("[CTIHandler::OutputQbeMessage]     TcpHand="), 1);
    clock.advanceMs(10000);
    // Closing the windows brings out the summary. Of 50 lines the first was printed and 49 were
    // held back; the 2 frames sent with the mask off aren't counted.
    rt.log.closeRepeatWindows();
    const auto summary = rt.log.with("repeated");
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_NE(summary[0].find("[CTIHandler::OutputQbeMessage]     \u2026 repeated 49 times in 10 s, last TcpHand="),
              std::string::npos)
        << summary[0];
    // The flags belong to the runtime as a whole, so the value saved above is put back.
    sdlRuntime().trace().typeFlags = flags;
    rt.log.repeats().enable(false);
    rt.log.repeats().useClock(nullptr);
}
