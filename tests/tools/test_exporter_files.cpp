// The exporter program reads the node's files as a monitoring reader: a
// writer process of the test publishes counters, status tables and the
// server's status file the way the server does, and the exporter, a process
// of its own, is scraped with curl. Files cut short, being made or left by a
// killed owner never fail a scrape.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <tuple>
#include <sstream>

#include "ExporterProcess.h"
#include "SDITrace/ITrace.h"
#include "VTXDCAccess/StatusFiles.h"
#include "VTXDCAccess/StatusTables.h"
#include "VTXDCAccess/VtxBytes.h"
#include "VTXDCAccess/VtxFileLock.h"
#include "db/DbSettings.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/piwriter/PIStore.h"
#include "serviceability/pi/piwriter/PlexorCounters.h"
#include "tests/serviceability/pi/PiTestSupport.h"

using namespace exportertest;
using pitest::Child;
using pitest::PrivateRoot;

namespace {

const std::string kConnections = "plexor_applications_connected";
const std::string kDevicesCounter = "plexor_open_devices";
const char kCounterRegion[] = "/Category_Plexor_PIClass_Plexor_MDB";

std::string errorsOf(const char* source)
{
    return std::string("plexor_exporter_read_errors_total{source=\"") + source + "\"}";
}

// The server's side in a process of its own: the counter writer with
// instance 0 of the shipped category, the three status tables and the
// status file. "set ID N" sets the counter of that id; "provider S USER IP", "device S"
// and "line S" add a row of status S.
std::unique_ptr<Child> startNode()
{
    return std::make_unique<Child>([]() -> Child::Handler {
        CPISTOREBase::instance().renew();
        CPITraceBase::instance().RemoveAllITraceObjs();
        auto trace = std::make_shared<CTraceImpl>();
        auto writer = std::make_shared<PlexorCounterWriter>();
        const int init = writer->statsInit(trace.get(), "Plexor", false);
        const int created = writer->statsUpdate(0, 0, DbCounters::CREATE_INSTANCE, "Plexor", 0);
        // The server's metrics category beside it, as the server makes it.
        writer->initCategory(trace.get(), "PlexorMetrics");
        for (int cls = 1; cls <= 8; ++cls) writer->updateIn("PlexorMetrics", cls, 0, 0, DbCounters::CREATE_INSTANCE, "Plexor", 0);
        auto providers = std::make_shared<PlexorProviderTable>(PLEXORMMF, kPlexorProviderTableName);
        auto devices = std::make_shared<PlexorDeviceTable>(PLEXORMMF, kPlexorDeviceTableName);
        auto lines = std::make_shared<PlexorLineTable>(PLEXORMMF, kPlexorLineTableName);
        const bool made = providers->createMMF() && devices->createMMF() && lines->createMMF();
        auto status = std::make_shared<mmfControl>(PLEXORMMF);
        // Every object is the handler's, so the child keeps them all.
        return [=, keep = std::make_tuple(trace, status)](const std::string& line) -> std::string {
            std::istringstream in(line);
            std::string op;
            int s = 0;
            in >> op;
            if (op == "started") return std::to_string(init) + " " + std::to_string(created) + " " + (made ? "1" : "0");
            if (op == "set") {
                int variable = 0;
                long value = 0;
                in >> variable >> value;
                return std::to_string(writer->statsUpdate(0, variable, DbCounters::SET_VALUE, "", value));
            }
            if (op == "hold") {
                // The device table's lock taken as the writer takes it while
                // it changes rows, and kept.
                const std::string path = plexorPath("/dev/shm/" + std::string(kPlexorDeviceTableName) + "LOCKID");
                const int fd = ::open(path.c_str(), O_RDWR);
                return fd >= 0 && vtxRecordLock(fd, F_WRLCK, true) ? "held" : "not held";
            }
            in >> s;
            if (op == "provider") {
                std::string user, ip;
                in >> user >> ip;
                PlexorProviderElement e;
                e.openStatus = s;
                vtxbytes::setText(e.LoginUserId, sizeof e.LoginUserId, user.c_str());
                vtxbytes::setText(e.szIP, sizeof e.szIP, ip.c_str());
                return std::to_string(providers->AddNewElement(e));
            }
            if (op == "device") {
                PlexorDeviceElement e;
                e.openStatus = s;
                return std::to_string(devices->AddNewElement(e));
            }
            if (op == "line") {
                PlexorLineElement e;
                e.openStatus = s;
                return std::to_string(lines->AddNewElement(e));
            }
            return "?";
        };
    });
}

class ExporterFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(installCounterCatalogs()); }
    // The node's files with counters set and rows of every kind.
    void startPublishing()
    {
        mNode = startNode();
        ASSERT_EQ(mNode->ready, "ready");
        ASSERT_EQ(mNode->ask("started"), "0 0 1");
        ASSERT_EQ(mNode->ask("set 2 3"), "0");  // DevicesOpen, by its counter id
        ASSERT_EQ(mNode->ask("set 6 2"), "0");  // CTIConnections
        ASSERT_EQ(mNode->ask("provider 1 ctiapp 127.0.0.1"), "1");
        ASSERT_EQ(mNode->ask("provider 1 second 127.0.0.2"), "2");
        ASSERT_EQ(mNode->ask("provider 2 gone 127.0.0.3"), "3");
        ASSERT_EQ(mNode->ask("device 1"), "1");
        ASSERT_EQ(mNode->ask("device 3"), "2");
        ASSERT_EQ(mNode->ask("line 1"), "1");
    }
    // Cuts a shared-memory file to a length; the writer no longer touches it.
    static bool cut(const std::string& shmName, off_t length)
    {
        const int fd = ::shm_open(shmName.c_str(), O_RDWR, 0);
        if (fd < 0) return false;
        const bool ok = ::ftruncate(fd, length) == 0;
        ::close(fd);
        return ok;
    }

    PrivateRoot mRoot;
    RootRegions mRegions;
    std::unique_ptr<Child> mNode;
    ExporterProcess mExporter;
};

}  // namespace

