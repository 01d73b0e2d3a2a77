// The base SDI object before and after the SDL system log exists, the log
// that asks it, the scope front end and the console output.

#include <gtest/gtest.h>

#include "SdiTestSupport.h"
#include "SDITrace/SDIConsole.h"
#include "SDITrace/SDIScope.h"
#include "Sdl/runtime/SdlProcessBase.h"

using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

namespace {

// The smallest signal that can carry a tag, needed to give the log a current signal with a device
// name in it.
class TaggedSignal : public SdlSignal {
public:
    TaggedSignal() : SdlSignal(type()) {}
    // Returns a new object through a plain pointer, so whoever asks for the copy has to delete it.
    SdlSignal* createCopy() const override { return new TaggedSignal(*this); }
    static const SdlSignalType& type()
    {
        // Built at the first call, so the type exists before the constructor passes it to the base
        // class, whatever the order of static initialisation.
        static SdlSignalTypeNoCreate t("SdiTestTaggedSignal");
        return t;
    }
};

class Redirect : public InterceptedTrace {};

TEST_F(Redirect, BeforeTheRuntimeLinesPrintWithThePrefix)
{
    configure(0x7F, 0x800);
    CaptureStdout();
    // trace() takes its text as data, so %s is printed as it stands; tracef() on the next line
    // does format.
    intercept->trace(SDI_LEVEL_ERROR | 0x800, "early %s line");
    intercept->tracef(SDI_LEVEL_ERROR | 0x800, "n=%d", 7);
    // Level and category share one number: 0x10800 is level bit 0x10000 with category 0x800.
    // traceLayer() below takes the same two parts separately.
    intercept->traceString(nullptr, nullptr, nullptr, 0x10800, "via string");
    intercept->traceLayer(nullptr, nullptr, nullptr, 0x800, 0x10000, "two-int form");
    // Three of the lines carry the prefix; the two-int form prints its text alone.
    EXPECT_EQ(GetCapturedStdout(),
              "SDI Trace: early %s line\nSDI Trace: n=7\nSDI Trace: via string\ntwo-int form\n");
    EXPECT_FALSE(intercept->switched());
}

TEST_F(Redirect, AfterTheSwitchLinesLandInTheSdlLog)
{
    configure(0x7F, 0x800);
    startSdl();
    EXPECT_TRUE(intercept->switched());
    CaptureStdout();
    intercept->trace(SDI_LEVEL_ERROR | 0x800, "now in %s%n the log");
    intercept->tracef(SDI_LEVEL_SIGNIFICANT | 0x800, "n=%d", 7);
    intercept->traceString(nullptr, nullptr, nullptr, 0x10800, "via string");
    // Nothing on the terminal shows that the lines moved to the log instead of going to both
    // places.
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(log->texts("AppInfo"), (std::vector<std::string>{"now in %s%n the log", "n=7", "via string"}));
}

TEST_F(Redirect, OnceTheLogExistsDeclinedLinesAreDroppedAndNoneReachesTheTerminal)
{
    configure(0x01, 0x800);   // Error only, category 0x800
    startSdl();
    CaptureStdout();
    // The file output declines Detailed: the line is dropped, not printed.
    intercept->trace(SDI_LEVEL_DETAILED | 0x800, "declined");
    intercept->tracef(SDI_LEVEL_DETAILED | 0x800, "declined %d", 2);
    intercept->traceLayer(nullptr, nullptr, nullptr, 0x800, SDI_LEVEL_DETAILED, "declined two-int");
    // traceString asks the log only, which asks the base settings: dropped.
    intercept->traceString(nullptr, nullptr, nullptr, 0x400800, "not wanted");
    // The last call's 0x400800 is category 0x800 with level 0x40. The category matches, but 0x40
    // shares no bit with the configured level 0x01.
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_TRUE(log->texts("AppInfo").empty());

    // No file output at all: the log decides by its own settings.
    intercept->remove(intercept->fileSink().get());
    // Reading the captured output ended the first capture, so a new one has to be started.
    CaptureStdout();
    intercept->trace(SDI_LEVEL_ERROR | 0x800, "no file");
    intercept->tracef(SDI_LEVEL_ERROR | 0x800, "no file %d", 2);
    // Removing the file output does not lift the filter: level 0x01 still refuses Detailed, so the
    // log below holds two lines, not three.
    intercept->tracef(SDI_LEVEL_DETAILED | 0x800, "no file, declined %d", 3);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(log->texts("AppInfo"), (std::vector<std::string>{"no file", "no file 2"}));
    EXPECT_FALSE(intercept->traceFunction("T", "S", "D", SDI_LEVEL_ERROR, "x"));
    EXPECT_FALSE(intercept->mapTrace("T", "D", nullptr, nullptr));
}

TEST_F(Redirect, AfterTheLogHasGoneAtTheStopNothingReachesTheTerminal)
{
    configure(0x7F, 0x800);
    startSdl();
    // Only the runtime's pointer to the log is cleared, which is the state the trace object meets
    // while the program stops.
    plexor::test::useService(&SdlRuntimeServices::systemLog, nullptr);
    ASSERT_EQ(sdlRuntime().systemLog(), nullptr);
    CaptureStdout();
    // These lines pass level 0x7F and category 0x800, and without a runtime they would be printed.
    // The silence therefore comes from the missing log, not from the filter.
    intercept->trace(SDI_LEVEL_ERROR | 0x800, "at the stop");
    intercept->tracef(SDI_LEVEL_ERROR | 0x800, "at the stop %d", 1);
    intercept->traceString(nullptr, nullptr, nullptr, 0x10800, "at the stop");
    intercept->traceLayer(nullptr, nullptr, nullptr, 0x800, 0x10000, "at the stop");
    EXPECT_EQ(GetCapturedStdout(), "");
}

TEST_F(Redirect, TheLogAsksTheBaseObjectWithTheSignalTagsDevice)
{
    configure(0x7F, 0x800);
    startSdl();
    EXPECT_FALSE(log->willAppTrace(nullptr, 0x400, 0x10000));   // category not configured
    EXPECT_TRUE(log->willAppTrace(nullptr, 0x800, 0x10000));
    // setDeviceList() takes pointers to writable characters, so the name is an array and not a
    // string literal.
    char phone[] = "SEP000000001001";
    char* devices[] = {phone};
    intercept->setDeviceList(devices, 1);
    intercept->setDeviceNameTrace(true);
    intercept->setNonDeviceIncld(false);

    TaggedSignal signal;
    signal.mSdlSignalTag.setUserInfo1("SEP00000000FFFF");
    // The calls go in the order create, begin, end, delete. The signal must live until the block
    // has ended, as the log reads its tag in between.
    SdlSystemLog::createTraceBlock();
    SdlSystemLog::beginTraceBlock(&signal, 0, SignalRouterThread);
    std::unique_ptr<SdlProcessBase> owner(new SdlProcessBase(SdlProcessType(), SdlProcessId()));
    SdlProcessBase* process = owner.get();
    EXPECT_FALSE(log->willAppTrace(process, 0x10800));
    // The tag is changed after the block began and the answer changes with it, so the device is
    // read at each question and not copied at the start.
    signal.mSdlSignalTag.setUserInfo1(phone);
    EXPECT_TRUE(log->willAppTrace(process, 0x10800));
    // The same question in two parts: 0x800 and 0x10000 together make 0x10800.
    EXPECT_TRUE(log->willAppTrace(process, 0x800, 0x10000));
    // No process names no device: excluded while non-device lines are.
    EXPECT_FALSE(log->willAppTrace(nullptr, 0x10800));
    intercept->setNonDeviceIncld(true);
    EXPECT_TRUE(log->willAppTrace(nullptr, 0x10800));
    SdlSystemLog::endTraceBlock();
    SdlSystemLog::deleteTraceBlock();

    // Overrides everything: the question just answered with yes now gets no. The switch is static,
    // so it must be set back or later tests would lose their application lines.
    SdlSystemLog::mDisableTrace = 1;
    EXPECT_FALSE(log->willAppTrace(nullptr, 0x10800));
    SdlSystemLog::mDisableTrace = 0;
}

TEST_F(Redirect, ScopeLinesCarryTheScopeName)
{
    configure(0x7F, 0x800);
    startSdl();
    {
        // The constructor writes the entry line and the destructor the exit line. The inner braces
        // end the scope before the log is read; otherwise the exit line would be missing.
        SDIScope scope("Init", 0x800);
        scope.trace(SDI_LEVEL_ERROR, "abc");
        scope.error("abc");
        scope.tracef(SDI_LEVEL_SIGNIFICANT, "%s=%d", "n", 3);
        scope.alarm(0, "raised");
        scope.traceFunction("T", "S", nullptr, SDI_LEVEL_ERROR, "function %d", 1);
        // A null text is refused with false and adds no line to the expected list.
        EXPECT_FALSE(scope.trace(SDI_LEVEL_ERROR, nullptr));
    }
    // Lines inside the scope start with three spaces and the scope name, and errors add a mark.
    // The traceFunction() line has neither indent nor name.
    EXPECT_EQ(log->texts("AppInfo"), (std::vector<std::string>{
                                         "-->Init ", "   Init abc", "   Init *ERROR* abc", "   Init n=3",
                                         "   Init raised", "function 1", "<--Init "}));
}

TEST_F(Redirect, ScopeFormattedErrorsAndAlarmsCarryTheScopeName)
{
    configure(0x7F, 0x800);
    startSdl();
    {
        // The name itself may be a format: "Job%d" with 7 becomes Job7 and is used in every line
        // of the scope.
        SDIScope scope(SDI_CIID_APP, 0x800, "Job%d", 7);
        scope.errorf("%s failed", "open");
        scope.alarmf(0, "%d left", 2);
    }
    EXPECT_EQ(log->texts("AppInfo"), (std::vector<std::string>{"-->Job7 ", "   Job7 *ERROR* open failed",
                                                                "   Job7 2 left", "<--Job7 "}));
}

TEST_F(Redirect, ScopeLevelsAndEntryExitSwitch)
{
    configure(0x01, 0x800);   // Error only: no entry or exit lines
    startSdl();
    {
        SDIScope scope(SDI_CIID_CALLTRACELOG, "Quiet", 0x800);   // no object there: the application's
        EXPECT_EQ(scope.base(), intercept);
        scope.tracef(SDI_LEVEL_DETAILED, "dropped");
        scope.trace(SDI_LEVEL_ERROR, "kept");
    }
    SDIScope::m_DisableEntryExitTrace = true;
    // Level and mask are set separately and must agree. Both are raised so that entry lines would
    // be wanted and only the switch can hold them back.
    intercept->setTraceLevel(0x7F);
    intercept->setMask(SDITraceSettingsMask(0x7F, 0x800));
    { SDIScope scope(0x800, "Formatted%d", 2); }
    // Static and so shared by all scopes; left on, it would remove the entry and exit lines that
    // other tests expect.
    SDIScope::m_DisableEntryExitTrace = false;
    EXPECT_EQ(log->texts("AppInfo"), (std::vector<std::string>{"   Quiet kept"}));
}

TEST_F(Redirect, ScopeNamesAndTextsAreCut)
{
    configure(0x7F, 0x800);
    startSdl();
    std::string longName(100, 'n');
    std::string longText(2000, 't');
    {
        SDIScope scope(longName.c_str(), 0x800);
        // The stored name includes the indent: 3 spaces and 77 of the 100 letters make 80
        // characters.
        EXPECT_EQ(std::string(scope.scopeName()), "   " + std::string(77, 'n'));
        scope.trace(SDI_LEVEL_ERROR, longText.c_str());
        scope.error(longText.c_str());
    }
    std::vector<std::string> t = log->texts("AppInfo");
    // The entry line, the two texts and the exit line; the texts are t[1] and t[2].
    ASSERT_EQ(t.size(), 4u);
    // The limit of 1023 covers the whole line. Indent, name and space take 81, leaving 942 of the
    // 2000 letters; with the error mark it is 89 and 934.
    EXPECT_EQ(t[1], ("   " + std::string(77, 'n') + " " + longText).substr(0, 1023));
    EXPECT_EQ(t[2], ("   " + std::string(77, 'n') + " *ERROR* " + longText).substr(0, 1023));
}

struct ConsoleCase {
    const char* what;
    bool deviceNameTrace;
    bool nonDevice;
    const char* expected;
};

TEST(Console, DecidesByLevelCategoryAndDeviceFilter)
{
    const ConsoleCase cases[] = {
        {"no device filter", false, false, "abc\n"},
        {"device filter with non-device lines", true, true, "abc\n"},
        {"device filter without non-device lines", true, false, ""},
    };
    for (const ConsoleCase& c : cases) {
        SDIConsole console("c", 0);
        // A time stamp would differ at every run and make the exact comparison impossible.
        console.setShowTimeEnabled(false);
        console.setEnabled(true);
        console.setTraceLevel(0x01);
        console.setUserCategory(0x800);
        console.setDeviceTypeTrace(true);
        console.setDeviceNameTrace(c.deviceNameTrace);
        console.setNonDeviceIncld(c.nonDevice);
        CaptureStdout();
        // The result is false even in the cases where the line is printed, so it does not tell
        // whether there was output.
        EXPECT_FALSE(console.trace(SDI_LEVEL_ERROR | 0x800, "abc"));
        console.trace(SDI_LEVEL_DETAILED | 0x800, "level not set");
        console.trace(SDI_LEVEL_ERROR | 0x400, "category not set");
        // trace() names no device, so with the device filter on the line depends on the non-device
        // setting alone.
        EXPECT_EQ(GetCapturedStdout(), c.expected) << c.what;
    }
}

TEST(Console, LayerAndMapLines)
{
    SDIConsole console("c", 0);
    console.setShowTimeEnabled(false);
    console.setTraceLevel(0x7F);
    console.setClusterID("C1");
    console.setNodeID("N1");
    char phone[] = "SEP1";
    char* devices[] = {phone};
    console.setDeviceList(devices, 1);
    char key[] = "k", value[] = "v";
    CaptureStdout();
    console.traceLayer("T", "S", "D", SDI_LEVEL_ERROR, "disabled");   // not enabled: nothing
    // Printed although the console is not yet enabled, unlike the traceLayer() call above.
    console.mapTrace("T", nullptr, key, value);                        // no device: printed even so
    console.mapTrace("T", "SEP2", key, value);                         // not in the list: nothing
    console.setEnabled(true);
    // With a null second and an empty third argument only one empty field is left, giving |T||
    // before the text. The %s is printed as it stands.
    console.traceLayer("T", nullptr, "", SDI_LEVEL_ERROR, "%s text");
    console.traceLayer("T", "S", "D", 0x800, 0x10000, "two-int");
    // The two-int form writes the node as "NodeID is N1", where the other forms write the bare id.
    EXPECT_EQ(GetCapturedStdout(), "|C1 |N1 |T|k|v\n"
                                   "|C1 |N1 |T||%s text\n"
                                   "|C1 NodeID is N1 |T|S|D|two-int\n");
}

}  // namespace
