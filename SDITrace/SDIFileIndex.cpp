// The index file beside the trace files: the next file number, the file
// count and the file size, read back across restarts.
#include "SDITrace/SDIFile.h"

#include <errno.h>
#include <unistd.h>

#include "SDITrace/SDIFileUtil.h"
#include "SDITrace/SDILogEvent.h"

// Writes the record over the old one in place. Three fields of 16 digits and two blanks make 50
// bytes each time, so no old digits remain behind a smaller number. The order must match the reads
// in reconcileIndex.
void SDIFile::writeIndexRecord()
{
    if (m_pFile == nullptr) return;
    // Besides going back to the start, this allows the change from reading to writing on the same
    // stream.
    rewind(m_pFile);
    fprintf(m_pFile, "%016u %016u %016u", m_NewDebugOutNum, m_NumRollingFile, m_FileSize);
    fflush(m_pFile);
    rewind(m_pFile);
}

std::string SDIFile::purgeIndexName() const
{
    if (m_FinalPath[0] == '\0') return indexBeside(m_FullFileName);
    std::string index = indexBeside(m_FinalPath);
    if (index.empty()) SDILogEvent::LogEvent(SDILog_Error, "Invalid ramfs index File Name");
    return index;
}

bool SDIFile::openPurgeIndex(const std::string& index, bool& openedHere)
{
    // Stays false for a stream that was open before, which tells reconcileIndex to keep the
    // numbers in memory.
    openedHere = false;
    if (m_pFile != nullptr) return true;
    if (access(index.c_str(), W_OK) != 0) {
        SDILogEvent::LogEvent(SDILog_Error, "Error accessing Index file. errno=%d", errno);
        return false;
    }
    m_pFile = sdiOpenNoFollow(index.c_str(), "r+");
    if (m_pFile == nullptr) {
        SDILogEvent::LogEvent(SDILog_Error, "Failed to open Index file, purge failure. Name=%s", index.c_str());
        return false;
    }
    openedHere = true;
    return true;
}

// Needs m_pFile open. Returns true when the stored file count or size differs from the settings,
// and numbering then restarts at 1. Stored 7, 10, 5 with settings of 5 files and size 5 becomes 1,
// 5, 5.
bool SDIFile::reconcileIndex(unsigned current, bool openedHere)
{
    rewind(m_pFile);
    unsigned storedNext, storedFiles, storedSize;
    bool rewrite = false;
    if (fscanf(m_pFile, "%u", &storedNext) != 1) {
        SDILogEvent::LogEvent(SDILog_Error, "Failed to determine last file number used");
        // An unreadable number falls back to the caller's value and forces a rewrite.
        storedNext = current;
        rewrite = true;
    }
    if (fscanf(m_pFile, "%u", &storedFiles) != 1) {
        SDILogEvent::LogEvent(SDILog_Information, "Failed to determine previous max file number");
        storedFiles = m_NumRollingFile;
        rewrite = true;
    }
    if (fscanf(m_pFile, "%u", &storedSize) != 1) {
        SDILogEvent::LogEvent(SDILog_Information, "Failed to determine previous file size");
        storedSize = m_FileSize;
        rewrite = true;
    }
    if (openedHere) m_NewDebugOutNum = m_PresentDebugOutNum = storedNext > m_NumRollingFile ? 1 : storedNext;
    if (storedNext > m_NumRollingFile) {
        storedNext = 1;
        rewrite = true;
    }
    bool changed = storedFiles != m_NumRollingFile || storedSize != m_FileSize;
    if (changed) {
        m_NewDebugOutNum = m_PresentDebugOutNum = storedNext = 1;
        rewrite = true;
    }
    if (rewrite) {
        // writeIndexRecord takes the number from the member, so storedNext is lent to it and the
        // member restored. The two can differ when the index was already open.
        unsigned keep = m_NewDebugOutNum;
        m_NewDebugOutNum = storedNext;
        writeIndexRecord();
        m_NewDebugOutNum = keep;
    }
    rewind(m_pFile);
    return changed;
}

// Sets the number to use now and the one after it: a maximum of 3 gives 1, 2, 3, 1. A maximum of 0
// acts like 1. On false no index stream is open.
bool SDIFile::advanceIndex(const std::string& index, unsigned maximum)
{
    if (maximum < m_NewDebugOutNum) m_NewDebugOutNum = 1;
    if (access(index.c_str(), R_OK | W_OK) != 0) {
        if (errno == EACCES)
            SDILogEvent::LogEvent(SDILog_Error, "_access failed. rc=EACCES. szFileNumberName = %s", index.c_str());
        // The stream may still refer to an index that has been removed, so it is closed before a
        // new one is created.
        if (m_pFile) fclose(m_pFile);
        m_pFile = nullptr;
        // Failures other than EACCES are not logged; an index that does not exist is the ordinary
        // case here.
        if (unlink(index.c_str()) != 0 && errno == EACCES)
            SDILogEvent::LogEvent(SDILog_Error, "remove failed. rc=EACCES. szFileNumberName = %s", index.c_str());
        m_PresentDebugOutNum = 1;
        m_NewDebugOutNum = maximum < 2 ? 1 : 2;
        m_pFile = sdiOpenNoFollow(index.c_str(), "w+");
        if (m_pFile == nullptr) {
            SDILogEvent::LogEvent(SDILog_Error,
                                  "GetNewFileName-fopen in w+ mode failed to update new file. FileName = %s",
                                  index.c_str());
            return false;
        }
    } else {
        m_PresentDebugOutNum = m_NewDebugOutNum;
        // The file is read only when opened here; with an open stream the number in memory counts.
        if (m_pFile == nullptr) {
            m_pFile = sdiOpenNoFollow(index.c_str(), "r+");
            if (m_pFile == nullptr) {
                SDILogEvent::LogEvent(SDILog_Error, "GetNewFileName-fopen in r+ mode failed. szFileNumberName=%s",
                                      index.c_str());
                return false;
            }
            unsigned stored;
            if (fscanf(m_pFile, "%u", &stored) == 1) m_PresentDebugOutNum = stored;
        }
        // an index from elsewhere may hold any number
        if (m_PresentDebugOutNum < 1 || m_PresentDebugOutNum > maximum) m_PresentDebugOutNum = 1;
        m_NewDebugOutNum = m_PresentDebugOutNum + 1 > maximum ? 1 : m_PresentDebugOutNum + 1;
    }
    // Stores the next number, not the present one, so a restart goes on behind the file now being
    // named.
    writeIndexRecord();
    return true;
}
