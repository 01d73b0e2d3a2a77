// A station process answering hand-built device and line requests: each
// answer with the request's id echoed and the result for the handle it
// names, line assignments in pages, device and line information,
// snapshots, and scripted answers (a code, late, twice, never).

#include <functional>

#include "platform/dbl/Connector.h"
#include "signals/SignalsPlxrDevices.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationDevice.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLineDevice.h"
#include "signals/SignalsZQStationNotify.h"
#include "sim/SimResults.h"
#include "tests/sim/SimNodeFixture.h"

using namespace simtest;

namespace {
// SetUp opens one device and one line under these numbers. The two table tests take the next ones,
// 32 and 9, as handles nobody opened, so a test setup that opened those would break the rows
// expecting an unknown handle.
constexpr uint32_t kHandle = 31;
constexpr uint32_t kLine = 8;

// Fixture that leaves one opened device with one opened line. The opens go to the registrar; the
// tests then send their requests straight to a phone's station and read what the manager got back.
class Station : public SimNode {
protected:
    void SetUp() override
    {
        SimNode::SetUp();
        CtiDeviceOpenDeviceReq open;
        open.mAsyncResp = 1;
        open.mDeviceName = kPhone1;
        open.mDeviceHandle = CCtiApiDeviceHandle(1, kHandle);
        send(open, registrar);
        CtiLineOpenLineReq line;
        line.mAsyncResp = 2;
        line.mDeviceName = kPhone1;
        line.mLinePatt = "1001";
        line.mLineHandle = CCtiApiLineHandle(1, kLine);
        send(line, registrar);
        // A fatal failure inside SetUp makes GoogleTest skip the test body, so no test runs on a
        // line that failed to open.
        ASSERT_EQ(last<CtiLineOpenLineRes>()->mResult, 0u);
        // Drops the answers to the two opens. Tests that compare the whole list of signals or
        // count answers without clearing first rely on starting from none.
        manager->clear();
    }
};

// A request of a kind with its id and handle, and how to read its answer.
struct Case {
    // Compared with the signal's mSignalName. It must belong to the same type that read casts to,
    // since that cast is not checked.
    const char* answer;
    // Returns a request made with new; the caller owns it and has to delete it.
    std::function<SdlSignal*(CtiAsyncResp, uint32_t)> request;
    std::function<std::pair<CtiAsyncResp, uint32_t>(const SdlSignal&)> read;
};

// Serves the request kinds that name their members mAsyncResp and mDeviceHandle. The other fields
// stay as the default constructor leaves them, so a row tests only the id and the handle.
template <class Req>
std::function<SdlSignal*(CtiAsyncResp, uint32_t)> deviceRequest()
{
    return [](CtiAsyncResp async, uint32_t handle) {
        auto* r = new Req;
        r->mAsyncResp = async;
        r->mDeviceHandle = CCtiApiDeviceHandle(1, handle);
        return r;
    };
}
// Serves the answers that keep their result in mResult. The cast to uint32_t gives each reader the
// same pair type, whatever type the field has.
template <class Res>
std::function<std::pair<CtiAsyncResp, uint32_t>(const SdlSignal&)> deviceResult()
{
    return [](const SdlSignal& s) {
        const auto& r = static_cast<const Res&>(s);
        return std::make_pair(r.mAsyncResp, static_cast<uint32_t>(r.mResult));
    };
}
}  // namespace

