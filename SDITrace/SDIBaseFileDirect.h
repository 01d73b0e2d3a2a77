#pragma once
// A base SDI object that builds each trace line itself, on the calling
// thread and without a lock, and hands the finished line to one file sink,
// which stamps the time into it and writes it under its own lock.
//
// The writer owns the file sinks added to it. A replaced or removed sink is
// closed for good at once; it is deleted when the last thread still
// writing through it lets go of it.

#include <atomic>
#include <memory>

#include "SDITrace/SDIBase.h"
#include "SDITrace/SDIFile.h"
#include "Sdl/runtime/FastGettimeofday.h"
#include "Sdl/runtime/FastSprintfBuf.h"

constexpr unsigned SDI_DIRECT_LINE_SIZE = 5000;
constexpr unsigned SDI_STAMP_PLACEHOLDER = 14;
constexpr unsigned SDI_CT_STAMP_PLACEHOLDER = 24;

// Appends the suffix fields ("|tag^second^device\n", '*' for a missing
// field) or, with include-suffix off, "\n"; bounded by the buffer.
void addSuffix(FastSprintfBuf& buffer, bool includeSuffix, const char* first, const char* second, const char* device);

class SDIBaseFileDirect : public SDIBase {
public:
    SDIBaseFileDirect();
    SDIBaseFileDirect(const char* name, SDI_SystemBitType mask);
    ~SDIBaseFileDirect() override;

    // Lines are composed here and handed to the file sink; the two-int
    // formatted forms are not written.
    bool write(const SDILine& line) override;
    bool writef(const SDILine& line, const char* format, va_list args) override;
    SDI* remove(SDI* sdi) override;
    // A file sink passes into the writer's ownership and replaces the one before.
    SDI* add(SDI* sdi) override;
    bool supportsDirectOutput() override { return true; }
    bool write_stampedTagedContent(const char* text, unsigned int length, bool flush) override;

    bool trace_willTrace(SDI_SystemBitType mask);
    bool tracef_willTrace(int mask);
    bool traceLayer_willTrace(const char* device, int user, int mask);
    bool mapTrace_willTrace(const char* device);

    // Line builders: the placeholder and the body; return the bytes built.
    static unsigned trace_toBuf(char* buffer, unsigned size, bool includeSuffix, const char* text);
    static unsigned tracef_toBuf(char* buffer, unsigned size, bool includeSuffix, const char* format, va_list args);
    static unsigned traceLayer_toBuf(char* buffer, unsigned size, bool includeSuffix, const char* tag,
                                     const char* second, const char* device, const char* text);
    static unsigned traceLayer_toBuf(char* buffer, unsigned size, bool includeSuffix, const char* tag,
                                     const char* second, const char* device, const char* format, va_list args);
    static unsigned mapTrace_toBuf(char* buffer, unsigned size, bool includeSuffix, const char* tag,
                                   const char* device, const char* key, const char* value);
    // The CT log line, with its own placeholder: the text, or the format.
    static unsigned log_toBuf(char* buffer, unsigned size, const char* text, const char* format, va_list* args);

    // The file sink in use (shared with the caller for as long as it holds it).
    std::shared_ptr<SDIFile> fileSink() const { return mpSdiFile.load(); }

private:
    bool writePlainf(SDI_SystemBitType mask, const char* format, va_list args);
    bool writeLayer(const char* tag, const char* second, const char* device, SDI_SystemBitType user,
                    SDI_SystemBitType mask, const char* text);
    bool writeMap(const char* tag, const char* device, const char* key, const char* value);
    // The CT log line: the text, or the format with its arguments.
    int writeLog(const char* text, const char* format, va_list* args);

protected:
    // Closes the sink for good and drops the writer's hold on it.
    void releaseFileSink();

    std::atomic<std::shared_ptr<SDIFile>> mpSdiFile;
    fastGettimeofday mGettime;
    std::mutex mClockLock;
};
