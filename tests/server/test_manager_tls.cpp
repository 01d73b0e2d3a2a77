// The manager of a secure cluster: its TLS and plain ports as the cluster's
// settings say, a certified client's cipher, certificate and instance id
// handed to its session, the issuer of a peer's certificate, and the
// expiry sweep over the secure sessions.

#include <gtest/gtest.h>

#include <filesystem>

#include "server/manager/PeerCertificate.h"
#include "support/certs/TestCerts.h"
#include "tests/server/CertificateMaker.h"
#include "tests/server/ManagerFixture.h"
#include "support/ScopedEnv.h"

namespace fs = std::filesystem;

using namespace manager_test;

// A secure cluster: the server's certificate, key, revocation list and
// trust folder where the settings store looks for them under a private
// installation root.
class ManagerTls : public Manager {
protected:
    void SetUp() override
    {
        Manager::SetUp();
        ASSERT_TRUE(testcerts::get().ok);
        char folder[] = "/tmp/plexor-manager-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        mRoot = folder;
        mEnv = std::make_unique<plexor::test::ScopedEnv>("PLEXOR_ROOT", mRoot.c_str());
        const testcerts::Certs& c = testcerts::get();
        place(c.serverDer, MmmanService::getX509CertFilePath());
        place(c.serverKey, MmmanService::getPrivateKeyFilePath());
        place(c.crlPem, MmmanService::getOrvexRootCACRLFilePath());
        for (const auto& e : fs::directory_iterator(c.trustDir))
            place(e.path().string(), MmmanService::getCertificateFolderPath() + e.path().filename().string());
        MmmanService::setPassPhraseStore(&phrase);
        MmmanService::setClusterSecurityMode(1);
    }
    void TearDown() override
    {
        Manager::TearDown();
        SdlNetworkService::mTLSHandshakeTimeout = 0;
        MmmanService::setPassPhraseStore(nullptr);
        mEnv.reset();
        std::error_code ignored;
        fs::remove_all(mRoot, ignored);
    }
    static void place(const std::string& from, const std::string& to)
    {
        fs::create_directories(fs::path(to).parent_path());
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    }
    static int phrase(char* buffer, int* length)
    {
        const std::string& p = testcerts::get().phrase;
        const int n = std::min(static_cast<int>(p.size()), *length - 1);
        std::memcpy(buffer, p.data(), static_cast<size_t>(n));
        buffer[n] = '\0';
        *length = n;
        return 0;
    }
    qbetest::TlsIdentity identity() const
    {
        const testcerts::Certs& c = testcerts::get();
        return {c.caPem, c.clientPem, c.clientKey};
    }

    std::string mRoot;
    std::unique_ptr<plexor::test::ScopedEnv> mEnv;
};

TEST_F(ManagerTls, SecureClusterListensOnTlsOnlyAndAdmitsACertifiedClient)
{
    ASSERT_TRUE(startManager("127.0.0.1", kSdlFamilyIPv4, true));
    EXPECT_EQ(manager->tcpPort(), 0u);
    clients.push_back(std::make_unique<QbeTestClient>());
    QbeTestClient& c = *clients.back();
    ASSERT_TRUE(c.connectTls("127.0.0.1", manager->tlsPort(), identity()));
    ASSERT_TRUE(c.send(frame(kPduHeartbeat, kV16, fixedPart(8, 40))));
    auto refused = c.readFrame();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, expectedFailure(40, 0x8CCC0061, "Provider not open -- message rejected"));
    ASSERT_TRUE(c.send(initFrame(kV16, 41)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));
    std::lock_guard<std::mutex> g(sessions().lock);
    EXPECT_TRUE(sessions().args[0].tls);
    EXPECT_EQ(sessions().args[0].listenPort, static_cast<int>(manager->tlsPort()));
}

TEST_F(ManagerTls, NonSecureConnectionsAllowedOpensBothPorts)
{
    MmmanService::setAllowNonSecureCTIConnections(true);
    ASSERT_TRUE(startManager("127.0.0.1", kSdlFamilyIPv4, true));
    EXPECT_TRUE(eventually([&] { return manager->tcpPort() != 0; }));
    QbeTestClient& c = connect();
    ASSERT_TRUE(c.send(frame(kPduHeartbeat, kV16, fixedPart(8, 42))));
    EXPECT_TRUE(c.readFrame());
}

TEST_F(ManagerTls, UnrestrictedClusterKeepsThePlainPortOnly)
{
    MmmanService::setIsUnRestrictedDVNY(true);
    ASSERT_TRUE(startManager());
    EXPECT_EQ(manager->tlsPort(), 0u);
    QbeTestClient& c = connect();
    EXPECT_TRUE(c.connected());
}

