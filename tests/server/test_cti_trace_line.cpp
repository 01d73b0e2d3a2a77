// The CTI processes' trace lines: formatted only when the SDL trace would
// write them, with the truncation error beside a cut line that is written.

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "server/base/CtiTraceLine.h"
#include "support/runtime/SdlTestRuntime.h"

namespace {

constexpr uint32_t kInfo = 0x200000;
constexpr uint32_t kApp = 0x100000;

void info(uint32_t level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ctitrace::writeInfo(SdlProcessId(), level, "Probe", "op", format, args);
    va_end(args);
}
void error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ctitrace::writeError(SdlProcessId(), "Probe", "op", format, args);
    va_end(args);
}

class CtiTraceLine : public testing::Test {
protected:
    void TearDown() override
    {
        SdlSystemLog::mDisableTrace = 0;
        traceEverySignal();
    }
    // Lines of the log that hold the text.
    int lines(const std::string& text) { return rt.log.count(text); }

    TestRuntime rt;
};

enum class Switch { AllOn, LevelOff, TraceOff, LogDisabled };

void apply(Switch s)
{
    traceEverySignal();
    SdlSystemLog::mDisableTrace = 0;
    if (s == Switch::LevelOff) sdlRuntime().trace().typeFlags = ~kInfo;
    if (s == Switch::TraceOff) sdlRuntime().trace().on = false;
    if (s == Switch::LogDisabled) SdlSystemLog::mDisableTrace = 1;
}

// Each case: the switches, an info or an error line, short or too long, and
// what that costs and writes.
TEST_F(CtiTraceLine, ALineIsFormattedOnlyWhenItWouldBeWrittenAndACutOneCarriesTheError)
{
    struct Case {
        const char* what;
        Switch switches;
        bool asError;
        bool tooLong;
        uint64_t formatted;
        int written;
        int truncationErrors;
    };
    const Case cases[] = {
        {"info on", Switch::AllOn, false, false, 1, 1, 0},
        {"info, its level off", Switch::LevelOff, false, false, 0, 0, 0},
        {"info, the trace off", Switch::TraceOff, false, false, 0, 0, 0},
        {"info, the log disabled", Switch::LogDisabled, false, false, 0, 0, 0},
        {"info on, cut", Switch::AllOn, false, true, 1, 1, 1},
        {"info, its level off, would be cut", Switch::LevelOff, false, true, 0, 0, 0},
        {"error, the info level off", Switch::LevelOff, true, false, 1, 1, 0},
        {"error, the trace off", Switch::TraceOff, true, false, 1, 1, 0},
        {"error, cut", Switch::AllOn, true, true, 1, 1, 1},
        {"error, the log disabled", Switch::LogDisabled, true, true, 0, 0, 0},
    };
    const std::string longText(3000, 'x');
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string marker = "marker-" + std::to_string(++n) + " ";
        const std::string text = marker + (c.tooLong ? longText : "short");
        const int errorsBefore = lines(ctitrace::kTruncated);
        apply(c.switches);
        const uint64_t before = ctitrace::formattedLines();
        if (c.asError)
            error("%s", text.c_str());
        else
            info(kInfo, "%s", text.c_str());
        const uint64_t formatted = ctitrace::formattedLines() - before;
        apply(Switch::AllOn);
        EXPECT_EQ(formatted, c.formatted);
        const std::string head = std::string(c.asError ? "[CTI-ERROR] " : "[CTI-INFO] ") + "[Probe::op]     " + marker;
        EXPECT_EQ(lines(head), c.written);
        EXPECT_EQ(lines(ctitrace::kTruncated) - errorsBefore, c.truncationErrors);
        if (c.written == 1 && c.tooLong) {
            EXPECT_LE(rt.log.with(head)[0].size() - rt.log.with(head)[0].find(head), ctitrace::kLineChars);
        }
    }
}

// The truncation error of an info line goes before it, that of an error line after it.
TEST_F(CtiTraceLine, TheTruncationErrorGoesBeforeACutInfoLineAndAfterACutErrorLine)
{
    const std::string longText(3000, 'y');
    info(kApp, "first %s", longText.c_str());
    error("second %s", longText.c_str());
    std::vector<std::string> order;
    for (const std::string& l : rt.log.lines()) {
        if (l.find(ctitrace::kTruncated) != std::string::npos) order.push_back("cut");
        if (l.find("[CTI-APP] [Probe::op]     first") != std::string::npos) order.push_back("info");
        if (l.find("[CTI-ERROR] [Probe::op]     second") != std::string::npos) order.push_back("error");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"cut", "info", "error", "cut"}));
}

// A format longer than a line is neither formatted nor written.
TEST_F(CtiTraceLine, AFormatLongerThanALineIsDropped)
{
    const std::string format(ctitrace::kLineChars + 1, 'z');
    const uint64_t before = ctitrace::formattedLines();
    const size_t linesBefore = rt.log.lines().size();
    info(kInfo, format.c_str(), 0);
    EXPECT_EQ(ctitrace::formattedLines(), before);
    EXPECT_EQ(rt.log.lines().size(), linesBefore);
}

}  // namespace
