// The process-wide settings store: setter rules, counters, TLS settings,
// texts under concurrent replacement and the pass phrase.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "SDITrace/SDIGOFSingleton.h"
#include "db/MmmanService.h"
#include "tests/SDITrace/TempRoot.h"

namespace {
class SettingsStore : public TempRoot {
protected:
    void SetUp() override
    {
        TempRoot::SetUp();
        MmmanService::restoreInitialValues();
    }
    void TearDown() override
    {
        MmmanService::restoreInitialValues();
        SDIGOFSingleton<SDIBase>::destroyAll();
        TempRoot::TearDown();
    }
};
}  // namespace

TEST_F(SettingsStore, InitialValuesAndSetterRules)
{
    EXPECT_EQ(MmmanService::getCtiSSOTokenSize(), 8192u);
    EXPECT_EQ(MmmanService::getTLSHandshakeTimer(), 60u);
    EXPECT_EQ(MmmanService::getTLSCipherPreference(), 1u);
    EXPECT_FALSE(MmmanService::getAllowNonSecureCTIConnections());

    struct {
        void (*set)(unsigned);
        unsigned (*get)();
        unsigned given, stored;
    } cases[] = {
        {MmmanService::setSdlMaxRouterLatencySecs, MmmanService::getSdlMaxRouterLatencySecs, 0, 20},
        {MmmanService::setSdlMaxRouterLatencySecs, MmmanService::getSdlMaxRouterLatencySecs, 7, 7},
        {MmmanService::setCTISendRegUnRegInterval, MmmanService::getCTISendRegUnRegInterval, 10000, 10000},
        {MmmanService::setCTISendRegUnRegInterval, MmmanService::getCTISendRegUnRegInterval, 10001, 800},
        {MmmanService::setCTISendRegUnRegInterval, MmmanService::getCTISendRegUnRegInterval, 0, 800},
        {MmmanService::setCTISendRegUnRegInterval, MmmanService::getCTISendRegUnRegInterval, 1, 1},
        {MmmanService::setCTIRegUnRegEventsPerIteration, MmmanService::getCTIRegUnRegEventsPerIteration, 1000, 1000},
        {MmmanService::setCTIRegUnRegEventsPerIteration, MmmanService::getCTIRegUnRegEventsPerIteration, 0, 300},
        {MmmanService::setCTIRegUnRegEventsPerIteration, MmmanService::getCTIRegUnRegEventsPerIteration, 1001, 300},
        {MmmanService::setMaxCTIConnections, MmmanService::getMaxCTIConnections, 0, 0},
    };
    for (const auto& c : cases) {
        c.set(c.given);
        EXPECT_EQ(c.get(), c.stored) << c.given;
    }
}

TEST_F(SettingsStore, HandleCountersAndTransactionIds)
{
    EXPECT_EQ(MmmanService::getNextLineHandleId(), 2u);
    EXPECT_EQ(MmmanService::getNextLineHandleId(), 4u);
    EXPECT_EQ(MmmanService::getNextLocalLineHandleId(), 3u);
    EXPECT_EQ(MmmanService::getNextLocalLineHandleId(), 5u);
    EXPECT_EQ(MmmanService::getNextDeviceHandleId(), 2u);
    EXPECT_EQ(MmmanService::getNextLocalDeviceHandleId(), 3u);
    EXPECT_EQ(MmmanService::getNextAsyncID(), 1u);
    EXPECT_EQ(MmmanService::getNextAsyncID(), 2u);

    EXPECT_EQ(MmmanService::getAUniqTransactionId(5), (5u << 24) | 1);
    EXPECT_EQ(MmmanService::getAUniqTransactionId(5), (5u << 24) | 2);
    EXPECT_EQ(MmmanService::getAUniqTransactionId(9), (9u << 24) | 3);
    // The sequence after 0xFFFFFE starts again at 1, whatever the tag was.
    for (unsigned i = 4; i <= 0xFFFFFE; ++i) MmmanService::getAUniqTransactionId(1);
    EXPECT_EQ(MmmanService::getAUniqTransactionId(7), (7u << 24) | 1);
}

