// An opened line through the real programs as its phone's registration and
// the link to its node change, and as its application changes its event
// filter: the test scripts dorvane-sim over a link of its own and the QBE
// test client hears the line go out of service and come back.

#include "E2eStandIn.h"

using namespace e2e;

namespace {

// Out-of-service reasons the client reads.
constexpr uint32_t kDeviceUnregistered = 5, kPowerSavePlus = 6;
// A phone's unregister reasons at the stand-in.
constexpr uint32_t kUnregisterPowerSave = 4, kUnregisterPlain = 1;
constexpr uint32_t kTimedOut = 0x8CCC0001;
// Filter words of the client's record: the existing-call events (filter
// bit 8) and the park status events (bit 41).
constexpr int kExistingCallWord = 6, kParkStatusWord = 33;

class LineService : public ScriptedCluster {
protected:
    // A filter of every event but the words named.
    static qbetest::Message filterWithout(qbetest::Message m, std::initializer_list<int> off)
    {
        for (int w = 0; w < kFilterWords; ++w) {
            const bool cleared = std::find(off.begin(), off.end(), w) != off.end();
            m.with("mLineEventFilter.w" + std::to_string(w), cleared ? 0u : kWireTrue);
        }
        return m;
    }
    std::optional<std::string> changeFilter(std::initializer_list<int> off)
    {
        return mApp.request("LineChangeEventFilterRequest",
                            filterWithout(qbetest::Message().with("mApiLineHandle", mLine.first, mLine.second), off),
                            "LineChangeEventFilterResponse");
    }
    // The reason of the line's next out-of-service event, or none.
    std::optional<uint32_t> outOfService()
    {
        const auto m = mApp.awaitMessage("LineOutOfServiceEvent");
        if (!m) return std::nullopt;
        EXPECT_EQ(m->handle("mApiLineHandle"), mLine);
        return m->word("mReason");
    }
    bool inServiceAgain()
    {
        const auto m = mApp.awaitMessage("LineInServiceEvent", "", 0, 60000);
        return m && m->handle("mApiLineHandle") == mLine;
    }
    // Signals of a name the station received from the server, once the
    // count has grown past `before` (or the wait ended).
    int stationHeardMoreThan(const std::string& signal, int before)
    {
        int now = -1;
        eventually([&] { return (now = receivedCount(mStation, signal)) > before; }, 20000,
                   std::chrono::milliseconds(100));
        return now;
    }

    App mApp;
    Handle mLine{0, 0};
    SdlProcessId mStation;
};

}  // namespace

// One cluster for the whole road: the filter changes while the line is in
// service, then the phone unregisters (for power save and plainly) and
// registers again, then the stand-in's link to the server goes down and
// comes back; the line follows each change and ends closed by its client.
TEST_P(LineService, ALineFollowsItsFilterItsPhoneAndItsNode)
{
    ASSERT_TRUE(login(mApp)) << output();
    const auto handle = openLineWhenRegistered(mApp, kPhoneA, kLineA);
    ASSERT_TRUE(handle.has_value());
    mLine = *handle;
    ASSERT_TRUE(mApp.hears("LineInServiceEvent", kFrameMs));
    // Every event was asked for, so the station was asked for the line's
    // existing calls: that station is the phone's.
    const auto station = stationThatHeard("CtiExistingCallEventReq");
    ASSERT_TRUE(station.has_value()) << "no station heard the snapshot request";
    mStation = *station;

    {
        SCOPED_TRACE("filter changes");
        const int updates = receivedCount(mStation, "CtiUpdateLineFilterBitmapReq");
        const int snapshots = receivedCount(mStation, "CtiExistingCallEventReq");
        ASSERT_GE(updates, 0);
        // A narrower union goes to the station, whose answer is the client's.
        auto answer = changeFilter({kExistingCallWord, kParkStatusWord});
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(pduOf(*answer), pdu("LineChangeEventFilterResponse"));
        EXPECT_EQ(resultOf(*answer), 0u);
        EXPECT_EQ(stationHeardMoreThan("CtiUpdateLineFilterBitmapReq", updates), updates + 1);
        // The same filter again is answered at once; nothing goes out.
        answer = changeFilter({kExistingCallWord, kParkStatusWord});
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(resultOf(*answer), 0u);
        // The existing-call events back on: the union goes out and the
        // station is asked for the line's calls again.
        answer = changeFilter({kParkStatusWord});
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(resultOf(*answer), 0u);
        EXPECT_EQ(stationHeardMoreThan("CtiExistingCallEventReq", snapshots), snapshots + 1);
        EXPECT_EQ(receivedCount(mStation, "CtiUpdateLineFilterBitmapReq"), updates + 2);
        // A station that stays silent: the request's time-out answers the
        // client, with the line's handle found again.
        script(mStation, SimScriptReq("CtiUpdateLineFilterBitmapReq", 0));
        answer = changeFilter({kExistingCallWord, kParkStatusWord});
        ASSERT_TRUE(answer.has_value()) << "the time-out answered nobody";
        EXPECT_EQ(pduOf(*answer), kPduGenericFailure);
        EXPECT_EQ(resultOf(*answer), kTimedOut);
        EXPECT_NE(answer->find("Not a valid lineHandle"), std::string::npos);
        script(mStation, SimScriptReq("CtiUpdateLineFilterBitmapReq", 1));
    }
    {
        SCOPED_TRACE("the phone unregisters and registers again");
        struct Row {
            uint32_t unregisterReason, outOfServiceReason;
        };
        for (const Row& row : {Row{kUnregisterPowerSave, kPowerSavePlus}, Row{kUnregisterPlain, kDeviceUnregistered}}) {
            SCOPED_TRACE("unregister reason " + std::to_string(row.unregisterReason));
            device(kPhoneA, SimDeviceReq::Unregister, row.unregisterReason);
            EXPECT_EQ(outOfService(), row.outOfServiceReason);
            device(kPhoneA, SimDeviceReq::Register);
            EXPECT_TRUE(inServiceAgain()) << output();
        }
    }
    {
        // The line of a phone (no first-party device) hears the loss from
        // the registration manager, which takes the phone for unregistered.
        SCOPED_TRACE("the link to the line's node goes down and comes back");
        dropServerLink();
        EXPECT_EQ(outOfService(), kDeviceUnregistered);
        restoreServerLink();
        EXPECT_TRUE(inServiceAgain()) << output();
    }
    const auto closed = mApp.request("LineCloseRequest", qbetest::Message().with("mApiLineHandle", mLine.first, mLine.second),
                                     "LineCloseResponse");
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(pduOf(*closed), pdu("LineCloseResponse"));
    EXPECT_EQ(resultOf(*closed), 0u);
}

INSTANTIATE_TEST_SUITE_P(Embedded, LineService, testing::Values(plexor::test::Backend::SQLite));
