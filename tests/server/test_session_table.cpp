// The session's state table: what each state does with each signal (handle,
// keep for a later state, or drop), and the refusals the early states give.

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>

#include "server/session/CTIHandlerRequests.h"
#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsDbCache.h"
#include "signals/SignalsRegManager.h"
#include "signals/SignalsZQStation.h"
#include "signals/SignalsZQStationCall.h"
#include "signals/SignalsZQStationLine.h"
#include "tests/server/SessionFixture.h"

using namespace session_test;

namespace {

enum class Fate { Handled, Saved, Dropped };

typedef SdlStateMachine<CTIHandler>::Handler Handler;

Fate fateOf(const SdlState& state, uint32_t signalId)
{
    const Handler h = CTIHandler::FSM().findRow(state, signalId).handler;
    if (h == static_cast<Handler>(static_cast<void (SdlProcessBase::*)(SdlSignal&)>(&SdlProcessBase::saveSignal)))
        return Fate::Saved;
    if (h == static_cast<Handler>(&SdlProcessBase::consumeSignal)) return Fate::Dropped;
    return Fate::Handled;
}

const char* fateName(Fate f) { return f == Fate::Handled ? "handled" : f == Fate::Saved ? "saved" : "dropped"; }

}  // namespace

TEST(SessionStateTable, EachStateHandlesKeepsOrDropsAsItsRowsSay)
{
    const SdlState& start = SdlState::start;
    const struct {
        const SdlState& state;
        uint32_t signal;
        Fate fate;
    } cases[] = {
        {start, SdlStartSig::myType.id, Fate::Handled},
        {start, CtiHeartbeat::myType.id, Fate::Saved},
        {start, CtiProviderOpenReq::myType.id, Fate::Saved},
        {start, CtiQbeGenericMessage::myType.id, Fate::Handled},

        {CTIHandler::started(), CtiProviderInitReq::myType.id, Fate::Handled},
        {CTIHandler::started(), CtiProviderOpenReq::myType.id, Fate::Handled},
        {CTIHandler::started(), CtiLoginCompletionVerifyTimer::myType.id, Fate::Handled},
        {CTIHandler::started(), CtiQbeGenericMessage::myType.id, Fate::Handled},
        {CTIHandler::started(), CtiHeartbeat::myType.id, Fate::Saved},
        {CTIHandler::started(), ProviderAcquireDeviceReq::myType.id, Fate::Saved},
        {CTIHandler::started(), CtiProviderCloseReq::myType.id, Fate::Handled},
        {CTIHandler::started(), CtiServerHeartbeatTimer::myType.id, Fate::Handled},

        {CTIHandler::init_complete_await_provopen(), CtiProviderInitReq::myType.id, Fate::Dropped},
        {CTIHandler::init_complete_await_provopen(), CtiProviderOpenReq::myType.id, Fate::Handled},
        {CTIHandler::init_complete_await_provopen(), CtiWaitForProviderOpenTimer::myType.id, Fate::Handled},
        {CTIHandler::init_complete_await_provopen(), CtiHeartbeat::myType.id, Fate::Saved},

        {CTIHandler::initializing(), DirDeviceChangeNotify::myType.id, Fate::Saved},
        {CTIHandler::initializing(), CtiRegistrationInfoRes::myType.id, Fate::Handled},
        {CTIHandler::authenticating(), CtiLoginCheckRes::myType.id, Fate::Handled},
        {CTIHandler::authenticating(), CtiLoginCheckTimeout::myType.id, Fate::Handled},
        {CTIHandler::verifying(), CtiUserSettingsRes::myType.id, Fate::Handled},
        {CTIHandler::verifying(), CtiLoginCheckRes::myType.id, Fate::Dropped},

        {CTIHandler::ready(), CtiHandleExpiryCheckReq::myType.id, Fate::Handled},
        {CTIHandler::ready(), DirDeviceChangeNotify::myType.id, Fate::Handled},
        {CTIHandler::ready(), CtiProviderInitReq::myType.id, Fate::Dropped},
        {CTIHandler::ready(), CtiClientHeartbeatTimer::myType.id, Fate::Handled},
        {CTIHandler::ready(), CtiAdminSetMsgWaitingRes::myType.id, Fate::Handled},
        {CTIHandler::ready(), CtiCcNodeIdChangedNotify::myType.id, Fate::Handled},
        {CTIHandler::ready(), CtiHandlerShutdownRequest::myType.id, Fate::Dropped},

        {CTIHandler::shutdown(), CtiHeartbeat::myType.id, Fate::Dropped},
        {CTIHandler::shutdown(), CtiQbeGenericMessage::myType.id, Fate::Handled},

        {CTIHandler::shutting_down(), CtiHandlerShutdownRequest::myType.id, Fate::Handled},
        {CTIHandler::shutting_down(), CtiProviderCleanUpTimer::myType.id, Fate::Handled},
        {CTIHandler::shutting_down(), CtiProviderClosingTimer::myType.id, Fate::Handled},
        {CTIHandler::shutting_down(), CtiDeviceCloseDeviceRes::myType.id, Fate::Handled},
        {CTIHandler::shutting_down(), CtiClientHeartbeatTimer::myType.id, Fate::Dropped},
        {CTIHandler::shutting_down(), CtiHeartbeat::myType.id, Fate::Dropped},
        {CTIHandler::shutting_down(), CtiProviderCloseReq::myType.id, Fate::Handled},
        {CTIHandler::shutting_down(), CtiQbeProviderUnexpectedShutdown::myType.id, Fate::Handled},
        {CTIHandler::shutting_down(), CtiQbeGenericMessage::myType.id, Fate::Handled},

        // Persistent connections are taken in every state.
        {CTIHandler::started(), CtiLineCreatePersistentConnectionReq::myType.id, Fate::Handled},
        {CTIHandler::waiting(), CtiLineDisconnectPersistentConnectionReq::myType.id, Fate::Handled},
        {CTIHandler::initializing(), CtiLineCreatePersistentConnectionReq::myType.id, Fate::Handled},
        {CTIHandler::shutting_down(), CtiLineDisconnectPersistentConnectionReq::myType.id, Fate::Handled},
        // Other line requests wait for ready or are dropped.
        {CTIHandler::started(), CtiLineCallRedirectReq::myType.id, Fate::Saved},
        {CTIHandler::initializing(), CtiLineCallRedirectReq::myType.id, Fate::Dropped},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fateName(fateOf(c.state, c.signal)), fateName(c.fate))
            << c.state.name() << " / " << SdlSignalType::getSignalName(c.signal);
}

