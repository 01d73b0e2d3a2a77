// The manager's line tables follow every open and close: one Line per
// (device, number, partition), one handle entry per application.

#include "tests/server/devicelinemgr/DlmFixture.h"

using namespace dlmtest;

namespace {

class DlmLines : public Dlm {
protected:
    void SetUp() override
    {
        Dlm::SetUp();
        acquire(0, "SEPONE");
        acquire(1, "SEPONE");
        acquire(0, "SEPTWO");
    }
    size_t lines() { return mgr().lineCount(); }
    size_t appLines() { return mgr().appLineCount(); }
    size_t deviceLines(const char* device)
    {
        const auto* held = mgr().linesOfDevice(CCtiApiDeviceName(device));
        return held ? held->size() : 0;
    }
    CCtiApiLineHandle localOf(int k, uint32_t lineId)
    {
        return mgr().localLineOf(appLine(k, lineId)).value_or(CCtiApiLineHandle());
    }
};

}  // namespace

TEST_F(DlmLines, OpenForADeviceWithoutRouterFailsWithOnlyTheRequestId)
{
    openLine(0, "SEPNONE", "1000", "", 1, 91);
    ASSERT_EQ(answers<CtiLineOpenLineRes>(0).size(), 1u);
    const CtiLineOpenLineRes& a = *answers<CtiLineOpenLineRes>(0)[0];
    EXPECT_EQ(a.mResult, 0x8CCC0090u);
    EXPECT_EQ(a.mAsyncResp, 91u);
    CtiLineOpenLineResMsg defaults;
    defaults.mAsyncResp = 91;
    defaults.mResult = 0x8CCC0090;
    EXPECT_EQ(a.mLineHandle, defaults.mLineHandle);
    EXPECT_EQ(a.mDeviceName.length(), 0u);
    EXPECT_TRUE(a.mStationPid.isNull());
    EXPECT_EQ(lines(), 0u);
}

TEST_F(DlmLines, OpensShareOneLinePerDeviceNumberAndPartition)
{
    struct Case {
        int session;
        const char* device;
        const char* number;
        std::string partition;
        uint32_t lineId;
        size_t linesAfter;
    };
    const std::string p64(64, 'p');
    const Case cases[] = {
        {0, "SEPONE", "1000", "P1", 1, 1},
        {1, "SEPONE", "1000", "P1", 2, 1},       // another session: the same line
        {1, "sepone", "1000", "P1", 3, 1},       // the name in another case
        {0, "SEPONE", "1000", "P2", 4, 2},       // another partition
        {0, "SEPTWO", "1000", "P1", 5, 3},       // another device
        {0, "SEPONE", "1000", p64 + "A", 6, 4},  // partitions compared on 64 characters
        {1, "SEPONE", "1000", p64 + "B", 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineId);
        openLine(c.session, c.device, c.number, c.partition.c_str(), c.lineId);
        EXPECT_EQ(lines(), c.linesAfter);
    }
    EXPECT_EQ(appLines(), 7u);
    EXPECT_EQ(localOf(0, 1), localOf(1, 2));
    EXPECT_EQ(localOf(0, 1), localOf(1, 3));
    EXPECT_NE(localOf(0, 1), localOf(0, 4));
    EXPECT_EQ(localOf(0, 6), localOf(1, 7));
    EXPECT_EQ(deviceLines("SEPONE"), 3u);
    EXPECT_EQ(deviceLines("SEPTWO"), 1u);
    EXPECT_EQ(mgr().linesById().size(), 4u);
    EXPECT_EQ(traced("Updating Line, DeviceName:SEPONE, LocalLH:" + text(localOf(0, 1)) + " "), 1);
    EXPECT_EQ(traced("Updating Line, DeviceName:sepone, LocalLH:" + text(localOf(0, 1)) + " "), 1);
}

