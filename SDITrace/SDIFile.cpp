/*
 * Decides by masks and device name whether a trace line is wanted, and writes lines to the current
 * stream. An SDILine is filtered by write() and put together piece by piece behind the message
 * header, while the prefabricated and stamped calls take a finished buffer and apply no filter.
 * Each of these routes holds m_cs, announces its size to openFor and drops the line when that
 * returns false. The bytes written add up in mFileByteCount. The mutex has to be recursive because
 * retire() calls closeAllFiles() with the lock held.
 */
#include "SDITrace/SDIFile.h"

#include <sys/time.h>
#include <time.h>

#include "Sdl/runtime/FastSprintfBuf.h"

bool fcloseThread::mUseThread = false;
unsigned fcloseThread::mQueueWatermark = 100;
bool isFileBeingOverwritten = false;

namespace {

// Bounds one field in writeFields, but the whole piece with its prefix and suffix in writePiece.
constexpr size_t kMaxField = 199;

}  // namespace

// Closes on the calling thread and returns 1 even for a null stream. The caller must drop its
// pointer afterwards, as closeAllFiles does.
int fcloseThread::queuefclose(FILE* stream, unsigned, bool)
{
    if (stream != nullptr) fclose(stream);
    return 1;
}

// The result is the length of text alone, not of the header: "abc" gives 3 although date and time
// stand before it. It is no offset into buffer.
int CreateMessageHeader(const char* text, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) return 0;
    timeval tv;
    gettimeofday(&tv, nullptr);
    tm local;
    time_t seconds = tv.tv_sec;
    localtime_r(&seconds, &local);
    const char* t = text ? text : "";
    // tm_mon counts from 0 and tm_year from 1900, hence the additions. Microseconds are cut to
    // milliseconds, so 42999 prints as 042.
    FastSprintfBuf::FAST_snprintf(buffer, static_cast<int>(size), "%02d/%02d/%04d %02d:%02d:%02d.%03d %s|",
                                  local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour,
                                  local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 1000), t);
    return static_cast<int>(std::strlen(t));
}

SDIFile::SDIFile() : SDI(nullptr, 0) {}

SDIFile::SDIFile(const char* fileName, const char* traceName, SDI_SystemBitType mask) : SDI(traceName, mask)
{
    // FileName is virtual, but during construction this runs SDIFile's own version, not an
    // override of a derived class.
    FileName(fileName);
}

SDIFile::~SDIFile() { closeAllFiles(); }

// Closes both the trace stream and the index stream. The pointers are cleared, so a second call
// does nothing, and the sink can open files again unless it is retired.
void SDIFile::closeAllFiles()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (m_FilePtr) fcloseQueue.queuefclose(m_FilePtr, 0, false);
    if (m_pFile) fclose(m_pFile);
    m_FilePtr = nullptr;
    m_pFile = nullptr;
}

void SDIFile::retire()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // Set under the same lock as the closing, so no writer can get in between and reopen a file.
    mRetired = true;
    closeAllFiles();
}