// Each row is sent twice: with handle 31, which is open and must give kOk, and with 32, which must
// give kUnknownDeviceHandle. The second run shows that the station looks at the handle and does
// not just agree.
TEST_F(Station, EveryRelayedDeviceRequestIsAnsweredWithItsIdAndTheResultForItsHandle)
{
    const Case cases[] = {
        {"CtiSetLampRes", deviceRequest<CtiSetLampReq>(), deviceResult<CtiSetLampRes>()},
        {"CtiDeviceDisplayStringRes", deviceRequest<CtiDeviceDisplayStringReq>(), deviceResult<CtiDeviceDisplayStringRes>()},
        {"CtiDeviceDataPassThroughResp", deviceRequest<CtiDeviceDataPassThroughReq>(),
         deviceResult<CtiDeviceDataPassThroughResp>()},
        {"CtiDeviceDNDSetRes", deviceRequest<CtiDeviceDNDSetReq>(), deviceResult<CtiDeviceDNDSetRes>()},
        {"CtiDeviceHuntLogStatusUpdateResponse", deviceRequest<CtiDeviceHuntLogStatusUpdateRequest>(),
         deviceResult<CtiDeviceHuntLogStatusUpdateResponse>()},
        {"CtiDeviceSetRTPForCallRes", deviceRequest<CtiDeviceSetRTPForCallReq>(), deviceResult<CtiDeviceSetRTPForCallRes>()},
        {"CtiDeviceSetGetPortSupportRes", deviceRequest<CtiDeviceSetGetPortSupportReq>(),
         deviceResult<CtiDeviceSetGetPortSupportRes>()},
        {"CtiDeviceEnableSoftKeyRes", deviceRequest<CtiDeviceEnableSoftKeyReq>(), deviceResult<CtiDeviceEnableSoftKeyRes>()},
        {"CtiDeviceDisableSoftKeyRes", deviceRequest<CtiDeviceDisableSoftKeyReq>(), deviceResult<CtiDeviceDisableSoftKeyRes>()},
        {"CtiUpdateDeviceFilterBitmapRes", deviceRequest<CtiUpdateDeviceFilterBitmapReq>(),
         deviceResult<CtiUpdateDeviceFilterBitmapRes>()},
        {"CtiDeviceUpdateDeviceRes", deviceRequest<CtiDeviceUpdateDeviceReq>(),
         [](const SdlSignal& s) {
             // This answer holds its result in mOpenResult, so deviceResult cannot read it.
             const auto& r = static_cast<const CtiDeviceUpdateDeviceRes&>(s);
             return std::make_pair(r.mAsyncResp, r.mOpenResult);
         }},
        {"CtiDeviceGetSnapshotRes", deviceRequest<CtiDeviceGetSnapshotReq>(),
         [](const SdlSignal& s) {
             // The snapshot's result is in mReturnCode, again out of reach of deviceResult.
             const auto& r = static_cast<const CtiDeviceGetSnapshotRes&>(s);
             return std::make_pair(r.mAsyncResp, static_cast<uint32_t>(r.mReturnCode));
         }},
    };
    // Raised before each send, so the twelve rows use 501 to 524. With no id used twice, an answer
    // echoing an earlier request's id fails the check.
    CtiAsyncResp async = 500;
    for (const Case& c : cases) {
        // The element type of the list is deduced from the first pair, which is why only that one
        // is spelled out and the second can be bare braces.
        for (const auto& [handle, result] : {std::pair{kHandle, simresult::kOk}, {kHandle + 1, simresult::kUnknownDeviceHandle}}) {
            manager->clear();
            // Takes over the raw pointer from the row and keeps the request alive until the end of
            // this pass.
            std::unique_ptr<SdlSignal> req(c.request(++async, handle));
            send(*req, station(kPhone1));
            const auto got = manager->signals();
            // Has to be fatal, as got[0] on an empty vector is undefined. The first signal is the
            // one checked because an answer may have others behind it: a snapshot's is followed by
            // its notifications.
            ASSERT_FALSE(got.empty()) << c.answer;
            EXPECT_STREQ(got[0]->mSignalName, c.answer);
            const auto [echoed, code] = c.read(*got[0]);
            EXPECT_EQ(echoed, async) << c.answer;
            EXPECT_EQ(code, result) << c.answer << " handle " << handle;
        }
    }
}

