// One application's opened line: what it keeps from the open, what reaches
// its application, its small helpers, and the trace lines of both objects.

#include "server/lines/LineTrace.h"
#include "tests/server/lines/LineFixture.h"

namespace linetest {
namespace {

// The limit is met from both sides: 64 characters are kept whole, 70 lose their last six, and an
// empty partition stays empty.
TEST_F(LineTest, PartitionOfTheOpenIsCutTo64Characters)
{
    struct Case {
        size_t given;
        size_t kept;
    };
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{64, 64}, Case{70, 64}}) {
        ServerOpenedLine opened(host);
        CtiLineOpenLineReq r = openRequest(0);
        r.mLinePartition = std::string(c.given, 'p');
        opened.openLine(r, 7);
        EXPECT_EQ(opened.mLinePartition.length(), c.kept);
        // Reading through c_str() also checks where the stored text ends; a cut that shortened
        // only the recorded length would still pass the line above.
        EXPECT_EQ(std::string(opened.mLinePartition.c_str()), std::string(c.kept, 'p'));
        // Opening by itself does not put the opened line in service; that takes a later
        // inService().
        EXPECT_EQ(opened.mState, openedLineState_outOfService);
        EXPECT_EQ(opened.mClientPid, app(0));
        EXPECT_EQ(opened.mTimeout, 5u);
    }
}

// Ids advance by two, so once the first is known to be even, the +2 check proves the second even
// as well.
TEST_F(LineTest, EachOpenedLineTakesAnEvenIdOfThisNode)
{
    ServerOpenedLine a(host);
    ServerOpenedLine b(host);
    EXPECT_EQ(a.getAppLineHandle().mCtiHandlerId, 1u);
    EXPECT_EQ(b.getAppLineHandle().mCtiHandlerId, 1u);
    EXPECT_EQ(a.getAppLineHandle().mApiLineId % 2, 0u);
    EXPECT_EQ(b.getAppLineHandle().mApiLineId, a.getAppLineHandle().mApiLineId + 2);
}

// The result is the first text, a colon and at most 64 characters of the second, all cut to 1023.
// So 3 and 100 give 3 + 1 + 64 = 68, while 1000 and 64 would need 1065 and stop at 1023. An empty
// second text adds no colon, so 3 and 0 stay 3.
TEST_F(LineTest, JoinedTextStaysWithinItsBuffer)
{
    struct Case {
        size_t first;
        size_t second;
        size_t length;
    };
    const Case cases[] = {
        {3, 0, 3}, {3, 2, 6}, {3, 100, 68}, {1023, 64, 1023}, {2000, 64, 1023}, {1000, 64, 1023}, {900, 64, 965},
    };
    for (const Case& c : cases) {
        std::string out;
        ServerOpenedLine::convertScmStringToStdString(std::string(c.first, 'a'), std::string(c.second, 'b'), out);
        EXPECT_EQ(out.size(), c.length) << c.first << "+" << c.second;
        EXPECT_LE(out.size(), 1023u);
        // With a first text of 1023 or more the buffer is already full, so there is no colon to
        // look for.
        if (c.second && c.first < 1023) { EXPECT_EQ(out[c.first], ':'); }
    }
}

// Indexes 0 and 1 both mean no error. 99 gets the same code as 3, so an index far beyond the other
// cases still yields an error and not 0.
TEST_F(LineTest, ErrorIndexTable)
{
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0}, {1, 0}, {2, 0x8CCC0034}, {3, 0x8CCC003C}, {99, 0x8CCC003C}};
    for (const auto& [index, code] : cases) EXPECT_EQ(ServerOpenedLine::getCTIError(index), code) << index;
}

// The calls stay, held until the line is back or its hold time is over;
// without the orphan bit the application is not told of the pause.
TEST_F(LineTest, OutOfServiceReachesTheApplicationWhateverItsFilterAndHoldsItsCalls)
{
    const CCtiApiLineHandle h = openReady(0, LineEventFilterBitmap());
    ServerOpenedLine& app = *line->openedLine(h);
    // The call is put straight into the map, so there is something to hold without any call event
    // from a station.
    app.mCallHandleToCtiCallInfo[CCtiApiCallHandle(2, 99)] = CCtiApiCtiCallInfo();
    CtiLineOutOfServiceNotify n;
    n.lineHandle = line->mLocalHandle;
    n.outOfServiceReason = CtiOutOfService_DeviceUnregistered;
    app.outofService(n);
    rt.drain();
    ASSERT_EQ(toApp<CtiLineOutOfServiceNotify>(0).size(), 1u);
    // The notice came in with the line's local handle; the application must see the handle it got
    // from its own open.
    EXPECT_EQ(toApp<CtiLineOutOfServiceNotify>(0)[0]->lineHandle, h);
    EXPECT_TRUE(toApp<CtiCallOrphanPauseNotify>(0).empty());
    EXPECT_TRUE(app.knowsCall(CCtiApiCallHandle(2, 99)));
    // Knowing the call is not enough: it must also be marked as held over the outage.
    EXPECT_TRUE(app.heldOverOutage(CCtiApiCallHandle(2, 99)));
    EXPECT_EQ(app.mState, openedLineState_outOfService);
}