TEST_F(ExporterFiles, AScrapeShowsUpTheCountersAndTheTablesAndPassesPromtool)
{
    ASSERT_NO_FATAL_FAILURE(startPublishing());
    ASSERT_TRUE(mExporter.start(mRoot.path())) << mExporter.output();
    const std::string text = mExporter.get();
    auto m = samples(text);
    EXPECT_EQ(m["plexor_up"], 1) << text;
    EXPECT_EQ(m[kDevicesCounter], 3) << text;
    EXPECT_EQ(m[kConnections], 2) << text;
    EXPECT_EQ(m["plexor_providers_connected"], 2) << text;
    EXPECT_EQ(m["plexor_devices_open"], 1) << text;
    EXPECT_EQ(m["plexor_lines_open"], 1) << text;
    EXPECT_EQ(m["plexor_status_table_rows{table=\"provider\",status=\"closed\"}"], 1) << text;
    EXPECT_EQ(m["plexor_status_table_rows{table=\"device\",status=\"open_failed\"}"], 1) << text;
    for (const char* source : {"counters", "provider_table", "device_table", "line_table"})
        EXPECT_EQ(m.count(errorsOf(source)), 1u) << text;
    for (const char* source : {"counters", "provider_table", "device_table", "line_table"})
        EXPECT_EQ(m[errorsOf(source)], 0) << text;
    EXPECT_EQ(m.count("plexor_exporter_scrape_duration_seconds"), 1u) << text;
    // The default names no user and no address.
    EXPECT_EQ(text.find("ctiapp"), std::string::npos) << text;
    EXPECT_EQ(text.find("127.0.0.1"), std::string::npos) << text;
    EXPECT_EQ(promtoolFindings(mRoot.path(), text), "") << text;
}

TEST_F(ExporterFiles, FullLabelsNameEachConnectedUserAndAddress)
{
    ASSERT_NO_FATAL_FAILURE(startPublishing());
    ASSERT_TRUE(mExporter.start(mRoot.path(), {"--labels=full"})) << mExporter.output();
    const std::string text = mExporter.get();
    auto m = samples(text);
    EXPECT_EQ(m["plexor_providers_connected{user=\"ctiapp\",address=\"127.0.0.1\"}"], 1) << text;
    EXPECT_EQ(m["plexor_providers_connected{user=\"second\",address=\"127.0.0.2\"}"], 1) << text;
    EXPECT_EQ(text.find("gone"), std::string::npos) << text;
    EXPECT_EQ(promtoolFindings(mRoot.path(), text), "") << text;
}

