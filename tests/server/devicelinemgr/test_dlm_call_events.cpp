// Call events from the station: to the line of their local handle, the
// media events fanned out by the manager itself, the dialled-codes mark and
// the orphan notices with their redirect keys.

#include "tests/server/devicelinemgr/DlmFixture.h"

#include <functional>
#include <set>
#include <sstream>

#include "server/objects/LineDelivery.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationCallEvents.h"
#include "signals/SignalsZQStationCallRecords.h"
#include "signals/SignalsZQStationCallState.h"
#include "signals/SignalsZQStationLine.h"
#include "signals/SignalsZQStationLinePark.h"
#include "signals/SignalsZQStationNotify.h"

using namespace dlmtest;

namespace {

const CCtiApiCallHandle kCall(5, 4321);
const SdlProcessId kStation(5, kCc, 4242, 1);

class DlmCallEvents : public Dlm {
protected:
    void SetUp() override
    {
        Dlm::SetUp();
        for (int k = 0; k < 3; ++k) {
            acquire(k, "SEPONE");
            openLine(k, "SEPONE", "1000", "", 1);
        }
    }
    CCtiApiLineHandle local() { return mgr().localLineOf(appLine(0, 1)).value(); }
    LineDouble& line() { return static_cast<LineDouble&>(*mgr().lineAt(local())); }
    OpenedLineDouble& opened(int k) { return *line().opened(appLine(k, 1)); }
    size_t lineCalls(const std::string& op) { return script.with("line " + text(local()) + " " + op).size(); }
};

template <class E>
std::function<void(Dlm&, const CCtiApiLineHandle&)> eventSender()
{
    return [](Dlm& t, const CCtiApiLineHandle& h) {
        E e;
        linedelivery::setLineHandle(e, h);
        t.from(kStation, e);
    };
}

// One event the line gets: how to send it for a local handle, the line's
// entry, whether "<event> sent to line" follows and the text when the line
// is not open (null: nothing).
struct EventRow {
    const char* name;
    std::function<void(Dlm&, const CCtiApiLineHandle&)> send;
    const char* operation;
    bool sentTrace;
    const char* missing;
};

constexpr const char* kNotInLines = "Could not find Line %s in mLines";
constexpr const char* kNotFound = "ProcessCTIDeviceLineMgr DID NOT FIND line handle = %s";

#define EVENT_ROW(E, op) EventRow{#E, eventSender<E>(), op, true, kNotInLines}

std::vector<EventRow> eventRows()
{
    return {
        EVENT_ROW(CtiCallStateNotify, "callStateNotify"),
        EVENT_ROW(CtiCallCloseNotify, "callCloseNotify"),
        EVENT_ROW(CtiCallInfoChangeNotify, "callInfoChangeNotify"),
        EVENT_ROW(CtiGlobalCallHandleChangeNotify, "gcidNotify"),
        EVENT_ROW(CtiRingingNotify, "ringNotify"),
        EVENT_ROW(CtiDTMFNotify, "dtmfNotify"),
        EVENT_ROW(CtiLinePlayDTMFCompleteNotify, "dtmfCompleteNotify"),
        EVENT_ROW(CtiToneChangeNotify, "toneChangeNotify"),
        EVENT_ROW(CtiNewCallNotify, "newCallNotify"),
        EVENT_ROW(CtiExistingCallNotify, "existingCallNotify"),
        EVENT_ROW(CtiCallConferenceStateChangedNotify, "conferenceStateChangedNotify"),
        EVENT_ROW(CtiLineCallTransferStartedNotify, "lineCallTransferStartedNotify"),
        EVENT_ROW(CtiLineCallTransferEndedNotify, "lineCallTransferEndedNotify"),
        EVENT_ROW(CtiLineCallConferenceStartedNotify, "lineCallConferenceStartedNotify"),
        EVENT_ROW(CtiLineCallConferenceEndedNotify, "lineCallConferenceEndedNotify"),
        EVENT_ROW(CtiLineCallHoldReversionNotify, "lineCallHoldReversionNotify"),
        EVENT_ROW(CtiBargeStartedNotify, "bargeStartedNotify"),
        EVENT_ROW(CtiBargeEndedNotify, "bargeEndedNotify"),
        EVENT_ROW(CtiCBargeStartedNotify, "cBargeStartedNotify"),
        EVENT_ROW(CtiCBargeEndedNotify, "cBargeEndedNotify"),
        EVENT_ROW(CtiCallPrivacyChangeNotify, "callPrivacyChangeNotify"),
        EVENT_ROW(CtiCallSelectChangedNotify, "callSelectChangedNotify"),
        EVENT_ROW(CtiCallSecurityStatusUpdateNotify, "CallSecurityStatusUpdateNotify"),
        EVENT_ROW(CtiCallPresentEventNotify, "CallPresentEventNotify"),
        EVENT_ROW(CtiCallFeatureCancelledEventNotify, "CtiCallFeatureCancelledEventNotify"),
        EVENT_ROW(CtiLineParkStatusEventNotify, "lineParkStatusEventNotify"),
        EVENT_ROW(CtiLineMonitorTerminatedEventNotify, "lineMonitorTerminatedEventNotify"),
        EventRow{"CtiCallWithEarlyAnnouncementNotify", eventSender<CtiCallWithEarlyAnnouncementNotify>(),
                 "callWithEarlyAnnouncementNotify", false, kNotFound},
        EventRow{"CtiCallOrphanPauseNotify", eventSender<CtiCallOrphanPauseNotify>(), "callOrphanPauseNotify", false,
                 kNotFound},
        EventRow{"CtiCallOrphanResumeNotify", eventSender<CtiCallOrphanResumeNotify>(), "callOrphanResumeNotify",
                 false, nullptr},
    };
}

#undef EVENT_ROW

std::string withHandle(const char* format, const CCtiApiLineHandle& h)
{
    std::string out = format;
    out.replace(out.find("%s"), 2, text(h));
    return out;
}

// A media event the manager fans out, and its filter bit.
struct MediaRow {
    const char* name;
    std::function<void(Dlm&, const CCtiApiLineHandle&)> send;
    std::function<std::vector<CCtiApiLineHandle>(Probe&)> got;
    uint32_t bit;
    bool announcement;
};

// The line handles of the copies of one event an application got, each
// sent at normal priority.
template <class E>
std::function<std::vector<CCtiApiLineHandle>(Probe&)> handlesGot()
{
    return [](Probe& p) {
        std::vector<CCtiApiLineHandle> out;
        for (const SdlSignal* s : p.named(E::myType.name())) {
            EXPECT_EQ(s->mPriority, kNormalPriority);
            out.push_back(static_cast<const E*>(s)->mLineHandle);
        }
        return out;
    };
}

template <class E>
std::function<void(Dlm&, const CCtiApiLineHandle&)> mediaSender()
{
    return [](Dlm& t, const CCtiApiLineHandle& h) {
        E e;
        e.mLineHandle = h;
        e.mCallHandle = kCall;
        t.from(kStation, e);
    };
}

#define MEDIA_ROW(E, bit, announcement) MediaRow{#E, mediaSender<E>(), handlesGot<E>(), bit, announcement}

std::vector<MediaRow> mediaRows()
{
    return {
        MEDIA_ROW(CtiCallMonitoringStartedNotify, 31, false),
        MEDIA_ROW(CtiCallMonitoringEndedNotify, 32, false),
        MEDIA_ROW(CtiCallRecordingStartedNotify, 33, false),
        MEDIA_ROW(CtiCallRecordingEndedNotify, 34, false),
        MEDIA_ROW(CtiCallAttributeInfoNotify, 35, false),
        MEDIA_ROW(CtiCallMonitorUpdatedNotify, 45, false),
        MEDIA_ROW(CtiCallSendMediaToBIBStartedNotify, 46, false),
        MEDIA_ROW(CtiCallSendMediaToBIBEndedNotify, 46, false),
        MEDIA_ROW(CtiCallRecordingFailedNotify, 48, false),
        MEDIA_ROW(CtiCallAnnouncementStartedNotify, 47, true),
        MEDIA_ROW(CtiCallAnnouncementEndedNotify, 47, true),
        MEDIA_ROW(CtiCallAnnouncementErrorNotify, 47, true),
    };
}

#undef MEDIA_ROW

}  // namespace