TEST_F(Station, EveryRelayedLineRequestIsAnsweredWithItsIdAndTheResultForItsLine)
{
    // The line requests share no template: some are built through constructors with different
    // arguments, and the handle's member is not named alike in the others. Each row therefore
    // brings its own builder and reader.
    const struct {
        const char* answer;
        std::function<SdlSignal*(CtiAsyncResp, uint32_t)> request;
        std::function<std::pair<CtiAsyncResp, uint32_t>(const SdlSignal&)> read;
        // Rows that leave this out get kOk. Only the row asking for existing calls sets it,
        // because the fixture opens a line but makes no call on it.
        uint32_t onItsLine = simresult::kOk;   // the result for the line, which has no call
    } cases[] = {
        {"CtiUpdateLineFilterBitmapRes",
         [](CtiAsyncResp a, uint32_t h) {
             return new CtiUpdateLineFilterBitmapReq(SdlProcessId(), CCtiApiLineHandle(1, h), LineEventFilterBitmap(), a);
         },
         [](const SdlSignal& s) {
             const auto& r = static_cast<const CtiUpdateLineFilterBitmapRes&>(s);
             return std::make_pair(r.mAsyncResp, r.mResult);
         }},
        {"CtiLineUpdateAutoAcceptCallStatusRes",
         [](CtiAsyncResp a, uint32_t h) {
             // The 2 is read back from the model at the end of the test, so the two values have to
             // change together.
             return new CtiLineUpdateAutoAcceptCallStatusReq(SdlProcessId(), CCtiApiLineHandle(1, h),
                                                             static_cast<CtiAutoAcceptCallStatus>(2), a);
         },
         [](const SdlSignal& s) {
             const auto& r = static_cast<const CtiLineUpdateAutoAcceptCallStatusRes&>(s);
             return std::make_pair(r.mAsyncResp, r.mResult);
         }},
        {"CtiLineChangeIntercomSpeeddialRes",
         [](CtiAsyncResp a, uint32_t h) {
             // The handle under test goes into mLocalLineHandle here, not mLineHandle as in the
             // ringer request.
             auto* r = new CtiLineChangeIntercomSpeeddialReq;
             r->mAsyncResp = a;
             r->mLocalLineHandle = CCtiApiLineHandle(1, h);
             return r;
         },
         [](const SdlSignal& s) {
             const auto& r = static_cast<const CtiLineChangeIntercomSpeeddialRes&>(s);
             return std::make_pair(r.mAsyncResp, r.mResult);
         }},
        {"CtiLineRingerResp",
         [](CtiAsyncResp a, uint32_t h) {
             auto* r = new CtiLineRingerReq;
             r->mAsyncResp = a;
             r->mLineHandle = CCtiApiLineHandle(1, h);
             return r;
         },
         [](const SdlSignal& s) {
             const auto& r = static_cast<const CtiLineRingerResp&>(s);
             return std::make_pair(r.mAsyncResp, r.mResult);
         }},
        {"CtiExistingCallEventRes",
         [](CtiAsyncResp a, uint32_t h) {
             // Only the first line handle varies between the two runs. The second is 99 in both,
             // so the difference in the result comes from the first.
             return new CtiExistingCallEventReq(SdlProcessId(), CCtiApiLineHandle(1, h), a, CCtiApiLineHandle(1, 99), true,
                                                CtiExistingCallEventReq::kExistingCalls);
         },
         [](const SdlSignal& s) {
             const auto& r = static_cast<const CtiExistingCallEventRes&>(s);
             return std::make_pair(r.mAsyncResp, r.mResult);
         },
         simresult::kNoExistingCall},
    };
    CtiAsyncResp async = 700;
    for (const auto& c : cases) {
        for (const auto& [handle, result] : {std::pair{kLine, c.onItsLine}, {kLine + 1, simresult::kUnknownLineHandle}}) {
            manager->clear();
            std::unique_ptr<SdlSignal> req(c.request(++async, handle));
            send(*req, station(kPhone1));
            const auto got = manager->signals();
            ASSERT_FALSE(got.empty()) << c.answer;
            // The answer is expected as the last signal here, where the device table looks at the
            // first.
            EXPECT_STREQ(got.back()->mSignalName, c.answer);
            const auto [echoed, code] = c.read(*got.back());
            EXPECT_EQ(echoed, async) << c.answer;
            EXPECT_EQ(code, result) << c.answer << " line " << handle;
        }
    }
    EXPECT_EQ(model.line("1001")->autoAccept, 2u);
}