TEST_F(ExporterFiles, AFileCutShortRaisesItsReadErrorsAndLeavesOutOnlyItsMetrics)
{
    const struct {
        std::string file;       // shared-memory name below the root's prefix
        off_t length;
        const char* source;     // whose read errors rise (null: none)
        std::string gone;       // a sample that leaves
        std::string kept;       // a sample of another file that stays
    } cases[] = {
        {kCounterRegion, 40, "counters", kConnections, "plexor_devices_open"},
        {std::string(kPlexorDeviceTableName) + "INFOFILE", 40, "device_table", "plexor_devices_open", kConnections},
        {std::string(kPlexorDeviceTableName) + "0", 1000, "device_table", "plexor_devices_open", "plexor_lines_open"},
        {std::string(kPlexorProviderTableName) + "INFOFILE", 100, "provider_table", "plexor_providers_connected",
         "plexor_devices_open"},
        {std::string(kPlexorLineTableName) + "0", 0, "line_table", "plexor_lines_open", "plexor_providers_connected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        PrivateRoot root;
        RootRegions regions;
        ASSERT_TRUE(installCounterCatalogs());
        ASSERT_NO_FATAL_FAILURE(startPublishing());
        ExporterProcess exporter;
        ASSERT_TRUE(exporter.start(root.path())) << exporter.output();
        auto before = exporter.scrape();
        ASSERT_EQ(before.count(c.gone), 1u);
        ASSERT_EQ(before[errorsOf(c.source)], 0);
        ASSERT_TRUE(cut(plexorShmName(c.file), c.length));
        for (int scrape = 1; scrape <= 2; ++scrape) {
            const std::string text = exporter.get();
            auto after = samples(text);
            EXPECT_EQ(after[errorsOf(c.source)], scrape) << text;
            EXPECT_EQ(after.count(c.gone), 0u) << text;
            EXPECT_EQ(after.count(c.kept), 1u) << text;
            EXPECT_EQ(after["plexor_up"], 1) << text;
            EXPECT_EQ(promtoolFindings(root.path(), text), "") << text;
        }
        EXPECT_TRUE(exporter.running());
        mNode.reset();
    }
}

TEST_F(ExporterFiles, WithoutAServerTheScrapeSaysDownAndCountsWhatItCouldNotRead)
{
    std::filesystem::remove(mRoot.file(CPIStore::indexFile()));
    ASSERT_TRUE(mExporter.start(mRoot.path())) << mExporter.output();
    for (int scrape = 1; scrape <= 2; ++scrape) {
        const std::string text = mExporter.get("/metrics", true);
        EXPECT_NE(text.find("HTTP 200"), std::string::npos) << text;
        auto m = samples(text);
        EXPECT_EQ(m["plexor_up"], 0) << text;
        for (const char* source : {"counters", "provider_table", "device_table", "line_table"})
            EXPECT_EQ(m[errorsOf(source)], scrape) << source << "\n" << text;
        EXPECT_EQ(text.find("plexor_plexor"), std::string::npos) << text;
        EXPECT_EQ(promtoolFindings(mRoot.path(), text.substr(0, text.find("HTTP 200"))), "") << text;
    }
}

TEST_F(ExporterFiles, UpNeedsTheStatusFileAndItsLockHeldByARunningOwner)
{
    ASSERT_NO_FATAL_FAILURE(startPublishing());
    ASSERT_TRUE(mExporter.start(mRoot.path())) << mExporter.output();
    EXPECT_EQ(mExporter.scrape()["plexor_up"], 1);
    // The owner killed: its files stay, nobody holds the lock.
    mNode->kill9();
    ASSERT_TRUE(std::filesystem::exists(mRoot.file(vtxstatus::kPlexorStatusLock)));
    EXPECT_EQ(mExporter.scrape()["plexor_up"], 0);

    // The lock held again, but the status file gone.
    ASSERT_NO_FATAL_FAILURE(startPublishing());
    EXPECT_EQ(mExporter.scrape()["plexor_up"], 1);
    ASSERT_EQ(::shm_unlink(plexorShmName(vtxstatus::kPlexorStatusFile).c_str()), 0);
    const std::string text = mExporter.get();
    EXPECT_EQ(samples(text)["plexor_up"], 0) << text;
    EXPECT_EQ(samples(text)["plexor_devices_open"], 1) << text;
}

TEST_F(ExporterFiles, ATableBeingMadeIsSkippedWithoutAnError)
{
    // An info file the writer has not sized yet, and no lock file.
    const int fd = ::shm_open(plexorShmName(std::string(kPlexorLineTableName) + "INFOFILE").c_str(),
                              O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(mExporter.start(mRoot.path())) << mExporter.output();
    const std::string text = mExporter.get();
    auto m = samples(text);
    EXPECT_EQ(m[errorsOf("line_table")], 0) << text;
    EXPECT_EQ(m[errorsOf("device_table")], 1) << text;
    EXPECT_EQ(m.count("plexor_lines_open"), 0u) << text;
    ::shm_unlink(plexorShmName(std::string(kPlexorLineTableName) + "INFOFILE").c_str());
}

TEST_F(ExporterFiles, OnlyGetOfMetricsIsAnsweredAndASilentClientHoldsNobodyForever)
{
    ASSERT_TRUE(mExporter.start(mRoot.path())) << mExporter.output();
    EXPECT_NE(mExporter.get("/", true).find("HTTP 404"), std::string::npos);
    EXPECT_NE(mExporter.get("/other/metrics", true).find("HTTP 404"), std::string::npos);
    const Ran posted = runCommand("curl -s -o /dev/null -w '%{http_code}' --max-time 120 -X POST 'http://" +
                                  mExporter.address() + "/metrics'");
    EXPECT_NE(posted.out, "200");
    EXPECT_FALSE(posted.out.empty());
    // The exposition compressed when the client asks for it.
    const Ran zipped = runCommand("curl -s --compressed -o /dev/null -w '%{size_download} %{http_code}' --max-time 120 "
                                  "-H 'Accept-Encoding: gzip' 'http://" + mExporter.address() + "/metrics'");
    EXPECT_NE(zipped.out.find(" 200"), std::string::npos) << zipped.out;
    // A client that connects and says nothing is dropped after the request
    // bound; the next scrape is answered.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    const std::string address = mExporter.address();
    a.sin_port = htons(static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1))));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_NE(mExporter.get().find("plexor_up 0"), std::string::npos);
    ::close(silent);
    EXPECT_EQ(mExporter.stop(), 0);
}