// The alarm is raised in both passes, while the notice depends on the filter. Its texts come from
// three places: the reason as a decimal number, the device name from the argument, and the number
// and partition from the open request.
TEST_F(LineTest, CloseNoticeIsDeliveredOnlyWithBit3ButAlwaysRaisesTheAlarm)
{
    for (bool bit3 : {true, false}) {
        SCOPED_TRACE(bit3);
        // Both lists outlive a pass; left uncleared, the first pass's notice and alarm would be
        // counted again in the second.
        apps[0]->received.clear();
        host->alarms.clear();
        ServerOpenedLine opened(host);
        CtiLineOpenLineReq r = openRequest(0);
        r.mLineFilterBitmap = bit3 ? filter({3}) : filter({4});
        opened.openLine(r, 7);
        CtiLineCloseNotify n;
        n.closeReason = CtiLineCloseReason_LineRestricted;
        opened.closeNotify(n, CCtiApiDeviceName("SEP0001"));
        rt.drain();
        EXPECT_EQ(toApp<CtiLineCloseNotify>(0).size(), bit3 ? 1u : 0u);
        ASSERT_EQ(host->alarmNames(), std::vector<std::string>{"CtiLineClosed"});
        EXPECT_EQ(host->alarms[0].text("Reason"), "8");
        EXPECT_EQ(host->alarms[0].text("DeviceName"), "SEP0001");
        EXPECT_EQ(host->alarms[0].text("DirNum"), "1000");
        EXPECT_EQ(host->alarms[0].text("Partition"), "Part1");
        EXPECT_EQ(host->alarms[0].text("CTIconnectionId"), std::to_string(app(0).instance()));
    }
}

// The single notice counted is the one from openReady(), which is not cleared; a repeat that got
// through would make two.
TEST_F(LineTest, ASecondInServiceWhileInServiceIsIgnored)
{
    const CCtiApiLineHandle h = openReady(0);
    CtiLineInServiceNotify n;
    line->openedLine(h)->inService(n, station(), line->mLocalHandle, 5, 0);
    rt.drain();
    EXPECT_EQ(toApp<CtiLineInServiceNotify>(0).size(), 1u);
}

// ---------------------------------------------------------------- traces

TEST_F(LineTest, ObjectTraceOfTheLineNamesItsStateAndHandle)
{
    // This is the 7 expected at the end of the trace text.
    MmmanService::setCTIRequestTimeout(7);
    open(0);
    line->mState = LineState_waitingForRegStatusNotify;
    line->printObjectInfo("probe", "SomeSignal");
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "[CTI-APP] [Line(%u)::probe]     (Signal=SomeSignal State=lineState_waitingForRegStatusNotify  "
                  "LineNumber=1000, LineHandle: CtiID=1:LineID=%u, LineRequestTimeout=7)",
                  line->mLocalHandle.mApiLineId, line->mLocalHandle.mApiLineId);
    EXPECT_EQ(rt.log.count(expected), 1);
}

// Two requests filed on the line and one opened line show up as the counts 2 and 1.
TEST_F(LineTest, LeveledTraceEndsWithTheTableCounts)
{
    const CCtiApiLineHandle h = openReady(0);
    line->fileRequest(CtiLineCallHoldReq::myType.id, *line->openedLine(h), 1, line->getNextAsyncID());
    line->fileRequest(CtiLineCallHoldReq::myType.id, *line->openedLine(h), 2, line->getNextAsyncID());
    line->printSDLTraceInfo(linetrace::kArbitrary, "probe", "value %d", 42);
    EXPECT_EQ(rt.log.count("[CTI-INFO] [Line(" + std::to_string(line->mLocalHandle.mApiLineId) +
                           ")::probe]     value 42 :: LT1=0, LT2=2, LT3=1, LT4=0"),
              1);
    // The opened line writes its own prefix and its own counts, which stay 0 because the requests
    // were filed on the line.
    line->openedLine(h)->printSDLTraceInfo(linetrace::kArbitrary, "probe", "text");
    EXPECT_EQ(rt.log.count("[CTI-INFO] [OpenedLine(" + std::to_string(h.mApiLineId) +
                           ")::probe]     text :: OLT1=0, OLT2=0, OLT3=0, OLT4=0"),
              1);
}

TEST_F(LineTest, NoTraceIsWrittenWhenItsLevelIsOff)
{
    open(0);
    sdlRuntime().trace().typeFlags = 0;
    // Counted after the open, whose own traces would otherwise spoil the comparison.
    const int before = static_cast<int>(rt.log.lines().size());
    line->printObjectInfo("probe", "Quiet");
    line->printSDLTraceInfo(linetrace::kArbitrary, "probe", "quiet %d", 1);
    EXPECT_EQ(static_cast<int>(rt.log.lines().size()), before);
    // Tracing is switched back on for whatever runs next; the checks above are EXPECTs, so a
    // failure there still reaches this line.
    traceEverySignal();
}

// A null process makes both calls return empty values, and the drained queues show that neither
// the application nor regMgr was sent anything.
TEST_F(LineTest, LineWithoutAProcessDoesNothing)
{
    ServerLine idle(nullptr);
    CtiLineOpenLineReq r = openRequest(0);
    EXPECT_EQ(idle.openLine(r, &router), CCtiApiLineHandle());
    CtiUpdateLineFilterBitmapReq f(app(0), CCtiApiLineHandle(1, 2), filter({3}), 1);
    EXPECT_EQ(idle.updateLineFilter(f), 0u);
    rt.drain();
    EXPECT_TRUE(apps[0]->received.empty());
    EXPECT_TRUE(regMgr->received.empty());
}

}  // namespace
}  // namespace linetest
