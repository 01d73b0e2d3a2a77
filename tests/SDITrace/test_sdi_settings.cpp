// The SDI trace settings of the configuration database, applied to the
// server's base trace object, read again on change, and kept when a read
// fails. The same tests run on SQLite and on PostgreSQL.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/dbl/Connector.h"
#include "platform/dbl/DataSources.h"
#include "platform/dbl/SchemaLoader.h"
#include "platform/Installation.h"
#include "SdiTestSupport.h"
#include "SDITrace/CtiLogStream.h"
#include "SDITrace/SDIControl.h"
#include "SDITrace/SDIDBConfigData.h"
#include "SDITrace/SDILogEvent.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "support/pg/ConfigDatabase.h"

namespace {


using plexor::test::Backend;

// Every UPDATE below finds its rows by this id, and no helper checks the number of rows changed.
// An id that matches no row would therefore leave the settings as they were without any error.
constexpr const char* kNode = "5a1b6f00-0001-4000-8000-000000000001";
constexpr const char* kPhone1 = "SEP000000001001";

// Collects the text of each log event for the life of one test. The list is never cleared, so
// has() also finds messages from earlier reads; an expected text proves a given read only if no
// earlier read logged it.
class Events : public SDILogEventObserver {
public:
    void logged(_SDILogEventSeverity_, const char* text) override { texts.push_back(text); }
    bool has(const std::string& part) const
    {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> texts;
};

class Settings : public InterceptedTrace, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        InterceptedTrace::SetUp();
        // Called on the class because the remembered version outlives any one object. A version
        // left from the preceding test could make the first read here look unchanged and use
        // cached values.
        SDIDBConfigData::forgetVersion();
        SDILogEvent::setObserver(&events);
        const std::string host = dbl::SchemaLoader::localHostName();
        // The database is created with this machine's host name, since the reader looks up its own
        // node by that name. Renaming the node row is enough to make the read fail with code 5.
        connection = plexor::test::createConfigDatabase(GetParam(), at("/db"), "sdi", host);
        dbl::DataSources::setLocal(connection);
        // 4 is the service id, the same number as tkService = 4 in the UPDATE statements and
        // ServiceID=4 in the expected messages.
        source = std::make_unique<SDIDBConfigData>(4);
        source->includeSuffix = true;
        control = std::make_unique<SDIControl>("Orvex Plexor", SDI_LEVEL_SIGNIFICANT, false, 0, false, false, false,
                                               SDI_CIID_APP, nullptr, false);
    }
    void TearDown() override
    {
        // The control goes first because its destructor still traces, so the observer and the
        // intercepted trace object must exist until then. The observer is cleared next, as it
        // points at a member of this fixture.
        control.reset();
        SDILogEvent::setObserver(nullptr);
        dbl::DataSources::reset();
        InterceptedTrace::TearDown();
    }
    // Fixed statement text; every value bound.
    void update(const std::string& sql, const std::vector<std::string>& values)
    {
        dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
        auto q = c.prepareStatement(sql);
        // Parameters count from 1 while the vector counts from 0, so values[0] fills the first
        // question mark.
        for (size_t i = 0; i < values.size(); ++i) q->setString(static_cast<int>(i + 1), values[i]);
        q->executeUpdate();
    }
    // A column name cannot be a bound parameter, so it is joined into the statement; pass only
    // literals here. The value and the node id are bound.
    void setService(const char* column, long long value)
    {
        dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
        auto q = c.prepareStatement(std::string("UPDATE ProcessNodeService SET ") + column +
                                    " = ? WHERE fkProcessNode = ? AND tkService = 4");
        q->setLong(1, value);
        q->setString(2, kNode);
        q->executeUpdate();
    }
    // Binds a boolean instead of a number, because PostgreSQL does not implicitly assign an
    // integer to a boolean column.
    void setServiceFlag(const char* column, bool on)
    {
        dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
        auto q = c.prepareStatement(std::string("UPDATE ProcessNodeService SET ") + column +
                                    " = ? WHERE fkProcessNode = ? AND tkService = 4");
        q->setBoolean(1, on);
        q->setString(2, kNode);
        q->executeUpdate();
    }
    // What the base trace object was given.
    struct Applied {
        SDI_SystemBitType mask, level, categories;
        bool enabled;
        // Borrowed from the trace object's shared pointer, so it may be followed only while that
        // file output stays attached. Its address also tells a re-configured output from a new
        // one.
        SDIFile* file;
        unsigned files, sizeMB;
        std::string fileName;
        // Compares member by member, including the file pointer, so equal snapshots mean the same
        // values and the same file object.
        bool operator==(const Applied&) const = default;
    };
    Applied applied() const
    {
        // The shared pointer keeps the file output alive while its values are copied. Without a
        // file output the snapshot holds null, zeros and an empty name.
        std::shared_ptr<SDIFile> f = intercept->fileSink();
        return {intercept->mask(), intercept->traceLevel(), intercept->userCategory(), intercept->enabled(),
                f.get(),           f ? f->rollingFileCount() : 0, f ? f->fileSizeMB() : 0,
                f ? f->FileName() : ""};
    }