// From provider open to initialising, the same signals are taken the same way.
TEST(SessionStateTable, TheLoginStatesShareTheirHeartbeatRefusalsAndKeepTheExpiryCheck)
{
    const SdlState* loginStates[] = {&CTIHandler::waiting(), &CTIHandler::init_complete_await_auth(),
                                     &CTIHandler::authenticating(), &CTIHandler::verifying(),
                                     &CTIHandler::initializing()};
    const struct {
        uint32_t signal;
        Fate fate;
    } cases[] = {
        {CtiHeartbeat::myType.id, Fate::Handled},
        {ProviderAcquireDeviceReq::myType.id, Fate::Handled},
        {CtiProviderOpenReq::myType.id, Fate::Handled},
        {CtiLoginCompletionVerifyTimer::myType.id, Fate::Handled},
        {CtiHandleExpiryCheckReq::myType.id, Fate::Saved},
        {CtiProviderCloseReq::myType.id, Fate::Handled},
        {CtiServerHeartbeatTimer::myType.id, Fate::Handled},
        {CtiProviderTimerChangeReq::myType.id, Fate::Dropped},
        {CtiClientHeartbeatTimer::myType.id, Fate::Dropped},
    };
    for (const SdlState* s : loginStates)
        for (const auto& c : cases)
            EXPECT_EQ(fateName(fateOf(*s, c.signal)), fateName(c.fate))
                << s->name() << " / " << SdlSignalType::getSignalName(c.signal);
}

// Every signal the request table builds has its handler in ready, but the
// provider init, which ready drops.
TEST(SessionStateTable, ReadyTakesEveryRequestSignalButProviderInit)
{
    for (const CtiRequestRow& row : CTIHandlerRequests::rows()) {
        const Fate expected = row.signalId == CtiProviderInitReq::myType.id ? Fate::Dropped : Fate::Handled;
        EXPECT_EQ(fateName(fateOf(CTIHandler::ready(), row.signalId)), fateName(expected)) << row.signalName;
    }
}

