/*
 * Drives SDIFile on real files under a temporary root and checks numbering, rolling, purging, line
 * layout, trace decisions and refused paths. sink() builds an enabled SDIFile; its trace calls
 * write files such as app00000001.txt, and app~num.bin records the next number, the file count and
 * the size limit. That record outlasts the object, so a later SDIFile continues from it if its
 * settings match and purges the numbered files if they differ. Tests read the results back through
 * file(), index() and record(). The last test checks splitpathSDI() on strings alone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "SDITrace/SDIFile.h"
#include "SDITrace/SDILogEvent.h"
#include "TempRoot.h"

namespace fs = std::filesystem;

namespace {

// Listens to the event log for as long as it lives. The destructor clears the static pointer
// before the vector goes away, so no later event can reach a dead object.
struct LogCapture : SDILogEventObserver {
    std::vector<std::string> seen;
    LogCapture() { SDILogEvent::setObserver(this); }
    ~LogCapture() override { SDILogEvent::setObserver(nullptr); }
    void logged(_SDILogEventSeverity_, const char* text) override { seen.push_back(text); }
};

class SdiFile : public TempRoot {
protected:
    // A sink on /trace/app.txt under the root, enabled for every level.
    std::unique_ptr<SDIFile> sink(unsigned files, unsigned sizeMB = 10, const char* name = "/trace/app.txt")
    {
        auto f = std::make_unique<SDIFile>(name, "App", SDI_LEVEL_DETAILED);
        f->setTraceLevel(0x7F);
        f->setEnabled(true);
        // This call alone can purge old files and rewrite the index, before any line is traced.
        // The 0 stands for no line limit.
        f->SetRollingFile(files, 0, sizeMB);
        return f;
    }
    std::string file(unsigned n) const
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%08u", n);
        return at("/trace/app") + buf + ".txt";
    }
    std::string index() const { return read(at("/trace/app~num.bin")); }
    static std::string record(unsigned next, unsigned files, unsigned size)
    {
        // Three numbers of 16 digits with a blank between them, 50 characters in all. The tests
        // compare the whole index with this text.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%016u %016u %016u", next, files, size);
        return buf;
    }
};

}  // namespace

TEST_F(SdiFile, FirstFileAndIndexWithoutAnIndexBefore)
{
    // The index holds the number to use next, not the one in use. After file 1 of 5 that is 2;
    // with a single file it wraps to 1 again.
    struct Case { unsigned files, next; } cases[] = {{5, 2}, {1, 1}};
    for (const Case& c : cases) {
        fs::remove_all(at("/trace"));
        auto f = sink(c.files);
        f->trace(SDI_LEVEL_ERROR, "hello");
        EXPECT_TRUE(exists(file(1))) << c.files;
        EXPECT_EQ(index(), record(c.next, c.files, 10)) << c.files;
        std::vector<std::string> b = body(read(file(1)));
        ASSERT_EQ(b.size(), 1u);
        // The stamp is 12 characters of time, a blank and a bar, 14 in all, which is why other
        // tests cut lines with substr(14).
        EXPECT_TRUE(std::regex_match(b[0], std::regex("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\|hello"))) << b[0];
        EXPECT_NE(read(file(1)).find(" HDR|"), std::string::npos);
    }
    // the trace folder is made private
    struct stat st;
    ASSERT_EQ(stat(at("/trace").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

TEST_F(SdiFile, RotationWrapsAndRestartContinuesTheNumbering)
{
    {
        auto f = sink(3);
        f->trace(SDI_LEVEL_ERROR, "one");
        f->RollFile();
        f->trace(SDI_LEVEL_ERROR, "two");
        f->RollFile();
        f->trace(SDI_LEVEL_ERROR, "three");
        // File 3 of 3 is in use, so the next number has already wrapped to 1.
        EXPECT_EQ(index(), record(1, 3, 10));
        f->RollFile();
        f->trace(SDI_LEVEL_ERROR, "again");
        EXPECT_EQ(body(read(file(1))).back().substr(14), "again");
        EXPECT_EQ(body(read(file(1))).size(), 1u);   // recreated, not appended
        EXPECT_EQ(body(read(file(3))).back().substr(14), "three");
    }
    // File 5 is next, and 9 and 10 match the sink built below. Any other settings would purge the
    // four old files instead of continuing after them.
    write(at("/trace/app~num.bin"), record(5, 9, 10));
    for (unsigned n = 1; n <= 4; ++n) write(file(n), "old\n");
    auto f = sink(9);
    f->trace(SDI_LEVEL_ERROR, "after restart");
    EXPECT_EQ(body(read(file(5))).back().substr(14), "after restart");
    for (unsigned n = 1; n <= 4; ++n) EXPECT_EQ(read(file(n)), "old\n");
    EXPECT_EQ(index(), record(6, 9, 10));
}

TEST_F(SdiFile, ChangedSettingsPurgeOnlyOwnFiles)
{
    auto f = sink(5);
    for (int i = 0; i < 3; ++i) {
        f->trace(SDI_LEVEL_ERROR, "x");
        f->RollFile();
    }
    f->trace(SDI_LEVEL_ERROR, "current");   // file 4 is open
    ASSERT_TRUE(exists(file(4)));
    // Each of these misses the pattern of the sink's own files in one way: no number, another
    // extension, another stem. The link further down has a fitting name but is not a regular file.
    write(at("/trace/app-notes.txt"), "keep");
    write(at("/trace/app00000007.log"), "keep");
    write(at("/trace/other00000001.txt"), "keep");
    write(at("/outside/victim.txt"), "keep");
    fs::create_symlink(at("/outside/victim.txt"), at("/trace/app00000009.txt"));

    // The count changes from 5 to 4, so the numbered files are purged. The open file 4 is kept
    // under number 1, and the index says 2 is next.
    f->SetRollingFile(4, 0, 10);
    EXPECT_FALSE(exists(file(2)));
    EXPECT_FALSE(exists(file(3)));
    EXPECT_FALSE(exists(file(4)));
    EXPECT_TRUE(exists(file(1)));   // the open file moved here
    EXPECT_EQ(read(at("/trace/app-notes.txt")), "keep");
    EXPECT_EQ(read(at("/trace/app00000007.log")), "keep");
    EXPECT_EQ(read(at("/trace/other00000001.txt")), "keep");
    EXPECT_EQ(read(at("/outside/victim.txt")), "keep");
    EXPECT_TRUE(exists(at("/trace/app00000009.txt")));   // a link is not ours to delete
    EXPECT_EQ(index(), record(2, 4, 10));
    // The sink goes on writing to the moved file, with no new file opened.
    f->trace(SDI_LEVEL_ERROR, "still writing");
    EXPECT_EQ(body(read(file(1))).back().substr(14), "still writing");

    // at start-up with no file open, every numbered file goes
    f.reset();
    auto g = std::make_unique<SDIFile>("/trace/app.txt", "App", SDI_LEVEL_DETAILED);
    // A new size limit alone, 20 instead of 10, also counts as a change. No file is open this
    // time, so nothing is kept and the next number is 1.
    g->SetRollingFile(4, 0, 20);
    EXPECT_FALSE(exists(file(1)));
    EXPECT_EQ(index(), record(1, 4, 20));
}

TEST_F(SdiFile, RollingBySizeAndByLines)
{
    {
        auto f = sink(10, 0);   // 0 MB: every line in a file of its own
        for (int i = 0; i < 3; ++i) f->trace(SDI_LEVEL_ERROR, "line");
        for (unsigned n = 1; n <= 3; ++n) EXPECT_EQ(body(read(file(n))).size(), 1u) << n;
        // The next file is made when a line needs it, not as soon as the last one is full.
        EXPECT_FALSE(exists(file(4)));
    }
    fs::remove_all(at("/trace"));
    {
        auto f = sink(10, 4096);   // no size limit
        for (int i = 0; i < 3; ++i) f->trace(SDI_LEVEL_ERROR, "line");
        EXPECT_EQ(body(read(file(1))).size(), 3u);
    }
    fs::remove_all(at("/trace"));
    auto f = std::make_unique<SDIFile>("/trace/app.txt", "App", SDI_LEVEL_DETAILED);
    f->setTraceLevel(0x7F);
    f->setEnabled(true);
    f->setSupportNumLines(true);
    f->SetRollingFile(10, 3, 10);
    // Seven lines with a limit of 3 fill files 1 and 2 and leave one line in file 3.
    for (int i = 0; i < 7; ++i) f->trace(SDI_LEVEL_ERROR, "line");
    EXPECT_EQ(body(read(file(1))).size(), 3u);
    EXPECT_EQ(body(read(file(2))).size(), 3u);
    EXPECT_EQ(body(read(file(3))).size(), 1u);
}

TEST_F(SdiFile, LineSuffixes)
{
    auto f = sink(3);
    f->setIncludeSuffix(true);
    // The suffix has three fields joined by ^, with the device last. A null or an empty string is
    // written as *, so this line ends in |*^*^D.
    f->traceLayer(nullptr, nullptr, "D", SDI_LEVEL_ERROR, "layer");
    f->traceLayer("T", "S", "", SDI_LEVEL_ERROR, "full");
    f->trace(SDI_LEVEL_ERROR, "plain");
    char key[] = "k", value[] = "v";
    f->mapTrace("T", nullptr, key, value);
    f->setIncludeSuffix(false);
    f->mapTrace("T", "D", key, value);
    f->traceLayer(std::string(300, 't').c_str(), nullptr, nullptr, SDI_LEVEL_ERROR, "cut");
    std::vector<std::string> b = body(read(file(1)));
    ASSERT_EQ(b.size(), 6u);
    EXPECT_EQ(b[0].substr(14), "layer|*^*^D");
    EXPECT_EQ(b[1].substr(14), "full|T^S^*");
    EXPECT_EQ(b[2].substr(14), "plain|*^*^*");
    EXPECT_EQ(b[3].substr(14), "<MN::k><MV::v>|T^*^*");
    // With the suffix off, the map call leaves just the 14 characters of the stamp.
    EXPECT_EQ(b[4].size(), 14u);
    EXPECT_EQ(b[5].substr(14), "cut");
}

TEST_F(SdiFile, DecisionsUseLevelsDevicesAndCategories)
{
    auto f = sink(3);
    f->setTraceLevel(0x01);   // Error only
    EXPECT_TRUE(f->willTrace(SDI_LEVEL_ERROR));
    EXPECT_FALSE(f->willTrace(SDI_LEVEL_DETAILED));
    // From here the category counts as well: 0x800 and 0xFFFF share a bit with the one set below,
    // 0x001 does not.
    f->setDeviceTypeTrace(true);
    f->setUserCategory(0x800);
    EXPECT_TRUE(f->willTraceLayer(nullptr, 0x800, 1));
    EXPECT_TRUE(f->willTraceLayer(nullptr, 0xFFFF, 1));
    EXPECT_FALSE(f->willTraceLayer(nullptr, 0x001, 1));
    // Adds the device list to the check, so a fitting category no longer helps SEP2 or a null
    // device.
    f->setDeviceNameTrace(true);
    char d[] = "SEP1";
    char* names[] = {d};
    f->setDeviceList(names, 1);
    EXPECT_TRUE(f->willTraceLayer("SEP1", 0x800, 1));
    EXPECT_FALSE(f->willTraceLayer("SEP2", 0x800, 1));
    EXPECT_FALSE(f->willTraceLayer(nullptr, 0x800, 1));
    // Lets lines without a device past the list; switching the sink off below still overrides
    // everything.
    f->setNonDeviceIncld(true);
    EXPECT_TRUE(f->willTraceLayer("", 0x800, 1));
    f->setEnabled(false);
    EXPECT_FALSE(f->willTraceLayer("SEP1", 0x800, 1));
}

TEST_F(SdiFile, BadNamesOpenNothing)
{
    LogCapture log;
    auto f = sink(3, 10, "/trace/noextension");
    f->trace(SDI_LEVEL_ERROR, "lost");
    // The name has no dot to split at. The failure is reported in the event log, trailing line end
    // included, and the folder is not created.
    EXPECT_NE(std::find(log.seen.begin(), log.seen.end(), "GetNewFileName-pdest = strrchr\n"), log.seen.end());
    EXPECT_FALSE(exists(at("/trace")));

    // This path climbs above the root. Both places it could end up in are checked, inside the root
    // and beside it.
    auto g = sink(3, 10, "/trace/../../escape.txt");
    g->trace(SDI_LEVEL_ERROR, "lost");
    EXPECT_STREQ(g->FileName(), "");
    EXPECT_FALSE(exists(at("/escape.txt")));
    EXPECT_FALSE(exists(fs::path(root).parent_path().string() + "/escape.txt"));

    auto h = sink(3, 10, "relative/app.txt");
    h->trace(SDI_LEVEL_ERROR, "lost");
    // Looked up from the working directory, which is where a relative name would have landed.
    EXPECT_FALSE(exists("relative"));
}

TEST_F(SdiFile, LinksAreNotFollowed)
{
    fs::create_directories(at("/trace"));
    write(at("/outside/target.txt"), "keep");
    // The index name is taken by a link. The sink must neither write through it nor go on without
    // an index, so file 1 does not appear either.
    fs::create_symlink(at("/outside/target.txt"), at("/trace/app~num.bin"));
    auto f = sink(3);
    f->trace(SDI_LEVEL_ERROR, "x");
    EXPECT_EQ(read(at("/outside/target.txt")), "keep");
    EXPECT_FALSE(exists(file(1)));

    // a linked folder below the root is not taken as a trace folder
    fs::create_directories(at("/real"));
    fs::create_symlink(at("/real"), at("/linked"));
    // The link is in the middle of the path. Creating sub through it would put the folder into
    // /real, which the check rules out.
    auto g = sink(3, 10, "/linked/sub/app.txt");
    g->trace(SDI_LEVEL_ERROR, "x");
    EXPECT_FALSE(exists(at("/real/sub")));
}

TEST_F(SdiFile, RamfsPathHoldsTheLiveFiles)
{
    fs::create_directories(at("/ramfs"));
    write(at("/trace/app00000002.txt.gz"), "old");
    write(at("/trace/app00000003.txt"), "old");
    auto f = std::make_unique<SDIFile>("/trace/app.txt", "App", SDI_LEVEL_DETAILED);
    f->setTraceLevel(0x7F);
    f->setEnabled(true);
    f->FinalPath("/ramfs/live.txt");
    // This record differs from the settings 3 and 10 below, so SetRollingFile() purges. The purge
    // reaches the old files in /trace, the .gz one included, although the live files and their
    // index are in /ramfs.
    write(at("/ramfs/live~num.bin"), record(1, 1, 1));
    f->SetRollingFile(3, 0, 10);
    EXPECT_FALSE(exists(at("/trace/app00000002.txt.gz")));
    EXPECT_FALSE(exists(at("/trace/app00000003.txt")));
    f->trace(SDI_LEVEL_ERROR, "live");
    EXPECT_EQ(body(read(at("/ramfs/live00000001.txt"))).back().substr(14), "live");
    EXPECT_TRUE(exists(at("/ramfs/live~num.bin")));
}

TEST_F(SdiFile, SingleFileWithoutRolling)
{
    // A count of 0 turns numbering off: both lines go to app.txt itself, one after the other.
    auto f = sink(0);
    f->trace(SDI_LEVEL_ERROR, "a");
    f->trace(SDI_LEVEL_ERROR, "b");
    std::vector<std::string> b = body(read(at("/trace/app.txt")));
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1].substr(14), "b");
}

TEST_F(SdiFile, DirectEntryPointsStampThePlaceholder)
{
    auto f = sink(3);
    fastGettimeofday clock(true);
    // The 14 leading blanks are room for the time stamp and its bar. The length passed leaves out
    // the terminator, which must not reach the file.
    char line[] = "              direct|*^*^*\n";
    f->prefabricated_trace(line, sizeof line - 1, clock);
    // This form needs 24 blanks, since its stamp also has the date: 10 for the date, a blank, 12
    // for the time and the bar.
    char ct[] = "                        genlog\n";
    f->prefabricated_CT_trace(ct, sizeof ct - 1, clock);
    // Written as it is, without a stamp.
    f->write_stampedTagedContent("raw\n", 4, clock, true);
    std::vector<std::string> all = lines(read(file(1)));
    // Three calls give four lines, because the file header comes first.
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(std::regex_match(all[0], std::regex("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} HDR\\|\\d\\d/\\d\\d/\\d{4} App,Detailed")))
        << all[0];
    EXPECT_TRUE(std::regex_match(all[1], std::regex("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\|direct\\|\\*\\^\\*\\^\\*")));
    EXPECT_TRUE(std::regex_match(all[2], std::regex("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\|genlog")))
        << all[2];
    EXPECT_EQ(all[3], "raw");
    // With show-time off the placeholder is left out, not written as blanks.
    f->setShowTimeEnabled(false);
    char unstamped[] = "              plain\n";
    f->prefabricated_trace(unstamped, sizeof unstamped - 1, clock);
    EXPECT_EQ(lines(read(file(1))).back(), "plain");
}

TEST(SdiFilePath, SplitPath)
{
    // The directory keeps its last slash and the extension its dot. Only the last dot of the file
    // name counts, so y.tar.gz splits into y.tar and .gz, and the dot in /a.b/ starts no
    // extension. Parts that are absent come back as empty strings.
    struct Case { const char* path; const char *drive, *dir, *name, *ext; } cases[] = {
        {"/trace/app.txt", "", "/trace/", "app", ".txt"},
        {"app.txt", "", "", "app", ".txt"},
        {"/a.b/app", "", "/a.b/", "app", ""},
        {"C:/x/y.tar.gz", "C:", "/x/", "y.tar", ".gz"},
        {"/dir/", "", "/dir/", "", ""},
    };
    for (const Case& c : cases) {
        char drive[SDI_PATH_SIZE], dir[SDI_PATH_SIZE], name[SDI_PATH_SIZE], ext[SDI_PATH_SIZE];
        splitpathSDI(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
}