void SDIFile::configure(const SDISetting& setting)
{
    if (setting.option != SDIOption::Enabled) {
        SDI::configure(setting);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (m_FilePtr) fflush(m_FilePtr);
    SDI::configure(setting);
}

// The tests run from the master switch through user and level bits to the device. User 0xFFFF
// skips the user mask; otherwise user 0x3 against a mask of 0x4 shares no bit and is refused when
// m_bDeviceTypeTrace is on. The device list matters only with m_bDeviceNameTrace.
bool SDIFile::willTraceLayer(const char* device, SDI_SystemBitType user, SDI_SystemBitType level)
{
    if (!m_MasterEnable) return false;
    if (m_bDeviceTypeTrace && user != 0xFFFF && (user & m_UserMask) == 0) return false;
    if ((level & m_SystemLevel) == 0) return false;
    if (!m_bDeviceNameTrace) return true;
    if (m_bNonDeviceTrace && (device == nullptr || *device == '\0')) return true;
    return checkDeviceInList(device);
}

bool SDIFile::willTrace(SDI_SystemBitType mask) { return willTraceLayer(nullptr, userMaskPart(mask), mask >> 16); }

size_t SDIFile::fwrite(const char* data, size_t length, FILE* stream)
{
    if (stream == nullptr || data == nullptr || length == 0) return 0;
    // The :: is needed to reach the C library, since the member hides that name. A short write
    // counts only the bytes that went out.
    size_t n = ::fwrite(data, 1, length, stream);
    mFileByteCount += n;
    return n;
}

void SDIFile::writePiece(const char* prefix, const char* field, const char* suffix, const char* missing)
{
    char piece[kMaxField + 1];
    if (field == nullptr || *field == '\0')
        SDIUtility::safeStrCpy(piece, missing, sizeof piece);
    else
        FastSprintfBuf::FAST_snprintf(piece, sizeof piece, "%s%s%s", prefix, field, suffix);
    fwrite(piece);
}

void SDIFile::writeFields(const char* tag, const char* second, const char* device)
{
    const char* fields[] = {tag, second, device};
    const char* after[] = {"^", "^", "\n"};
    fwrite("|");
    for (int i = 0; i < 3; ++i) {
        const char* f = fields[i] != nullptr && *fields[i] != '\0' ? fields[i] : "*";
        // The cut applies to the field alone, so a tag of 300 characters leaves 199 and its "^"
        // still follows.
        fwrite(f, strnlen(f, kMaxField), m_FilePtr);
        fwrite(after[i]);
    }
}

bool SDIFile::writeLine(const char* text, const char* tag, const char* second, const char* device, bool fields)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    // The new header is built only after openFor, so the size is estimated from the header already
    // in m_MessageHeader. With a header of 30, a text of 10, tag "AB" and the other two null, the
    // estimate is 30 + 10 + 2 + 2 + 1 = 45.
    size_t estimate = std::strlen(m_MessageHeader) + std::strlen(text);
    if (m_IncludeSuffix) {
        const char* f[] = {tag, second, device};
        const size_t missing[] = {2, 2, 1};
        for (int i = 0; i < 3; ++i) estimate += f[i] ? std::strlen(f[i]) : missing[i];
    } else {
        estimate += 1;
    }
    if (!openFor(estimate)) return false;
    createMessageHeader();
    fwrite(m_MessageHeader);
    fwrite(text);
    if (!m_IncludeSuffix)
        fwrite("\n");
    else if (fields)
        writeFields(tag, second, device);
    else
        fwrite("|*^*^*\n");
    fflush(m_FilePtr);
    return false;
}

// Returns false even for a line that was written, because writeLine and writeMap do; the && chains
// serve only to stop at the first failed test.
bool SDIFile::write(const SDILine& l)
{
    switch (l.form) {
    case SDILineForm::Plain:
    case SDILineForm::Big:
        return l.text != nullptr && willTrace(l.mask) && writeLine(l.text, nullptr, nullptr, nullptr, false);
    case SDILineForm::Layer:
    case SDILineForm::BigLayer:
        return l.text != nullptr && willTraceLayer(l.device, userMaskPart(l.mask), l.mask >> 16) &&
               writeLine(l.text, l.tag, l.second, l.device, true);
    case SDILineForm::LayerUser:
        return l.text != nullptr && wants(l) && writeLine(l.text, l.tag, l.second, l.device, true);
    case SDILineForm::Map:
        return willTraceLayer(l.device, 0xFFFF, 0x40) && writeMap(l.tag, l.device, l.key, l.value);
    default:
        return false;
    }
}

