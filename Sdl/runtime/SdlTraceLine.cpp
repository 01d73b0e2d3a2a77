#include "Sdl/runtime/SdlTraceLine.h"

#include <cstring>

#include "Sdl/runtime/FastGettimeofday.h"
#include "Sdl/runtime/FastSprintfBuf.h"

namespace {
constexpr int kLabelColumn = 27;
constexpr int kTimeColumn = 14;
constexpr int kTimeWidth = 12;
constexpr int kText1Width = 38;
constexpr int kText2Width = 30;
constexpr int kPidWidth = 32;
constexpr int kTagWidth = 40;
// The area from which "00000001.000 |" is written in place; in a smaller one
// the appender blanks what does not fit, as it does for any number.
constexpr int kInPlaceNumberArea = 17;

// "00" to "99", so that a number is written two digits at a time.
constexpr struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text()
    {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
} kDigitPairs;

void putPair(char* out, unsigned long value) { std::memcpy(out, kDigitPairs.text + 2 * value, 2); }

// Zero-filled decimal of a value below 10^8, and of one below 1000.
void putEightDigits(char* out, unsigned long value)
{
    const unsigned long high = value / 10000, low = value % 10000;
    putPair(out, high / 100);
    putPair(out + 2, high % 100);
    putPair(out + 4, low / 100);
    putPair(out + 6, low % 100);
}

void putThreeDigits(char* out, unsigned long value)
{
    out[0] = static_cast<char>('0' + value / 100);
    putPair(out + 1, value % 100);
}

char priorityLetter(SignalPriority p)
{
    switch (p) {
    case kHighPriority: return 'H';
    case kNormalPriority: return 'N';
    case kLowPriority: return 'L';
    case kLowestPriority: return 'V';
    case kLazyPriority: return 'Z';
    case kDbUpdatePriority: return 'D';
    default: return 'U';
    }
}

const char* orStar(const char* text, size_t capacity, int& length)
{
    length = static_cast<int>(strnlen(text, capacity));
    if (length > 0) return text;
    length = 1;
    return "*";
}
}  // namespace

SdlTraceLine::SdlTraceLine(TraceLineHeader* header, char* area, int size)
    : SdlDumpDataBuffer(area, size > 0 ? size - 1 : 0), mOrigBuffer(area), mOrigSize(size > 0 ? size - 1 : 0),
      mTraceLine(header)
{
    mTraceLine->sequence = 0;
    mTraceLine->state = kLineFilling;
    if (size > 0) {
        area[0] = '\0';
        area[size - 1] = '\0';
    }
}

SdlTraceLine::SdlTraceLine(TraceLineHeader* header, char* area, int size, Untouched)
    : SdlDumpDataBuffer(area, size > 0 ? size - 1 : 0), mOrigBuffer(area), mOrigSize(size > 0 ? size - 1 : 0),
      mTraceLine(header), mUntouched(true)
{
}

void SdlTraceLine::setUp()
{
    std::memset(mOrigBuffer, ' ', static_cast<size_t>(mOrigSize) + 1);
    mTraceLine->sequence = 0;
    mTraceLine->state = kLineFilling;
    mOrigBuffer[0] = '\0';
    mOrigBuffer[mOrigSize] = '\0';
    mUntouched = false;
}

void SdlTraceLine::restore(const WriteState& s)
{
    mBuffer = s.buffer;
    mSize = s.size;
    mCount = s.count;
}

void SdlTraceLine::moveTo(int col)
{
    if (col > mOrigSize) col = mOrigSize;
    mBuffer = mOrigBuffer + col;
    mSize = mOrigSize - col;
    mCount = col;
}

void SdlTraceLine::beginTraceLineDefinition(bool prettyPrint, const char* label, LineType type)
{
    mLineType = type;
    mPrettyPrint = prettyPrint;
    mHex = false;
    setArea(mOrigBuffer, mOrigSize);
    const size_t labelLength = label ? strnlen(label, static_cast<size_t>(mOrigSize)) : 0;
    if (kLabelColumn + 2 + static_cast<int>(labelLength) <= mOrigSize) {   // nothing cut: in one go
        char* at = mOrigBuffer + kLabelColumn;
        at[0] = '|';
        if (labelLength > 0) std::memcpy(at + 1, label, labelLength);
        at[labelLength + 1] = '|';
        moveTo(kLabelColumn + 2 + static_cast<int>(labelLength));
        return;
    }
    if (mOrigSize < kLabelColumn + 1) {
        moveTo(mOrigSize);   // too small for a line: full, nothing written
        return;
    }
    moveTo(kLabelColumn);
    addData('|');
    addData(label);
    addData('|');
}

// Pads a column of `written` characters to its width (pretty print only),
// then writes its separator.
void SdlTraceLine::column(int written, int width)
{
    if (mPrettyPrint) {
        if (written < width) addData(static_cast<const char*>(nullptr), 0, width - written);
        addData(" |", 2);
    } else {
        addData('|');
    }
}

void SdlTraceLine::beginTraceLineDefinition(bool prettyPrint, const char* label, const char* text1,
                                            const char* text2, const SdlProcessId& receiver,
                                            const SdlProcessId& sender, const SdlSignalTagBase& tag, LineType type)
{
    beginTraceLineDefinition(prettyPrint, label, type);
    int before = mCount;
    if (text1) addData(text1);
    column(mCount - before, kText1Width);
    before = mCount;
    if (text2) addData(text2);
    column(mCount - before, kText2Width);
    before = mCount;
    formatPID(receiver);
    column(mCount - before, kPidWidth);
    before = mCount;
    formatPID(sender);
    column(mCount - before, kPidWidth);
    before = mCount;
    formatTag(tag);
    column(mCount - before, kTagWidth);
}

