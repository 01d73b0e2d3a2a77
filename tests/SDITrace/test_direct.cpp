/*
 * Drives SDIBaseFileDirect with real SDIFile sinks and reads the files they write under the
 * temporary root. The static line builders are checked first on plain buffers, then whole lines
 * through a sink, and last the replacement of a sink while others still use it. Sinks reach the
 * object through add() and are seen again through fileSink(), whose shared pointer lets a writer
 * outlast a replacement.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "SDITrace/SDIBaseFileDirect.h"
#include "TempRoot.h"

namespace {

class Direct : public TempRoot {
protected:
    // Returns a raw pointer that each test passes straight to add(); from then on the sink is held
    // through shared pointers, so no test deletes it.
    SDIFile* newSink(const char* name)
    {
        auto* f = new SDIFile(name, "App", SDI_LEVEL_DETAILED);
        f->setTraceLevel(0x7F);
        f->SetRollingFile(3, 0, 10);
        return f;
    }
};

}  // namespace

TEST_F(Direct, NothingHappensWithoutAFileSink)
{
    // Enabled, yet without a sink: the calls report failure, so a caller can tell that the line
    // went nowhere.
    SDIBaseFileDirect d("Orvex Plexor", SDI_LEVEL_DETAILED);
    d.setEnabled(true);
    EXPECT_FALSE(d.tracef(SDI_LEVEL_ERROR, "x"));
    EXPECT_FALSE(d.trace(SDI_LEVEL_ERROR, "x"));
    EXPECT_FALSE(d.traceLayer("T", "S", "D", SDI_LEVEL_ERROR, "x"));
    EXPECT_EQ(d.genLog("x"), 0);
    EXPECT_FALSE(d.mapTrace(nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(d.write_stampedTagedContent("x", 1, true));
    EXPECT_TRUE(d.supportsDirectOutput());
}

TEST_F(Direct, LineBuilders)
{
    // Each line starts with 14 blanks, the width of a stamp such as "12:34:56.789 |", so the time
    // can be filled in without moving the text. A null or empty suffix field becomes '*'.
    char buf[64];
    struct Case { bool suffix; const char *tag, *second, *device, *text, *expected; } cases[] = {
        {true, nullptr, nullptr, nullptr, "t", "              t|*^*^*\n"},
        {false, "T", "S", "D", "t", "              t\n"},
        {true, "T", "", "D", "t", "              t|T^*^D\n"},
    };
    for (const Case& c : cases) {
        unsigned n = SDIBaseFileDirect::traceLayer_toBuf(buf, sizeof buf, c.suffix, c.tag, c.second, c.device, c.text);
        EXPECT_STREQ(buf, c.expected);
        EXPECT_EQ(n, std::strlen(c.expected));
    }
    unsigned n = SDIBaseFileDirect::trace_toBuf(buf, sizeof buf, true, "plain");
    EXPECT_STREQ(buf, "              plain|*^*^*\n");
    // 14 blanks, 5 letters, 6 suffix characters and the newline make 26; the terminating null is
    // not counted.
    EXPECT_EQ(n, 26u);
    SDIBaseFileDirect::mapTrace_toBuf(buf, sizeof buf, true, "T", nullptr, "k", nullptr);
    EXPECT_STREQ(buf, "              <MN::k><MV::>|T^*^*\n");
    // With the suffix off the name and value vanish too, leaving only the blanks and the newline.
    SDIBaseFileDirect::mapTrace_toBuf(buf, sizeof buf, false, "T", "D", "k", "v");
    EXPECT_STREQ(buf, "              \n");

    // Filled with '#' so that a null in the last place can only come from the builder: overlong
    // text is cut to the buffer and still terminated.
    std::vector<char> line(SDI_DIRECT_LINE_SIZE, '#');
    std::string big(6000, 'a');
    n = SDIBaseFileDirect::trace_toBuf(line.data(), SDI_DIRECT_LINE_SIZE, true, big.c_str());
    EXPECT_EQ(line.back(), '\0');
    EXPECT_EQ(n, SDI_DIRECT_LINE_SIZE - 1);
}

TEST_F(Direct, LinesGoThroughTheFileSink)
{
    SDIBaseFileDirect d("Orvex Plexor", SDI_LEVEL_DETAILED);
    d.setEnabled(true);
    d.setIncludeSuffix(true);
    SDIFile* f = newSink("/trace/cti.txt");
    EXPECT_EQ(d.add(f), f);
    EXPECT_TRUE(f->enabled());   // the composite handed its settings over
    // 5000000000 does not fit in 32 bits, so a long narrowed on its way to the file would show
    // here.
    d.tracef(SDI_LEVEL_ERROR, "n=%ld", 5000000000L);
    d.traceLayer("T", nullptr, "SEP1", SDI_LEVEL_ERROR, "layer");
    d.traceString("T", "S", nullptr, 0x10800, "string");
    d.trace(SDI_LEVEL_DETAILED, "plain");
    d.genLogf("gen %d", 7);
    std::vector<std::string> b = body(read(at("/trace/cti00000001.txt")));
    ASSERT_EQ(b.size(), 5u);
    EXPECT_TRUE(std::regex_match(b[0], std::regex("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} \\|n=5000000000\\|\\*\\^\\*\\^\\*")))
        << b[0];
    // Skips the 14 characters of the stamp, whose time changes from run to run.
    EXPECT_EQ(b[1].substr(14), "layer|T^*^SEP1");
    EXPECT_EQ(b[2].substr(14), "string|T^S^*");
    EXPECT_EQ(b[3].substr(14), "plain|*^*^*");
    EXPECT_TRUE(std::regex_match(b[4], std::regex("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\|gen 7"))) << b[4];

    // the sink's decision counts
    f->setTraceLevel(0x01);
    d.tracef(SDI_LEVEL_DETAILED, "dropped");
    EXPECT_EQ(body(read(at("/trace/cti00000001.txt"))).size(), 5u);
}

TEST_F(Direct, ReplacedSinkLivesWhileAWriterHoldsIt)
{
    SDIBaseFileDirect d("Orvex Plexor", SDI_LEVEL_DETAILED);
    d.setEnabled(true);
    d.add(newSink("/trace/first.txt"));
    std::shared_ptr<SDIFile> held = d.fileSink();   // a thread in the middle of a write
    // Watches the first sink without owning it: it must survive add() while held exists and expire
    // once held is reset, which shows that the composite kept no reference of its own.
    std::weak_ptr<SDIFile> watch = held;
    d.tracef(SDI_LEVEL_ERROR, "to first");

    SDIFile* second = newSink("/trace/second.txt");
    d.add(second);
    EXPECT_EQ(d.fileSink().get(), second);
    EXPECT_EQ(d.entries(), 1u);   // the old sink left the composite
    EXPECT_FALSE(watch.expired());
    // the old sink is closed for good: a late line is dropped, no file reopened
    held->trace(SDI_LEVEL_ERROR, "late");
    EXPECT_EQ(body(read(at("/trace/first00000001.txt"))).size(), 1u);
    EXPECT_FALSE(exists(at("/trace/first00000002.txt")));
    held.reset();
    EXPECT_TRUE(watch.expired());

    d.tracef(SDI_LEVEL_ERROR, "to second");
    EXPECT_EQ(body(read(at("/trace/second00000001.txt"))).size(), 1u);
    // The removed sink is not handed back, and with fileSink() empty the next line has no
    // destination.
    EXPECT_EQ(d.remove(second), nullptr);
    EXPECT_EQ(d.fileSink(), nullptr);
    EXPECT_FALSE(d.tracef(SDI_LEVEL_ERROR, "nowhere"));
}

// Four threads write 800 lines while the sink is swapped five times between two paths. Which file
// gets which line depends on timing, so no lines are counted; the test asks that all threads
// finish and one sink remains.
TEST_F(Direct, ConcurrentWritersAndAReplacement)
{
    SDIBaseFileDirect d("Orvex Plexor", SDI_LEVEL_DETAILED);
    d.setEnabled(true);
    d.add(newSink("/trace/a.txt"));
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([&d, t] {
            // d is captured by reference, so the threads must be joined before it goes out of
            // scope; t is copied because the loop changes it.
            for (int i = 0; i < 200; ++i) d.tracef(SDI_LEVEL_ERROR, "t%d i%d", t, i);
        });
    for (int r = 0; r < 5; ++r) d.add(newSink(r % 2 ? "/trace/a.txt" : "/trace/b.txt"));
    for (auto& w : writers) w.join();
    d.tracef(SDI_LEVEL_ERROR, "last");
    EXPECT_EQ(d.entries(), 1u);
}