bool SDIFile::writeMap(const char* tag, const char* device, const char* key, const char* value)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!openFor(std::strlen(m_MessageHeader) + 1)) return false;
    createMessageHeader();
    fwrite(m_MessageHeader);
    if (m_IncludeSuffix) {
        writePiece("<MN::", key, ">", "<MN::>");
        writePiece("<MV::", value, ">", "<MV::>");
        writePiece("|", tag, "^", "|*^");
        // The leading "*^" fills the second field, which a map line does not have.
        writePiece("*^", device, "\n", "*^*\n");
    } else {
        fwrite("\n");
    }
    fflush(m_FilePtr);
    return false;
}

bool SDIFile::fileHeaderDue(fastGettimeofday& clock)
{
    timeval tv;
    tm local;
    clock.gettimeofday(tv, local);
    // A header is due on the first line after the day of the month changes; fileHeaderTimeStamp
    // records the day it stamped.
    return local.tm_mday != m_LastRecordedDate || m_bPrintHeader;
}

void SDIFile::fileHeaderTimeStamp(char* buffer, unsigned size, fastGettimeofday& clock)
{
    int n = FastSprintfBuf::FAST_snprintf(buffer, static_cast<int>(size), "%s HDR|%s",
                                          clock.getTimestamp_HMSmS(false), clock.getTimestamp_MDYYYY(false));
    // Continues right behind the stamp. n must stay below size, since the subtraction is unsigned.
    createFileHeaderNoTimeDate(buffer + n, size - static_cast<unsigned>(n));
    timeval tv;
    tm local;
    clock.gettimeofday(tv, local);
    m_LastRecordedDate = local.tm_mday;
}

int SDIFile::prefabricated_trace(char* buffer, unsigned length, fastGettimeofday& clock)
{
    if (buffer == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!openFor(length)) return 0;
    bool header = fileHeaderDue(clock);
    if (header) fileHeaderTimeStamp(m_FileHeader, sizeof m_FileHeader, clock);
    // The stamp takes 12 characters of time, a blank and a bar, exactly the 14 blanks of the
    // placeholder. With m_ShowTime off these are skipped instead: a length of 40 writes 26 bytes
    // from buffer + 14.
    bool stamped = m_ShowTime && length >= 14;
    if (stamped) {
        std::memcpy(buffer, clock.getTimestamp_HMSmS(false), 12);
        buffer[12] = ' ';
        buffer[13] = '|';
    }
    if (header) fwrite(m_FileHeader);
    if (stamped)
        fwrite(buffer, length, m_FilePtr);
    else if (length > 14)
        fwrite(buffer + 14, length - 14, m_FilePtr);
    fflush(m_FilePtr);
    return 0;
}

int SDIFile::prefabricated_CT_trace(char* buffer, unsigned length, fastGettimeofday& clock)
{
    if (buffer == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!openFor(length)) return 0;
    clock.update_timeofday();
    if (length >= 24) {
        char stamp[32];
        FastSprintfBuf::FAST_snprintf(stamp, sizeof stamp, "%s %s|", clock.getTimestamp_YYYYMD(false),
                                      clock.getTimestamp_HMSmS(false));
        // Copies 24 bytes without the terminator, so the body behind the placeholder stays joined.
        // A shorter line goes out unstamped.
        std::memcpy(buffer, stamp, 24);
    }
    fwrite(buffer, length, m_FilePtr);
    fflush(m_FilePtr);
    return 0;
}

int SDIFile::write_stampedTagedContent(const char* text, unsigned length, fastGettimeofday& clock, bool flush)
{
    if (text == nullptr || length == 0) return 0;
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!openFor(length)) return 0;
    if (fileHeaderDue(clock)) {
        fileHeaderTimeStamp(m_FileHeader, sizeof m_FileHeader, clock);
        fwrite(m_FileHeader);
    }
    fwrite(text, length, m_FilePtr);
    // Without flush the line may wait in the stream's buffer until a later flush or the close.
    if (flush) fflush(m_FilePtr);
    return 0;
}

namespace {

}  // namespace