TEST_F(Station, ASnapshotIsAnsweredWithTheDevicesCallsAndCompleted)
{
    CtiDeviceGetSnapshotReq req;
    req.mAsyncResp = 4;
    req.mDeviceHandle = CCtiApiDeviceHandle(1, kHandle);
    send(req, station(kPhone1));
    // Compares the complete list, so an extra signal or another order fails too. The response
    // comes first, then the snapshot, then the notice that it is complete.
    EXPECT_EQ(manager->names(), (std::vector<std::string>{"CtiDeviceGetSnapshotRes", "CtiDeviceSnapshotNotify",
                                                          "CtiDeviceSnapshotCompletedNotify"}));
    // A device without calls still gets its snapshot notification, with a count of 0.
    EXPECT_EQ(last<CtiDeviceSnapshotNotify>()->mSnapshotEvent.callCount, 0u);
    EXPECT_EQ(last<CtiDeviceSnapshotCompletedNotify>()->mDeviceHandle, CCtiApiDeviceHandle(1, kHandle));

    // With a call made from its line, the snapshot names that call's leg.
    CtiLineCallInitiateReq dial;
    dial.mAsyncResp = 5;
    dial.mLineHandle = CCtiApiLineHandle(1, kLine);
    dial.mCallParms.calledParty = "1002";
    send(dial, station(kPhone1));
    // Copied out now, because the manager is cleared before the handle is compared with the one in
    // the second snapshot.
    const CCtiApiCallHandle call = last<CtiLineCallInitiateRes>()->mCallHandle;
    ASSERT_EQ(last<CtiLineCallInitiateRes>()->mResult, 0u);
    manager->clear();
    send(req, station(kPhone1));
    const CtiSnapshotEventSigs& e = last<CtiDeviceSnapshotNotify>()->mSnapshotEvent;
    EXPECT_EQ(e.deviceHandle, CCtiApiDeviceHandle(1, kHandle));
    // Fatal, since the next lines read entry 0 of the list.
    ASSERT_EQ(e.callCount, 1u);
    EXPECT_EQ(e.deviceSecurityInfo[0].callHandle, call);
    EXPECT_EQ(e.deviceSecurityInfo[0].securityIndicator, MEDIA_NOT_ENCRYPTED);
}