TEST_F(ExporterFiles, ItListensOnIpv6AndRefusesAnAddressItCannotUse)
{
    {
        // The machine's own IPv6 loopback, or the case is skipped.
        const int probe = ::socket(AF_INET6, SOCK_STREAM, 0);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_addr = in6addr_loopback;
        const bool usable = probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (probe >= 0) ::close(probe);
        if (!usable) GTEST_SKIP() << "no IPv6 loopback on this machine";
    }
    // Debian's HTTP library (civetweb) may be built without IPv6: then the
    // address is refused with that reason, never taken silently.
    ExporterProcess v6;
    if (v6.start(mRoot.path(), {"--listen", "[::1]:0"})) {
        EXPECT_EQ(v6.address().rfind("[::1]:", 0), 0u) << v6.address();
        EXPECT_NE(v6.get().find("plexor_up 0"), std::string::npos);
    } else {
        EXPECT_EQ(v6.stop(), 1) << v6.output();
        EXPECT_NE(v6.output().find("without IPv6"), std::string::npos) << v6.output();
    }
    const Ran bad = runCommand("PLEXOR_ROOT='" + mRoot.path() + "' " + plexor::test::buildDir() +
                               "/tools/plexor-exporter --listen localhost:9748 2>&1");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.out.find("not a numeric IPv4 or IPv6 address"), std::string::npos) << bad.out;
}

// An exporter that ends by itself is reaped once, where it was seen ended:
// its stop reports that exit and signals nobody (its process id may be
// another program's by then).
TEST_F(ExporterFiles, OneThatEndedByItselfIsReapedOnceAndItsStopSignalsNobody)
{
    ExporterProcess refused;
    EXPECT_FALSE(refused.start(mRoot.path(), {"--no-such-option"}));
    EXPECT_FALSE(refused.running());
    EXPECT_EQ(refused.stop(), 2) << refused.output();
    EXPECT_EQ(refused.stop(), 2);
}

TEST_F(ExporterFiles, ATableLockTheWriterKeepsCostsOneBoundedWaitAndThatTablesMetrics)
{
    ASSERT_NO_FATAL_FAILURE(startPublishing());
    ASSERT_EQ(mNode->ask("hold"), "held");
    ASSERT_TRUE(mExporter.start(mRoot.path(), {"--lock-ms", "50"})) << mExporter.output();
    for (int scrape = 1; scrape <= 2; ++scrape) {
        const std::string text = mExporter.get();
        auto m = samples(text);
        EXPECT_EQ(m[errorsOf("device_table")], scrape) << text;
        EXPECT_EQ(m.count("plexor_devices_open"), 0u) << text;
        EXPECT_EQ(m["plexor_lines_open"], 1) << text;
        EXPECT_EQ(m["plexor_up"], 1) << text;
    }
}