TEST_F(DlmCallEvents, EventsReachTheLineOfTheirLocalHandle)
{
    const CCtiApiLineHandle gone(manager.nodeId(), 999999);
    for (const EventRow& row : eventRows()) {
        SCOPED_TRACE(row.name);
        const int lines = managerLines();
        row.send(*this, local());
        EXPECT_EQ(lineCalls(row.operation), 1u);
        const std::string sent = std::string(row.name) + " sent to line: LocalLineHandle: " + text(local());
        EXPECT_EQ(traced(sent), row.sentTrace ? 1 : 0);

        const int before = managerLines();
        row.send(*this, gone);
        EXPECT_EQ(lineCalls(row.operation), 1u);
        if (row.missing) {
            EXPECT_EQ(traced("ready_" + std::string(row.name) + "]     " + withHandle(row.missing, gone)), 1);
        } else {
            EXPECT_EQ(managerLines(), before);
        }
        (void)lines;
    }
    for (Probe* p : apps) EXPECT_TRUE(p->received.empty());
}

TEST_F(DlmCallEvents, FailedTransfersConferencesAndParkNoticesAreDropped)
{
    const int lines = managerLines();
    const size_t journal = script.journal.size();
    eventSender<CtiLineCallTransferFailedNotify>()(*this, local());
    eventSender<CtiLineCallConferenceFailedNotify>()(*this, local());
    from(kStation, CtiRegisterParkDNMonitorRes());
    from(kStation, CtiUnRegisterParkDNMonitorRes());
    from(kStation, CtiCallParkNotify());
    EXPECT_EQ(managerLines(), lines);
    EXPECT_EQ(script.journal.size(), journal);
    for (Probe* p : apps) EXPECT_TRUE(p->received.empty());
}