TEST_F(DlmLines, RefusedOpensChangeNoTable)
{
    script.refuseLineOpen = true;
    openLine(0, "SEPONE", "1000", "", 1);
    EXPECT_EQ(lines(), 0u);
    EXPECT_EQ(script.with("destroyed").size(), 1u);   // the new line discarded
    script.refuseLineOpen = false;
    openLine(0, "SEPONE", "1000", "", 1);
    script.refuseLineOpen = true;
    openLine(1, "SEPONE", "1000", "", 2);
    EXPECT_EQ(lines(), 1u);
    EXPECT_EQ(appLines(), 1u);
}

TEST_F(DlmLines, OpenAnswersFromCallControl)
{
    openLine(0, "SEPONE", "1000", "", 1);
    openLine(1, "SEPONE", "1000", "", 2);
    CtiLineOpenLineRes res;
    res.mLineHandle = CCtiApiLineHandle(manager.nodeId(), 999999);
    from(SdlProcessId(5, kCc, "CTIRegistrar", 0, 1), res);
    EXPECT_EQ(traced("Could not find line " + text(res.mLineHandle) + " not in mLines"), 1);

    res.mLineHandle = localOf(0, 1);
    from(SdlProcessId(5, kCc, "CTIRegistrar", 0, 1), res);
    EXPECT_EQ(lines(), 1u);
    script.openLineRespOk = false;
    from(SdlProcessId(5, kCc, "CTIRegistrar", 0, 1), res);
    EXPECT_EQ(lines(), 0u);
    EXPECT_EQ(appLines(), 0u);
    EXPECT_EQ(deviceLines("SEPONE"), 0u);
    EXPECT_FALSE(mgr().linesOfDevice(CCtiApiDeviceName("SEPONE")) != nullptr);
    EXPECT_TRUE(mgr().linesById().empty());
}

TEST_F(DlmLines, ClosesRemoveOneApplicationThenTheLine)
{
    closeLine(0, 1, 81);
    ASSERT_EQ(answers<CtiLineCloseLineRes>(0).size(), 1u);
    EXPECT_EQ(answers<CtiLineCloseLineRes>(0)[0]->mResult, 0x8CCC0004u);
    EXPECT_EQ(answers<CtiLineCloseLineRes>(0)[0]->mAsyncResp, 81u);
    EXPECT_EQ(answers<CtiLineCloseLineRes>(0)[0]->mLineHandle, appLine(0, 1));

    openLine(0, "SEPONE", "1000", "", 1);
    openLine(1, "SEPONE", "1000", "", 2);
    openLine(0, "SEPONE", "1001", "", 3);
    closeLine(0, 1);
    EXPECT_EQ(lines(), 2u);
    EXPECT_EQ(appLines(), 2u);
    closeLine(1, 2);
    EXPECT_EQ(lines(), 1u);
    EXPECT_EQ(deviceLines("SEPONE"), 1u);
    EXPECT_EQ(mgr().linesById().size(), 1u);
    closeLine(0, 3);
    EXPECT_EQ(lines(), 0u);
    EXPECT_FALSE(mgr().linesOfDevice(CCtiApiDeviceName("SEPONE")) != nullptr);

    // A stale handle without its line: an internal failure, the entry stays.
    lostLine(0, 9);
    closeLine(0, 9, 82);
    EXPECT_EQ(answers<CtiLineCloseLineRes>(0).back()->mResult, 0x8CCC0090u);
    EXPECT_TRUE(mgr().localLineOf(appLine(0, 9)).has_value());

    // Call control's close answer is dropped.
    from(SdlProcessId(5, kCc, "CTIRegistrar", 0, 1), CtiLineCloseLineRes());
    EXPECT_EQ(answers<CtiLineCloseLineRes>(0).size(), 2u);
}

