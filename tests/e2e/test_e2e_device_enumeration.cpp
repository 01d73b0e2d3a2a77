// The provider's devices through the real programs: a client of the old
// device and line fetch enumerates the demo user's devices page by page
// (the seeded phones and 150 devices the test adds), and a client of the new
// fetch asks for all devices with their lines at once and for one device.

#include <map>
#include <set>

#include "E2eCluster.h"

using namespace e2e;

namespace {

constexpr uint32_t kAddedDevices = 150;
constexpr uint32_t kPhoneModel = 7;
constexpr uint32_t kNewFetchClient = 0x8CCC009D;
constexpr uint32_t kInvalidEnumHandle = 0x8CCC0004;
constexpr uint32_t kDeviceNotAcquired = 0x8CCC00D5;
constexpr uint32_t kRegistered = 1;

std::string addedName(uint32_t k)
{
    char name[32];
    std::snprintf(name, sizeof name, "SEPE2E%09u", k);
    return name;
}
uint32_t addedCtiId(uint32_t k) { return 7000 + k; }

// The answer's decoded form, or none when it is not that response.
std::optional<qbetest::Message> decoded(const std::optional<std::string>& frame, const std::string& response)
{
    if (!frame || pduOf(*frame) != pdu(response)) return std::nullopt;
    return qbetest::decode(*frame);
}

// Waits until the session has the seeded phones in its table, as one
// device's information shows: the session learns its devices at login.
bool phonesInTable(App& app)
{
    for (const char* phone : {kPhoneA, kPhoneB}) {
        const bool there = eventually([&] {
            const auto f = app.request("ProviderGetSingleDeviceInfoRequest",
                                       qbetest::Message().with("mDeviceName", phone),
                                       "ProviderGetSingleDeviceInfoResponse");
            return f && pduOf(*f) == pdu("ProviderGetSingleDeviceInfoResponse") && resultOf(*f) == 0;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        if (!there) return false;
    }
    return true;
}

class OldFetch : public Cluster {
protected:
    bool oldDeviceLineFetch() const override { return true; }
    // Devices of the demo user's list, none with lines, none registered.
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out;
        for (uint32_t k = 1; k <= kAddedDevices; ++k) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%012u", k);
            out.push_back("INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, CtiID) "
                          "VALUES ('5a1b6f00-0e0a-4000-8000-" + std::string(suffix) + "', '" + addedName(k) +
                          "', 'Added device', " + std::to_string(kPhoneModel) + ", 0, 1, " +
                          std::to_string(addedCtiId(k)) + ")");
            out.push_back("INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES "
                          "('5a1b6f00-0e0b-4000-8000-" + std::string(suffix) +
                          "', '5a1b6f00-000a-4000-8000-000000000001', '5a1b6f00-0e0a-4000-8000-" + suffix + "')");
        }
        return out;
    }
    // Only the seeded phones register at the stand-in.
    std::vector<std::string> simArguments() override
    {
        return {"--register", std::string(kPhoneA) + "," + kPhoneB};
    }

    struct Page {
        uint32_t result = 0xFFFFFFFF;
        std::vector<std::string> names;
        bool more = false;
    };
    // One fetch's page, its records checked against the devices they name.
    std::optional<Page> fetch(App& app, uint32_t handle, uint32_t count)
    {
        const auto f = app.request("GetDeviceInfoFetchRequest",
                                   qbetest::Message().with("mEnumHandle", handle).with("mMaxDevicesInResponse", count),
                                   "GetDeviceInfoFetchResponse");
        if (!f) return std::nullopt;
        Page page;
        page.result = resultOf(*f);
        const auto m = decoded(f, "GetDeviceInfoFetchResponse");
        if (!m) return page;
        page.more = m->word("mbMore") != 0;
        const uint32_t n = m->count("m_apiDeviceInfo");
        EXPECT_EQ(m->count("mDeviceConfigInfo"), n) << "one configuration word per device";
        for (uint32_t i = 0; i < n; ++i) {
            const std::string at = "m_apiDeviceInfo[" + std::to_string(i) + "]";
            const std::string name = m->text(at + ".mDeviceName");
            page.names.push_back(name);
            EXPECT_EQ(m->word(at + ".mDeviceType"), kPhoneModel) << name;
            if (name.rfind("SEPE2E", 0) == 0) {
                EXPECT_EQ(m->word(at + ".mDeviceId"), addedCtiId(static_cast<uint32_t>(std::stoul(name.substr(6)))))
                    << name;
            }
        }
        return page;
    }
    std::optional<uint32_t> open(App& app, uint32_t group, uint32_t* result = nullptr)
    {
        const auto m = decoded(app.request("ProviderGetDeviceInfoRequest", qbetest::Message().with("mDeviceGroup", group),
                                           "ProviderGetDeviceInfoResponse"),
                               "ProviderGetDeviceInfoResponse");
        if (!m) return std::nullopt;
        if (result) *result = m->word("mApiResult");
        return m->word("mEnumHandle");
    }
};

class NewFetch : public Cluster {
protected:
    // The station answers for the registered phones: a loaded machine must
    // not let the request time-out hand them to the database.
    std::vector<std::string> extraStatements() const override
    {
        std::vector<std::string> out;
        for (const char* table : {"ProcessConfig", "ProcessConfigDefaults"})
            out.push_back(std::string("UPDATE ") + table +
                          " SET ParamValue = '60' WHERE ParamName = 'CTIRequestTimeout' AND tkService = 4");
        return out;
    }
    // One device's line-information event as the client reads it.
    struct DeviceLines {
        uint32_t requestId = 0;
        uint32_t status = 0xFFFFFFFF;
        uint32_t registration = 0;
        std::vector<std::pair<std::string, std::string>> lines;   // number, partition
        uint32_t total = 0;
        bool more = true;
    };
    static DeviceLines linesOf(const qbetest::Message& m)
    {
        DeviceLines d;
        d.requestId = m.word("mRequestId");
        d.status = m.word("mEventStatusCode");
        d.registration = m.word("mRegistrationStatus");
        for (uint32_t i = 0; i < m.count("mLineInfo"); ++i) {
            const std::string at = "mLineInfo[" + std::to_string(i) + "]";
            d.lines.emplace_back(m.text(at + ".mDN"), m.text(at + ".mPartition"));
        }
        d.total = m.word("mTotalLines");
        d.more = m.word("mbMoreLines") != 0;
        return d;
    }
    // The line-information events until the completion event of the PDU
    // with the request id; none when the completion did not come.
    std::optional<std::map<std::string, DeviceLines>> eventsUntil(App& app, const std::string& completion,
                                                                  uint32_t requestId, uint32_t* result)
    {
        std::map<std::string, DeviceLines> out;
        const uint32_t event = pdu("ProviderDeviceLineInfoEvent"), done = pdu(completion);
        for (;;) {
            const auto f = app.await([&](const std::string& frame) {
                return pduOf(frame) == event || (pduOf(frame) == done && get32(frame, 32) == requestId);
            });
            if (!f) return std::nullopt;
            const auto m = qbetest::decode(*f);
            if (!m) {
                ADD_FAILURE() << "an event the client cannot read";
                return std::nullopt;
            }
            if (pduOf(*f) == done) {
                *result = m->word("mResult");
                return out;
            }
            DeviceLines& d = out[m->text("mDeviceName")];
            const DeviceLines part = linesOf(*m);
            d.requestId = part.requestId;
            d.status = part.status;
            d.registration = part.registration;
            d.lines.insert(d.lines.end(), part.lines.begin(), part.lines.end());
            d.total = part.total;
            d.more = part.more;
        }
    }
    // Waits until the server has the seeded phones registered at the node:
    // their subscription at the registrar is answered after the login.
    bool phonesRegistered(App& app)
    {
        for (const char* phone : {kPhoneA, kPhoneB}) {
            const bool registered = eventually([&] {
                const uint32_t id = app.nextRequestId;
                const auto f = app.request("ProviderGetSingleDeviceAndLinesRequest",
                                           qbetest::Message().with("mDeviceName", phone),
                                           "ProviderGetSingleDeviceAndLinesResponse");
                if (!f || resultOf(*f) != 0) return false;
                uint32_t result = 0;
                const auto got = eventsUntil(app, "ProviderGetSingleDeviceAndLinesCompletedEvent", id, &result);
                return got && got->count(phone) && got->at(phone).registration == kRegistered;
            }, servertest::kListeningMs, std::chrono::milliseconds(200));
            if (!registered) return false;
        }
        return true;
    }
    static void expectSeededPhone(const std::map<std::string, DeviceLines>& got, const char* phone, const char* line,
                                  uint32_t requestId)
    {
        const auto it = got.find(phone);
        ASSERT_NE(it, got.end()) << phone << " had no line-information event";
        const DeviceLines& d = it->second;
        EXPECT_EQ(d.requestId, requestId) << phone;
        EXPECT_EQ(d.status, 0u) << phone;
        EXPECT_EQ(d.registration, kRegistered) << phone;
        ASSERT_EQ(d.lines.size(), 1u) << phone;
        EXPECT_EQ(d.lines[0].first, line) << phone;
        EXPECT_EQ(d.lines[0].second, "Demo_PT") << phone;
        EXPECT_EQ(d.total, 1u) << phone;
        EXPECT_FALSE(d.more) << phone;
    }
};

}  // namespace

