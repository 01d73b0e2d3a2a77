#pragma once
// The SDI file sink: numbered trace files that roll by size, line count or
// on request, with the index "~num.bin" that carries the numbering across
// restarts. Absolute names are taken under the installation root; the sink
// creates folders (0750) only below that root, opens files without
// following links and deletes only file names of its own pattern.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "SDITrace/SDI.h"
#include "Sdl/runtime/FastGettimeofday.h"

constexpr size_t SDI_PATH_SIZE = 256;

// Closes replaced trace streams at once; no closing thread is run.
class fcloseThread {
public:
    static bool mUseThread;
    static unsigned mQueueWatermark;
    int queuefclose(FILE* stream, unsigned count, bool flag);
    static int queueReader() { return 0; }
};

// Whether the file opened by the last roll replaced an existing audit file.
extern bool isFileBeingOverwritten;

class SDIFile : public SDI {
public:
    SDIFile();
    SDIFile(const char* fileName, const char* traceName, SDI_SystemBitType mask);
    ~SDIFile() override;

    // An enable or disable flushes what is written first.
    void configure(const SDISetting& setting) override;
    bool willTrace(SDI_SystemBitType mask) override;
    bool willTraceLayer(const char* device, SDI_SystemBitType user, SDI_SystemBitType level) override;
    // Writes the line to the current file; never takes it from the outputs after it.
    bool write(const SDILine& line) override;

    // An absolute name without ".." parts, taken under the installation
    // root; any other name leaves the sink without a file.
    virtual void FileName(const char* name);
    // The configured name as resolved under the installation root.
    const char* FileName() const { return m_FullFileName; }
    void FinalPath(const char* path);
    void SetRollingFile(unsigned files, unsigned long linesPerFile, unsigned sizeMB);
    void RollFile();
    void closeAllFiles();
    // Closes the files for good: later lines are dropped.
    void retire();

    // Entry points of the direct-to-file writer: the line is ready, with a
    // placeholder of 14 (24 for the CT form) blanks for the time stamp.
    int write_stampedTagedContent(const char* text, unsigned length, fastGettimeofday& clock, bool flush);
    int prefabricated_trace(char* buffer, unsigned length, fastGettimeofday& clock);
    int prefabricated_CT_trace(char* buffer, unsigned length, fastGettimeofday& clock);

    static bool isCurrentFileOverWritten() { return isFileBeingOverwritten; }

    void writeInfoToFile(FILE* stream, const char* text);
    void writeInfoToFile(FILE* stream, const char* tag, const char* device, const char* key, const char* value);
    void writeSourceInfoToFile(FILE* stream, const char* tag, const char* address, const char* device,
                               const char* text);

    unsigned rollingFileCount() const { return m_NumRollingFile; }
    unsigned linesPerFile() const { return m_NumLinesPerFile; }
    unsigned fileSizeMB() const { return m_FileSize; }
    const char* finalPath() const { return m_FinalPath; }
    unsigned presentFileNumber() const { return m_PresentDebugOutNum; }
    unsigned nextFileNumber() const { return m_NewDebugOutNum; }

private:
    static constexpr char kIndexSuffix[] = "~num.bin";

    bool GetNewFileName(char* buffer, unsigned size, const char* name, unsigned maximum);
    // The steps of naming the next file: the name's stem and extension (the
    // folders made), and the index moved on to the next number.
    bool fileNameParts(const char* buffer, unsigned size, const char* name, unsigned maximum, std::string& stem,
                       std::string& ext);
    bool advanceIndex(const std::string& index, unsigned maximum);
    bool createDirectories(const char* name);
    void RollFileNonGard();
    void openFile();
    void applyRollOver(size_t bytes);
    // Under the lock: rolls over when bytes more would pass the file's limits
    // and opens a file when none is open; false when retired or none opens.
    bool openFor(size_t bytes);
    void applyPurge();
    // The steps of the purge.
    std::string purgeIndexName() const;
    bool openPurgeIndex(const std::string& index, bool& openedHere);
    bool reconcileIndex(unsigned current, bool openedHere);
    bool deleteOwnTraceFiles(const char* dir, const char* base, const char* ext, unsigned current,
                             std::string& spared);
    void renumberSparedFile(const char* dir, const char* base, const char* ext, const std::string& spared);
    void writeIndexRecord();
    size_t fwrite(const char* data, size_t length, FILE* stream);
    size_t fwrite(const char* text) { return fwrite(text, std::strlen(text), m_FilePtr); }
    void writePiece(const char* prefix, const char* field, const char* suffix, const char* missing);
    void writeFields(const char* tag, const char* second, const char* device);
    bool writeLine(const char* text, const char* tag, const char* second, const char* device, bool fields);
    bool writeMap(const char* tag, const char* device, const char* key, const char* value);
    bool fileHeaderDue(fastGettimeofday& clock);
    void fileHeaderTimeStamp(char* buffer, unsigned size, fastGettimeofday& clock);
    std::string indexBeside(const char* path) const;
    void writeRecord(FILE* stream, const char* tag, const char* address, const char* device, const char* text,
                     bool plain);

    std::recursive_mutex m_cs;
    unsigned m_NumLinesPerFile = 0;
    unsigned m_FileLineCount = 0;
    unsigned m_NumRollingFile = 0;
    unsigned m_FileSize = 0;
    FILE* m_FilePtr = nullptr;
    char m_FullFileName[SDI_PATH_SIZE] = {};
    char m_FinalPath[SDI_PATH_SIZE] = {};
    fcloseThread fcloseQueue;
    FILE* m_pFile = nullptr;
    unsigned m_PresentDebugOutNum = 1;
    unsigned m_NewDebugOutNum = 1;
    size_t mFileByteCount = 0;
    bool mRetired = false;
};

// Splits a path into drive, directory (to the last '/' inclusive), name and
// extension (from the last '.' of the name); each output holds SDI_PATH_SIZE.
void splitpathSDI(const char* path, char* drive, char* directory, char* name, char* extension);

// Local date, time, the text and "|"; returns the text's length.
int CreateMessageHeader(const char* text, char* buffer, size_t size);
