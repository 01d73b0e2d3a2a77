// When the sink moves on to its next file: by size, line count or request.
#include "SDITrace/SDIFile.h"

#include <unistd.h>

#include <cinttypes>

#include "SDITrace/SDIFileUtil.h"
#include "Sdl/runtime/PlexorRoot.h"

namespace {

constexpr char kAuditPrefix[] = "/var/log/active/audit/AuditApp";

}  // namespace

void SDIFile::SetRollingFile(unsigned files, unsigned long linesPerFile, unsigned sizeMB)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    m_NumRollingFile = files;
    m_NumLinesPerFile = linesPerFile > 0xffffffffUL ? 0xffffffffU : static_cast<unsigned>(linesPerFile);
    m_FileSize = sizeMB;
    applyPurge();
}

void SDIFile::RollFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (!mRetired) RollFileNonGard();
}

bool SDIFile::openFor(size_t bytes)
{
    if (mRetired) return false;
    applyRollOver(bytes);
    if (m_FilePtr == nullptr) openFile();
    return m_FilePtr != nullptr;
}

void SDIFile::applyRollOver(size_t bytes)
{
    if (m_NumRollingFile == 0) return;
    if (m_SupportNumLines && m_NumLinesPerFile > 0) {
        if (++m_FileLineCount >= m_NumLinesPerFile) RollFileNonGard();
        return;
    }
    if (m_FilePtr == nullptr) return;
    uint64_t limit = static_cast<uint64_t>(m_FileSize) * 1048576ULL;
    if (limit > 0xffffffffULL) return;
    if (bytes + mFileByteCount >= limit) RollFileNonGard();
}

void SDIFile::RollFileNonGard()
{
    m_FileLineCount = 0;
    mFileByteCount = 0;
    m_bPrintHeader = true;
    char name[SDI_PATH_SIZE];
    FILE* next = nullptr;
    if (GetNewFileName(name, sizeof name, m_FullFileName, m_NumRollingFile)) {
        if (FILE* old = sdiOpenNoFollow(name, "r")) {
            fclose(old);
            std::string audit = plexorPath(kAuditPrefix);
            if (std::strncmp(name, audit.c_str(), audit.size()) == 0) isFileBeingOverwritten = true;
        } else {
            isFileBeingOverwritten = false;
        }
        unlink(name);
        next = sdiOpenNoFollow(name, "w");
    }
    FILE* previous = m_FilePtr;
    m_FilePtr = next;
    if (previous) fcloseQueue.queuefclose(previous, 0, false);
}

void SDIFile::openFile()
{
    if (m_FilePtr != nullptr) return;
    if (m_NumRollingFile > 0) {
        RollFileNonGard();
        return;
    }
    if (m_FullFileName[0] == '\0' || !createDirectories(m_FullFileName)) return;
    unlink(m_FullFileName);
    m_FilePtr = sdiOpenNoFollow(m_FullFileName, "w");
    mFileByteCount = 0;
    m_bPrintHeader = true;
}