TEST_F(DlmCallEvents, MediaEventsReachEachApplicationInServiceThatKnowsTheCallAndSetTheBit)
{
    for (int k = 0; k < 3; ++k) opened(k).know(kCall);
    opened(0).mState = openedLineState_inService;
    opened(1).mState = openedLineState_inService;
    opened(2).mState = 0;
    // The line's own state does not matter.
    line().mState = LineState_gettingRegistrationStatus;
    for (const MediaRow& row : mediaRows()) {
        SCOPED_TRACE(row.name);
        for (int k = 0; k < 3; ++k) {
            apps[k]->received.clear();
            opened(k).mLineFilter.clear();
        }
        opened(0).mLineFilter.set(row.bit);
        opened(2).mLineFilter.set(row.bit);
        for (uint32_t other : {31u, 32u, 33u, 34u, 35u, 45u, 46u, 47u, 48u})
            if (other != row.bit) opened(1).mLineFilter.set(other);
        const int lines = managerLines();
        row.send(*this, local());
        EXPECT_EQ(row.got(*apps[0]), std::vector<CCtiApiLineHandle>{appLine(0, 1)});
        EXPECT_TRUE(apps[1]->received.empty());
        EXPECT_TRUE(apps[2]->received.empty());
        // Nothing per application; the announcements say they found the line.
        EXPECT_EQ(managerLines() - lines, row.announcement ? 1 : 0);
        if (row.announcement) {
            EXPECT_EQ(traced("[ProcessCTIDeviceLineMgr::" + std::string(row.name) + "]     FOUND Line " + text(local()) +
                             " in mLines"),
                      1);
        }

        // With the bit, the second one gets its own copy.
        opened(1).mLineFilter.set(row.bit);
        row.send(*this, local());
        EXPECT_EQ(row.got(*apps[0]).size(), 2u);
        EXPECT_EQ(row.got(*apps[1]), std::vector<CCtiApiLineHandle>{appLine(1, 1)});

        // An application that does not know the call gets nothing.
        opened(1).mKnownCalls.clear();
        row.send(*this, local());
        EXPECT_EQ(row.got(*apps[1]).size(), 1u);
        opened(1).know(kCall);

        const CCtiApiLineHandle gone(manager.nodeId(), 999999);
        row.send(*this, gone);
        EXPECT_EQ(traced("[ProcessCTIDeviceLineMgr::" + std::string(row.name) + "]     Could not find Line " +
                         text(gone) + " in mLines"),
                  1);
    }
    EXPECT_EQ(script.with("printObjectInfo Cti").size(), 3 * mediaRows().size());
}

TEST_F(DlmCallEvents, AnUnusableLineOrOpenedLineSendsNothing)
{
    opened(0).know(kCall);
    opened(0).mState = openedLineState_inService;
    opened(0).mLineFilter.set(33);
    auto send = mediaSender<CtiCallRecordingStartedNotify>();
    opened(0).mUsable = false;
    send(*this, local());
    opened(0).mUsable = true;
    opened(0).mpDeviceLineMgr = nullptr;
    send(*this, local());
    opened(0).mpDeviceLineMgr = &mgr();
    script.assertLine = false;
    send(*this, local());
    EXPECT_TRUE(apps[0]->received.empty());
    script.assertLine = true;
    send(*this, local());
    EXPECT_EQ(apps[0]->received.size(), 1u);
}