TEST_F(Station, LineAssignmentsComeInPagesOfThirtySixWithTheRunningCount)
{
    // These devices are added to the model but not opened, and the requests for them go to the
    // first phone's station. The station answers for the device named in the request, not just for
    // its own.
    SimDevice& big = model.addDevice("SEPBIG");
    for (int k = 0; k < 40; ++k) model.addLine(big, std::to_string(8000 + k), "Demo_PT");
    model.addDevice("SEPBARE");
    const struct {
        const char* device;
        // For 40 lines the first page has 36 with 36 sent and more to come, the second has 4 with
        // 40 sent and no more. A device without lines and an unknown one both still get a single
        // empty page; only the result tells them apart.
        std::vector<std::tuple<uint32_t, uint32_t, bool>> pages;   // count, sent so far, more
        uint32_t total;
        uint32_t result;
    } cases[] = {
        {"SEPBIG", {{36, 36, true}, {4, 40, false}}, 40, 0},
        {"SEPBARE", {{0, 0, false}}, 0, 0},
        {kPhone1, {{1, 1, false}}, 1, 0},
        {"SEPNOTHERE", {{0, 0, false}}, 0, simresult::kDeviceNotOpen},
    };
    CtiAsyncResp async = 60;
    for (const auto& c : cases) {
        manager->clear();
        CtiDeviceLineAssignmentsReq req;
        req.mAsyncResp = ++async;
        req.mDeviceName = c.device;
        send(req, station(kPhone1));
        const auto pages = manager->all<CtiDeviceLineAssignmentsRes>();
        // Fatal, because the loop uses one index for both the received and the expected pages.
        ASSERT_EQ(pages.size(), c.pages.size()) << c.device;
        for (size_t k = 0; k < pages.size(); ++k) {
            const auto& [count, sent, more] = c.pages[k];
            EXPECT_EQ(pages[k]->mAsyncResp, async);
            EXPECT_EQ(pages[k]->lineCountInThisPacket, count) << c.device << " " << k;
            EXPECT_EQ(pages[k]->mLineInfo.size(), count);
            EXPECT_EQ(pages[k]->mLineInfoSentSoFar, sent) << c.device << " " << k;
            EXPECT_EQ(pages[k]->bMore, more) << c.device << " " << k;
            EXPECT_EQ(pages[k]->mTotalLines, c.total);
            EXPECT_EQ(pages[k]->mLineListResult, c.result);
        }
    }
}

// A script shapes the packets: their size, the lines reported and the
// total announced, a stop with more still set, a running count off by a
// skew; the counts never go past the device's lines.
TEST_F(Station, ScriptedLineAssignmentsShapeThePackets)
{
    // A hundred lines give three packets when nothing is scripted: 36, 36 and 28.
    SimDevice& big = model.addDevice("SEPBIG");
    for (int k = 0; k < 100; ++k) model.addLine(big, std::to_string(8000 + k), "Demo_PT");
    struct Page {
        uint32_t count, sent;
        bool more;
        uint32_t total;
    };
    const struct {
        const char* what;
        // A 0 leaves that part unscripted, as the first row shows. Packets are numbered from 1 and
        // the skew touches one packet only: -10 on packet 2 turns its running count of 72 into 62,
        // while packet 3 is back at 100. With +26 on packet 1, ten lines are reported as 36 sent,
        // though the total stays 10.
        uint32_t perPacket, lines, total, stopAfter, skewPacket;
        int32_t skew;
        std::vector<Page> pages;
    } cases[] = {
        {"as the device has them", 0, 0, 0, 0, 0, 0, {{36, 36, true, 100}, {36, 72, true, 100}, {28, 100, false, 100}}},
        {"packets of 40 are pages of 36", 40, 0, 0, 0, 0, 0, {{36, 36, true, 100}, {36, 72, true, 100}, {28, 100, false, 100}}},
        {"a stop after the first packet", 0, 0, 0, 1, 0, 0, {{36, 36, true, 100}}},
        {"10 lines announcing 36", 10, 10, 0, 0, 1, 26, {{10, 36, false, 10}}},
        {"a count below the lines held", 0, 0, 0, 0, 2, -10, {{36, 36, true, 100}, {36, 62, true, 100}, {28, 100, false, 100}}},
        {"a total of 80 with a last packet at 44", 0, 44, 80, 0, 0, 0, {{36, 36, true, 80}, {8, 44, false, 80}}},
        {"more lines asked than the device has", 0, 500, 0, 0, 0, 0, {{36, 36, true, 100}, {36, 72, true, 100}, {28, 100, false, 100}}},
    };
    CtiAsyncResp async = 80;
    for (const auto& c : cases) {
        SimLineAssignmentsScriptReq script;
        script.linesPerPacket() = c.perPacket;
        script.lines() = c.lines;
        script.total() = c.total;
        script.stopAfter() = c.stopAfter;
        script.skewPacket() = c.skewPacket;
        // The script carries unsigned words, so a negative skew travels modulo 2^32: -10 becomes
        // 4294967286, and adding that to 72 in 32 bits wraps round to 62.
        script.skew() = static_cast<uint32_t>(c.skew);
        // Every row sends all six words, zeros included, so nothing of the row before stays in
        // force. Clearing afterwards leaves only the pages to count.
        send(script, station(kPhone1));
        manager->clear();
        CtiDeviceLineAssignmentsReq req;
        req.mAsyncResp = ++async;
        req.mDeviceName = "SEPBIG";
        send(req, station(kPhone1));
        const auto pages = manager->all<CtiDeviceLineAssignmentsRes>();
        ASSERT_EQ(pages.size(), c.pages.size()) << c.what;
        // Runs on across the packets of one row and starts again at 8000 for the next, so a line
        // skipped or repeated between two packets shows up.
        uint32_t line = 0;
        for (size_t k = 0; k < pages.size(); ++k) {
            EXPECT_EQ(pages[k]->lineCountInThisPacket, c.pages[k].count) << c.what << " " << k;
            // The entries really present are checked apart from the announced count, since the two
            // are separate fields.
            ASSERT_EQ(pages[k]->mLineInfo.size(), c.pages[k].count) << c.what << " " << k;
            EXPECT_EQ(pages[k]->mLineInfoSentSoFar, c.pages[k].sent) << c.what << " " << k;
            EXPECT_EQ(pages[k]->bMore, c.pages[k].more) << c.what << " " << k;
            EXPECT_EQ(pages[k]->mTotalLines, c.pages[k].total) << c.what << " " << k;
            // The lines in the device's order, whatever the counts say.
            for (const CtiLineData& l : pages[k]->mLineInfo)
                EXPECT_EQ(std::string(l.lineDir.c_str()), std::to_string(8000 + line++)) << c.what;
        }
    }
    // All words 0 take the script back.
    send(SimLineAssignmentsScriptReq(), station(kPhone1));
    manager->clear();
    CtiDeviceLineAssignmentsReq req;
    req.mDeviceName = "SEPBIG";
    send(req, station(kPhone1));
    EXPECT_EQ(manager->all<CtiDeviceLineAssignmentsRes>().size(), 3u);
}

