// The per-component trace line: appends, overflow, the flush into SDL and
// SDI lines, and the status-table trace interface.

#include <gtest/gtest.h>

#include <clocale>
#include <vector>

#include "SdiTestSupport.h"
#include "SDITrace/CtiLogStream.h"
#include "SDITrace/ITrace.h"
#include "Sdl/runtime/SdlProcessBase.h"

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

// Supplies a process object and a separate process id, because the two kinds of line depend on
// different ones: the SDL line on the id, the SDI lines on the object.
class LogStream : public InterceptedTrace {
protected:
    void SetUp() override
    {
        // The base SetUp must come first, since configure() works on the intercepting object it
        // creates. The levels 0x09 and category 0x800 combine to the mask 0x90800.
        InterceptedTrace::SetUp();
        configure(0x01 | 0x08, 0x800);   // Error and Significant, not Detailed
        startSdl();
        process.reset(new SdlProcessBase(SdlProcessType(), SdlProcessId()));
        owner = SdlProcessId(1, 200, 12, 1);
    }
    void TearDown() override
    {
        // Destroyed before the base TearDown takes away the system log and the base SDI object.
        process.reset();
        InterceptedTrace::TearDown();
    }
    // True when text and flags are back at their defaults. The process id and pointer are left out
    // on purpose, as a flush keeps them. The first character is tested besides empty() so that
    // stale text behind a zero length is noticed.
    static bool cleared(const CtiLogStream& s)
    {
        return s.empty() && s.text()[0] == '\0' && s.mSdlTraceLevel == 0 && !s.mSdlTraceError &&
               !s.mSdiTraceError && !s.mSdiTraceDetailed && !s.mSdiTraceSignificant && !s.mCtiHexDisplay;
    }

    std::unique_ptr<SdlProcessBase> process;
    SdlProcessId owner;
};

TEST_F(LogStream, AppendsTextAndNumbers)
{
    CtiLogStream s;
    EXPECT_TRUE(cleared(s));
    EXPECT_TRUE(s.mProcessId.isNull());
    // The null pointer adds nothing, and numbers follow without separators: "a", "b", -5, 7, -6, 8
    // give "ab-57-68".
    s << "a" << std::string("b") << static_cast<const char*>(nullptr) << -5 << 7u << -6L << 8UL;
    EXPECT_STREQ(s.text(), "ab-57-68");
    s.mCtiHexDisplay = true;
    // The hex flag serves one number only: the first 255 becomes "ff" and the second is decimal
    // again.
    s << 255;
    s << 255;
    EXPECT_STREQ(s.text(), "ab-57-68ff255");
    // The kind selects the argument's type, which decides the overload and the width: int and
    // unsigned give 8 digits, the long types 16. Negative values show their two's complement bits.
    const struct { int kind; const char* expected; } hex[] = {
        {0, "ffffffff"}, {1, "ffffffff"}, {2, "ffffffffffffffff"}, {3, "ffffffffffffffff"}};
    for (const auto& h : hex) {
        CtiLogStream t;
        t.mCtiHexDisplay = true;
        if (h.kind == 0) t << -1;
        if (h.kind == 1) t << 0xFFFFFFFFu;
        if (h.kind == 2) t << -1L;
        if (h.kind == 3) t << ~0UL;
        EXPECT_STREQ(t.text(), h.expected);
        EXPECT_FALSE(t.mCtiHexDisplay);
    }
    CtiLogStream big;
    big << ~0UL;
    EXPECT_STREQ(big.text(), "18446744073709551615");
}

TEST_F(LogStream, OverflowWritesThreeErrorLinesAndEmptiesTheStream)
{
    CtiLogStream s;
    s.mProcessId = owner;
    // 1023 characters still fit, so the single "y" added below is what overflows.
    std::string full(1023, 'x');
    s << full.c_str();
    EXPECT_EQ(s.length(), 1023u);
    s.mSdiTraceError = true;
    s.mSdlTraceLevel = 0x800;
    s.CheckAndCopyToBuffer("y");
    EXPECT_TRUE(cleared(s));
    // The held text, the text that did not fit and the warning come out in that order as error
    // lines. The trace level and SDI flag set above add no AppInfo line and do not linger for the
    // next text.
    EXPECT_EQ(log->texts("AppError"),
              (std::vector<std::string>{full, "y", "**Warning** Not enough space in buffer to print previous line"}));
    EXPECT_TRUE(log->texts("AppInfo").empty());
    // The stream goes on after the overflow.
    s << "z";
    EXPECT_STREQ(s.text(), "z");
}