TEST_F(SettingsStore, CipherListByPreferenceAndUnknownGivesThePreset)
{
    struct {
        unsigned preference;
        const char* list;
    } cases[] = {
        {0, "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:"
            "ECDHE-RSA-AES128-GCM-SHA256:AES128-SHA"},
        {1, "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:"
            "ECDHE-ECDSA-AES128-GCM-SHA256:AES128-SHA"},
        {2, "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256:"
            "ECDHE-RSA-AES128-GCM-SHA256:"},
        {3, "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:"
            "ECDHE-ECDSA-AES128-GCM-SHA256:"},
        {4, "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"},
        {5, "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES256-GCM-SHA384"},
        {6, "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:"
            "ECDHE-ECDSA-AES128-GCM-SHA256:AES128-SHA"},
        {0xFFFFFFFF, "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:"
                     "ECDHE-ECDSA-AES128-GCM-SHA256:AES128-SHA"},
    };
    for (const auto& c : cases) {
        MmmanService::setTLSCipherPreference(c.preference);
        EXPECT_EQ(MmmanService::getEncryptionModeCipherStringforTLS_1_2_Server(), c.list) << c.preference;
    }
}

TEST_F(SettingsStore, MinimumTlsVersionFromThePlatformFileNeverBelowTls12WhenUnreadable)
{
    struct {
        const char* text;   // null: no file
        unsigned version;
    } cases[] = {
        {nullptr, 2}, {"TLSv1.2\n", 2}, {"TLSv1.1\n", 1}, {"TLSv1.0", 0}, {"TLSv1.2 \n", 2}, {"TLSv1.3\n", 2},
        {"", 2}, {"garbage\n", 2},
    };
    for (const auto& c : cases) {
        MmmanService::restoreInitialValues();
        std::filesystem::remove(at("/usr/local/platform/conf/TlsMinVersion.cnf"));
        if (c.text) write(at("/usr/local/platform/conf/TlsMinVersion.cnf"), c.text);
        EXPECT_EQ(MmmanService::getMinTlsVersion(), c.version) << (c.text ? c.text : "(no file)");
    }
    // Read once: a later change of the file is not seen.
    write(at("/usr/local/platform/conf/TlsMinVersion.cnf"), "TLSv1.0\n");
    EXPECT_EQ(MmmanService::getMinTlsVersion(), 2u);
}

TEST_F(SettingsStore, TextsAreCutToTheirBuffersAndPluginSlotsKeptApart)
{
    MmmanService::setMyIpv4Addr("123456789012345678901234567890");
    EXPECT_EQ(MmmanService::getMyIpv4Addr(), "123456789012345678901234");
    MmmanService::setZQVersion(std::string(60, 'v').c_str());
    EXPECT_EQ(MmmanService::getZQVersion(), std::string(49, 'v'));
    MmmanService::setZQVersion(nullptr);
    EXPECT_EQ(MmmanService::getZQVersion(), "");

    MmmanService::setPluginVersion(Orvex_TSP_Plugin, "tsp-1");
    MmmanService::setPluginVersion(Orvex_JTAPI_Plugin, "jtapi-2");
    MmmanService::setPluginVersion(INVALID_PLUGIN_TYPE, "x");
    EXPECT_EQ(MmmanService::getPluginVersion(Orvex_TSP_Plugin), "tsp-1");
    EXPECT_EQ(MmmanService::getPluginVersion(Orvex_JTAPI_Plugin), "jtapi-2");
    EXPECT_EQ(MmmanService::getPluginVersion(INVALID_PLUGIN_TYPE), "Unknown");

    MmmanService::setPluginLocation("http://node/plugins/");
    PluginInfo info;
    info.mPluginType = Orvex_TSP_Plugin;
    EXPECT_EQ(MmmanService::getPluginLocation(info), "http://node/plugins/OrvexTSP.exe");
    info.mPluginType = Orvex_JTAPI_Plugin;
    EXPECT_EQ(MmmanService::getPluginLocation(info), "http://node/plugins/");
    info.mPluginType = INVALID_PLUGIN_TYPE;
    EXPECT_EQ(MmmanService::getPluginLocation(info), "Unknown");
    MmmanService::setPluginLocation(std::string(400, 'p').c_str());
    info.mPluginType = Orvex_TSP_Plugin;
    EXPECT_EQ(MmmanService::getPluginLocation(info), std::string(254, 'p') + "OrvexTSP.exe");

    const unsigned char cert[] = {1, 2, 3};
    MmmanService::saveDorvaneCert(cert, sizeof cert);
    EXPECT_EQ(MmmanService::getDorvaneCert(), std::vector<unsigned char>({1, 2, 3}));

    EXPECT_TRUE(MmmanService::checkIfStringIsEmptyOrNull(""));
    EXPECT_TRUE(MmmanService::checkIfStringIsEmptyOrNull("NULL"));
    EXPECT_FALSE(MmmanService::checkIfStringIsEmptyOrNull("null"));
    EXPECT_EQ(MmmanService::generateUuid().size(), 36u);
    EXPECT_NE(MmmanService::generateUuid(), MmmanService::generateUuid());
}