TEST_F(ManagerTls, ACertifiedClientsCipherCertificateAndInstanceIdReachItsSession)
{
    ASSERT_TRUE(startManager("127.0.0.1", kSdlFamilyIPv4, true));
    clients.push_back(std::make_unique<QbeTestClient>());
    QbeTestClient& c = *clients.back();
    ASSERT_TRUE(c.connectTls("127.0.0.1", manager->tlsPort(), identity()));
    ASSERT_TRUE(c.send(initFrame(kV16, 43)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 1; }));
    const SdlX509Certificate client = peercert::loadCertificate(testcerts::get().clientPem);
    ASSERT_FALSE(client.isEmpty());
    std::lock_guard<std::mutex> g(sessions().lock);
    const CtiHandlerCreateArgs& a = sessions().args[0];
    EXPECT_FALSE(a.cipher.empty());
    EXPECT_EQ(a.x509Name, "/O=Plexor/CN=plexor-client");
    ASSERT_FALSE(a.peerCert.isEmpty());
    EXPECT_EQ(X509_cmp(a.peerCert.get(), client.get()), 0);
    // The issuer CN "Plexor Test CA" with its blanks as X, then the serial.
    ASSERT_EQ(a.instanceId.size(), 128u);
    EXPECT_EQ(a.instanceId.substr(0, 64), "PlexorXTestXCA" + std::string(50, '0'));
    EXPECT_EQ(a.instanceId.substr(64), peercert::generatedInstanceId(client.get()).substr(64));
}

// The test stands in for the socket processes of TLS connections and
// reports their certificates itself.
class ManagerCertificates : public ManagerTls {
protected:
    void SetUp() override
    {
        ManagerTls::SetUp();
        Spec proxySpec;
        proxySpec.subject = {{"CN", "CAPF-cluster"}};
        proxySpec.ca = true;
        proxyCa = certmaker::make(proxySpec, proxyKey);
        ASSERT_TRUE(certmaker::writePem(proxyCa, MmmanService::getCertificateFolderPath() +
                                                     Plexor::kProxyCaCertFileName));
        MmmanService::setAllowNonSecureCTIConnections(true);
        ASSERT_TRUE(startManager());
    }
    using Spec = certmaker::Spec;

    // A connection from the TLS listener whose socket process is the peer
    // (one at a time: the peer is its handle).
    void tlsConnection()
    {
        SdlConnectionInd ind;
        ind.peerIPAddress = "10.1.2.3";
        ind.peerPort = 40000;
        ind.listenPort = 2749;
        ind.mFamily = kSdlFamilyIPv4;
        ind.listenAppCorr = Plexor::kTlsListenerCorr;
        peer->output(ind, managerId);
    }
    void report(const SdlX509Certificate& cert, const char* cipher = "TLS_AES_256_GCM_SHA384")
    {
        SdlCertificateInfo info;
        info.cipher = cipher;
        info.x509Name = cert.subjectName();
        info.x509Cert = cert;
        peer->output(info, managerId);
    }
    void data(const std::string& bytes)
    {
        SdlDataInd d;
        d.sdlDataBuffer.setBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
        peer->output(d, managerId);
    }
    // The arguments of the session that the connection's init made.
    CtiHandlerCreateArgs sessionArgs(const SdlX509Certificate& cert)
    {
        tlsConnection();
        report(cert);
        data(initFrame(kV16, 50));
        EXPECT_TRUE(eventually([&] { return sessionCount() == 1; }));
        std::lock_guard<std::mutex> g(sessions().lock);
        return sessions().args.empty() ? CtiHandlerCreateArgs() : sessions().args[0];
    }
    SdlX509Certificate issued(const std::vector<std::pair<std::string, std::string>>& subject, X509* ca,
                              const certmaker::Key& caKey)
    {
        Spec s;
        s.subject = subject;
        return certmaker::make(s, clientKey, ca, &caKey);
    }

    certmaker::Key proxyKey = certmaker::ecKey();
    certmaker::Key clientKey = certmaker::ecKey();
    SdlX509Certificate proxyCa;
};

TEST_F(ManagerCertificates, AProxyIssuedCertificateGivesTheTextAfterTheDashOfItsCn)
{
    const CtiHandlerCreateArgs a = sessionArgs(issued({{"O", "x"}, {"CN", "host-ABC123"}}, proxyCa.get(), proxyKey));
    EXPECT_EQ(a.instanceId, "ABC123");
    EXPECT_TRUE(a.peerCert.isEmpty());
    EXPECT_EQ(a.cipher, "TLS_AES_256_GCM_SHA384");
    EXPECT_EQ(a.x509Name, "/O=x/CN=host-ABC123");
}

