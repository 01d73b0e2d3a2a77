#pragma once
// The cluster a CTI application meets: plexor as `make run` starts it, on
// the embedded database the set-up made, with dorvane-sim as its node's
// call-control server on that same database, so the seeded phones register
// at the stand-in's stations when it starts. Applications speak to it only
// through the QBE test client over loopback.

#include "tests/server/ServerProcessFixture.h"

#include <algorithm>
#include <deque>
#include <functional>

#include "AlarmInterface/AlarmCatalogs.h"
#include "platform/Installation.h"
#include "support/link/LinkTestPeer.h"
#include "support/qbe/QbeMessages.h"
#include "support/server/SecondNode.h"

namespace e2e {

using qbetest::get32;
using Handle = std::pair<uint32_t, uint32_t>;
namespace fs = std::filesystem;

// The server's node and its call-control server's share an id, as a node of
// the cluster and its call-control server do.
inline constexpr unsigned kNode = 2;
// A second call-control node of the cluster, on an address of its own.
inline constexpr unsigned kSecondNode = 3;
inline const char* const kSecondNodeAddress = servertest::secondNodeAddress();
// The stand-in's call-control application and the server's, on their links.
inline constexpr unsigned kCallControlApp = 100, kCtiApp = 200;
inline constexpr int kFrameMs = 30000;
inline constexpr int kFilterWords = 41;
inline constexpr uint32_t kWireTrue = 0xFFFFFFFF;

// The seeded phones and their lines.
inline constexpr const char* kPhoneA = "SEP000000001001";
inline constexpr const char* kLineA = "1001";
inline constexpr const char* kPhoneB = "SEP000000001002";
inline constexpr const char* kLineB = "1002";
// The pool the set-up puts the seeded phones in.
inline constexpr const char* kSeededPool = "5a1b6f22-0013-4000-8000-000000000001";

inline constexpr uint32_t kPduGenericFailure = 0;
inline constexpr uint32_t kPduAllocateGlobalCallHandleRequest = 11;
inline constexpr uint32_t kPduAllocateGlobalCallHandleResponse = 12;

inline uint32_t pduOf(const std::string& frame) { return get32(frame, 16); }
inline uint32_t requestIdOf(const std::string& frame) { return get32(frame, 32); }
inline uint32_t resultOf(const std::string& frame) { return get32(frame, 36); }

// A frame's PDU by its layout's name, as the test client knows it.
inline uint32_t pdu(const std::string& name)
{
    const qbetest::Layout* l = qbetest::answerLayout(name);
    return l ? l->pdu : 0xFFFFFFFFu;
}

using servertest::hostAddress;

// One CTI application: its connection, the frames it read but no one has
// asked for yet, and its request ids.
struct App {
    qbetest::QbeTestClient client;
    std::deque<std::string> unread;
    uint32_t nextRequestId = 100;