// Each line removed is told once, whichever way it goes, and its key goes
// with it, so a later open of the same line makes it anew.
TEST_F(DlmLines, EveryRemovedLineIsToldAndTakesItsKey)
{
    openLine(0, "SEPONE", "1000", "P1", 1);
    openLine(1, "SEPONE", "1000", "P1", 2);
    openLine(0, "SEPONE", "1001", "", 3);
    openLine(0, "SEPTWO", "1000", "", 4);
    closeLine(0, 1);
    EXPECT_EQ(linesRemoved, 0);   // another application still has it
    mgr().closeLinesForApp(CCtiApiDeviceName("SEPONE"), app(0));
    EXPECT_EQ(linesRemoved, 1);
    EXPECT_EQ(mgr().linesById().size(), 2u);
    mgr().closeLinesForApp(CCtiApiDeviceName("sepone"), app(1));
    closeLine(0, 4);
    EXPECT_EQ(linesRemoved, 3);
    EXPECT_EQ(lines(), 0u);
    EXPECT_TRUE(mgr().linesById().empty());
    EXPECT_TRUE(mgr().devicesWithLines() == 0);
    openLine(1, "SEPONE", "1000", "P1", 5);
    EXPECT_EQ(lines(), 1u);
    EXPECT_EQ(mgr().linesById().size(), 1u);
}

TEST_F(DlmLines, ClosingAnApplicationsLinesLeavesTheLinesItHasNot)
{
    openLine(0, "SEPONE", "1000", "", 1);
    openLine(1, "SEPONE", "1001", "", 2);
    mgr().closeLinesForApp(CCtiApiDeviceName("SEPONE"), app(0));
    EXPECT_EQ(lines(), 1u);
    EXPECT_EQ(appLines(), 1u);
    EXPECT_EQ(traced("closeLinesForApp - Cannot find appLineHandle for localLH=" + text(localOf(1, 2))), 1);
    mgr().closeLinesForApp(CCtiApiDeviceName("SEPNONE"), app(0));
    EXPECT_EQ(traced("closeLinesForApp - Devce=SEPNONE NOT found in DeviceNameToLineHandList"), 1);
}

TEST_F(DlmLines, TheRouterOfALine)
{
    openLine(0, "SEPONE", "1000", "", 1);
    DeviceEventRouter* r = mgr().findDeviceEventRouter(CCtiApiDeviceName("SEPONE"));
    EXPECT_EQ(mgr().getDERForLine(appLine(0, 1)), r);
    EXPECT_EQ(mgr().getDERForLine(appLine(0, 2)), nullptr);
    lostLine(0, 3);
    EXPECT_EQ(mgr().getDERForLine(appLine(0, 3)), nullptr);
}

// An open that names no partition has the line's filled in by call
// control's answer; the line still leaves the key it was entered under when
// it goes, and never takes another line's entry with it.
TEST_F(DlmLines, ALineWhosePartitionCameInTheAnswerLeavesNoKeyBehind)
{
    struct Case {
        const char* name;
        const char* firstPartition;    // named by the first line's open
        const char* secondPartition;   // a second line's open, null for none
        size_t lineIdsWithBoth;
    };
    const Case cases[] = {
        {"opened with no partition", "", nullptr, 1},
        {"opened with the partition the answer gives", "PT", nullptr, 1},
        {"opened with no partition, beside one opened with the answer's", "", "PT", 2},
        {"opened with the answer's partition, beside one opened with none", "PT", "", 2},
    };
    script.answerSetsPartition = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answerFor = [&](int k, uint32_t lineId) {
            CtiLineOpenLineRes res;
            res.mLineHandle = localOf(k, lineId);
            res.mPartition = "PT";
            from(SdlProcessId(5, kCc, "CTIRegistrar", 0, 1), res);
        };
        openLine(0, "SEPONE", "1000", c.firstPartition, 1);
        answerFor(0, 1);
        if (c.secondPartition) {
            openLine(1, "SEPONE", "1000", c.secondPartition, 2);
            answerFor(1, 2);
        }
        EXPECT_EQ(mgr().linesById().size(), c.lineIdsWithBoth);
        closeLine(0, 1);
        if (c.secondPartition) {
            // The second line's own entry stays, and finds it again.
            ASSERT_EQ(mgr().linesById().size(), 1u);
            EXPECT_EQ(mgr().linesById().front(), localOf(1, 2));
            closeLine(1, 2);
        }
        EXPECT_EQ(lines(), 0u);
        EXPECT_TRUE(mgr().linesById().empty());
    }
}