// The whole table, printed state by state: each signal, what the session
// does with it, and the file whose rows say so (beside the handler). Every
// row names its file, and each signal stands once in each state.
TEST(SessionStateTable, ListsPerStateEverySignalWhatHappensAndTheFileWhoseRowsSaySo)
{
    const std::vector<CTIHandler::ListedRow> rows = CTIHandler::listStateTable();
    std::set<std::pair<std::string, std::string>> seen;
    std::ostringstream listing;
    std::string state;
    for (const CTIHandler::ListedRow& r : rows) {
        if (r.state != state) listing << (state = r.state) << "\n";
        listing << "  " << r.signal << ": " << r.does << (r.next.empty() ? "" : ", then " + r.next) << "  (" << r.where
                << ")\n";
        EXPECT_TRUE(seen.insert({r.state, r.signal}).second) << r.state << " / " << r.signal << " stands twice";
        EXPECT_FALSE(r.signal.empty()) << r.state << ": a row of a signal without a name";
        EXPECT_TRUE(r.where.starts_with("server/session/CTIHandler") && r.where.ends_with(".cpp"))
            << r.state << " / " << r.signal << " declared in '" << r.where << "'";
    }
    std::cout << listing.str();

    // One row of each file that adds rows, and the rows the session keeps
    // with itself.
    const std::string ready = CTIHandler::ready().name();
    const struct {
        std::string state;
        const char* signal;
        const char* does;
        const char* where;
    } expected[] = {
        {SdlState::start.name(), SdlSignalType::getSignalName(SdlStartSig::myType.id), "handled", "CTIHandler.cpp"},
        {SdlState::start.name(), "(every other signal)", "saved", "CTIHandler.cpp"},
        {CTIHandler::authenticating().name(), "CtiLoginCompletionVerifyTimer", "the login timed out", "CTIHandler.cpp"},
        {CTIHandler::verifying().name(), "(every other signal)", "dropped", "CTIHandler.cpp"},
        {ready, "CtiLineOpenLineReq", "handled", "CTIHandler.cpp"},
        {ready, "CtiLineCallInitiateReq", "handled", "CTIHandlerCallRows.cpp"},
        {ready, "CtiCallParkMonitorDNInfoReq", "handled", "CTIHandlerPark.cpp"},
        {ready, "SsInfoInd", "handled", "CTIHandlerSupplementary.cpp"},
        {ready, "CtiDeviceOpenDeviceRes", "handled", "CTIHandlerDeviceEvents.cpp"},
        {ready, "DeviceGetLinesReq", "handled", "CTIHandlerEnumeration.cpp"},
        {ready, "CtiProviderGetDeviceInfoReq", "handled", "CTIHandlerDeviceEnumeration.cpp"},
        {ready, "CtiProviderGetAllDevicesAndLinesRequest", "handled", "CTIHandlerDeviceQueries.cpp"},
        {ready, "CtiDbAddRemoteDestinationRes", "handled", "CTIHandlerRemoteDestinations.cpp"},
        {ready, "CtiLineSetForwardRes", "handled", "CTIHandlerLineSettings.cpp"},
        {ready, "(every other signal)", "dropped", "CTIHandler.cpp"},
        {CTIHandler::shutting_down().name(), "CtiDeviceCloseDeviceRes", "handled", "CTIHandler.cpp"},
    };
    for (const auto& e : expected) {
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const CTIHandler::ListedRow& r) {
            return r.state == e.state && r.signal == e.signal;
        });
        ASSERT_NE(it, rows.end()) << e.state << " / " << e.signal << " is not listed";
        EXPECT_EQ(it->does, e.does) << e.state << " / " << e.signal;
        EXPECT_EQ(it->where, std::string("server/session/") + e.where) << e.state << " / " << e.signal;
    }
    // Every request the request table passes on is listed, in ready or in
    // every state.
    const std::string star = SdlState::star.name();
    for (const CtiRequestRow& row : CTIHandlerRequests::rows()) {
        if (!row.destination) continue;
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const CTIHandler::ListedRow& r) {
            return (r.state == ready || r.state == star) && r.signal == row.signalName;
        });
        ASSERT_NE(it, rows.end()) << row.signalName;
    }
}

TEST(SessionIdentity, TheProviderIdHoldsTheNodeAboveTheLow24BitsOfTheInstance)
{
    const struct {
        uint32_t node, instance, id;
    } cases[] = {
        {1, 5, 0x01000005},
        {3, 0x01ABCDEF, 0x03ABCDEF},
        {0xFF, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(session::ctiHandlerUniqueID(SdlProcessId(c.node, 200, 7, c.instance)), c.id) << c.instance;
}

// Refusals of the early states, run through the rows those states bind.
class SessionRefusals : public SessionTest {
protected:
    void runRow(const SdlState& state, SdlSignal& signal)
    {
        (session()->*CTIHandler::FSM().findRow(state, signal.mSignalId).handler)(signal);
        rt.drain();
    }
};

TEST_F(SessionRefusals, AnAcquireBeforeReadyIsAnIncorrectStateWithSequenceZero)
{
    createSession();
    ProviderAcquireDeviceReq acquire;
    acquire.mRequestId = 77;
    runRow(CTIHandler::authenticating(), acquire);
    const auto failures = writtenWithPdu(kPduFailure);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].requestId(), 0u);
    EXPECT_EQ(failures[0].result(), 0x8CCC0061u);
    ASSERT_NE(alarms->find("CtiQbeFailureResponse"), nullptr);
    EXPECT_EQ(alarms->find("CtiQbeFailureResponse")->params.at("ErrorMessageString"), "Incorrect State");
}

TEST_F(SessionRefusals, ASecondProviderOpenInReadyIsRefusedUnderItsOwnNumberAndReadyStays)
{
    openProvider();
    CtiProviderOpenReq again;
    again.mAsyncResp = 41;
    sendSignal(again);
    const auto failures = writtenWithPdu(kPduFailure);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].requestId(), 41u);
    EXPECT_EQ(failures[0].result(), 0x8CCC0062u);
    EXPECT_EQ(state(), CTIHandler::ready());
}

TEST_F(SessionRefusals, AStartedSessionKeepsARequestItCannotTakeYet)
{
    createSession();
    EXPECT_EQ(state(), CTIHandler::started());
    sendSignal(CtiHeartbeat());
    EXPECT_EQ(session()->saveQueueSize(), 1u);
}
