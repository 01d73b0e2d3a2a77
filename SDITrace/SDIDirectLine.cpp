// Composing the lines of the direct-file writer: a blank placeholder for
// the stamp, the body, and the suffix fields; bounded by the buffer.
#include "SDITrace/SDIBaseFileDirect.h"

#include <cstring>

namespace {

// A line buffer that starts with a placeholder of blanks for the stamp.
FastSprintfBuf startLine(char* buffer, unsigned size, unsigned placeholder)
{
    // b appends from currentBufLoc onwards, so the blanks are filled directly and the position is
    // then moved past them.
    FastSprintfBuf b(buffer, static_cast<int>(size));
    // One byte is kept for the terminator: a size of 10 with a placeholder of 14 gives 9 blanks
    // and the '\0' at index 9. A size of 0 gives no blanks and writes nothing.
    unsigned n = placeholder < size ? placeholder : (size > 0 ? size - 1 : 0);
    std::memset(buffer, ' ', n);
    b.currentBufLoc += n;
    if (size > 0) *b.currentBufLoc = '\0';
    return b;
}

// Ends every composed line. A size of 0 returns early because size - 1 would wrap round to a huge
// index.
unsigned finishLine(char* buffer, unsigned size, FastSprintfBuf& b)
{
    if (size == 0) return 0;
    buffer[size - 1] = '\0';
    return static_cast<unsigned>(b.length());
}

// Null and the empty string count alike as missing, and the callers below put a "*" or an empty
// marker in their place.
bool present(const char* s) { return s != nullptr && *s != '\0'; }

}  // namespace

// Closes a line with three fields, or with the newline alone when no suffix is wanted. For "A",
// null and "D" it appends "|A^*^D\n", so the positions hold even when a field is missing.
void addSuffix(FastSprintfBuf& b, bool includeSuffix, const char* first, const char* second, const char* device)
{
    if (!includeSuffix) {
        b.FAST_snprintf("\n");
        return;
    }
    if (present(first))
        b.FAST_snprintf("|%s^", first);
    else
        b.FAST_snprintf("|*^");
    if (present(second))
        b.FAST_snprintf("%s^", second);
    else
        b.FAST_snprintf("*^");
    if (present(device))
        b.FAST_snprintf("%s\n", device);
    else
        b.FAST_snprintf("*\n");
}

unsigned SDIBaseFileDirect::trace_toBuf(char* buffer, unsigned size, bool includeSuffix, const char* text)
{
    FastSprintfBuf b = startLine(buffer, size, SDI_STAMP_PLACEHOLDER);
    // The text goes through "%s", so a percent sign in it stays literal.
    b.FAST_snprintf("%s", text);
    b.FAST_snprintf(includeSuffix ? "|*^*^*\n" : "\n");
    return finishLine(buffer, size, b);
}

// Consumes args, so a caller that needs them a second time must make a va_copy beforehand.
unsigned SDIBaseFileDirect::tracef_toBuf(char* buffer, unsigned size, bool includeSuffix, const char* format,
                                         va_list args)
{
    FastSprintfBuf b = startLine(buffer, size, SDI_STAMP_PLACEHOLDER);
    b.FAST_vsnprintf(format, args);
    b.FAST_snprintf(includeSuffix ? "|*^*^*\n" : "\n");
    return finishLine(buffer, size, b);
}

unsigned SDIBaseFileDirect::traceLayer_toBuf(char* buffer, unsigned size, bool includeSuffix, const char* tag,
                                             const char* second, const char* device, const char* text)
{
    FastSprintfBuf b = startLine(buffer, size, SDI_STAMP_PLACEHOLDER);
    b.FAST_snprintf("%s", text);
    addSuffix(b, includeSuffix, tag, second, device);
    return finishLine(buffer, size, b);
}

unsigned SDIBaseFileDirect::traceLayer_toBuf(char* buffer, unsigned size, bool includeSuffix, const char* tag,
                                             const char* second, const char* device, const char* format,
                                             va_list args)
{
    FastSprintfBuf b = startLine(buffer, size, SDI_STAMP_PLACEHOLDER);
    b.FAST_vsnprintf(format, args);
    addSuffix(b, includeSuffix, tag, second, device);
    return finishLine(buffer, size, b);
}

// Key and value form the body, and the second field is a fixed "*". Key "k", value "v", tag "T"
// and device "D" give "<MN::k><MV::v>|T^*^D\n" after the blanks. Without the suffix even key and
// value are left out.
unsigned SDIBaseFileDirect::mapTrace_toBuf(char* buffer, unsigned size, bool includeSuffix, const char* tag,
                                           const char* device, const char* key, const char* value)
{
    FastSprintfBuf b = startLine(buffer, size, SDI_STAMP_PLACEHOLDER);
    if (includeSuffix) {
        if (present(key)) b.FAST_snprintf("<MN::%s>", key); else b.FAST_snprintf("<MN::>");
        if (present(value)) b.FAST_snprintf("<MV::%s>", value); else b.FAST_snprintf("<MV::>");
        if (present(tag)) b.FAST_snprintf("|%s^", tag); else b.FAST_snprintf("|*^");
        if (present(device)) b.FAST_snprintf("*^%s\n", device); else b.FAST_snprintf("*^*\n");
    } else {
        b.FAST_snprintf("\n");
    }
    return finishLine(buffer, size, b);
}

bool SDIBaseFileDirect::trace_willTrace(SDI_SystemBitType mask)
{
    // The local shared_ptr keeps the file alive through the call even if mpSdiFile is replaced
    // meanwhile. With no file set the answer is false.
    std::shared_ptr<SDIFile> file = mpSdiFile.load();
    return file && file->willTrace(mask);
}

bool SDIBaseFileDirect::tracef_willTrace(int mask) { return trace_willTrace(static_cast<SDI_SystemBitType>(mask)); }

bool SDIBaseFileDirect::traceLayer_willTrace(const char* device, int user, int mask)
{
    std::shared_ptr<SDIFile> file = mpSdiFile.load();
    // The level bits sit above bit 15 of the mask: 0x00400000 becomes level 0x40. The user bits
    // come separately and are not shifted.
    return file && file->willTraceLayer(device, static_cast<SDI_SystemBitType>(user),
                                        static_cast<SDI_SystemBitType>(mask) >> 16);
}

bool SDIBaseFileDirect::mapTrace_willTrace(const char* device)
{
    std::shared_ptr<SDIFile> file = mpSdiFile.load();
    // 0xFFFF passes the user test unconditionally, so level bit 0x40 and the device decide, as for
    // the Map form in SDIFile::write.
    return file && file->willTraceLayer(device, 0xFFFF, 0x40);
}

// A non-null text wins and leaves format and args untouched, so args may be null then. With a null
// text both must be valid. The wider placeholder is the one prefabricated_CT_trace stamps over.
unsigned SDIBaseFileDirect::log_toBuf(char* buffer, unsigned size, const char* text, const char* format,
                                      va_list* args)
{
    FastSprintfBuf b = startLine(buffer, size, SDI_CT_STAMP_PLACEHOLDER);
    if (text != nullptr) {
        b.FAST_snprintf("%s\n", text);
    } else {
        b.FAST_vsnprintf(format, *args);
        b.FAST_snprintf("\n");
    }
    return finishLine(buffer, size, b);
}