    std::string connection;
    Events events;
    std::unique_ptr<SDIDBConfigData> source;
    // init() is handed a plain pointer to source, which this fixture owns, so the control must be
    // destroyed before it. TearDown does that, and the declaration order would as well.
    std::unique_ptr<SDIControl> control;
};

TEST_P(Settings, StartUpAppliesTheDatabaseSettings)
{
    ASSERT_EQ(control->init(source.get()), 0);
    EXPECT_EQ(control->IsError(), 0);
    Applied a = applied();
    // The level sits in the upper 16 bits and the categories in the lower 16: level 15 gives
    // 0xF0000, categories 4095 give 0xFFF, together 0xF0FFF.
    EXPECT_EQ(a.mask, (15u << 16) | 4095u);
    EXPECT_EQ(a.level, 15u);
    EXPECT_EQ(a.categories, 4095u);
    EXPECT_TRUE(a.enabled);
    ASSERT_NE(a.file, nullptr);
    // The control and the trace object share one file output rather than holding one each.
    EXPECT_EQ(a.file, control->fileSink());
    EXPECT_EQ(a.files, 10u);
    EXPECT_EQ(a.sizeMB, 2u);
    EXPECT_EQ(a.file->linesPerFile(), 0u);   // line counts are not supported
    EXPECT_EQ(a.fileName, at("/var/log/plexor/trace/plexor/sdi/plexor"));
    EXPECT_STREQ(intercept->clusterID(), "PlexorCluster");
    EXPECT_EQ(std::string(intercept->nodeID()), dbl::SchemaLoader::localHostName());
    EXPECT_EQ(std::string(intercept->version()), platform::getProductVersion());
    EXPECT_STREQ(intercept->systemName(), "Orvex Plexor");
    EXPECT_STREQ(intercept->name(), "plexor");
    EXPECT_STREQ(SDI_TraceNameHere, "plexor");
    EXPECT_TRUE(intercept->showIncludeSuffix());
    EXPECT_FALSE(intercept->compressionEnabled());
    EXPECT_FALSE(intercept->deviceNameTrace());
    EXPECT_EQ(control->hostName(), dbl::SchemaLoader::localHostName());
    EXPECT_TRUE(events.has("Retrieved TraceConfig. ServiceID=4, Trace=1, Level=15, FileSize=2"));
    EXPECT_TRUE(events.has("will use location in DB. ServiceID=4"));

    // End to end: with the server's own category 0x800 configured, a
    // component's Significant line is wanted, its Detailed one not.
    setService("UserCategories", 0xFFF);
    // 0xFFF is 4095 and contains bit 0x800, so the category lets both lines below through and only
    // the level 15 decides between them.
    ASSERT_EQ(control->RereadNow(), 0);
    startSdl();
    std::unique_ptr<SdlProcessBase> process(new SdlProcessBase(SdlProcessType(), SdlProcessId()));
    CtiLogStream s;
    s.mProcessPtr = process.get();
    // The percent signs are plain data. The line must reach the log unchanged and never serve as a
    // format string.
    s << "significant %s%n";
    s.mSdiTraceSignificant = true;
    WriteTraceToFile(s);
    s << sdiTraceDetailed << "detailed";
    WriteTraceToFile(s);
    EXPECT_EQ(log->texts("AppInfo"), (std::vector<std::string>{"significant %s%n"}));
}

