// A device's lines enumerated page by page through the real programs: a
// client of the old device and line fetch logs in as the demo application
// user and enumerates a seeded phone that the test gives 100 lines, with
// the phone's station answering as it is scripted.

#include "E2eStandIn.h"

using namespace e2e;

namespace {

constexpr uint32_t kLines = 100;
constexpr uint32_t kTimedOut = 0x8CCC0001;

// The phone's lines in the order of their buttons.
std::vector<std::string> phoneALines(uint32_t count = kLines)
{
    std::vector<std::string> out;
    for (uint32_t k = 1; k <= count; ++k) out.push_back(k == 1 ? std::string(kLineA) : std::to_string(5000 + k));
    return out;
}

// A device's lines enumerated by a client of the old fetch, on a cluster
// whose phone A has 100 lines.
template <class Base>
class LineEnumeration : public Base {
protected:
    bool oldDeviceLineFetch() const override { return true; }
    // Phone A's own line is its first; 99 more lines follow.
    // The database gives a phone as many lines as its button template has
    // line buttons: phone A gets a template of 100.
    std::vector<std::string> extraStatements() const override
    {
        const std::string layout = "'5a1b6f00-0e0c-4000-8000-000000000001'";
        std::vector<std::string> out{
            "INSERT INTO PhoneTemplate (pkid, Name, NumOfButtons) VALUES (" + layout + ", 'Test phone " +
                std::to_string(kLines) + " lines', " + std::to_string(kLines) + ")",
            "UPDATE Device SET fkPhoneTemplate = " + layout + " WHERE pkid = '5a1b6f00-0007-4000-8000-000000000001'"};
        for (uint32_t k = 1; k <= kLines; ++k) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%012u", k);
            out.push_back("INSERT INTO PhoneButton (pkid, fkPhoneTemplate, ButtonNum, tkFeature, Label) VALUES "
                          "('5a1b6f00-0e0d-4000-8000-" + std::string(suffix) + "', " + layout + ", " +
                          std::to_string(k) + ", 9, 'Line " + std::to_string(k) + "')");
        }
        for (uint32_t k = 2; k <= kLines; ++k) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%012u", k);
            const std::string dn = std::to_string(5000 + k);
            out.push_back("INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName) VALUES "
                          "('5a1b6f00-0e08-4000-8000-" + std::string(suffix) + "', '" + dn +
                          "', '5a1b6f00-0006-4000-8000-000000000001', 'Line " + dn + "', 'Line " + dn + "')");
            out.push_back("INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label) "
                          "VALUES ('5a1b6f00-0e09-4000-8000-" + std::string(suffix) +
                          "', '5a1b6f00-0007-4000-8000-000000000001', '5a1b6f00-0e08-4000-8000-" + suffix + "', " +
                          std::to_string(k) + ", 'Line " + dn + "', '" + dn + "')");
        }
        return out;
    }
    struct Page {
        uint32_t pdu;
        uint32_t result;
        uint32_t lines;
        bool more;
        bool operator==(const Page&) const = default;
    };
    // A page, and the numbers of its lines added to `numbers`; every line
    // is checked to be in the demo partition.
    std::optional<Page> fetch(App& app, uint32_t handle, std::vector<std::string>* numbers = nullptr)
    {
        const auto f = app.request("GetLineInfoFetchRequest",
                                   qbetest::Message().with("mEnumHandle", handle).with("mMaxLinesInResponse", 100u),
                                   "GetLineInfoFetchResponse");
        if (!f) return std::nullopt;
        if (pduOf(*f) != pdu("GetLineInfoFetchResponse")) return Page{pduOf(*f), resultOf(*f), 0, false};
        const auto m = qbetest::decode(*f);
        if (!m) {
            ADD_FAILURE() << "a page the client cannot read";
            return std::nullopt;
        }
        for (uint32_t i = 0; i < m->count("pApiLineInfo"); ++i) {
            const std::string at = "pApiLineInfo[" + std::to_string(i) + "]";
            EXPECT_EQ(m->text(at + ".mPartition"), "Demo_PT") << m->text(at + ".mDN");
            if (numbers) numbers->push_back(m->text(at + ".mDN"));
        }
        return Page{pduOf(*f), resultOf(*f), m->count("pApiLineInfo"), m->word("mbMore") != 0};
    }
    // The enumeration handle, or none when the open failed.
    std::optional<uint32_t> openLines(App& app, const char* device, uint32_t* result = nullptr)
    {
        const auto f = app.request("DeviceGetLineInfoRequest", qbetest::Message().with("mDeviceName", device),
                                   "DeviceGetLineInfoResponse");
        if (!f) return std::nullopt;
        if (result) *result = resultOf(*f);
        if (pduOf(*f) != pdu("DeviceGetLineInfoResponse") || resultOf(*f) != 0) return std::nullopt;
        return get32(*f, 40);
    }
    // The open retried until the phone is in the session's table, which
    // the session fills at login.
    std::optional<uint32_t> openWhenKnown(App& app, const char* device)
    {
        std::optional<uint32_t> handle;
        eventually([&] { return (handle = openLines(app, device)).has_value(); }, 60000,
                   std::chrono::milliseconds(200));
        return handle;
    }
    static Page page(uint32_t lines, bool more) { return Page{pdu("GetLineInfoFetchResponse"), 0, lines, more}; }
    static Page failure(uint32_t result) { return Page{kPduGenericFailure, result, 0, false}; }
};