TEST_F(Station, DeviceAndLineInformationCarriesTheRegisteredDeviceWithItsLines)
{
    CtiGetDeviceAndLineInfoReq req;
    req.mAsyncResp = 9;
    req.mDeviceName = kPhone1;
    send(req, station(kPhone1));
    const auto* res = last<CtiGetDeviceAndLineInfoRes>();
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->mAsyncResp, 9u);
    EXPECT_EQ(res->mResult, 0u);
    const CtiDeviceLineRecord& r = res->mResMsg;
    EXPECT_EQ(r.mRegistrationStatus, CtiDeviceRegistrationStatus_Registered);
    // An exact comparison: a missing content flag fails, and so does an additional one.
    EXPECT_EQ(r.mEventContent, CtiDeviceContent_Static | CtiDeviceContent_Dynamic | CtiDeviceContent_Registration |
                                   CtiDeviceContent_Lines);
    ASSERT_EQ(r.mLineInfo.size(), 1u);
    const CtiLineData& l = r.mLineInfo[0];
    EXPECT_EQ(std::string(l.lineDir.c_str()), "1001");
    EXPECT_EQ(std::string(l.linePartition.c_str()), "Demo_PT");
    EXPECT_EQ(std::string(l.pickupGroupDN.c_str()), "3000");
    EXPECT_EQ(std::string(l.lineVMPilot.c_str()), "5000");
    EXPECT_EQ(l.lineIdNumber, 1025u);
    EXPECT_EQ(l.lineInstance, 1u);

    // The same request with only the name changed. An unknown device gets the same code here as it
    // does for line assignments.
    req.mDeviceName = "SEPNOTHERE";
    send(req, station(kPhone1));
    EXPECT_EQ(last<CtiGetDeviceAndLineInfoRes>()->mResult, simresult::kDeviceNotOpen);
}