// A CA of the proxy's name but another key issues third-party certificates.
TEST_F(ManagerCertificates, ACertificateNamedLikeTheProxysIsAThirdPartyOne)
{
    Spec fakeSpec;
    fakeSpec.subject = {{"CN", "CAPF-cluster"}};
    fakeSpec.ca = true;
    certmaker::Key fakeKey = certmaker::ecKey();
    const SdlX509Certificate fake = certmaker::make(fakeSpec, fakeKey);
    const SdlX509Certificate cert = issued({{"CN", "host-ABC123"}}, fake.get(), fakeKey);
    const CtiHandlerCreateArgs a = sessionArgs(cert);
    EXPECT_EQ(a.instanceId, peercert::generatedInstanceId(cert.get()));
    EXPECT_EQ(a.instanceId.substr(0, 12), "CAPFXcluster");
    EXPECT_EQ(a.peerCert.get(), cert.get());
}

TEST_F(ManagerCertificates, ACertificateWithoutIssuerCnLeavesTheRecordAsItWas)
{
    Spec caSpec;
    caSpec.subject = {{"O", "x/CN=victim"}};
    caSpec.ca = true;
    certmaker::Key caKey = certmaker::ecKey();
    const SdlX509Certificate ca = certmaker::make(caSpec, caKey);
    const CtiHandlerCreateArgs a = sessionArgs(issued({{"CN", "host-ABC123"}}, ca.get(), caKey));
    EXPECT_EQ(a.instanceId, "");
    EXPECT_EQ(a.cipher, "");
    EXPECT_EQ(a.x509Name, "");
    EXPECT_TRUE(a.peerCert.isEmpty());
}

// The sweep starts with the first completed open and asks every TLS
// session, each with its own record's time, until the setting is off.
TEST_F(ManagerCertificates, TheExpirySweepAsksEverySecureSessionWhileTheCheckIsOn)
{
    constexpr long kHourMs = 3600 * 1000L;
    MmmanService::setCTIConnectionExpiryCheckStatus(true);
    MmmanService::setCTIConnectionExpiryCheckTimeout(1);
    const SdlX509Certificate cert = issued({{"CN", "host-ABC123"}}, proxyCa.get(), proxyKey);
    sessionArgs(cert);
    SessionProbe& secure = *session(0);
    // A plain connection with a session of its own is never asked.
    QbeTestClient& plain = connect();
    ASSERT_TRUE(plain.send(initFrame(kV16, 51)));
    ASSERT_TRUE(eventually([&] { return sessionCount() == 2; }));
    SessionProbe& insecure = *session(1);

    // Before any open completed no sweep runs.
    advanceMs(2 * kHourMs);
    EXPECT_EQ(secure.count<CtiHandleExpiryCheckReq>(), 0);

    CtiProviderOpenCompleted completed;
    completed.mConnHandle = plexor_manager::socketHandle(peerId);
    secure.output(completed, managerId);
    ASSERT_TRUE(advanceUntil([&] { return secure.count<CtiHandleExpiryCheckReq>() == 1; }, kHourMs / 8));
    const CtiHandleExpiryCheckReq& check = *secure.all<CtiHandleExpiryCheckReq>()[0];
    EXPECT_EQ(check.mConnHandle.mConnectionPid, peerId);
    std::tm expected{};
    ASSERT_EQ(ASN1_TIME_to_tm(X509_get0_notAfter(cert.get()), &expected), 1);
    ASSERT_TRUE(check.mX509peerCert_notAfter.mPresent);
    EXPECT_EQ(timegm(const_cast<std::tm*>(&check.mX509peerCert_notAfter.mUtc)), timegm(&expected));
    ASSERT_TRUE(advanceUntil([&] { return secure.count<CtiHandleExpiryCheckReq>() == 2; }, kHourMs / 8));
    EXPECT_EQ(insecure.count<CtiHandleExpiryCheckReq>(), 0);

    // Turned off: the sweep stops.
    MmmanService::setCTIConnectionExpiryCheckStatus(false);
    peer->output(CertificateValidityCheckChangeNotify(), managerId);
    // A frame relayed after each step shows the manager handled what came before.
    auto relayed = [&](uint32_t id) {
        data(frame(kPduHeartbeat, kV16, fixedPart(8, id)));
        return eventually([&] { return static_cast<uint32_t>(secure.count<CtiQbeGenericMessage>()) == id - 50; });
    };
    ASSERT_TRUE(relayed(52));
    advanceMs(3 * kHourMs);
    ASSERT_TRUE(relayed(53));
    EXPECT_EQ(secure.count<CtiHandleExpiryCheckReq>(), 2);
}
