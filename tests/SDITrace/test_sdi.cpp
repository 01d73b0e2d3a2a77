/*
 * Checks how trace masks, headers, device filters and composites decide what is traced and where
 * it goes, then the string helpers, the singleton and the event log. Traced lines end in
 * RecordingSDI::write(), which keeps them in memory for comparison and whose return value tells a
 * composite whether to go on to its next output. The singleton and the log observer are static
 * state, so the tests that change them also put them back. The last test starts this same binary
 * again from a deep folder, limited to the one test that checks the source name.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "SDITrace/SDIBase.h"
#include "SDITrace/SDIComposite.h"
#include "SDITrace/SDIGOFSingleton.h"
#include "SDITrace/SDILogEvent.h"
#include "support/Spawn.h"

namespace {

// An output that records what reaches it.
class RecordingSDI : public SDI {
public:
    explicit RecordingSDI(const char* name = "rec") : SDI(name, 0) {}
    // Plain lines are kept with their mask in decimal, so 0x10800 reads 67584. Layer lines are
    // kept as tag/device:text, with a dash for a null; the second trace argument is not recorded.
    // Other forms are refused without a record.
    bool write(const SDILine& l) override
    {
        if (l.form == SDILineForm::Plain)
            lines.push_back(std::to_string(l.mask) + ":" + l.text);
        else if (l.form == SDILineForm::Layer)
            lines.push_back(std::string(l.tag ? l.tag : "-") + "/" + (l.device ? l.device : "-") + ":" + l.text);
        else
            return false;
        return taken;
    }
    std::vector<std::string> lines;
    // While false, a composite offers the line to its next output too; a test sets it to true to
    // stop the fan-out here.
    bool taken = false;
};

class TestSDI : public RecordingSDI {
public:
    using RecordingSDI::RecordingSDI;
    std::string header() const { return MessageHeader(); }
};

}  // namespace

TEST(SDI, SystemMaskIsCumulativeUnlessBitmask)
{
    // Without bitmask mode a level also turns on the level bits below it, down to 0x10000:
    // 0x400000 becomes 0x7F0000. A value with no level bit, such as 0x800, gives 0. In bitmask
    // mode the bits stay as given, but those outside the level range, such as SDI_SHOW_TIME, are
    // dropped.
    struct Case { bool bitmask; SDI_SystemBitType level, expected; } cases[] = {
        {false, SDI_LEVEL_ERROR, 0x10000},
        {false, SDI_LEVEL_SIGNIFICANT, 0xF0000},
        {false, SDI_LEVEL_DETAILED, 0x7F0000},
        {false, SDI_LEVEL_DETAILED | SDI_LEVEL_ERROR, 0x7F0000},
        {false, 0x2000000, 0x3FF0000},
        {false, 0x800, 0},
        {true, SDI_LEVEL_DETAILED, 0x400000},
        {true, SDI_LEVEL_DETAILED | SDI_LEVEL_ERROR | SDI_SHOW_TIME, 0x410000},
    };
    for (const Case& c : cases) {
        TestSDI s;
        // Set first, to show that the system setter leaves the low 16 bits alone.
        s.setUserMask(0x800);
        s.setTreatSystemLevelAsBitmaskEnabled(c.bitmask);
        s.setSystemMask(c.level);
        EXPECT_EQ(s.systemMask(), c.expected) << std::hex << c.level;
        EXPECT_EQ(s.userMask(), 0x800u);
    }
    TestSDI s;
    // Only the low 26 bits are kept. The user setter then replaces just the low 16: 0x12345
    // contributes 0x2345 and the system half stays 0x3FF0000.
    s.setMask(0xFFFFFFFF);
    EXPECT_EQ(s.mask(), 0x3FFFFFFu);
    s.setUserMask(0x12345);
    EXPECT_EQ(s.mask(), 0x3FF2345u);
}

TEST(SDI, WillTraceNeedsEnableLevelAndUserBits)
{
    // The asked mask must share a level bit with the set mask, and the object must be enabled.
    // User bits count only in user bitmask mode: 0x7F0001 and 0x10800 share level 0x10000 but no
    // user bit, so the third case is refused, while 0x7F0800 in the fourth shares 0x800.
    struct Case { bool enabled, userBitmask; SDI_SystemBitType mask, asked; bool expected; } cases[] = {
        {true, false, 0x7F0000, 0x10800, true},
        {true, false, 0x7FFFFF, 0x800, false},      // no level: never traced
        {true, true, 0x7F0001, 0x10800, false},
        {true, true, 0x7F0800, 0x10800, true},
        {true, false, 0x010000, 0x400800, false},
        {false, false, 0x7FFFFF, 0x10800, false},
    };
    for (const Case& c : cases) {
        TestSDI s;
        s.setMask(c.mask);
        s.setEnabled(c.enabled);
        s.setUserBitmaskEnabled(c.userBitmask);
        EXPECT_EQ(s.willTrace(c.asked), c.expected) << std::hex << c.mask << " " << c.asked;
    }
}

TEST(SDI, TracefFormatsOnlyWhatIsWanted)
{
    TestSDI s;
    s.setMask(0x7F0800);
    // Not enabled yet, so this call records nothing and the count further down stays at 3.
    EXPECT_FALSE(s.tracef(0x10800, "x%d", 1));
    s.setEnabled(true);
    s.tracef(0x10800, "x%d %s", 1, "y");
    // The value does not fit in 32 bits, so a formatter that dropped the l would show up here.
    s.tracef(SDI_LEVEL_ERROR, "%ld", 5000000000L);
    // Carries a user bit but no level, so it is refused although 0x800 is set in the mask.
    s.tracef(0x800, "dropped");
    std::string big(3000, 'a');
    s.tracef(0x10800, "%s", big.c_str());
    ASSERT_EQ(s.lines.size(), 3u);
    EXPECT_EQ(s.lines[0], "67584:x1 y");
    EXPECT_EQ(s.lines[1], "65536:5000000000");
    // Formatted text is cut to 1023 characters; the prefix added by write() comes on top.
    EXPECT_EQ(s.lines[2].size(), std::string("67584:").size() + 1023);
}

TEST(SDI, LevelTexts)
{
    // The highest level bit names the level: 0x30000 holds 0x10000 and 0x20000 and reads Special,
    // not Error. Without a level bit the text is Unknown.
    struct Case { SDI_SystemBitType mask; const char* text; } cases[] = {
        {0x7F0000, "Detailed"}, {0x800, "Unknown"}, {0x10000, "Error"}, {0x30000, "Special"},
        {0x40000, "State Transition"}, {0xF0000, "Significant"}, {0x100000, "Entry_Exit"}, {0x200000, "Arbitrary"},
    };
    for (const Case& c : cases) EXPECT_STREQ(SDI::getTraceLevelText(c.mask), c.text);
}

TEST(SDI, MessageHeaderCarriesTheFileHeaderOncePerDay)
{
    const std::regex time("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d \\|");
    // A due file header is a line of its own with time, date, name and level, followed by the
    // normal stamp on the next line.
    const std::regex withFile("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d HDR\\|\\d\\d/\\d\\d/\\d{4} App,Detailed\n"
                              "\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d \\|");
    TestSDI s("App");
    s.setSystemMask(SDI_LEVEL_DETAILED);
    s.createMessageHeader();
    EXPECT_TRUE(std::regex_match(s.header(), withFile)) << s.header();
    // Same day and header already given, so only the stamp is left.
    s.createMessageHeader();
    EXPECT_TRUE(std::regex_match(s.header(), time)) << s.header();
    // Makes the file header due again without a change of day.
    s.setPrintHeader(true);
    s.createMessageHeader();
    EXPECT_TRUE(std::regex_match(s.header(), withFile)) << s.header();

    TestSDI off("App");
    off.setShowTimeEnabled(false);
    off.createMessageHeader();
    EXPECT_EQ(off.header(), "");
    // A call that prints nothing does not use up the file header; it stays due for the next call
    // that can show it.
    EXPECT_TRUE(off.printHeaderDue());
    // show-date alone: only the file header line and the bar
    off.createMessageHeader(0);
    EXPECT_TRUE(std::regex_match(off.header(), std::regex(".* HDR\\|.*\n\\|"))) << off.header();
    // The header is spent now, and with no time to show the result is empty, without a lone bar.
    off.createMessageHeader(0);
    EXPECT_EQ(off.header(), "");
    // The argument decides here, although show-time is still off in the object.
    off.createMessageHeader(SDI_SHOW_TIME);
    EXPECT_TRUE(std::regex_match(off.header(), time));
}

TEST(SDI, FileHeaderIdentityAndSuffix)
{
    TestSDI s("Orvex Plexor");
    s.setSystemMask(SDI_LEVEL_SIGNIFICANT);
    char buf[448];
    s.createFileHeaderNoTimeDate(buf, sizeof buf);
    // Identity fields that are not set vanish together with their commas.
    EXPECT_STREQ(buf, " Orvex Plexor,Significant\n");
    s.setClusterID("C1");
    s.setNodeID("node7");
    s.setVersion("14.0.1");
    s.setIncludeSuffix(true);
    s.createFileHeaderNoTimeDate(buf, sizeof buf);
    // The order is name, cluster, node, level, version, and then the suffix before the line end.
    EXPECT_STREQ(buf, " Orvex Plexor,C1,node7,Significant,14.0.1|*^*^*\n");
    // An empty string and a null both clear a field.
    s.setNodeID("");
    s.setClusterID(nullptr);
    s.createFileHeaderNoTimeDate(buf, sizeof buf);
    EXPECT_STREQ(buf, " Orvex Plexor,Significant,14.0.1|*^*^*\n");
    char small[10];
    // Ten bytes hold nine characters and the terminator, so the rest is cut, line end included.
    s.createFileHeaderNoTimeDate(small, sizeof small);
    EXPECT_STREQ(small, " Orvex Pl");
    s.setName(std::string(200, 'n').c_str());
    // Names are kept to 80 characters.
    EXPECT_EQ(std::string(s.name()).size(), 80u);
}

TEST(SDI, DeviceFilter)
{
    TestSDI s;
    char a[] = "SEP0001", b[] = "SEP0002";
    // The null entry is skipped, so three pointers give a count of 2.
    char* names[] = {a, nullptr, b};
    EXPECT_TRUE(s.setDeviceList(names, 3));
    EXPECT_EQ(s.deviceCount(), 2u);
    EXPECT_TRUE(s.checkDeviceInList("SEP0001"));
    EXPECT_TRUE(s.checkDeviceInList("SEP0002"));
    // Names are compared with regard to case.
    EXPECT_FALSE(s.checkDeviceInList("sep0001"));
    EXPECT_FALSE(s.checkDeviceInList(nullptr));

    std::vector<std::string> many;
    for (int i = 0; i < 150; ++i) many.push_back("D" + std::to_string(i));
    many.push_back(std::string(300, 'x'));
    std::vector<char*> ptrs;
    for (auto& m : many) ptrs.push_back(m.data());
    // After the swap the order is the long name, D1 to D149, D0. The list stops at 100 entries, so
    // it holds the long name and D1 to D99, and D100 is the first one left out.
    std::swap(ptrs[0], ptrs.back());   // the long name comes first
    s.setDeviceList(ptrs.data(), static_cast<unsigned>(ptrs.size()));
    EXPECT_EQ(s.deviceCount(), 100u);
    // 130 characters find the name given with 300, so only a leading part of a long name counts.
    EXPECT_TRUE(s.checkDeviceInList(std::string(130, 'x').c_str()));
    EXPECT_TRUE(s.checkDeviceInList("D99"));
    EXPECT_FALSE(s.checkDeviceInList("D100"));
    s.emptyDeviceList();
    EXPECT_FALSE(s.checkDeviceInList("D1"));
}

TEST(SDIComposite, AddHandsOverSettingsAndGetCountsFromOne)
{
    SDIComposite c("Comp", SDI_LEVEL_SIGNIFICANT);
    // These settings are made before any output is listed, so out can get them only through add().
    c.setShowDateEnabled(false);
    c.setIncludeSuffix(true);
    c.setEnabled(true);
    c.setUserBitmaskEnabled(true);
    c.setSupportNumLines(true);
    c.setTreatSystemLevelAsBitmaskEnabled(true);
    c.setUserMask(0x800);
    // Unlike the flags and the mask, the cluster ID is not passed on by add(); out keeps an empty
    // one.
    c.setClusterID("not copied");
    EXPECT_EQ(c.add(nullptr), nullptr);
    EXPECT_EQ(c.entries(), 0u);
    TestSDI out;
    EXPECT_EQ(c.add(&out), &out);
    EXPECT_STREQ(out.name(), "Comp");
    EXPECT_FALSE(out.showDateEnabled());
    EXPECT_TRUE(out.showIncludeSuffix());
    EXPECT_TRUE(out.enabled());
    EXPECT_TRUE(out.userBitmaskEnabled());
    EXPECT_TRUE(out.numLinesEnabled());
    EXPECT_TRUE(out.treatSystemLevelAsBitmaskEnabled());
    // The constructor level was already widened to 0xF0000 before bitmask mode was switched on,
    // and add() passes the mask on as it stands, with user bit 0x800.
    EXPECT_EQ(out.mask(), 0xF0800u);
    EXPECT_STREQ(out.clusterID(), "");
    // Positions run from 1 to entries(); outside that range get() returns null.
    EXPECT_EQ(c.get(0), nullptr);
    EXPECT_EQ(c.get(1), &out);
    EXPECT_EQ(c.get(2), nullptr);
}

TEST(SDIComposite, SettersAndTracesFanOutInOrder)
{
    SDIComposite c("Comp", 0);
    EXPECT_FALSE(c.trace(SDI_LEVEL_ERROR, "nobody"));
    TestSDI a("a"), b("b");
    c.add(&a);
    c.add(&b);
    // Set after both outputs are listed, so the composite has to forward each of these calls, the
    // cluster ID included.
    c.setClusterID("C");
    c.setTraceLevel(0x7F);
    c.setUserCategory(0x800);
    c.setDeviceNameTrace(true);
    c.setXmlTrace(false);
    c.setCompressionEnabled(true);
    char d[] = "DEV";
    char* names[] = {d};
    c.setDeviceList(names, 1);
    for (TestSDI* s : {&a, &b}) {
        EXPECT_STREQ(s->clusterID(), "C");
        EXPECT_EQ(s->traceLevel(), 0x7Fu);
        EXPECT_EQ(s->userCategory(), 0x800u);
        EXPECT_TRUE(s->deviceNameTrace());
        EXPECT_FALSE(s->xmlTrace());
        EXPECT_TRUE(s->compressionEnabled());
        EXPECT_TRUE(s->checkDeviceInList("DEV"));
    }
    // False means that no output took the line, not that it was lost: both recorded it. Their
    // masks are 0 here, so the fan-out does not filter by them.
    EXPECT_FALSE(c.trace(SDI_LEVEL_ERROR, "line"));
    EXPECT_EQ(a.lines.size(), 1u);
    EXPECT_EQ(b.lines.size(), 1u);
    a.taken = true;   // the first output that takes a line ends the fan-out
    EXPECT_TRUE(c.traceLayer("T", "S", "DEV", SDI_LEVEL_ERROR, "x"));
    EXPECT_EQ(a.lines.back(), "T/DEV:x");
    EXPECT_EQ(b.lines.size(), 1u);

    // The composite takes the value as its own mask, while an output stores it only as its event
    // level and keeps mask 0.
    c.EventLevel(0x7F0800);
    EXPECT_EQ(c.mask(), 0x7F0800u);
    EXPECT_EQ(a.eventLevel(), 0x7F0800u);
    EXPECT_EQ(a.mask(), 0u);

    c.add(&a);   // listed twice
    EXPECT_EQ(c.entries(), 3u);
    // One call removes both listings of a, leaving b alone, so a second call finds nothing and
    // returns null.
    EXPECT_EQ(c.remove(&a), &a);
    EXPECT_EQ(c.entries(), 1u);
    EXPECT_EQ(c.remove(&a), nullptr);
    EXPECT_EQ(c.removeFirst(), &b);
    EXPECT_EQ(c.removeFirst(), nullptr);
}

TEST(SDIComposite, DeletesItsOutputsOnlyWhenAsked)
{
    auto* kept = new TestSDI;
    {
        SDIComposite c("Comp", 0);
        c.add(kept);
    }
    delete kept;   // still alive: the composite did not own it
    SDIComposite* c = new SDIComposite("Comp", 0);
    c->add(new TestSDI);
    c->add(new TestSDI);
    // From here on the composite's destructor deletes the outputs, so they have to come from new
    // and must not be deleted elsewhere.
    c->deleteAllSDIWithSelf(true);
    delete c;   // leak-free under the sanitizer
}

TEST(SDIBase, TraceFunctionDecisions)
{
    // With device-name tracing off, the masks decide. With it on, the device list decides: a
    // listed name passes even with 0x800, which has no level, and an unlisted one fails with a
    // good mask. An empty or null name passes only if nonDevice is set, and then even with mask 0.
    struct Case {
        bool deviceName, nonDevice, userBitmask;
        const char* device;
        SDI_SystemBitType mask;
        bool expected;
    } cases[] = {
        {false, false, false, nullptr, 0x10800, true},
        {false, false, false, nullptr, 0x800, false},
        {false, false, true, nullptr, 0x10001, false},
        {true, false, false, "DEV", 0x800, true},     // the filter alone decides
        {true, false, false, "OTHER", 0x10800, false},
        {true, true, false, "", 0x10800, true},
        {true, true, false, nullptr, 0, true},
        {true, false, false, nullptr, 0x10800, false},
    };
    for (const Case& c : cases) {
        SDIBase b("base", SDI_LEVEL_DETAILED);
        b.setUserMask(0x800);
        b.setEnabled(true);
        b.setDeviceNameTrace(c.deviceName);
        b.setNonDeviceIncld(c.nonDevice);
        b.setUserBitmaskEnabled(c.userBitmask);
        char d[] = "DEV";
        char* names[] = {d};
        b.setDeviceList(names, 1);
        EXPECT_EQ(b.willTraceFunction(c.device, c.mask), c.expected) << (c.device ? c.device : "null") << " " << std::hex << c.mask;
    }
    SDIBase b("base", 0);
    // Refused because the object is not enabled yet.
    EXPECT_FALSE(b.willTraceFunction());
    EXPECT_FALSE(b.willTraceFunction(nullptr, 0x10800));
    b.setEnabled(true);
    // The form with a separate level checks the category and trace level set here, not the mask,
    // which is still 0. Level 0x01 lets SDI_LEVEL_ERROR through but not SDI_LEVEL_DETAILED.
    b.setUserCategory(0x800);
    b.setTraceLevel(0x01);
    EXPECT_TRUE(b.willTraceFunction(nullptr, 0x800, SDI_LEVEL_ERROR));
    EXPECT_FALSE(b.willTraceFunction(nullptr, 0x800, SDI_LEVEL_DETAILED));
    b.setUserBitmaskEnabled(true);
    // With bitmask mode on, category 0x001 shares no bit with 0x800 and is refused although the
    // level fits.
    EXPECT_FALSE(b.willTraceFunction(nullptr, 0x001, SDI_LEVEL_ERROR));
}

TEST(SDIBase, TracesReachEveryOutput)
{
    SDIBase b("base", SDI_LEVEL_DETAILED);
    TestSDI a, c;
    b.add(&a);
    b.add(&c);
    b.setEnabled(true);
    b.tracef(SDI_LEVEL_ERROR, "n=%d", 3);
    b.traceFunction("T", "S", "D", 0x10800, "f%s", "x");
    b.traceString("T2", nullptr, nullptr, 0x10800, "s");
    // A null text is refused before it reaches an output, so both still hold three lines. The cast
    // settles which overload is called.
    EXPECT_FALSE(b.trace(SDI_LEVEL_ERROR, static_cast<const char*>(nullptr)));
    for (TestSDI* s : {&a, &c}) {
        ASSERT_EQ(s->lines.size(), 3u);
        EXPECT_EQ(s->lines[0], "65536:n=3");
        EXPECT_EQ(s->lines[1], "T/D:fx");
        EXPECT_EQ(s->lines[2], "T2/-:s");
    }
    EXPECT_FALSE(b.supportsDirectOutput());
    EXPECT_EQ(b.genLog("x"), 0);
}

TEST(SDIUtility, BoundedCopies)
{
    char buf[8] = "abcdef";
    // Six characters and the terminator take 7 of the 8 bytes, so only the x fits. The result is
    // the number of characters added.
    EXPECT_EQ(SDIUtility::safeStrCat(buf, "xyz", sizeof buf), 1u);
    EXPECT_STREQ(buf, "abcdefx");
    EXPECT_EQ(SDIUtility::safeStrCat(buf, "q", sizeof buf), 0u);
    EXPECT_EQ(SDIUtility::safeStrCat(buf, "", sizeof buf), 0u);
    EXPECT_EQ(SDIUtility::safeStrCat(nullptr, "q", 8), 0u);
    char small[4];
    // The result counts the characters copied without the terminator: 3 in a buffer of 4.
    EXPECT_EQ(SDIUtility::safeStrCpy(small, "abcdef", sizeof small), 3u);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(SDIUtility::safeStrCpy(small, "ab", sizeof small), 2u);
    EXPECT_STREQ(small, "ab");
    EXPECT_EQ(SDIUtility::safeStrCpy(small, "ab", 0), 0u);
}

TEST(SDIGOFSingleton, InstanceIsReplacedAfterExitCleanUp)
{
    SDIBase* first = SDIGOFSingleton<SDIBase>::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SDIGOFSingleton<SDIBase>::instance(), first);
    EXPECT_FALSE(first->enabled());
    auto* installed = new SDIBase("server", SDI_LEVEL_DETAILED);
    // install() swaps the stored pointer but leaves the old object alive, so the test has to
    // delete first itself.
    SDIGOFSingleton<SDIBase>::install(SDI_CIID_APP, installed);
    EXPECT_EQ(SDIGOFSingleton<SDIBase>::instance(), installed);
    delete first;   // replaced without deletion
    // The installed pointer must not be used after this. The next instance() call builds a new
    // object, which is why its name is empty and not "server".
    SDIGOFSingleton<SDIBase>::destroyAll();
    SDIBase* fresh = SDIGOFSingleton<SDIBase>::instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(fresh->name(), "");
}

TEST(SDILogEvent, RecordsGoToLocal7AsData)
{
    struct Observer : SDILogEventObserver {
        std::vector<std::pair<int, std::string>> seen;
        void logged(_SDILogEventSeverity_ s, const char* text) override { seen.emplace_back(s, text); }
    } observer;
    SDILogEvent::setObserver(&observer);
    // The argument itself looks like a format. It has to come out as plain text, not be
    // interpreted a second time.
    SDILogEvent::LogEvent(SDILog_Warning, "value %s", "%n%s");
    SDILogEvent::LogEvent(SDILog_Error, "%s", std::string(400, 'z').c_str());
    // The observer is a local object, so the static pointer to it is cleared before the checks,
    // which may leave the test early.
    SDILogEvent::setObserver(nullptr);
    ASSERT_EQ(observer.seen.size(), 2u);
    EXPECT_EQ(observer.seen[0].first, SDILog_Warning);
    EXPECT_EQ(observer.seen[0].second, "value %n%s");
    // 400 characters are cut to 254.
    EXPECT_EQ(observer.seen[1].second.size(), 254u);
    EXPECT_EQ(SDILogEvent::instance().facility(), LOG_LOCAL7);
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    // The source name is the program's file name up to its first dot, or all of it if there is
    // none.
    EXPECT_EQ(SDILogEvent::instance().sourceName(), exe.substr(0, exe.find('.')));
}

// The same program started from a folder whose path is longer than any
// fixed buffer names itself by its own file name.
TEST(SDILogEvent, TheSourceNameIsTheProgramsNameUnderAPathOfAnyLength)
{
    namespace fs = std::filesystem;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    // Two folder names of 120 characters push the path over 255 while each single name stays
    // within the usual limit of file systems. The process ID keeps runs at the same time apart.
    const fs::path deep = self.parent_path() / ("source-name-" + std::to_string(getpid())) / std::string(120, 'd') /
                          std::string(120, 'e');
    fs::create_directories(deep);
    const fs::path copy = deep / self.filename();
    std::error_code linked;
    // A symbolic link would not do, since /proc/self/exe would lead back to the short path. A hard
    // link saves copying the binary; where it fails, the file is copied.
    fs::create_hard_link(self, copy, linked);
    if (linked) fs::copy_file(self, copy);
    ASSERT_GT(copy.string().size(), 255u);
    plexor::test::SpawnSpec spec;
    spec.program = copy.string();
    // The child runs only the test that compares the source name with its own path. Without the
    // filter it would reach this test too and start further children.
    spec.args = {"--gtest_filter=SDILogEvent.RecordsGoToLocal7AsData"};
    spec.output = (deep / "output.txt").string();
    spec.outputStderr = true;
    const pid_t child = plexor::test::spawnProcess(spec);
    ASSERT_GT(child, 0);
    int status = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    pid_t done = 0;
    // waitpid() returns 0 while the child runs, so this polls every 20 ms for at most 120 seconds.
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        kill(child, SIGKILL);
        // Collects the killed child so that no zombie is left. done stays 0, which later marks the
        // timeout.
        waitpid(child, &status, 0);
    }
    std::ifstream output(spec.output);
    const std::string text((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    // The output is already in memory. The folder goes before the ASSERT below, which would return
    // and leave it behind.
    fs::remove_all(self.parent_path() / ("source-name-" + std::to_string(getpid())));
    ASSERT_NE(done, 0) << "the program under the long path did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
}