    // The first frame, among those kept and those still to come, that
    // matches; the others stay kept in their order.
    std::optional<std::string> await(const std::function<bool(const std::string&)>& match, int ms = kFrameMs)
    {
        for (auto it = unread.begin(); it != unread.end(); ++it)
            if (match(*it)) {
                std::string f = *it;
                unread.erase(it);
                return f;
            }
        const auto deadline = testwait::deadlineIn(ms);
        for (;;) {
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - testwait::Clock::now()).count());
            if (left <= 0) return std::nullopt;
            auto f = client.readFrame(left);
            if (!f) return std::nullopt;
            if (match(*f)) return f;
            unread.push_back(*f);
        }
    }
    // The next frame of the PDU that the test-client layout decodes, with
    // a field that holds the given value when one is named.
    std::optional<qbetest::Message> awaitMessage(const std::string& name, const std::string& field = "",
                                                 uint32_t value = 0, int ms = kFrameMs)
    {
        const uint32_t want = pdu(name);
        std::optional<qbetest::Message> got;
        const auto f = await([&](const std::string& frame) {
            if (pduOf(frame) != want) return false;
            got = qbetest::decode(frame);
            return got && (field.empty() || got->word(field) == value);
        }, ms);
        if (!f) return std::nullopt;
        return got;
    }
    // The answer to a request: the response of the PDU or the generic
    // failure, with that request id.
    std::optional<std::string> answerTo(uint32_t requestId, uint32_t responsePdu, int ms = kFrameMs)
    {
        return await([&](const std::string& f) {
            return requestIdOf(f) == requestId && (pduOf(f) == responsePdu || pduOf(f) == kPduGenericFailure);
        }, ms);
    }
    // The answer to a request, whichever response it is: a frame with its
    // request id that is a response or of a PDU the client does not know.
    std::optional<std::string> answerTo(uint32_t requestId, int ms = kFrameMs)
    {
        return await([&](const std::string& f) {
            if (requestIdOf(f) != requestId) return false;
            const qbetest::Layout* l = qbetest::answerLayout(pduOf(f));
            return !l || l->name.find("Response") != std::string::npos;
        }, ms);
    }
    std::optional<std::string> request(const std::string& name, qbetest::Message values)
    {
        const uint32_t id = nextRequestId++;
        values.with("mApiRequestID", id);
        if (!client.send(qbetest::encode(name, values))) return std::nullopt;
        return answerTo(id);
    }
    // Sends a request by its layout's name with a fresh request id, and
    // returns its answer.
    std::optional<std::string> request(const std::string& name, qbetest::Message values,
                                       const std::string& response)
    {
        const uint32_t id = nextRequestId++;
        values.with("mApiRequestID", id);
        if (!client.send(qbetest::encode(name, values))) return std::nullopt;
        return answerTo(id, pdu(response));
    }
    // Whether a kept or coming frame of the PDU arrives before the wait ends.
    bool hears(const std::string& name, int ms)
    {
        const uint32_t want = pdu(name);
        return await([&](const std::string& f) { return pduOf(f) == want; }, ms).has_value();
    }
};

