// A device's lines enumerated page by page through the real programs: a
// client of the old device and line fetch logs in as the demo application
// user and enumerates a seeded phone that the test gives 100 lines.

#include "E2eCluster.h"

using namespace e2e;

namespace {

constexpr uint32_t kLines = 100;

class Enumeration : public Cluster {
protected:
    bool oldDeviceLineFetch() const override { return true; }
    // Phone B's own line is its first; 99 more lines follow.
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out;
        for (uint32_t k = 2; k <= kLines; ++k) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%012u", k);
            const std::string dn = std::to_string(5000 + k);
            out.push_back("INSERT INTO NumPlan (pkid, DNOrPattern, fkRoutePartition, Description, AlertingName) VALUES "
                          "('5a1b6f00-0e08-4000-8000-" + std::string(suffix) + "', '" + dn +
                          "', '5a1b6f00-0006-4000-8000-000000000001', 'Line " + dn + "', 'Line " + dn + "')");
            out.push_back("INSERT INTO DeviceNumPlanMap (pkid, fkDevice, fkNumPlan, NumPlanIndex, Display, Label) "
                          "VALUES ('5a1b6f00-0e09-4000-8000-" + std::string(suffix) +
                          "', '5a1b6f00-0007-4000-8000-000000000002', '5a1b6f00-0e08-4000-8000-" + suffix + "', " +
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
    std::optional<Page> fetch(App& app, uint32_t handle)
    {
        const auto f = app.request("GetLineInfoFetchRequest",
                                   qbetest::Message().with("mEnumHandle", handle).with("mMaxLinesInResponse", 100u),
                                   "GetLineInfoFetchResponse");
        if (!f) return std::nullopt;
        if (pduOf(*f) != pdu("GetLineInfoFetchResponse")) return Page{pduOf(*f), resultOf(*f), 0, false};
        return Page{pduOf(*f), resultOf(*f), get32(*f, 48), get32(*f, 56) != 0};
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
};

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
    std::optional<uint32_t> handle;
    ASSERT_TRUE(eventually([&] { return (handle = openLines(app, kPhoneB)).has_value(); }, 60000,
                           std::chrono::milliseconds(200)))
        << output();
    const Page p1{pdu("GetLineInfoFetchResponse"), 0, 36, true};
    const Page p3{pdu("GetLineInfoFetchResponse"), 0, 28, false};
    EXPECT_EQ(fetch(app, *handle), p1);
    EXPECT_EQ(fetch(app, *handle), p1);
    EXPECT_EQ(fetch(app, *handle), p3);

    // A second enumeration of the same phone queries again and starts
    // from the first line.
    const auto again = openLines(app, kPhoneB);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *handle);
    EXPECT_EQ(fetch(app, *again), p1);
    const auto closed = app.request("GetLineInfoCloseRequest", qbetest::Message().with("mEnumHandle", *again),
                                    "GetLineInfoCloseResponse");
    ASSERT_TRUE(closed);
    EXPECT_EQ(pduOf(*closed), pdu("GetLineInfoCloseResponse"));
    EXPECT_EQ(resultOf(*closed), 0u);
}

INSTANTIATE_TEST_SUITE_P(Embedded, Enumeration, testing::Values(plexor::test::Backend::SQLite));