// Pages of at most 100 devices, a count above 100 taken as 100: the 152
// devices of the user's list come as 100 and 52, each once, then the
// enumeration is gone. The new fetch's request is refused to this client.
TEST_P(OldFetch, TheUsersDevicesComeInPagesOfAtMostAHundred)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    ASSERT_TRUE(phonesInTable(app)) << output();

    uint32_t result = 0xFFFFFFFF;
    const auto handle = open(app, 1, &result);
    ASSERT_TRUE(handle);
    EXPECT_EQ(result, 0u);
    EXPECT_NE(*handle, 0u);

    std::set<std::string> seen;
    std::vector<size_t> sizes;
    std::vector<bool> mores;
    // Bounded: three pages at most are expected.
    for (int round = 0; round < 5; ++round) {
        const auto page = fetch(app, *handle, round == 0 ? 500 : 100);
        ASSERT_TRUE(page) << output();
        ASSERT_EQ(page->result, 0u);
        // A page of 0 devices with more set while the list still comes.
        if (page->names.empty() && page->more) continue;
        sizes.push_back(page->names.size());
        mores.push_back(page->more);
        for (const std::string& n : page->names) EXPECT_TRUE(seen.insert(n).second) << n << " came twice";
        if (!page->more) break;
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{100, 2 + kAddedDevices - 100}));
    EXPECT_EQ(mores, (std::vector<bool>{true, false}));
    std::set<std::string> expected{kPhoneA, kPhoneB};
    for (uint32_t k = 1; k <= kAddedDevices; ++k) expected.insert(addedName(k));
    EXPECT_EQ(seen, expected);

    const auto after = app.request("GetDeviceInfoFetchRequest",
                                   qbetest::Message().with("mEnumHandle", *handle).with("mMaxDevicesInResponse", 100u),
                                   "GetDeviceInfoFetchResponse");
    ASSERT_TRUE(after);
    EXPECT_EQ(pduOf(*after), kPduGenericFailure);
    EXPECT_EQ(resultOf(*after), kInvalidEnumHandle);
    const auto closed = app.request("GetDeviceInfoCloseRequest", qbetest::Message().with("mEnumHandle", *handle),
                                    "GetDeviceInfoCloseResponse");
    ASSERT_TRUE(closed);
    EXPECT_EQ(pduOf(*closed), pdu("GetDeviceInfoCloseResponse"));
    EXPECT_EQ(resultOf(*closed), 0u);

    // A second enumeration starts again from the first device; its close
    // ends it.
    const auto again = open(app, 1);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *handle);
    const auto first = fetch(app, *again, 10);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->result, 0u);
    EXPECT_LE(first->names.size(), 10u);
    ASSERT_TRUE(app.request("GetDeviceInfoCloseRequest", qbetest::Message().with("mEnumHandle", *again),
                            "GetDeviceInfoCloseResponse"));
    const auto gone = app.request("GetDeviceInfoFetchRequest",
                                  qbetest::Message().with("mEnumHandle", *again).with("mMaxDevicesInResponse", 10u),
                                  "GetDeviceInfoFetchResponse");
    ASSERT_TRUE(gone);
    EXPECT_EQ(resultOf(*gone), kInvalidEnumHandle);

    for (const auto& [request, answer] :
         {std::pair{"ProviderGetAllDevicesAndLinesRequest", "ProviderGetAllDevicesAndLinesResponse"},
          std::pair{"ProviderGetSingleDeviceAndLinesRequest", "ProviderGetSingleDeviceAndLinesResponse"}}) {
        const auto refused = app.request(request, qbetest::Message().with("mDeviceName", kPhoneA), answer);
        ASSERT_TRUE(refused) << request;
        EXPECT_EQ(pduOf(*refused), pdu(answer)) << request;
        EXPECT_EQ(resultOf(*refused), kNewFetchClient) << request;
    }
}