TEST_F(LogStream, FlushWritesTheSdlLineAndTheWantedSdiLines)
{
    CtiLogStream s;
    s.mProcessId = owner;
    s.mProcessPtr = process.get();

    // A trace level wins over the error flag.
    s.mSdlTraceLevel = 0x800;
    // Both are set, yet the text appears once, under AppInfo, and not among the error lines
    // checked below.
    s.mSdlTraceError = true;
    s << "sdl trace";
    WriteTraceToFile(s);
    EXPECT_TRUE(cleared(s));
    // The owner survives the flush, so one stream can serve line after line without being set up
    // again.
    EXPECT_EQ(s.mProcessId, owner);
    EXPECT_EQ(s.mProcessPtr, process.get());

    s.mSdlTraceError = true;
    s << "sdl error";
    WriteTraceToFile(s);

    // Error, Significant and Detailed asked; Detailed is not configured.
    s << sdiTraceError << sdiTraceDetailed << "three asked";
    // Three flags are now set, but the configured levels 0x09 lack Detailed, so the text is
    // written twice. No SDL level or error flag is set, hence no SDL line joins them.
    s.mSdiTraceSignificant = true;
    WriteTraceToFile(s);
    EXPECT_TRUE(cleared(s));

    EXPECT_EQ(log->texts("AppInfo"), (std::vector<std::string>{"sdl trace", "three asked", "three asked"}));
    EXPECT_EQ(log->texts("AppError"), (std::vector<std::string>{"sdl error"}));

    // With Detailed configured the same flush writes all three SDI lines.
    intercept->setTraceLevel(0x7F);
    // The mask must follow the level: 0x7F and 0x800 give 0x7F0800. The next flush then adds three
    // lines to the three already logged, making six.
    intercept->setMask(SDITraceSettingsMask(0x7F, 0x800));
    s << sdiTraceError << sdiTraceDetailed << "again";
    s.mSdiTraceSignificant = true;
    WriteTraceToFile(s);
    EXPECT_EQ(log->texts("AppInfo").size(), 6u);
}

// A writer that asks first formats only lines that would be written, and
// every line it would write is: the answer agrees with the flush.
TEST_F(LogStream, AskingFirstAgreesWithWhatTheFlushWritesAtATraceLevel)
{
    // A line needs tracing on, a type flag that shares a bit with its level, and an owner. In the
    // third case 0x800 and 0x200000 share no bit; the last two fail on the switch and on the
    // missing id.
    const struct {
        bool on;
        uint32_t typeFlags;
        uint32_t level;
        bool owned;
        bool written;
    } cases[] = {
        {true, 0xFFFFFFFF, 0x200000, true, true},
        {true, 0x200000, 0x200000, true, true},
        {true, 0x800, 0x200000, true, false},
        {false, 0xFFFFFFFF, 0x200000, true, false},
        {true, 0xFFFFFFFF, 0x200000, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "on " << c.on << " flags " << std::hex << c.typeFlags << " owned "
                                          << c.owned);
        sdlRuntime().trace().on = c.on;
        sdlRuntime().trace().typeFlags = c.typeFlags;
        CtiLogStream s;
        if (c.owned) s.mProcessId = owner;
        // The log keeps lines from earlier cases, so only the growth is compared.
        const size_t before = log->texts("AppInfo").size();
        // Asked while the stream is still empty and its level unset, the moment at which a writer
        // would decide whether to format at all.
        EXPECT_EQ(WillTraceAtLevel(s, c.level), c.written);
        s.mSdlTraceLevel = c.level;
        s << "a step";
        WriteTraceToFile(s);
        EXPECT_EQ(log->texts("AppInfo").size(), before + (c.written ? 1u : 0u));
    }
    sdlRuntime().trace().on = true;
    sdlRuntime().trace().typeFlags = 0xFFFFFFFF;
}

// The same for a line with the SDI detailed flag: the SDI settings decide,
// and the line needs the process object rather than the id.
TEST_F(LogStream, AskingFirstAgreesWithWhatTheFlushWritesForADetailedLine)
{
    // Each stream gets the process id, so the last case fails on the missing object alone.
    const struct {
        uint32_t levels;
        bool withProcess;
        bool written;
    } cases[] = {
        {0x01 | 0x08, true, false},   // Error and Significant only
        {0x7F, true, true},
        {0x7F, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "levels " << std::hex << c.levels << " process " << c.withProcess);
        intercept->setTraceLevel(c.levels);
        intercept->setMask(SDITraceSettingsMask(c.levels, 0x800));
        CtiLogStream s;
        s.mProcessId = owner;
        if (c.withProcess) s.mProcessPtr = process.get();
        const size_t before = log->texts("AppInfo").size();
        EXPECT_EQ(WillTraceDetailed(s), c.written);
        // The SDL level stays 0, so a new AppInfo line can only be the SDI one.
        s.mSdiTraceDetailed = true;
        s << "a step";
        WriteTraceToFile(s);
        EXPECT_EQ(log->texts("AppInfo").size(), before + (c.written ? 1u : 0u));
    }
}