TEST_P(Settings, ChangesAreAppliedWhenReadAgain)
{
    ASSERT_EQ(control->init(source.get()), 0);
    SDIFile* sink = control->fileSink();
    ASSERT_NE(sink, nullptr);
    // A read without any database change still succeeds, but takes the cached version and leaves
    // printHeader() false.
    EXPECT_EQ(control->RereadNow(), 0);
    EXPECT_FALSE(control->printHeader());   // nothing changed
    EXPECT_TRUE(events.has("Using cached Version Num="));

    setService("TraceLevel", 0x7F);
    setService("UserCategories", 0x10800);   // only the low 16 bits are categories
    setService("NumFiles", 4);
    setService("MaxFileSize", 5);
    setServiceFlag("DeviceNameMonitorFlag", true);
    update("UPDATE Device SET DeviceLevelTraceFlag = TRUE WHERE Name = ?", {kPhone1});
    // Values are bound in the order of the question marks: first the new ParamValue, then the name
    // that selects the row.
    update("UPDATE ProcessConfig SET ParamValue = ? WHERE ParamName = ?", {"1", "EnableTraceCompression"});
    EXPECT_EQ(control->RereadNow(), 0);
    EXPECT_TRUE(events.has("SDIControl::RereadNow called. Return code = 0"));
    EXPECT_TRUE(control->printHeader());
    Applied a = applied();
    // 0x10800 & 0xFFFF leaves 0x0800, and level 0x7F shifted by 16 is 0x7F0000, so the mask is
    // 0x7F0800.
    EXPECT_EQ(a.mask, (0x7Fu << 16) | 0x0800u);
    EXPECT_EQ(a.level, 0x7Fu);
    EXPECT_EQ(a.file, sink);   // the same file output, re-configured
    EXPECT_EQ(a.files, 4u);
    EXPECT_EQ(a.sizeMB, 5u);
    EXPECT_TRUE(intercept->compressionEnabled());
    EXPECT_TRUE(intercept->deviceNameTrace());
    EXPECT_EQ(intercept->deviceCount(), 1u);
    EXPECT_TRUE(intercept->checkDeviceInList(kPhone1));

    // Trace off: the file output goes and the masks are zero.
    setServiceFlag("Enable", false);
    EXPECT_EQ(control->RereadNow(), 0);
    a = applied();
    EXPECT_EQ(a.file, nullptr);
    EXPECT_EQ(control->fileSink(), nullptr);
    EXPECT_EQ(a.mask, 0u);
    EXPECT_EQ(a.level, 0u);
    EXPECT_EQ(a.categories, 0u);
    EXPECT_FALSE(a.enabled);

    // On again with no files: file output stays off.
    setServiceFlag("Enable", true);
    setService("NumFiles", 0);
    // Enabled trace and file output are separate: with zero files the trace object stays enabled
    // but gets no file.
    EXPECT_EQ(control->RereadNow(), 0);
    EXPECT_EQ(applied().file, nullptr);
    EXPECT_FALSE(control->settings().fileOutput);
    EXPECT_TRUE(applied().enabled);
}

TEST_P(Settings, PreferencesNameTheTraceFolder)
{
    // Must be written before init(), which reads it. The file is named after the product name
    // given to SDIControl in SetUp.
    write(at("/usr/local/platform/conf/preferences/GLOBAL/Orvex Plexor.output"),
          "sdi=/trace/elsewhere/plexor\nsdiramfs=/ramfs/plexor\n");
    ASSERT_EQ(control->init(source.get()), 0);
    EXPECT_EQ(applied().fileName, at("/trace/elsewhere/plexor"));
    // The sdiramfs value is kept as written, without the test root that at() puts before the file
    // name.
    EXPECT_EQ(control->settings().finalPath, "/ramfs/plexor");
    EXPECT_TRUE(events.has("Retrieved from Preferences. ServiceID=4, FileName=/trace/elsewhere/plexor"));
}