class Cluster : public servertest::DemoLogin {
protected:
    void SetUp() override
    {
        DemoLogin::SetUp();
        mPassword = preparedPassword();
        ASSERT_FALSE(mPassword.empty()) << output();
        mHostAddress = hostAddress();
        ASSERT_FALSE(mHostAddress.empty());
        mCtiPort = servertest::freePort();
        mDvnPort = servertest::freePort();
        ASSERT_NE(mDvnPort, 0u);
        // The second node listens on the same port at its own address: the
        // port is held on every address, so no other socket has it there.
        const auto second = secondNodeArguments();
        ASSERT_TRUE(change(nodeSettings()));
        ASSERT_TRUE(change(extraStatements()));
        if (second) {
            ASSERT_TRUE(change(secondNodeStatements()));
        }
        if (overTls()) {
            ASSERT_TRUE(change(secureUserStatements()));
            ASSERT_TRUE(servertest::installCertificates(mRoot));
            // A certificate for each login, as one in use is refused on a
            // second connection; the responder each names answers for it.
            std::vector<testcerts::CertifiedByResponder::Serial> serials;
            for (int n = 1; n <= kTlsLogins; ++n) serials.push_back({"E2E" + std::to_string(n), false});
            fs::create_directories(underRoot("/ocsp"));
            mResponder = std::make_unique<testcerts::CertifiedByResponder>(underRoot("/ocsp"), serials);
            ASSERT_TRUE(mResponder->ok) << mResponder->log();
        } else {
            writeFile(servertest::kCertificate, "certificate bytes");
        }
        listenOnFreePorts();
        {
            plexor::test::ScopedEnv root("PLEXOR_ROOT", mRoot.c_str());
            mProtocol = platform::getProductVersion();
            ASSERT_TRUE(installAlarmCatalogs());
        }
        ASSERT_TRUE(std::ifstream(linktest::SimChild::binary()).good()) << linktest::SimChild::binary();
        // The stand-in reads the server's own database: PostgreSQL's
        // connection string, or the embedded file.
        std::string database = underRoot("/usr/local/zq/db/config.sqlite");
        for (const auto& [name, value] : mEnv)
            if (name == "PLEXOR_DB") database = value;
        ASSERT_TRUE(database.find('=') != std::string::npos || fs::exists(database)) << database;
        std::vector<std::string> simArgs =
            servertest::simNodeArguments(kNode, mHostAddress, mDvnPort, mCtiPort, mProtocol, database);
        simArgs.insert(simArgs.end(), {"--time-scale", "0.05"});
        if (second) {
            // The two nodes are each other's peers, both on the server's
            // database and linked to it.
            std::vector<std::string> secondArgs = simArgs;
            const auto set = [](std::vector<std::string>& args, const char* option, const std::string& value) {
                *(std::find(args.begin(), args.end(), option) + 1) = value;
            };
            set(secondArgs, "--node", std::to_string(kSecondNode));
            set(secondArgs, "--address", kSecondNodeAddress);
            secondArgs.insert(secondArgs.end(), {"--sim-peer", std::to_string(kNode) + "," + mHostAddress + "," +
                                                                   std::to_string(mDvnPort)});
            for (const std::string& a : *second) secondArgs.push_back(a);
            simArgs.insert(simArgs.end(), {"--sim-peer", std::to_string(kSecondNode) + "," + kSecondNodeAddress +
                                                             "," + std::to_string(mDvnPort)});
            ASSERT_TRUE(mSecondSim.start(mRoot, secondArgs, simOutput(kSecondNode)));
        }
        for (const std::string& a : simArguments()) simArgs.push_back(a);
        ASSERT_TRUE(mSim.start(mRoot, simArgs, simOutput(kNode)));
        ASSERT_TRUE(linktest::SimChild::versionInstalled(mRoot, servertest::kListeningMs))
            << "the stand-in wrote no call-control version";
        const auto reconnect = servertest::shortLinkReconnect();
        if (std::none_of(mEnv.begin(), mEnv.end(), [&](const auto& e) { return e.first == reconnect.first; }))
            mEnv.push_back(reconnect);
        start();
    }
    void TearDown() override
    {
        stopServer();
        mSim.stop();
        mSecondSim.stop();
        mResponder.reset();
        DemoLogin::TearDown();
    }
    // Statements a test program adds to the seeded database before the
    // programs start.
    virtual std::vector<std::string> extraStatements() const { return {}; }
    // Arguments the stand-in gets after the cluster's own.
    virtual std::vector<std::string> simArguments() { return {}; }
    // Where a stand-in node's output goes; none keeps only its errors, on
    // this program's.
    virtual std::string simOutput(unsigned /*node*/) const { return ""; }
    // The arguments of a second call-control node after its own (node 3 on
    // its own address, on the same database, linked to the server and to
    // the first node); none: the cluster has one node.
    virtual std::optional<std::vector<std::string>> secondNodeArguments() const { return std::nullopt; }
    // Whether applications connect over TLS, with the test CA's server
    // certificate installed, instead of plain TCP.
    virtual bool overTls() const { return false; }
    // Whether applications open their provider with the old device and
    // line fetch.
    virtual bool oldDeviceLineFetch() const { return false; }
    // The provider's event filter words its open sends; empty: all off.
    virtual std::string providerFilter() const { return {}; }

    // The server's node id and its two link ports.
    std::vector<std::string> nodeSettings() const { return servertest::nodeSettings(kNode, mCtiPort, mDvnPort); }

    // The second node and its call-control server, named by its address,
    // in the call-control group of the seeded pool.
    static std::vector<std::string> secondNodeStatements()
    {
        return {
            std::string("INSERT INTO ProcessNode (pkid, Name, Description) VALUES "
                        "('5a1b6f00-0001-4000-8000-0000000e2e03', '") +
                kSecondNodeAddress + "', 'Second call-control node')",
            "INSERT INTO Dorvane (pkid, Name, Description, fkProcessNode, CtiID, EthernetPhonePort) VALUES "
            "('5a1b6f00-0002-4000-8000-0000000e2e03', 'Dorvane_" + std::to_string(kSecondNode) +
                "', 'Second call-control server', '5a1b6f00-0001-4000-8000-0000000e2e03', " +
                std::to_string(kSecondNode) + ", 2000)",
            // Devices of the seeded pool may register at either node.
            "INSERT INTO DorvaneGroupMember (pkid, fkDorvaneGroup, fkDorvane, Priority) SELECT "
            "'5a1b6f22-0012-4000-8000-0000000e2e03', fkDorvaneGroup, '5a1b6f00-0002-4000-8000-0000000e2e03', 2 "
            "FROM DevicePool WHERE pkid = '" + std::string(kSeededPool) + "'",
        };
    }

