/*
 * Points the database, preferences and installation lookups at a temporary folder through
 * PLEXOR_ROOT and checks what they find or create there. The fixture sets the environment first
 * and then clears the data source definitions, which the whole process shares, so each test starts
 * without those of the one before. Within a test the order counts: the first use creates the
 * database that later connections reopen, and the installation answers are asked before and after
 * the files behind them are written.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/Folders.h"
#include "Sdl/runtime/PlexorRoot.h"
#include "platform/Installation.h"
#include "platform/Preferences.h"
#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/ProcessNodeId.h"
#include "platform/dbl/SchemaLoader.h"
#include "support/TempFolder.h"
#include "support/BuildDir.h"

namespace {

using plexor::test::ScopedEnv;
using plexor::test::TempFolder;

// The path needs a slash: the part before the last one is the folder to create. A failed
// ASSERT_TRUE leaves only this helper, so the calling test goes on with the failure recorded.
void writeFile(const std::string& path, const std::string& text)
{
    const size_t slash = path.rfind('/');
    ASSERT_TRUE(platform::makeFolders(path.substr(0, slash)));
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // caller reads it.
    std::ofstream(path) << text;
}

class UnderPrivateRoot : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so mRoot has to stay ahead of mEnv, which
    // takes its path.
    UnderPrivateRoot() : mRoot(), mEnv("PLEXOR_ROOT", mRoot.path().c_str()), mDb("PLEXOR_DB", nullptr)
    {
        dbl::DataSources::reset();
    }
    // This body runs before the members are destroyed, so the definitions are cleared while the
    // folder and the environment still stand.
    ~UnderPrivateRoot() override { dbl::DataSources::reset(); }

    TempFolder mRoot;
    ScopedEnv mEnv;
    ScopedEnv mDb;
};

TEST_F(UnderPrivateRoot, EmbeddedDatabaseIsCreatedOnFirstUseAndReusedAfter)
{
    const std::string file = mRoot.path() + "/usr/local/zq/db/config.sqlite";
    ASSERT_EQ(dbl::SchemaLoader::embeddedDatabaseFile(), file);
    // Asking for the file's name must not create it; the connection below is the first use.
    ASSERT_NE(access(file.c_str(), F_OK), 0);
    {
        dbl::Connector first;   // the local database by default
        EXPECT_EQ(first.driverKind(), dbl::DriverKind::SQLite);
        auto add = first.prepareStatement("INSERT INTO RoutePartition (pkid, Name) VALUES (?, ?)");
        add->setString(1, "5a1b6f00-0006-4000-8000-0000000000aa");
        add->setString(2, "Kept_PT");
        EXPECT_EQ(add->executeUpdate(), 1);
    }
    struct stat st{};
    ASSERT_EQ(stat((mRoot.path() + "/usr/local/zq/db").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions alone.
    EXPECT_EQ(st.st_mode & 0777, 0750u);

    // Every way of naming the local database reaches the same file, and the
    // second use finds the row the first one wrote.
    for (const std::string& connection : {std::string("DSN=dvn2;UID=dbims"), std::string("NO_READ_DSN_PROVIDED"),
                                         dbl::DataSources::local()}) {
        dbl::Connector again(connection, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        auto rows = again.executeQuery("SELECT COUNT(*) AS n FROM RoutePartition WHERE Name = 'Kept_PT'");
        ASSERT_TRUE(rows->next()) << connection;
        EXPECT_EQ(rows->getInt("n"), 1) << connection;
    }
    // No publisher has been set since the fixture's reset, so this connector falls back to the
    // local database.
    dbl::ConnectorPub publisher;
    EXPECT_EQ(publisher.connectionString(), dbl::DataSources::local());

    // The seed's node carries this host's name, so the local node is found.
    EXPECT_EQ(dbl::util::ProcessNodeId().str(), "5a1b6f00-0001-4000-8000-000000000001");
}

TEST_F(UnderPrivateRoot, NamedDataSourcesAndFailedConnections)
{
    TempFolder other;
    const std::string connection = dbl::SchemaLoader::ensureSqliteDatabase(other.path() + "/other.sqlite", "x");
    dbl::DataSources::define("ReadDsn", connection);
    // Names match whatever their case, alone or as DSN= with further keywords, while a full
    // DRIVER= string comes back unchanged.
    EXPECT_EQ(dbl::DataSources::resolve("readdsn"), connection);
    EXPECT_EQ(dbl::DataSources::resolve("DSN=ReadDsn;UID=dbims"), connection);
    EXPECT_EQ(dbl::DataSources::resolve("DRIVER=/x.so;Database=/y"), "DRIVER=/x.so;Database=/y");

    dbl::DataSources::setPublisher(connection);
    EXPECT_EQ(dbl::ConnectorPub().connectionString(), connection);

    const std::string badDriver = "DRIVER=" + other.path() + "/missing.so;Database=" + other.path() + "/x";
    // Caught by hand instead of with EXPECT_THROW because the message is checked too: it must not
    // be empty.
    try {
        dbl::Connector broken(badDriver, dbl::ROLLBACK_UNCOMMITTED_TRANSACTION);
        ADD_FAILURE() << "connected through a driver that does not exist";
    } catch (const odbc::SQLException& e) {
        EXPECT_FALSE(std::string(e.what()).empty());
    }
    // A semicolon separates keywords in a connection string, so a file name holding one would add
    // a second DRIVER entry; it has to be refused.
    EXPECT_THROW(dbl::DataSources::sqliteConnectionString("/tmp/a;DRIVER=/evil.so"), odbc::SQLException);
}

TEST_F(UnderPrivateRoot, PreferencesReadKeyFilesWithDefaults)
{
    writeFile(mRoot.path() + "/usr/local/platform/conf/preferences/GLOBAL/Orvex Plexor.output",
              "# trace folders\n sdi = /var/log/plexor/sdi \n\nbroken line\nsdiramfs=\n");
    const dvn::util::Preferences prefs(dvn::util::Preferences::GLOBAL, "Orvex Plexor.output");
    EXPECT_EQ(prefs.get("sdi", "undefined"), "/var/log/plexor/sdi");
    // A key with nothing after its equals sign has an empty value, which is returned as it is; the
    // default serves only absent keys.
    EXPECT_EQ(prefs.get("sdiramfs", "undefined"), "");
    EXPECT_EQ(prefs.get("missing", "undefined"), "undefined");

    // No file was written for this name, which is no error: the object is built and gives
    // defaults.
    const dvn::util::Preferences none(dvn::util::Preferences::PLATFORM, "ims");
    EXPECT_EQ(none.get("readdsn", "NO_READ_DSN_PROVIDED"), "NO_READ_DSN_PROVIDED");

    for (const char* bad : {"../../etc/passwd", "a/b", ".hidden", ""})
        EXPECT_THROW(dvn::util::Preferences(dvn::util::Preferences::GLOBAL, bad), dvn::util::PreferencesException)
            << bad;
}

TEST_F(UnderPrivateRoot, InstallationQueries)
{
    std::string built;
    std::getline(std::ifstream(plexor::test::buildDir() + "/platform/product.version"), built);
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(platform::getProductVersion(), built);

    EXPECT_TRUE(platform::isDeployedStandalone());
    EXPECT_FALSE(platform::isDeployedCoresident());
    ASSERT_EQ(platform::getProducts().size(), 1u);
    EXPECT_EQ(platform::getProducts()[0], L"Dorvane");

    // The same calls now answer from these files, so nothing may be remembered from the first
    // half. The version comes back without its line end, and the products are split at the comma,
    // trimmed and kept in order.
    writeFile(mRoot.path() + "/usr/local/platform/conf/product.version", "2.5.0-7\n");
    writeFile(mRoot.path() + "/usr/local/platform/conf/preferences/PLATFORM/install",
              "deployment=coresident\nproducts=MelloraConnection, Dorvane\n");
    EXPECT_EQ(platform::getProductVersion(), "2.5.0-7");
    EXPECT_TRUE(platform::isDeployedCoresident());
    EXPECT_FALSE(platform::isDeployedStandalone());
    EXPECT_EQ(platform::getProducts(), (std::vector<std::wstring>{L"MelloraConnection", L"Dorvane"}));
}

TEST(InstallRoot, AbsolutePathsLieUnderTheRootAndRelativeOnesStayAsTheyAre)
{
    {
        // The root's closing slash and the path's leading one must join as a single slash.
        ScopedEnv root("PLEXOR_ROOT", "/srv/plexor/");
        EXPECT_EQ(plexorPath("/usr/local/zq/db"), "/srv/plexor/usr/local/zq/db");
    }
    ScopedEnv root("PLEXOR_ROOT", nullptr);
    EXPECT_EQ(plexorPath("/usr/local/zq/db"), "/usr/local/zq/db");
    EXPECT_EQ(plexorPath("trace/x"), "trace/x");
}

} // namespace