using Enumeration = LineEnumeration<Cluster>;

}  // namespace

// Pages of 36, 36 and 28 lines with more true, true, false; the close is
// answered with result 0. A device the user does not have is refused by
// the session (the demo user is a super provider: not acquired).
TEST_P(Enumeration, APhonesHundredLinesComeInPagesOf36)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    uint32_t refused = 0;
    EXPECT_FALSE(openLines(app, "SEPNOTSEEDED0001", &refused));
    EXPECT_EQ(refused, 0x8CCC00D5u);

    // The session learns its devices at login; the open is retried until
    // the phone is in its table.
    const auto handle = openWhenKnown(app, kPhoneA);
    ASSERT_TRUE(handle) << output();
    std::vector<std::string> numbers;
    EXPECT_EQ(fetch(app, *handle, &numbers), page(36, true));
    EXPECT_EQ(fetch(app, *handle, &numbers), page(36, true));
    EXPECT_EQ(fetch(app, *handle, &numbers), page(28, false));
    EXPECT_EQ(numbers, phoneALines());
    // The enumeration has ended: a further fetch is refused, not served again.
    EXPECT_EQ(fetch(app, *handle), failure(0x8CCC0022));

    // A second enumeration of the same phone queries again and starts
    // from the first line.
    const auto again = openLines(app, kPhoneA);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *handle);
    EXPECT_EQ(fetch(app, *again), page(36, true));
    const auto closed = app.request("GetLineInfoCloseRequest", qbetest::Message().with("mEnumHandle", *again),
                                    "GetLineInfoCloseResponse");
    ASSERT_TRUE(closed);
    EXPECT_EQ(pduOf(*closed), pdu("GetLineInfoCloseResponse"));
    EXPECT_EQ(resultOf(*closed), 0u);
}

INSTANTIATE_TEST_SUITE_P(Embedded, Enumeration, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, Enumeration, testing::Values(plexor::test::Backend::PostgreSQL));

namespace {

class StationScripts : public LineEnumeration<ScriptedCluster> {
protected:
    // How phone A's station answers its line queries from now on; both
    // scripts in force once the station answers a later question.
    void scriptStation(const SdlProcessId& station, uint32_t answers, const SimLineAssignmentsScriptReq& lines)
    {
        send(SimScriptReq("CtiDeviceLineAssignmentsReq", answers), station);
        send(lines, station);
        ASSERT_TRUE(receivedFromServer(station)) << "the station did not answer";
    }
};

SimLineAssignmentsScriptReq lineScript(uint32_t perPacket, uint32_t lines, uint32_t total, uint32_t stopAfter,
                                       uint32_t skewPacket, int32_t skew)
{
    SimLineAssignmentsScriptReq s;
    s.linesPerPacket() = perPacket;
    s.lines() = lines;
    s.total() = total;
    s.stopAfter() = stopAfter;
    s.skewPacket() = skewPacket;
    s.skew() = static_cast<uint32_t>(skew);
    return s;
}

}  // namespace

// What the client sees of the station's answers: a silent station is
// replaced by the database after the request time-out with no error the
// client sees; a station that stops after a packet, or whose running count
// cannot be followed, fails the fetch with 0x8CCC0001; a last packet short
// of its announced total ends the enumeration at the lines that came.
TEST_P(StationScripts, TheClientSeesTheStationsAnswersOrTheirFailure)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    const SdlProcessId station = mScript->stationOf(kPhoneA);
    ASSERT_FALSE(station.isNull()) << "phone A has no station";

    const struct {
        const char* what;
        uint32_t answers;
        SimLineAssignmentsScriptReq lines;
        std::vector<Page> pages;
        uint32_t numbers;
    } cases[] = {
        {"a silent station", 0, lineScript(0, 0, 0, 0, 0, 0), {page(36, true), page(36, true), page(28, false)}, kLines},
        {"a stop after the first packet", 1, lineScript(0, 0, 0, 1, 0, 0), {page(36, true), failure(kTimedOut)}, 36},
        {"a packet of 10 lines announcing 50", 1, lineScript(10, 10, 0, 0, 1, 40), {failure(kTimedOut)}, 0},
        // Whether or not the next fetch waits when it comes, that fetch gets the failure.
        {"a second packet out of step", 1, lineScript(0, 0, 0, 0, 2, 40), {page(36, true), failure(kTimedOut)}, 36},
        {"a total of 80 with a last packet at 44", 1, lineScript(0, 44, 80, 0, 0, 0), {page(36, true), page(8, false)},
         44},
        {"the script taken back", 1, lineScript(0, 0, 0, 0, 0, 0), {page(36, true), page(36, true), page(28, false)},
         kLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scriptStation(station, c.answers, c.lines);
        const int asked = receivedCount(station, "CtiDeviceLineAssignmentsReq");
        const auto handle = openWhenKnown(app, kPhoneA);
        ASSERT_TRUE(handle) << output();
        std::vector<std::string> numbers;
        for (const Page& want : c.pages) EXPECT_EQ(fetch(app, *handle, &numbers), want);
        EXPECT_EQ(numbers, phoneALines(c.numbers));
        // The station was asked each time, silent or not.
        EXPECT_GT(receivedCount(station, "CtiDeviceLineAssignmentsReq"), asked);
    }
}

INSTANTIATE_TEST_SUITE_P(Embedded, StationScripts, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, StationScripts, testing::Values(plexor::test::Backend::PostgreSQL));