// One way to make a read fail. Both statements take the node id as their only parameter, and a
// null repairSql leaves the database broken.
struct Breakage {
    const char* what;
    const char* breakSql;
    const char* repairSql;
    int code;
    const char* logged;
};

TEST_P(Settings, AFailedReadKeepsTheEarlierSettingsWithItsCode)
{
    ASSERT_EQ(control->init(source.get()), 0);
    const Applied before = applied();
    const Breakage cases[] = {
        {"no trace configuration for this node and service",
         "UPDATE ProcessNodeService SET tkService = 0 WHERE fkProcessNode = ?",
         "UPDATE ProcessNodeService SET tkService = 4 WHERE fkProcessNode = ?", 17,
         "failed to retrieve trace config data. No Record."},
        {"this host is not a configured node", "UPDATE ProcessNode SET Name = 'elsewhere' WHERE pkid = ?",
         nullptr, 5, "Error retrieving local node id from the database. ServiceID=4"},
    };
    for (const Breakage& c : cases) {
        update(c.breakSql, {kNode});
        EXPECT_EQ(control->RereadNow(), c.code) << c.what;
        EXPECT_EQ(control->IsError(), c.code) << c.what;
        EXPECT_TRUE(events.has(c.logged)) << c.what;
        EXPECT_TRUE(applied() == before) << c.what;
        // The control's own copy of the settings must survive too, not just what the trace object
        // was given.
        EXPECT_EQ(control->settings().numFiles, 10u) << c.what;
        // Without the repair the next case would still meet the first failure. The last case needs
        // none, as the database is replaced right after the loop.
        if (c.repairSql) update(c.repairSql, {kNode});
    }
    // A database that cannot be read: the exception becomes code 10.
    dbl::DataSources::setLocal(dbl::DataSources::sqliteConnectionString(at("/missing/folder/none.sqlite")));
    EXPECT_EQ(control->RereadNow(), 10);
    EXPECT_EQ(control->IsError(), 10);
    // Either wording is accepted: one names the step that failed, the other carries the ODBC
    // exception. The return code is the same.
    EXPECT_TRUE(events.has("SDIDBConfigData::Read failed at step=Geting processNodeID. ServiceID=4. "
                           "ProccessNodeIdException=") ||
                events.has("odbc::SQLException="));
    EXPECT_TRUE(applied() == before);
}

TEST(SettingsControl, ResultCodesWithoutNameOrSource)
{
    {
        // A null name is an error from construction on, and init() reports the same code 1 even
        // with a usable source.
        SDIControl unnamed(nullptr, SDI_LEVEL_SIGNIFICANT, false, 0, false, false, false, SDI_CIID_DBL, nullptr,
                           false);
        EXPECT_EQ(unnamed.IsError(), 1);
        SDIDBConfigData source(4);
        EXPECT_EQ(unnamed.init(&source), 1);
        SDIControl named("Orvex Plexor", SDI_LEVEL_SIGNIFICANT, false, 0, false, false, false, SDI_CIID_DBL, "host1",
                         false);
        EXPECT_EQ(named.init(nullptr), 2);
        // After the failed init() there is still no source, so a direct read gives code 2 again.
        EXPECT_EQ(named.Read(), 2);
        // A host name passed in is kept. The fixture passes null instead and gets the local host
        // name.
        EXPECT_EQ(named.hostName(), "host1");
    }
    // After the controls: their destructors trace, which would make the singletons again.
    SDIGOFSingleton<SDIBase>::destroyAll();
}

// TEST_P bodies run only for the parameters supplied here; each Backend value reaches SetUp
// through GetParam().
PLEXOR_INSTANTIATE_BACKENDS(Settings);

}  // namespace
