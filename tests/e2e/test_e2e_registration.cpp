// The registration of the user's phones through the real programs: a login
// as the demo user subscribes its phones at the stand-in's registrar in one
// bulk request, the phones' stations are asked to report their
// registration, the client hears a phone unregister and register again, and
// the provider's close unsubscribes them. The stand-in's link to the server is lost and
// comes back: the lines go out of service and back once, and stay.

#include <signal.h>

#include <regex>
#include <thread>

#include "E2eStandIn.h"

using namespace e2e;

namespace {

constexpr uint32_t kSubscribe = 2, kUnsubscribe = 3;
// The provider's registration event with line information, which the test
// client has no layout for.
constexpr uint32_t kPduRegisteredWithLines = 280;
// Filter words of a provider open: registered and unregistered events on.
constexpr int kProviderFilterWords = 6;
// How long the server is held back, well within a real node's polls of
// its link (a poll every 10 s, answered within the next).
constexpr int kStallMs = 2500;
// The stations the stand-in made are asked in number order up to here.
constexpr uint32_t kStationsAsked = 24;

// One bulk request the registrar received: its sender's process and its
// entries, device name to entry type.
struct BulkRequest {
    std::string from;
    std::map<std::string, uint32_t> entries;
    size_t count = 0;
};

class Registration : public ScriptedCluster {
protected:
    // The provider open asks for the registered and unregistered events.
    std::string providerFilter() const override
    {
        std::string words(4 * kProviderFilterWords, '\0');
        for (size_t b = 0; b < 8; ++b) words[b] = '\xFF';
        return words;
    }

    // The bulk requests the registrar received from the server, in order.
    std::vector<BulkRequest> bulkRequests()
    {
        std::vector<BulkRequest> out;
        const auto got = receivedFromServer(standIn("CTIRegistrar"));
        if (!got) return out;
        static const std::regex count("NumDevices=([0-9]+)");
        static const std::regex entry("([A-Za-z0-9]+)-([0-9]+)");
        for (const SimReceived& r : *got) {
            if (r.signal != "CtiBulkDeviceRegistrationSubUnsubReq") continue;
            BulkRequest b;
            b.from = r.process;
            std::smatch m;
            if (std::regex_search(r.fields, m, count)) b.count = std::stoul(m[1]);
            const size_t list = r.fields.find("=>");
            if (list != std::string::npos) {
                const std::string entries = r.fields.substr(list + 2);
                for (std::sregex_iterator it(entries.begin(), entries.end(), entry), end; it != end; ++it)
                    b.entries[(*it)[1]] = static_cast<uint32_t>(std::stoul((*it)[2]));
            }
            out.push_back(b);
        }
        return out;
    }
    // The bulk requests that carry every device named with the entry type,
    // once the registrar has one (or the wait ended).
    std::vector<BulkRequest> bulkRequestsNaming(uint32_t type, std::initializer_list<const char*> devices)
    {
        std::vector<BulkRequest> found;
        eventually([&] {
            found.clear();
            for (const BulkRequest& b : bulkRequests()) {
                bool all = true;
                for (const char* d : devices) {
                    auto it = b.entries.find(d);
                    all = all && it != b.entries.end() && it->second == type;
                }
                if (all) found.push_back(b);
            }
            return !found.empty();
        }, 60000, std::chrono::milliseconds(200));
        return found;
    }
    // The fields of the report requests the stations heard from the
    // server. Stations are numbered in the order the stand-in made them and
    // none has gone yet: the first that does not answer is past the last.
    std::vector<std::string> registrationReports()
    {
        std::vector<std::string> out;
        for (uint32_t i = 1; i <= kStationsAsked; ++i) {
            const auto got = receivedFromServer(standIn("StationD", i), 2000);
            if (!got) break;
            for (const SimReceived& r : *got)
                if (r.signal == "CtiReportDeviceRegisterInd") out.push_back(r.fields);
        }
        return out;
    }
    // The next provider registration event (with lines or plain) or
    // unregistration event of a device, kept or coming; its PDU.
    std::optional<uint32_t> eventOf(App& app, const char* device, bool registered)
    {
        const std::vector<uint32_t> pdus = registered ? std::vector<uint32_t>{kPduRegisteredWithLines,
                                                                              pdu("DeviceRegisteredEvent")}
                                                      : std::vector<uint32_t>{pdu("DeviceUnRegisteredEvent")};
        const auto f = app.await([&](const std::string& frame) {
            return std::find(pdus.begin(), pdus.end(), pduOf(frame)) != pdus.end() &&
                   frame.find(device) != std::string::npos;
        });
        if (!f) return std::nullopt;
        return pduOf(*f);
    }
};

}  // namespace