// A number's CTI restriction is the database's, read again as it changes:
// line assignments and device information both carry it.
TEST_F(Station, ALinesRestrictionFollowsTheDatabase)
{
    const std::string numPlan = model.line("1002")->numPlanPkid;
    // Returns the number of rows updated, which the test requires to be 1; an update that matched
    // no row would otherwise look like a restriction that did not follow.
    auto allow = [&](int flag) {
        dbl::Connector db(demoDatabase(), dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto update = db.prepareStatement("UPDATE NumPlan SET AllowCTIControlFlag = ? WHERE pkid = ?");
        update->setInt(1, flag);
        update->setString(2, numPlan);
        return db.executeUpdate(update);
    };
    // Sets the flag back to 1 on leaving the test, also when an ASSERT returns early. It must be
    // declared after numPlan, which the lambda holds by reference: locals are destroyed in reverse
    // order, so the string still exists when the destructor runs.
    struct Restored {
        std::function<int(int)> allow;
        ~Restored() { allow(1); }
    } restored{allow};
    // Asks the second phone's station both ways and joins the flags in one list, line assignments
    // first and device information after.
    auto shown = [&] {
        std::vector<bool> out;
        CtiDeviceLineAssignmentsReq lines;
        lines.mDeviceName = kPhone2;
        send(lines, station(kPhone2));
        CtiGetDeviceAndLineInfoReq info;
        info.mDeviceName = kPhone2;
        send(info, station(kPhone2));
        const auto* assigned = last<CtiDeviceLineAssignmentsRes>();
        const auto* described = last<CtiGetDeviceAndLineInfoRes>();
        // The list is still empty at this point, so a missing answer fails the comparison instead
        // of being dereferenced.
        if (!assigned || !described) return out;
        for (const auto* lines : {&assigned->mLineInfo, &described->mResMsg.mLineInfo})
            for (const CtiLineData& l : *lines) out.push_back(l.dnRestrict);
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
    // The flag starts out allowing control, so 0, 1, 0 changes it at each step and covers both
    // directions. The loop ends on 0, which is why the value has to be restored.
    for (const int flag : {0, 1, 0}) {
        ASSERT_EQ(allow(flag), 1);
        // Time must move on between the update and the question, so that the changed row can be
        // read again.
        advance(1100);
        // The restriction is the opposite of the database flag: 0 expects true twice, 1 expects
        // false twice.
        EXPECT_EQ(shown(), (std::vector<bool>(2, flag == 0))) << "AllowCTIControlFlag " << flag;
    }
}

TEST_F(Station, DeviceAndLineInformationOfManyLinesComesInPartsOfAPage)
{
    SimDevice& big = model.addDevice("SEPBIG");
    for (int k = 0; k < 80; ++k) model.addLine(big, std::to_string(8000 + k), "Demo_PT");
    manager->clear();
    CtiGetDeviceAndLineInfoReq req;
    req.mAsyncResp = 11;
    req.mDeviceName = "SEPBIG";
    send(req, station(kPhone1));
    const auto parts = manager->all<CtiGetDeviceAndLineInfoRes>();
    // Eighty lines split into 36, 36 and 8, with more set on all but the last part. Unlike the
    // assignments' running count, mLineCount covers just its own part, while mTotalLines says 80
    // in each.
    const std::vector<std::pair<size_t, bool>> expected = {{36, true}, {36, true}, {8, false}};
    ASSERT_EQ(parts.size(), expected.size());
    // The number each part must begin with: 8000, then 8036, then 8072. It advances by the lines
    // actually received, so a gap or an overlap between parts is caught.
    uint32_t first = 8000;
    for (size_t k = 0; k < parts.size(); ++k) {
        const CtiDeviceLineRecord& r = parts[k]->mResMsg;
        EXPECT_EQ(parts[k]->mAsyncResp, 11u);
        EXPECT_EQ(r.mTotalLines, 80u);
        EXPECT_EQ(r.mLineInfo.size(), expected[k].first) << k;
        EXPECT_EQ(r.mLineCount, expected[k].first) << k;
        EXPECT_EQ(r.mbMoreLines, expected[k].second) << k;
        ASSERT_FALSE(r.mLineInfo.empty());
        EXPECT_EQ(std::string(r.mLineInfo[0].lineDir.c_str()), std::to_string(first));
        first += static_cast<uint32_t>(r.mLineInfo.size());
    }
}

TEST_F(Station, ARequestKindIsAnsweredWithACodeLateTwiceOrNeverAsScripted)
{
    auto lamp = [&](CtiAsyncResp async) {
        CtiSetLampReq req;
        req.mAsyncResp = async;
        req.mDeviceHandle = CCtiApiDeviceHandle(1, kHandle);
        send(req, station(kPhone1));
    };
    // The manager is not cleared during this test, so this is a running total: 1 after the first
    // lamp, 3 after the second, and so on.
    auto answers = [&] { return manager->all<CtiSetLampRes>().size(); };
    send(SimScriptReq("CtiSetLampReq", 1).withResult(0x8CCC0050), station(kPhone1));
    lamp(1);
    ASSERT_EQ(answers(), 1u);
    EXPECT_EQ(last<CtiSetLampRes>()->mResult, 0x8CCC0050u);

    // The second argument is how many answers each request gets. This script replaces the one
    // before, and two answers bring the total from 1 to 3.
    send(SimScriptReq("CtiSetLampReq", 2), station(kPhone1));
    lamp(2);
    EXPECT_EQ(answers(), 3u);

    // No answer at all. Time is moved on before counting so that one that was merely late would be
    // noticed.
    send(SimScriptReq("CtiSetLampReq", 0), station(kPhone1));
    lamp(3);
    advance(1000);
    EXPECT_EQ(answers(), 3u);

    // The third argument delays the answer by 300. After 200 the total is still 3; after 400 it is
    // 4.
    send(SimScriptReq("CtiSetLampReq", 1, 300), station(kPhone1));
    lamp(4);
    advance(200);
    EXPECT_EQ(answers(), 3u);
    advance(200);
    ASSERT_EQ(answers(), 4u);
    EXPECT_EQ(last<CtiSetLampRes>()->mAsyncResp, 4u);
    // The code from the first script is gone: a new script without a result goes back to 0.
    EXPECT_EQ(last<CtiSetLampRes>()->mResult, 0u);

    // The other stations keep their own scripts.
    CtiSetLampReq other;
    // Sent while the first phone's delay is still scripted. The second phone answers without any
    // time passing, so the total is 5 at once.
    other.mAsyncResp = 5;
    send(other, station(kPhone2));
    EXPECT_EQ(answers(), 5u);
}

TEST_F(Station, WhatItReceivedIsReadBackWithSenderAndFields)
{
    CtiSetLampReq req;
    req.mAsyncResp = 77;
    req.mDeviceHandle = CCtiApiDeviceHandle(1, kHandle);
    send(req, station(kPhone1));
    send(SimReceivedReq(), station(kPhone1));
    const auto lines = SimReceived::parse(last<SimReceivedRes>()->lines);
    // Exactly one line: the request that asks for the list is not in it, and neither are the opens
    // from SetUp, which went to the registrar. Fatal because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u) << last<SimReceivedRes>()->lines;
    EXPECT_EQ(lines[0].signal, "CtiSetLampReq");
    // In one program the sender goes by its number; over a link by its name.
    EXPECT_EQ(lines[0].process, std::to_string(managerId.processNumber()));
    // The fields come as text in which the id is called AsyncResponse, not mAsyncResp, so the test
    // searches for that name with its value.
    EXPECT_NE(lines[0].fields.find("AsyncResponse=77"), std::string::npos) << lines[0].fields;
}
