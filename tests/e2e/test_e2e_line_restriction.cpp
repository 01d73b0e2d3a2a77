// Directory numbers' CTI restriction changed in the configuration database
// while the real server runs: the line enumeration a client reads shows it,
// from the phone's station while the phone is registered and from the
// server's cache while it is not; and call control refuses to open a
// restricted line, as a node does (0x8CCC00D3), so that the server closes
// it for its applications as restricted.

#include "E2eChanges.h"
#include "E2eStandIn.h"

#include <algorithm>

using namespace e2e;

namespace {

constexpr uint32_t kLineRestricted = 8;
constexpr uint32_t kUnregisterPlain = 1;

struct PhoneLine {
    const char* device;
    const char* line;
};
// Phone B, unregistered, has the lines of the profile logged in on it in
// the database; phone A has its own, so it shows the cache's.
constexpr PhoneLine kBothLines[] = {{kPhoneA, kLineA}, {kPhoneB, kLineB}};

class LineRestriction : public FollowsChanges<ScriptedCluster> {
protected:
    bool oldDeviceLineFetch() const override { return true; }

    // The restriction flag of the line in an enumeration of its phone's
    // lines; none when the enumeration failed or lacks the line.
    std::optional<bool> restrictedInEnumeration(const PhoneLine& at)
    {
        const auto opened = mApp.request("DeviceGetLineInfoRequest", qbetest::Message().with("mDeviceName", at.device),
                                         "DeviceGetLineInfoResponse");
        if (!opened || pduOf(*opened) != pdu("DeviceGetLineInfoResponse") || resultOf(*opened) != 0)
            return std::nullopt;
        const uint32_t handle = get32(*opened, 40);
        std::optional<bool> found;
        for (bool more = true; more;) {
            const auto page = mApp.request(
                "GetLineInfoFetchRequest", qbetest::Message().with("mEnumHandle", handle).with("mMaxLinesInResponse", 100u),
                "GetLineInfoFetchResponse");
            const auto m = page && pduOf(*page) == pdu("GetLineInfoFetchResponse") ? qbetest::decode(*page)
                                                                                   : std::nullopt;
            if (!m) return std::nullopt;
            for (uint32_t i = 0; i < m->count("pApiLineInfo"); ++i) {
                const std::string entry = "pApiLineInfo[" + std::to_string(i) + "]";
                if (m->text(entry + ".mDN") == at.line) found = m->word(entry + ".mbDNRestricted") != 0;
            }
            more = m->word("mbMore") != 0;
        }
        mApp.request("GetLineInfoCloseRequest", qbetest::Message().with("mEnumHandle", handle),
                     "GetLineInfoCloseResponse");
        return found;
    }
    // Whether an enumeration shows the line's flag as wanted before the
    // deadline; what it last read is in the failure's text.
    testing::AssertionResult enumerationShows(const PhoneLine& at, bool restricted)
    {
        std::optional<bool> last;
        if (eventually([&] { return (last = restrictedInEnumeration(at)) == restricted; }, servertest::kListeningMs,
                       std::chrono::milliseconds(300)))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << at.line << " read " << (last ? (*last ? "true" : "false") : "none");
    }
    bool setAllowed(bool allowed)
    {
        return change({std::string("UPDATE NumPlan SET AllowCTIControlFlag = ") + (allowed ? "1" : "0") +
                       " WHERE DNOrPattern IN ('" + kLineA + "', '" + kLineB + "')"});
    }

    App mApp;
};

}  // namespace

TEST_P(LineRestriction, ARestrictionChangeReachesTheEnumerationAndTheOpenLine)
{
    ASSERT_TRUE(login(mApp)) << output();
    const auto line = openLineWhenRegistered(mApp, kPhoneA, kLineA);
    ASSERT_TRUE(line.has_value()) << output();
    for (const PhoneLine& at : kBothLines) ASSERT_TRUE(enumerationShows(at, false)) << output();
    ASSERT_TRUE(serverFollows("numplan")) << output();

    // Both ways, while the phones are registered: their stations' line lists.
    for (const bool allowed : {false, true, false}) {
        SCOPED_TRACE(allowed ? "allowed again" : "restricted");
        ASSERT_TRUE(setAllowed(allowed));
        for (const PhoneLine& at : kBothLines) EXPECT_TRUE(enumerationShows(at, !allowed)) << output();
    }

    // Unregistered, the lines come from the server's cache.
    device(kPhoneA, SimDeviceReq::Unregister, kUnregisterPlain);
    ASSERT_TRUE(mApp.awaitMessage("LineOutOfServiceEvent").has_value()) << output();
    EXPECT_TRUE(enumerationShows(kBothLines[0], true)) << "unregistered" << output();

    // Registered again, call control refuses to open the restricted line:
    // its application hears it closed as restricted, never in service.
    device(kPhoneA, SimDeviceReq::Register);
    const auto closed = mApp.awaitMessage("LineClosedEvent", "", 0, 60000);
    ASSERT_TRUE(closed.has_value()) << "the restricted line stayed open after the registration" << output();
    EXPECT_EQ(closed->handle("mApiLineHandle"), *line);
    EXPECT_EQ(closed->word("mReason"), kLineRestricted);
}

// A line restricted before it is opened: the open's answer comes, then call
// control's refusal closes it as restricted, and the next open is refused
// the same way; allowed again, it opens and comes into service.
TEST_P(LineRestriction, CallControlRefusesToOpenARestrictedLine)
{
    ASSERT_TRUE(login(mApp)) << output();
    for (const PhoneLine& at : kBothLines) ASSERT_TRUE(enumerationShows(at, false)) << output();
    ASSERT_TRUE(serverFollows("numplan")) << output();
    ASSERT_TRUE(setAllowed(false));
    for (const PhoneLine& at : kBothLines) ASSERT_TRUE(enumerationShows(at, true)) << output();
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt == 0 ? "first open" : "opened again");
        Handle handle{0, 0};
        ASSERT_EQ(openLine(mApp, kPhoneA, kLineA, &handle), 0u) << output();
        const auto closed = mApp.awaitMessage("LineClosedEvent", "", 0, 60000);
        ASSERT_TRUE(closed.has_value()) << "the restricted line was not closed" << output();
        EXPECT_EQ(closed->handle("mApiLineHandle"), handle);
        EXPECT_EQ(closed->word("mReason"), kLineRestricted);
    }
    EXPECT_EQ(std::count_if(mApp.unread.begin(), mApp.unread.end(),
                            [](const std::string& f) { return pduOf(f) == pdu("LineInServiceEvent"); }),
              0)
        << output();
    ASSERT_TRUE(setAllowed(true));
    for (const PhoneLine& at : kBothLines) ASSERT_TRUE(enumerationShows(at, false)) << output();
    ASSERT_TRUE(openLineWhenRegistered(mApp, kPhoneA, kLineA).has_value()) << output();
    EXPECT_TRUE(mApp.awaitMessage("LineInServiceEvent", "", 0, 60000).has_value()) << output();
}

INSTANTIATE_TEST_SUITE_P(Embedded, LineRestriction, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, LineRestriction, testing::Values(plexor::test::Backend::PostgreSQL));