    // The secure port takes only a client certificate of the trusted CA and
    // only a user enabled for security, whose name the certificate bears:
    // that user, with the demo user's groups and devices.
    static std::vector<std::string> secureUserStatements()
    {
        std::vector<std::string> out = servertest::extraUsers();
        const std::string secure = "'5a1b6f00-000a-4000-8000-0000000000a3'";
        const std::string demo = "'5a1b6f00-000a-4000-8000-000000000001'";
        for (const char* table : {"ApplicationUserDirGroupMap", "ApplicationUserDeviceMap"}) {
            const std::string column = std::string(table) == "ApplicationUserDeviceMap" ? "fkDevice" : "fkDirGroup";
            out.push_back(std::string("INSERT INTO ") + table + " (pkid, fkApplicationUser, " + column +
                          ") SELECT 'e' || SUBSTR(pkid, 2), " + secure + ", " + column + " FROM " + table +
                          " WHERE fkApplicationUser = " + demo + " AND " + column + " NOT IN (SELECT " + column +
                          " FROM " + table + " WHERE fkApplicationUser = " + secure + ")");
        }
        return out;
    }

    // Init, its answer, then the provider open as the demo user (or the
    // user named), or over TLS as the security-enabled user with a
    // certificate of its own.
    bool login(App& app, const std::u16string& as = {})
    {
        const auto result = providerOpenResult(app, as);
        if (result && *result != 0) ADD_FAILURE() << "login: the provider open failed: " << std::hex << *result;
        return result == 0u;
    }
    // The result the provider open's outcome carries; none when the login
    // got no outcome.
    std::optional<uint32_t> providerOpenResult(App& app, const std::u16string& as = {})
    {
        const std::u16string user = !as.empty() ? as : overTls() ? servertest::kSecureUser : u"ctiapp";
        return openProvider(app, user, mPassword);
    }
    // The provider open's result as the user with the password, after the
    // connection and the init; none when a step got no answer.
    std::optional<uint32_t> openProvider(App& app, const std::u16string& user, const std::string& password)
    {
        bool connected = false;
        if (overTls()) {
            if (!mResponder || mTlsLoginsMade >= kTlsLogins) {
                ADD_FAILURE() << "no client certificate left for a TLS login";
                return std::nullopt;
            }
            const std::string serial = "E2E" + std::to_string(++mTlsLoginsMade);
            connected = servertest::connectTlsOnceListening(
                app.client, mTlsPort, {testcerts::get().caPem, mResponder->pem(serial), testcerts::get().clientKey});
        } else {
            connected = servertest::connectOnceListening(app.client, mTcpPort);
        }
        if (!connected) {
            ADD_FAILURE() << "login: no connection to port " << (overTls() ? mTlsPort : mTcpPort);
            return std::nullopt;
        }
        if (!app.client.send(qbetest::frame(servertest::kPduInit, servertest::kVersion, qbetest::fixedPart(36, 1))) ||
            !app.client.readFrame(kFrameMs)) {
            ADD_FAILURE() << "login: the init request got no answer";
            return std::nullopt;
        }
        servertest::OpenForm form{user, servertest::encryptedForClient(mRoot, password), "", servertest::kVersion};
        form.oldDeviceLineFetch = oldDeviceLineFetch();
        form.providerFilter = providerFilter();
        if (!app.client.send(servertest::providerOpen(2, form))) return std::nullopt;
        const auto outcome = app.await([](const std::string& f) { return pduOf(f) == servertest::kPduOpenOutcome; });
        if (!outcome) {
            ADD_FAILURE() << "login: the provider open got no outcome";
            return std::nullopt;
        }
        return get32(*outcome, 32);
    }

