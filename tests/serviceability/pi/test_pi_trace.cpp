// The counter library's trace: routing through the registry and the
// library's own trace file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "PiTestSupport.h"
#include "serviceability/pi/pbase/FileTrace.h"
#include "serviceability/pi/pbase/PITrace.h"

using namespace pitest;

namespace {

// Runs body in a child process, whose registry starts empty, and returns
// what it reports.
std::string inFreshProcess(std::function<std::string()> body)
{
    // The body runs once, before the first request, and its text is kept for the answer. An answer
    // is a single line, so a newline travels as a backslash and an 'n', and expected texts must be
    // written that way.
    Child child([body]() -> Child::Handler {
        std::string result;
        for (char c : body()) result += c == '\n' ? std::string("\\n") : std::string(1, c);
        return [result](const std::string&) { return result; };
    });
    return child.ask("result");
}

// Runs f on a thread of its own (bound to no registry entry unless f binds it).
void onThread(const std::function<void()>& f)
{
    std::thread t(f);
    // Joining here keeps the locals that f captured by reference alive for as long as the thread
    // uses them.
    t.join();
}

std::string seen(RecordingTrace& t) { return std::to_string(t.count()); }

// The registry is one object for the process, so each row runs in a child of its own and leaves no
// entries for the next. Bodies return counts side by side: "00 11" means none for a and b first,
// then one each.
TEST(CounterTrace, RoutingFollowsTheRegistryAndTheThreadBinding)
{
    struct Case {
        const char* what;
        std::function<std::string()> body;
        const char* expected;
    } cases[] = {
        {"one category reaches its object from any thread",
         [] {
             RecordingTrace a;
             CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"A", &a, true);
             onThread([] {
                 PI_TRACE(PI_TRACE_LEVEL_ERROR, "narrow");
                 PI_TRACE(PI_TRACE_LEVEL_ERROR, L"wide");
             });
             return seen(a);
         },
         "2"},
        {"two categories: a thread bound to neither reaches none, bound threads their own",
         [] {
             RecordingTrace a, b;
             CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"A", &a, true);
             // Registering binds the calling thread to the entry. B is added from another thread
             // so that the main thread stays bound to A.
             onThread([&] { CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"B", &b, true); });
             onThread([] {
                 PI_TRACE(PI_TRACE_LEVEL_ERROR, "narrow");
                 PI_TRACE(PI_TRACE_LEVEL_ERROR, L"wide");
             });
             std::string r = seen(a) + seen(b);
             PI_TRACE(PI_TRACE_LEVEL_ERROR, "main");
             onThread([] {
                 // Binds this thread to B by name, without registering anything; its line then
                 // counts for b, while the one from the main thread counts for a.
                 CPITraceBase::instance().UpdateITraceObjWithCurrentTid(L"B");
                 PI_TRACE(PI_TRACE_LEVEL_ERROR, L"bound to B");
             });
             return r + " " + seen(a) + seen(b);
         },
         "00 11"},
        {"after a reader registers, narrow lines go to it and wide ones follow the thread",
         [] {
             RecordingTrace a, b, reader;
             CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"A", &a, true);
             onThread([&] { CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"B", &b, true); });
             // The last argument marks this entry as a reader's. Both narrow lines now reach it
             // whatever thread sends them, the wide line from the main thread reaches a, and the
             // wide line from the free thread reaches nobody: 1, 0 and 2.
             onThread([&] { CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"R", &reader, false); });
             PI_TRACE(PI_TRACE_LEVEL_ERROR, "narrow from A's thread");
             onThread([] { PI_TRACE(PI_TRACE_LEVEL_ERROR, "narrow from a free thread"); });
             PI_TRACE(PI_TRACE_LEVEL_ERROR, L"wide from A's thread");
             onThread([] { PI_TRACE(PI_TRACE_LEVEL_ERROR, L"wide from a free thread"); });
             return seen(a) + seen(b) + seen(reader);
         },
         "102"},
        {"detailed lines are dropped unless asked for",
         [] {
             RecordingTrace a;
             CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"A", &a, true);
             // 0x400000 is the first level that counts as detailed; 0x3FFFFF, one below, still
             // passes. The count is 1 before the switch and 2 after it.
             PI_TRACE(0x400000, "dropped");
             PI_TRACE(0x3FFFFF, "kept");
             PI_TRACE(0x400000, L"dropped");
             std::string r = seen(a);
             CPITraceBase::instance().setDetailedTrace(true);
             PI_TRACE(0x400000, "kept");
             return r + seen(a);
         },
         "12"},
        {"a long line is cut to 1,023 characters",
         [] {
             RecordingTrace a;
             CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"A", &a, true);
             const std::string longText(2000, 'x');
             PI_TRACE(PI_TRACE_LEVEL_ERROR, "%s", longText.c_str());
             const std::wstring longWide(2000, L'y');
             PI_TRACE(PI_TRACE_LEVEL_ERROR, L"%ls", longWide.c_str());
             // A recorded line has six characters in front of the text, so 6 is taken off the
             // length and substr() starts at 6.
             return std::to_string(a.lines.at(0).size() - 6) + " " + std::to_string(a.lines.at(1).size() - 6) + " " +
                    a.lines.at(1).substr(6, 3);
         },
         "1023 1023 yyy"},
        {"a name registered twice keeps one entry and one lock",
         [] {
             RecordingTrace a, b;
             auto& r = CPITraceBase::instance();
             r.AddITraceObjWithAsssociatedName(L"A", &a, true);
             std::recursive_mutex* first = nullptr;
             std::recursive_mutex* second = nullptr;
             r.GetITraceObjMutexWithAsssociatedName(L"A", first);
             r.AddITraceObjWithAsssociatedName(L"A", &b, true);
             r.GetITraceObjMutexWithAsssociatedName(L"A", second);
             // The second registration replaced the object but not the entry or its lock, so the
             // line reaches b alone.
             PI_TRACE(PI_TRACE_LEVEL_ERROR, "to b");
             return std::to_string(r.count()) + (first == second && first != nullptr ? " same" : " other") + " " +
                    seen(a) + seen(b);
         },
         "1 same 01"},
        {"removing the default entry leaves no default",
         [] {
             RecordingTrace a, b;
             auto& r = CPITraceBase::instance();
             r.AddITraceObjWithAsssociatedName(L"A", &a, true);
             r.AddITraceObjWithAsssociatedName(L"B", &b, true);
             std::string before = r.defaultTrace() == &a ? "a" : "?";
             // The first removal answers 0 and the second -1, since the name is gone by then. A
             // was the default as the first entry, and B does not move up into its place.
             const int removed = r.RemoveITraceObjWithAsssociatedName(L"A");
             const int missing = r.RemoveITraceObjWithAsssociatedName(L"A");
             return before + std::to_string(removed) + std::to_string(missing) +
                    (r.defaultTrace() == nullptr ? " none" : " some") + " " + std::to_string(r.count());
         },
         "a0-1 none 1"},
        {"a destroyed object leaves every entry that held it",
         [] {
             auto& r = CPITraceBase::instance();
             RecordingTrace y, z;
             r.AddITraceObjWithAsssociatedName(L"Y", &y, true);
             r.AddITraceObjWithAsssociatedName(L"Z", &z, true);
             std::string result;
             // The shared object is registered on a separate thread, so that Y and Z keep their
             // own bindings and would show a stray line.
             onThread([&] {
                 {
                     RecordingTrace shared;
                     for (const wchar_t* name : {L"A", L"B", L"C"}) r.AddITraceObjWithAsssociatedName(name, &shared, true);
                 }
                 // Of the five entries only Y and Z are left, and each lookup of A, B and C
                 // answers -1.
                 result = std::to_string(r.count());
                 for (const wchar_t* name : {L"A", L"B", L"C"}) {
                     int tid = 0;
                     result += std::to_string(r.GetITraceObjTidWithAsssociatedName(name, tid));
                 }
                 // The thread was bound to all three: it now reaches nothing.
                 PI_TRACE(PI_TRACE_LEVEL_ERROR, "after");
                 PI_TRACE(PI_TRACE_LEVEL_ERROR, L"after");
             });
             return result + " " + seen(y) + seen(z);
         },
         "2-1-1-1 00"},
    };
    for (const auto& c : cases) EXPECT_EQ(inFreshProcess(c.body), c.expected) << c.what;
}

