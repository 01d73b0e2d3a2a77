#pragma once
// The per-component trace line: text appended with <<, then flushed by
// WriteTraceToFile as an SDL application trace or error line under the
// owner's process id and as SDI lines at Error (0x10800), Significant
// (0x80800) and Detailed (0x400800), which the SDI settings decide on.
// Text is always passed on as data, never as a format.
//
// One stream belongs to one component and is used on its thread only.

#include <cstdint>
#include <string>

#include "Sdl/runtime/SdlProcessId.h"

class SdlProcessBase;

constexpr uint32_t kCtiSdiErrorMask = 0x10800;
constexpr uint32_t kCtiSdiSignificantMask = 0x80800;
constexpr uint32_t kCtiSdiDetailedMask = 0x400800;

class CtiLogStream {
public:
    static constexpr size_t kBufferSize = 1024;
    static constexpr const char* kOverflowWarning = "**Warning** Not enough space in buffer to print previous line";

    CtiLogStream();
    // Text left behind goes out as an SDL application error line when the
    // owner's process id is set.
    ~CtiLogStream();
    CtiLogStream(const CtiLogStream&) = delete;
    CtiLogStream& operator=(const CtiLogStream&) = delete;

    CtiLogStream& operator<<(const char* text);
    CtiLogStream& operator<<(const std::string& text);
    CtiLogStream& operator<<(int value);
    CtiLogStream& operator<<(unsigned int value);
    CtiLogStream& operator<<(long value);
    CtiLogStream& operator<<(unsigned long value);
    CtiLogStream& operator<<(CtiLogStream& (*manipulator)(CtiLogStream&)) { return manipulator(*this); }

    // The same append as operator<< for a C string.
    void CheckAndCopyToBuffer(const char* text);

    const char* text() const { return buffer; }
    size_t length() const { return static_cast<size_t>(pCurrentLoc - buffer); }
    bool empty() const { return pCurrentLoc == buffer; }
    // Text, level and flags cleared; the owner's id and object stay.
    void reset();

    char buffer[kBufferSize];
    char* pCurrentLoc;
    uint32_t mSdlTraceLevel = 0;
    bool mSdlTraceError = false;
    bool mSdiTraceError = false;
    bool mSdiTraceDetailed = false;
    bool mSdiTraceSignificant = false;
    bool mCtiHexDisplay = false;
    SdlProcessId mProcessId;
    SdlProcessBase* mProcessPtr = nullptr;

private:
    void appendNumber(const char* hexFormat, const char* decimalFormat, ...);
};

CtiLogStream& WriteTraceToFile(CtiLogStream& stream);
// Whether a line at the SDL trace level would reach the SDL trace, so that a
// writer of lines at that level formats them only then.
bool WillTraceAtLevel(const CtiLogStream& stream, uint32_t sdlTraceLevel);
// True when the flush would write a line with the SDI detailed flag now: a
// writer asks first and builds its line only then.
bool WillTraceDetailed(const CtiLogStream& stream);
CtiLogStream& WriteTraceToStdout(CtiLogStream& stream);
CtiLogStream& sdiTraceError(CtiLogStream& stream);
CtiLogStream& sdiTraceDetailed(CtiLogStream& stream);