TEST_F(SettingsStore, Ipv6NeedsBothTheHostAndTheSetting)
{
    MmmanService::setIpv6Probe([] { return false; });
    MmmanService::setEnableIpv6(true);
    EXPECT_FALSE(MmmanService::getEnableIpv6());
    MmmanService::setIpv6Probe([] { return true; });
    EXPECT_TRUE(MmmanService::getEnableIpv6());
    MmmanService::setEnableIpv6(false);
    EXPECT_FALSE(MmmanService::getEnableIpv6());
}

TEST_F(SettingsStore, ScmStateTellsWhetherTheServiceIsGoingAway)
{
    for (int state : {0, 1, 2, 5}) {
        MmmanService::setScmState(state);
        EXPECT_FALSE(MmmanService::getScmRestartingFlag()) << state;
    }
    for (int state : {3, 4}) {
        MmmanService::setScmState(state);
        EXPECT_TRUE(MmmanService::getScmRestartingFlag()) << state;
    }
}

// A reader on another thread sees one whole text or the other, never a mix.
TEST_F(SettingsStore, ReadersNeverSeeAHalfWrittenText)
{
    const std::string a(200, 'a'), b = "b";
    MmmanService::setClusterId(a.c_str());
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000 && !stop; ++i) MmmanService::setClusterId((i % 2 ? b : a).c_str());
    });
    int torn = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string seen = MmmanService::getClusterId();
        if (seen != a && seen != b) ++torn;
    }
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(SettingsStore, PassPhraseComesFromTheStoreAndIsWipedAfterUse)
{
    MmmanService::setPassPhraseStore([](char* buffer, int* length) {
        EXPECT_EQ(*length, 1024);
        std::strcpy(buffer, "s3cret-phrase");
        *length = 13;
        return 0;
    });
    const char* phrase = MmmanService::getPrivateKeyPhrase();
    EXPECT_STREQ(phrase, "s3cret-phrase");
    MmmanService::wipePrivateKeyPhrase();
    EXPECT_EQ(std::string(phrase, 13), std::string(13, '\0'));

    // The file store: read only when nobody but its owner may read it.
    MmmanService::setPassPhraseStore(nullptr);
    const std::string file = at("/usr/local/zq/.security/Dorvane/keys/passphrase");
    write(file, "from-file\n");
    chmod(file.c_str(), 0644);
    EXPECT_STREQ(MmmanService::getPrivateKeyPhrase(), "");
    chmod(file.c_str(), 0600);
    EXPECT_STREQ(MmmanService::getPrivateKeyPhrase(), "from-file");
    MmmanService::wipePrivateKeyPhrase();
    std::filesystem::remove(file);
    std::filesystem::create_symlink(at("/elsewhere"), file);
    write(at("/elsewhere"), "linked");
    chmod(at("/elsewhere").c_str(), 0600);
    EXPECT_STREQ(MmmanService::getPrivateKeyPhrase(), "");
}

TEST_F(SettingsStore, LocationsLieUnderTheInstallationRoot)
{
    EXPECT_EQ(MmmanService::getX509CertFilePath(), at("/usr/local/zq/.security/Dorvane/certs/Dorvane.der"));
    EXPECT_EQ(MmmanService::getCertificateFolderPath(), at("/usr/local/zq/.security/Dorvane/trust-certs/"));
    EXPECT_EQ(MmmanService::getOrvexRootCACertPath(), nullptr);
}