struct FakeClock {
    PITraceTime now{2024, 3, 5, 23, 59, 59, 123};
    // The returned function reads now at each call, so a test moves the time by changing the
    // field. It holds a pointer to this clock, which must outlive the trace using it.
    PITraceClock clock()
    {
        return [this] { return now; };
    }
};

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(CounterFileTrace, FileIsNamedByItsFirstLineAndRenewedEachDay)
{
    PrivateRoot root;
    const std::string prefix = root.path() + "/PIFileTrace";
    // The process id is padded to five digits, so 1234 becomes 01234.
    EXPECT_EQ(FileTrace::fileName(prefix, PITraceTime{2024, 3, 5, 14, 7, 9, 0}, 1234),
              prefix + "_2024-03-05.14.07.09_01234.txt");
    FakeClock clock;
    FileTrace file(prefix, clock.clock());
    file.WriteTrace("first");
    const std::string day1 = FileTrace::fileName(prefix, clock.now, ::getpid());
    EXPECT_EQ(file.currentPath(), day1);
    // Still the same day, so the line goes into the open file although the time differs from the
    // one in its name.
    clock.now = PITraceTime{2024, 3, 5, 23, 59, 59, 999999};
    file.WriteTrace(L"caf\u00e9");
    // Two seconds later the date has changed, and the next line opens a file named after its own
    // time.
    clock.now = PITraceTime{2024, 3, 6, 0, 0, 1, 5};
    file.WriteTrace("second day");
    const std::string day2 = FileTrace::fileName(prefix, clock.now, ::getpid());
    EXPECT_EQ(file.currentPath(), day2);
    EXPECT_EQ(day2, prefix + "_2024-03-06.00.00.01_" + [] {
        char pid[16];
        std::snprintf(pid, sizeof pid, "%05lu", static_cast<unsigned long>(::getpid()));
        return std::string(pid);
    }() + ".txt");
    // The trace object still has its file open, so buffered output of the process is flushed
    // before the text is read back from disk.
    std::fflush(nullptr);
    FileTrace* other = &file;
    (void)other;
    EXPECT_EQ(fileText(day1), "23:59:59_123: first\n23:59:59.999999: caf\xc3\xa9\n");
}