// A login as the demo user: its two phones go to the registrar in one
// request of two Subscribe entries from the registration manager; each
// phone's station is asked to report to the device/line manager for no
// session; the client hears a phone unregister and register again. The
// provider's close sends one Unsubscribe entry for each phone.
TEST_P(Registration, ALoginSubscribesTheUsersPhonesAndItsCloseUnsubscribesThem)
{
    App app;
    ASSERT_TRUE(login(app)) << output();

    const auto subscribed = bulkRequestsNaming(kSubscribe, {kPhoneA, kPhoneB});
    ASSERT_EQ(subscribed.size(), 1u) << "the phones were not subscribed in one request";
    EXPECT_EQ(subscribed.front().from, "CTIDeviceRegManager");
    EXPECT_EQ(subscribed.front().count, 2u);
    EXPECT_EQ(subscribed.front().entries.size(), 2u);

    std::vector<std::string> reports;
    const auto reported = [&](const char* device) {
        return std::count_if(reports.begin(), reports.end(), [&](const std::string& r) {
            return r.find(std::string("Device=") + device) != std::string::npos;
        });
    };
    EXPECT_TRUE(eventually([&] {
        reports = registrationReports();
        return reported(kPhoneA) >= 1 && reported(kPhoneB) >= 1;
    }, 60000, std::chrono::milliseconds(200)));
    EXPECT_EQ(reported(kPhoneA), 1);
    EXPECT_EQ(reported(kPhoneB), 1);
    for (const std::string& r : reports) {
        SCOPED_TRACE(r);
        // To the device/line manager of the server's node, for no session.
        EXPECT_NE(r.find("DestPid=(" + std::to_string(kNode) + "," + std::to_string(kCtiApp)), std::string::npos);
        EXPECT_NE(r.find("CTIHandlerPid=(0,0,0,0)"), std::string::npos);
    }

    // The client hears the phone leave and come back.
    device(kPhoneB, SimDeviceReq::Unregister, 1);
    EXPECT_TRUE(eventOf(app, kPhoneB, false).has_value()) << output();
    device(kPhoneB, SimDeviceReq::Register);
    const auto back = eventOf(app, kPhoneB, true);
    ASSERT_TRUE(back.has_value()) << output();
    EXPECT_EQ(*back, kPduRegisteredWithLines);

    app.client.close();
    const auto unsubscribed = bulkRequestsNaming(kUnsubscribe, {kPhoneA, kPhoneB});
    ASSERT_FALSE(unsubscribed.empty()) << "the phones stayed subscribed after the provider closed";
    EXPECT_EQ(unsubscribed.front().from, "CTIDeviceRegManager");
}

// The stand-in's link to the server is lost and comes back: the opened line
// goes out of service once and comes back once; it then stays in service
// while the phones' registrations settle and the server is held back for a
// moment, and a request on it is served.
TEST_P(Registration, ALineComesBackOnceAfterItsNodeReturns)
{
    App app;
    ASSERT_TRUE(login(app)) << output();
    const auto line = openLineWhenRegistered(app, kPhoneA, kLineA);
    ASSERT_TRUE(line.has_value());
    ASSERT_TRUE(app.hears("LineInServiceEvent", kFrameMs));
    const auto ofThisLine = [&](const char* event) {
        return [&, event](const std::string& f) {
            const auto m = pduOf(f) == pdu(event) ? qbetest::decode(f) : std::nullopt;
            return m && m->handle("mApiLineHandle") == *line;
        };
    };

    dropServerLink();
    ASSERT_TRUE(app.await(ofThisLine("LineOutOfServiceEvent"))) << output();
    restoreServerLink();
    ASSERT_TRUE(app.await(ofThisLine("LineInServiceEvent"), 60000)) << output();
    // The registrations that follow the link's return are all answered
    // once the registrar has taken the manager's new subscription.
    ASSERT_FALSE(bulkRequestsNaming(kSubscribe, {kPhoneA, kPhoneB}).empty());

    // A loaded machine holds the server back for a moment, as its burst of
    // work after the return does: the link to the node stays up.
    ASSERT_EQ(kill(mPid, SIGSTOP), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kStallMs));
    ASSERT_EQ(kill(mPid, SIGCONT), 0);
    EXPECT_FALSE(app.await(ofThisLine("LineOutOfServiceEvent"), 20000).has_value())
        << "the line went out of service a second time" << output();

    const auto filter = app.request("LineChangeEventFilterRequest",
                                    [&] {
                                        qbetest::Message m = qbetest::Message().with("mApiLineHandle", line->first,
                                                                                     line->second);
                                        for (int w = 0; w < kFilterWords; ++w)
                                            m.with("mLineEventFilter.w" + std::to_string(w), kWireTrue);
                                        return m;
                                    }(),
                                    "LineChangeEventFilterResponse");
    ASSERT_TRUE(filter.has_value());
    EXPECT_EQ(resultOf(*filter), 0u) << std::hex << resultOf(*filter);
}

INSTANTIATE_TEST_SUITE_P(Embedded, Registration, testing::Values(plexor::test::Backend::SQLite));
INSTANTIATE_TEST_SUITE_P(Shared, Registration, testing::Values(plexor::test::Backend::PostgreSQL));