// All devices and lines: the response, one line-information event per
// device with its lines, the completion with result 0; one device and its
// lines: the response, its event, its completion. The old fetch's requests
// are refused to this client.
TEST_P(NewFetch, AllDevicesAndOneDeviceComeWithTheirLines)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    ASSERT_TRUE(phonesInTable(app)) << output();
    ASSERT_TRUE(phonesRegistered(app)) << output();

    const uint32_t all = app.nextRequestId;
    const auto response = app.request("ProviderGetAllDevicesAndLinesRequest", qbetest::Message(),
                                      "ProviderGetAllDevicesAndLinesResponse");
    ASSERT_TRUE(response) << output();
    ASSERT_EQ(pduOf(*response), pdu("ProviderGetAllDevicesAndLinesResponse"));
    ASSERT_EQ(resultOf(*response), 0u);
    uint32_t completed = 0xFFFFFFFF;
    const auto got = eventsUntil(app, "ProviderGetAllDevicesAndLinesCompletedEvent", all, &completed);
    ASSERT_TRUE(got) << output();
    EXPECT_EQ(completed, 0u);
    expectSeededPhone(*got, kPhoneA, kLineA, all);
    expectSeededPhone(*got, kPhoneB, kLineB, all);

    const uint32_t one = app.nextRequestId;
    const auto single = app.request("ProviderGetSingleDeviceAndLinesRequest",
                                    qbetest::Message().with("mDeviceName", kPhoneB),
                                    "ProviderGetSingleDeviceAndLinesResponse");
    ASSERT_TRUE(single);
    ASSERT_EQ(resultOf(*single), 0u);
    const auto phone = eventsUntil(app, "ProviderGetSingleDeviceAndLinesCompletedEvent", one, &completed);
    ASSERT_TRUE(phone) << output();
    EXPECT_EQ(completed, 0u);
    EXPECT_EQ(phone->size(), 1u);
    expectSeededPhone(*phone, kPhoneB, kLineB, one);

    const auto unknown = app.request("ProviderGetSingleDeviceAndLinesRequest",
                                     qbetest::Message().with("mDeviceName", "SEPNOTSEEDED0001"),
                                     "ProviderGetSingleDeviceAndLinesResponse");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(resultOf(*unknown), kDeviceNotAcquired);

    const auto old = decoded(app.request("ProviderGetDeviceInfoRequest", qbetest::Message().with("mDeviceGroup", 1u),
                                         "ProviderGetDeviceInfoResponse"),
                             "ProviderGetDeviceInfoResponse");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->word("mApiResult"), kNewFetchClient);
    EXPECT_EQ(old->word("mEnumHandle"), 0u);
    const auto lines = app.request("DeviceGetLineInfoRequest", qbetest::Message().with("mDeviceName", kPhoneA),
                                   "DeviceGetLineInfoResponse");
    ASSERT_TRUE(lines);
    EXPECT_EQ(pduOf(*lines), kPduGenericFailure);
    EXPECT_EQ(resultOf(*lines), kNewFetchClient);
}

INSTANTIATE_TEST_SUITE_P(Embedded, OldFetch, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, OldFetch, testing::Values(plexor::test::Backend::PostgreSQL));
INSTANTIATE_TEST_SUITE_P(Embedded, NewFetch, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, NewFetch, testing::Values(plexor::test::Backend::PostgreSQL));