TEST_F(DlmCallEvents, TheFirstCodesToneOfAMarkedCallIsHeldBack)
{
    opened(0).know(kCall);
    auto dial = [&] {
        CtiLineCallDialReq d;
        d.mLineHandle = appLine(0, 1);
        d.mCallHandle = kCall;
        d.mLineDir = "#12#";
        from(app(0), d);
    };
    auto tone = [&](uint32_t value) {
        CtiToneChangeNotify t;
        t.lineHandle = local();
        t.callHandle = kCall;
        t.tone = value;
        from(kStation, t);
    };
    dial();
    tone(48);
    EXPECT_EQ(lineCalls("toneChangeNotify"), 1u);
    EXPECT_TRUE(mgr().codesMarked(kCall));
    tone(49);
    EXPECT_EQ(lineCalls("toneChangeNotify"), 1u);
    EXPECT_FALSE(mgr().codesMarked(kCall));
    tone(49);
    EXPECT_EQ(lineCalls("toneChangeNotify"), 2u);

    // Idle clears the mark and is still delivered.
    dial();
    CtiCallStateNotify idle;
    idle.mCallStateEvent.edit().lineHandle = local();
    idle.mCallStateEvent.edit().callHandle = kCall;
    idle.mCallStateEvent.edit().callState = CtiIdleState;
    from(kStation, idle);
    EXPECT_FALSE(mgr().codesMarked(kCall));
    EXPECT_EQ(lineCalls("callStateNotify"), 1u);
    tone(49);
    EXPECT_EQ(lineCalls("toneChangeNotify"), 3u);

    // A marked call whose line closes leaves no mark.
    dial();
    ASSERT_TRUE(mgr().codesMarked(kCall));
    for (int k = 0; k < 3; ++k) closeLine(k, 1);
    EXPECT_TRUE(mgr().lineCount() == 0);
    EXPECT_TRUE(mgr().codesMarkedCount() == 0);
}

TEST_F(DlmCallEvents, OrphanNoticesCarryTheRedirectKeysOfTheirCall)
{
    const CCtiApiCallHandle other(5, 9999);
    redirectUnder(11, 0, 1, kCall, 1);
    redirectUnder(12, 0, 1, other, 2);
    // Another application's redirect of the same call counts too.
    redirectUnder(14, 2, 1, kCall, 4);
    ASSERT_EQ(mgr().redirectsInFlight(), 3u);

    auto keysOf = [&](const char* op) {
        auto got = script.with("line " + text(local()) + " " + op + " keys");
        EXPECT_FALSE(got.empty());
        std::set<uint32_t> keys;
        if (got.empty()) return keys;
        std::istringstream in(got.back().substr(got.back().find(" keys") + 5));
        for (uint32_t k; in >> k;) keys.insert(k);
        return keys;
    };
    CtiCallOrphanPauseNotify pause;
    pause.mLineHandle = local();
    pause.mCallHandle = kCall;
    from(kStation, pause);
    EXPECT_EQ(keysOf("callOrphanPauseNotify"), (std::set<uint32_t>{11, 14}));
    EXPECT_EQ(traced("ProcessCTIDeviceLineMgr::ready_CtiCallOrphanPauseNotify -- building seqNumList: 11"), 1);
    EXPECT_EQ(traced("ProcessCTIDeviceLineMgr::ready_CtiCallOrphanPauseNotify -- building seqNumList: 14"), 1);
    EXPECT_EQ(traced("callOrphanPauseNotify sent to LocalLineHandle: " + text(local()) + " mCallHandle: 5|4321"), 1);

    CtiCallOrphanResumeNotify resume;
    resume.mLineHandle = local();
    resume.mCallHandle = kCall;
    from(kStation, resume);
    EXPECT_EQ(keysOf("callOrphanResumeNotify"), (std::set<uint32_t>{11, 14}));
    EXPECT_EQ(traced("CtiCallOrphanResumeNotify sent to LocalLineHandle: " + text(local()) + " mCallHandle: 5|4321"),
              1);

    // A call without records: an empty list, the notice still goes on.
    pause.mCallHandle = CCtiApiCallHandle(5, 1);
    from(kStation, pause);
    EXPECT_TRUE(keysOf("callOrphanPauseNotify").empty());

    // A line not open: the records are not read.
    const int building = traced("building seqNumList");
    pause.mCallHandle = kCall;
    pause.mLineHandle = CCtiApiLineHandle(manager.nodeId(), 999999);
    from(kStation, pause);
    resume.mLineHandle = pause.mLineHandle;
    const int lines = managerLines();
    from(kStation, resume);
    EXPECT_EQ(managerLines(), lines);
    EXPECT_EQ(traced("building seqNumList"), building);
    EXPECT_EQ(mgr().redirectsInFlight(), 3u);
}