    // A line open's answer: its result and the application's line handle,
    // or none when no answer came.
    std::optional<uint32_t> openLine(App& app, const char* device, const char* line, Handle* handle = nullptr)
    {
        qbetest::Message open = qbetest::Message().with("mDeviceName", device).with("mLineName", line);
        // Every event and every tone: each flag word true, the tone word all ones.
        for (int w = 0; w < kFilterWords; ++w) open.with("mLineEventFilter.w" + std::to_string(w), kWireTrue);
        const auto answer = app.request("LineOpenRequest", open, "LineOpenResponse");
        if (!answer) return std::nullopt;
        if (handle && pduOf(*answer) == pdu("LineOpenResponse")) *handle = {get32(*answer, 40), get32(*answer, 44)};
        return resultOf(*answer);
    }
    // The line opened once its phone's registration has reached the server;
    // its handle, or none.
    std::optional<Handle> openLineWhenRegistered(App& app, const char* device, const char* line)
    {
        Handle handle{0, 0};
        std::optional<uint32_t> result;
        const bool opened = eventually([&] {
            result = openLine(app, device, line, &handle);
            return result == 0u;
        }, servertest::kListeningMs, std::chrono::milliseconds(200));
        if (!opened) {
            ADD_FAILURE() << "open of " << device << "/" << line << ": last result " << std::hex
                          << (result ? *result : 0xFFFFFFFFu);
            return std::nullopt;
        }
        return handle;
    }
    // The same, returned once call control has the line in service too:
    // its device may register after the open (a node's link still coming
    // up), and a call from it before then is refused as out of service.
    std::optional<Handle> openLineInService(App& app, const char* device, const char* line)
    {
        const auto handle = openLineWhenRegistered(app, device, line);
        if (!handle) return std::nullopt;
        const uint32_t want = pdu("LineInServiceEvent");
        if (!app.await([&](const std::string& f) {
                return pduOf(f) == want && get32(f, 32) == handle->first && get32(f, 36) == handle->second;
            }, servertest::kListeningMs)) {
            ADD_FAILURE() << device << "/" << line << " opened but never in service";
            return std::nullopt;
        }
        return handle;
    }

    // A new global call handle, as a call the client starts needs one. Asked
    // again while the session has no call-control node yet: it learns its
    // node from the link's status after the login, as a client would retry.
    std::optional<Handle> allocateGlobalCallHandle(App& app)
    {
        constexpr uint32_t kNoCallControl = 0x8CCC0017;
        std::optional<Handle> handle;
        uint32_t last = 0;
        eventually(
            [&] {
                const uint32_t id = app.nextRequestId++;
                // The request id and the call type (a normal call: 0).
                if (!app.client.send(qbetest::frame(kPduAllocateGlobalCallHandleRequest, servertest::kVersion,
                                                    qbetest::fixedPart(8, id))))
                    return true;
                const auto f = app.answerTo(id, kPduAllocateGlobalCallHandleResponse);
                if (!f) return true;
                last = resultOf(*f);
                if (pduOf(*f) == kPduAllocateGlobalCallHandleResponse && last == 0)
                    handle = Handle{get32(*f, 40), get32(*f, 44)};
                return handle.has_value() || last != kNoCallControl;
            },
            servertest::kListeningMs, std::chrono::milliseconds(200));
        if (!handle) ADD_FAILURE() << "no global call handle: last result " << std::hex << last;
        return handle;
    }

    std::string mPassword;
    std::string mHostAddress;
    std::string mProtocol;
    unsigned mCtiPort = 0, mDvnPort = 0;
    linktest::SimChild mSim;
    linktest::SimChild mSecondSim;
    static constexpr int kTlsLogins = 8;
    std::unique_ptr<testcerts::CertifiedByResponder> mResponder;
    int mTlsLoginsMade = 0;
};

}  // namespace e2e
