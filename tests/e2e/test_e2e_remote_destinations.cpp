// Remote destinations through the real programs: a CTI remote device in
// the demo application user's control list, whose destinations a QBE test
// client adds, updates and removes. Call control's digit analysis at the
// stand-in checks each new number as the test told it; the rows are read
// back from the configuration database.

#include "E2eStandIn.h"
#include "sim/SimDaSignals.h"

using namespace e2e;

namespace {

constexpr const char* kRemoteDevice = "CTIRD_E2E";
constexpr const char* kRemoteDevicePkid = "5a1b6f00-0007-4000-8000-0000000e2ed1";
constexpr const char* kSeededNumber = "4085550100";
constexpr const char* kAdded = "4085550111";
constexpr const char* kUpdated = "4085550122";
constexpr const char* kBlocked = "4085550199";
constexpr uint32_t kUnreachable = 0x8CCC0131;
constexpr uint32_t kEmptyNumber = 0x8CCC0121;
// Answers that mean the device is not in the session's table or has no
// router yet.
constexpr uint32_t kNotInTable[] = {0x8CCC0018, 0x8CCC00D5, 0x8CCC0022};

class RemoteDestinationsE2e : public ScriptedCluster {
protected:
    void SetUp() override
    {
        ScriptedCluster::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(login(mApp)) << output();
        // The demo user is a super provider: it acquires the device by name.
        std::optional<uint32_t> acquired;
        const bool got = eventually([&] {
            const auto f = mApp.request("DeviceAcquireRequest", qbetest::Message().with("mDeviceName", kRemoteDevice),
                                        "DeviceAcquireResponse");
            acquired = f ? std::optional<uint32_t>(resultOf(*f)) : std::nullopt;
            return acquired == 0u;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        ASSERT_TRUE(got) << "the acquire of the remote device failed: " << std::hex << acquired.value_or(~0u);
        // Then a harmless remove tells when its router takes changes.
        std::optional<uint32_t> last;
        const bool ready = eventually([&] {
            last = remove("4085559999");
            return last && std::find(std::begin(kNotInTable), std::end(kNotInTable), *last) == std::end(kNotInTable);
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        ASSERT_TRUE(ready) << "the remote device never became usable: " << std::hex << last.value_or(~0u);
    }

    std::vector<std::string> extraStatements() const override
    {
        const std::string device = std::string("'") + kRemoteDevicePkid + "'";
        return {
            "INSERT INTO TypeModel (enum, Name) VALUES (635, 'CTI Remote Device 635')",
            // A model the server controls, keyed by its product and protocol:
            // its devices are read and cached.
            "INSERT INTO ProductSupportsFeature (pkid, tkModel, tkDeviceProtocol, tkProduct, tkSupportsFeature) "
            "VALUES ('5a1b6f00-0d01-4000-8000-0000000e2ed1', 635, 20, 635, 15)",
            "INSERT INTO Device (pkid, Name, Description, tkModel, tkDeviceProtocol, tkClass, CtiID, tkProduct) "
            "VALUES (" + device + ", '" + kRemoteDevice + "', 'Remote device of the test', 635, 20, 20, 635, 635)",
            "UPDATE Device SET fkDevicePool = (SELECT d.fkDevicePool FROM Device d WHERE d.Name = '" +
                std::string(kPhoneA) + "') WHERE pkid = " + device,
            "INSERT INTO ApplicationUserDeviceMap (pkid, fkApplicationUser, fkDevice) VALUES "
            "('5a1b6f00-000b-4000-8000-0000000e2ed1', '5a1b6f00-000a-4000-8000-000000000001', " + device + ")",
            "INSERT INTO RemoteDestination (pkid, Name, tkTimeZone, fkDevice_CtiRD) VALUES "
            "('5a1b6f00-0d0a-4000-8000-0000000e2ed1', 'desk', 22, " + device + ")",
            "INSERT INTO RemoteDestinationDynamic (pkid, fkRemoteDestination, Destination, IsPreferredRD, "
            "TransactionId) VALUES ('5a1b6f00-0d0b-4000-8000-0000000e2ed1', '5a1b6f00-0d0a-4000-8000-0000000e2ed1', '" +
                std::string(kSeededNumber) + "', FALSE, 0)",
        };
    }

    std::optional<uint32_t> answerOf(const std::optional<std::string>& frame, const char* response)
    {
        if (!frame) return std::nullopt;
        EXPECT_EQ(pduOf(*frame), pdu(response)) << "answered with another message";
        return resultOf(*frame);
    }
    std::optional<uint32_t> add(const std::string& number)
    {
        return answerOf(mApp.request("ProviderDeviceAddRemoteDestinationRequest",
                                     qbetest::Message()
                                         .with("mCtiRemoteDeviceName", kRemoteDevice)
                                         .with("mRemoteDestinationNumber", number)
                                         .with("mIsActiveRd", 0u),
                                     "ProviderDeviceAddRemoteDestinationResponse"),
                        "ProviderDeviceAddRemoteDestinationResponse");
    }
    std::optional<uint32_t> update(const std::string& from, const std::string& to)
    {
        return answerOf(mApp.request("ProviderDeviceUpdateRemoteDestinationRequest",
                                     qbetest::Message()
                                         .with("mCtiRemoteDeviceName", kRemoteDevice)
                                         .with("mRemoteDestinationNumber", from)
                                         .with("mNewRemoteDestinationNumber", to)
                                         .with("mIsActiveRd", 0u),
                                     "ProviderDeviceUpdateRemoteDestinationResponse"),
                        "ProviderDeviceUpdateRemoteDestinationResponse");
    }
    std::optional<uint32_t> remove(const std::string& number)
    {
        return answerOf(mApp.request("ProviderDeviceRemoveRemoteDestinationRequest",
                                     qbetest::Message()
                                         .with("mCtiRemoteDeviceName", kRemoteDevice)
                                         .with("mRemoteDestinationNumber", number),
                                     "ProviderDeviceRemoveRemoteDestinationResponse"),
                        "ProviderDeviceRemoveRemoteDestinationResponse");
    }
    // The device's numbers as the database holds them, in order.
    std::vector<std::string> storedNumbers()
    {
        return rows("SELECT rdd.Destination FROM RemoteDestinationDynamic rdd JOIN RemoteDestination rd"
                    " ON rd.pkid = rdd.fkRemoteDestination WHERE rd.fkDevice_CtiRD = '" +
                    std::string(kRemoteDevicePkid) + "' ORDER BY rdd.Destination");
    }
    bool storedBecomes(const std::vector<std::string>& want)
    {
        return eventually([&] { return storedNumbers() == want; }, 20000, std::chrono::milliseconds(50));
    }
    // How many digit-analysis requests for the number "Da" received.
    int daRequestsFor(const std::string& number)
    {
        const auto got = receivedFromServer(standIn("Da"));
        if (!got) return -1;
        return static_cast<int>(std::count_if(got->begin(), got->end(), [&](const SimReceived& r) {
            return r.signal == "DaReq" && r.fields.find(number) != std::string::npos;
        }));
    }

    App mApp;
};

}  // namespace

// Add, update and remove: a new number goes to digit analysis before it is
// written, a blocked one is refused and never written, and the rows follow.
TEST_P(RemoteDestinationsE2e, AddUpdateAndRemoveReachTheDatabase)
{
    send(SimDaNumberReq(kAdded, SimDaNumberReq::Dial), standIn("Da"));
    send(SimDaNumberReq(kUpdated, SimDaNumberReq::Dial), standIn("Da"));
    send(SimDaNumberReq(kBlocked, SimDaNumberReq::Block), standIn("Da"));

    EXPECT_EQ(add(kAdded), 0u) << output();
    EXPECT_TRUE(storedBecomes({kSeededNumber, kAdded})) << ::testing::PrintToString(storedNumbers());
    EXPECT_EQ(daRequestsFor(kAdded), 1);

    EXPECT_EQ(add(kBlocked), kUnreachable);
    EXPECT_EQ(daRequestsFor(kBlocked), 1);
    EXPECT_EQ(add(""), kEmptyNumber);

    EXPECT_EQ(update(kAdded, kUpdated), 0u) << output();
    EXPECT_TRUE(storedBecomes({kSeededNumber, kUpdated})) << ::testing::PrintToString(storedNumbers());
    EXPECT_EQ(daRequestsFor(kUpdated), 1);

    EXPECT_EQ(remove(kUpdated), 0u) << output();
    EXPECT_TRUE(storedBecomes({kSeededNumber})) << ::testing::PrintToString(storedNumbers());
    // The remove asked digit analysis nothing more.
    EXPECT_EQ(daRequestsFor(kUpdated), 1);
}

INSTANTIATE_TEST_SUITE_P(Embedded, RemoteDestinationsE2e, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, RemoteDestinationsE2e, testing::Values(plexor::test::Backend::PostgreSQL));