TEST_F(LogStream, LinesNeedTheirOwnerAndText)
{
    CtiLogStream s;
    // Flags but no text: nothing, and the flags are cleared.
    s.mProcessId = owner;
    s.mProcessPtr = process.get();
    s.mSdlTraceLevel = 0x800;
    s.mSdiTraceError = true;
    WriteTraceToFile(s);
    EXPECT_TRUE(cleared(s));

    // No process id: no SDL line; no process object: no SDI line.
    CtiLogStream anonymous;
    anonymous.mSdlTraceLevel = 0x800;
    anonymous.mSdiTraceError = true;
    anonymous << "nobody";
    WriteTraceToFile(anonymous);
    // Covers both flushes above: the one without text and the one without an owner.
    EXPECT_TRUE(log->texts("AppInfo").empty());
    EXPECT_TRUE(log->texts("AppError").empty());
}

TEST_F(LogStream, FormatCharactersReachEveryDestinationAsText)
{
    // Were this text used as a format anywhere on the way, the conversions would be expanded or
    // would take arguments that do not exist. It is therefore sent down every route: SDL trace and
    // SDI error lines, the SDL error line, and standard output.
    const std::string hostile = "%s%n%x%%%d %1$s";
    CtiLogStream s;
    s.mProcessId = owner;
    s.mProcessPtr = process.get();
    s.mSdlTraceLevel = 0x800;
    s << sdiTraceError << hostile.c_str();
    WriteTraceToFile(s);
    s.mSdlTraceError = true;
    s << hostile;
    WriteTraceToFile(s);
    EXPECT_EQ(log->texts("AppInfo"), (std::vector<std::string>{hostile, hostile}));
    EXPECT_EQ(log->texts("AppError"), (std::vector<std::string>{hostile}));

    CaptureStdout();
    s << hostile << sdiTraceError;
    WriteTraceToStdout(s);
    EXPECT_TRUE(cleared(s));
    // The first call emptied the stream, so this one must not add even a newline; the captured
    // output is exactly one line.
    WriteTraceToStdout(s);   // empty: nothing
    EXPECT_EQ(GetCapturedStdout(), hostile + "\n");
}

TEST_F(LogStream, TextLeftAtDestructionBecomesAnErrorLine)
{
    {
        // The inner scopes make the destructors run before the log is checked. No flag is set
        // here, yet the text is reported, provided the stream has a process id.
        CtiLogStream s;
        s.mProcessId = owner;
        s << "left behind";
    }
    {
        CtiLogStream s;
        s << "no owner: dropped";
    }
    EXPECT_EQ(log->texts("AppError"), (std::vector<std::string>{"left behind"}));
}

class RecordingTrace : public ITrace {
public:
    using ITrace::trace;
    // Overriding this overload would hide the wide one, hence the using declaration above. The
    // inherited wide overload narrows its text and ends up here.
    void trace(int level, const char* text) override { lines.push_back(std::to_string(level) + ":" + text); }
    std::vector<std::string> lines;
};

TEST(StatusTableTrace, WideTextIsNarrowedAndObjectsLeaveTheRegistry)
{
    // The "C" locale cannot represent the accented letter, which makes its replacement by '@'
    // predictable. The null text below produces no call at all.
    std::setlocale(LC_CTYPE, "C");
    RecordingTrace t;
    t.trace(3, L"ab\u00e9c");
    t.trace(4, static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(t.lines, (std::vector<std::string>{"3:ab@c"}));

    // The destructor asks the installed removal until it answers -1: an
    // object held by three registry entries leaves all three.
    static std::vector<const ITrace*> removed;
    // Static, so the lambda can use them without a capture. Statics keep their values if the test
    // is repeated in one process, so the list is cleared and the count is set again.
    static int held;
    removed.clear();
    // Answers 0 for each entry removed and -1 when none is left: with three entries the destructor
    // asks four times and three removals are recorded.
    ITrace::installRemoval([](ITrace* object) {
        if (held == 0) return -1;
        --held;
        removed.push_back(object);
        return 0;
    });
    const ITrace* address = nullptr;
    {
        CTraceImpl discard;
        // Kept only for comparison, since the object is gone when the list is checked.
        address = &discard;
        held = 3;
        discard.trace(1, "dropped");
        discard.trace(1, L"dropped");
    }
    // Taken out before t is destroyed at the end of the test.
    ITrace::installRemoval(nullptr);
    EXPECT_EQ(removed, (std::vector<const ITrace*>{address, address, address}));
    EXPECT_EQ(held, 0);
}

}  // namespace