void SdlTraceLine::formatPID(const SdlProcessId& pid)
{
    if (pid.isNull()) return;
    if (pid.mSdlProcessNumber == 0) {
        if (pid.hasName()) {
            addData(pid.processName());
            addData('(');
            addData(pid.mSdlNodeId);
            addData(',');
            addData(pid.mSdlAppId);
            addData(",*,*)", 5);
        } else {
            addData("UnknownProcessNumber(");
            addData(pid.mSdlNodeId);
            addData(',');
            addData(pid.mSdlAppId);
            addData(",0,0)", 5);
        }
        return;
    }
    const char* name = pid.processName();
    addData(name ? name : "UnknownProcessName");
    addData('(');
    addData(pid.mSdlNodeId);
    addData(',');
    addData(pid.mSdlAppId);
    addData(',');
    addData(pid.mSdlProcessNumber);
    addData(',');
    addData(pid.mSdlProcessInstance);
    addData(')');
}

void SdlTraceLine::formatTag(const SdlSignalTagBase& tag)
{
    if (tag.tagId == 0) return;
    addData(tag.pid.mSdlNodeId);
    addData(',');
    addData(tag.pid.mSdlAppId);
    addData(',');
    addData(tag.pid.mSdlProcessNumber);
    addData(',');
    addData(tag.pid.mSdlProcessInstance);
    addData('.');
    addData(tag.tagId);
    int n = 0;
    addData('^');
    const char* t = orStar(tag.userInfo2, sizeof tag.userInfo2, n);
    addData(t, n);
    addData('^');
    t = orStar(tag.userInfo1, sizeof tag.userInfo1, n);
    addData(t, n);
}

void SdlTraceLine::formatPrintf(const char* format, va_list& args)
{
    if (mSize <= 0 || format == nullptr) return;
    FastSprintfBuf out(mBuffer, mSize);
    int n = out.FAST_vsnprintf(format, args);
    if (n < 0) n = 0;
    if (n > mSize) n = mSize;
    mBuffer += n;
    mSize -= n;
    mCount += n;
}

void SdlTraceLine::formatAlarmEventInfo(const char* alarmClass, const char* name, const char* severity,
                                        const char* message)
{
    addData("AlarmClass: ");
    addData(alarmClass);
    addData(", AlarmName: ");
    addData(name);
    addData(", AlarmSeverity: ");
    addData(severity);
    addData(", AlarmMessage: ");
    addData(message);
}

void SdlTraceLine::formatDelivery(SignalTraceType type, SignalPriority priority, const SdlQueueCounts& c)
{
    addData('[');
    addData(type == SignalRouterThread                                              ? "R:"
            : type == SignalThreadedWithPriorities || type == SignalThreadedNoPriorities ? "T:"
                                                                                      : "U:");
    addData(priorityLetter(priority));
    addData('-');
    if (c.high == -1) {
        addData("N:");
        addData(c.normal);
    } else {
        const struct {
            const char* name;
            int32_t value;
        } fields[] = {{"H:", c.high}, {",N:", c.normal}, {",L:", c.low},
                      {",V:", c.lowest}, {",Z:", c.lazy}, {",D:", c.dbUpdate}};
        for (const auto& f : fields) {
            addData(f.name);
            addData(f.value);
        }
    }
    addData("] ", 2);
}

void SdlTraceLine::endTraceLineDefinition()
{
    if (mSize >= 2) {
        mBuffer[0] = '\n';
        mBuffer[1] = '\0';
        mBuffer += 2;
        mSize -= 2;
        mCount += 2;
        return;
    }
    // Give back room for the line feed and the terminator.
    if (mSize == 0 && mCount > 1) {
        mBuffer -= 2;
        mCount -= 2;
        mSize = 2;
    } else if (mSize == 1 && mCount >= 1) {
        mBuffer -= 1;
        mCount -= 1;
        mSize = 2;
    }
    addData('\n');
    addData('\0');
}

void SdlTraceLine::injectLineCount(unsigned long& lineCount, unsigned long& subCount)
{
    if (lineCount > 99999999UL) lineCount = 0;
    if (subCount > 999UL) subCount = 0;
    mHex = false;
    if (mOrigSize >= kInPlaceNumberArea) {
        putEightDigits(mOrigBuffer, lineCount);
        mOrigBuffer[8] = '.';
        putThreeDigits(mOrigBuffer + 9, subCount);
        mOrigBuffer[12] = ' ';
        mOrigBuffer[13] = '|';
        return;
    }
    const WriteState s = save();
    moveTo(0);
    uLongToA(lineCount, 8);
    addData('.');
    uLongToA(subCount, 3);
    addData(" |", 2);
    restore(s);
}

void SdlTraceLine::injectTimeStamp(fastGettimeofday& clock)
{
    mHex = false;
    if (mOrigSize >= kTimeColumn + kTimeWidth) {
        std::memcpy(mOrigBuffer + kTimeColumn, clock.getTimestamp_HMSmS(false), kTimeWidth);
        return;
    }
    const WriteState s = save();
    moveTo(mOrigSize < kTimeColumn + 1 ? mOrigSize : kTimeColumn);
    addData(clock.getTimestamp_HMSmS(false), kTimeWidth);
    restore(s);
}