TEST(CounterFileTrace, LevelsAndTheFileSwitchDecideWhatIsWritten)
{
    const std::string text = inFreshProcess([] {
        PrivateRoot root;
        const std::string prefix = root.path() + "/PIFileTrace";
        FakeClock clock;
        auto* file = new FileTrace(prefix, clock.clock());
        auto& r = CPITraceBase::instance();
        r.setFileTrace(file);
        r.setStandaloneFileTrace(true);
        RecordingTrace a;
        r.AddITraceObjWithAsssociatedName(L"A", &a, true);
        // At level 0 the object gets both lines, but the file takes only the wide one.
        PI_TRACE(0, "narrow zero");
        PI_TRACE(0, L"wide zero");
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "narrow error");
        r.setDetailedTrace(true);
        // With detailed tracing on, this line reaches the object and not the file, which makes it
        // the object's fourth and last.
        PI_TRACE(0x800000, "above the file's level");
        r.RemoveAllITraceObjs();
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "no object, file only");
        r.setStandaloneFileTrace(false);
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "nowhere");
        // The path is asked for while the trace exists; deleting the trace then closes the file
        // before it is read.
        const std::string path = file->currentPath();
        delete file;
        return seen(a) + "|" + fileText(path);
    });
    EXPECT_EQ(text, "4|23:59:59.123: wide zero\\n23:59:59_123: narrow error\\n23:59:59_123: no object, file only\\n");
}

TEST(CounterFileTrace, LinkAtTheFileNameEndsFileTracingAndLeavesItsTarget)
{
    PrivateRoot root;
    const std::string prefix = root.path() + "/PIFileTrace";
    const std::string target = root.path() + "/target";
    {
        std::ofstream out(target);
        out << "keep";
    }
    FakeClock clock;
    // The name depends on the time and the process id, so the link is built with the same clock
    // value that the first line will use.
    ASSERT_EQ(::symlink(target.c_str(), FileTrace::fileName(prefix, clock.now, ::getpid()).c_str()), 0);
    FileTrace file(prefix, clock.clock());
    file.WriteTrace("through the link?");
    EXPECT_EQ(file.currentPath(), "");
    // The new day would give a file name with no link at it. The path stays empty all the same:
    // after one refusal file tracing is over for this object.
    clock.now.day = 6;
    file.WriteTrace("next day");
    EXPECT_EQ(file.currentPath(), "");
    EXPECT_EQ(fileText(target), "keep");
    const std::string prefixDefault = FileTrace::defaultPrefix();
    // The compared ending, "/PIFileTrace", is 12 characters long; the directory before it is left
    // open.
    EXPECT_EQ(prefixDefault.substr(prefixDefault.size() - 12), "/PIFileTrace");
}

}  // namespace
