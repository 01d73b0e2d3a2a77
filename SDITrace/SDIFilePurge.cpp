// Clean-up when the file count or size changes: only regular files of the
// sink's own name pattern in its own folder are deleted, links not followed.
#include "SDITrace/SDIFile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include "SDITrace/SDILogEvent.h"

namespace {

bool exists(const char* path)
{
    struct stat st;
    return lstat(path, &st) == 0;
}

// base + eight digits + extension, and with a ramfs path also that + ".gz".
bool ownTraceFileName(const char* entry, const std::string& base, const std::string& ext, bool ramfs)
{
    std::string e(entry);
    if (e.compare(0, base.size(), base) != 0) return false;
    size_t pos = base.size();
    if (e.size() < pos + 8) return false;
    for (size_t i = pos; i < pos + 8; ++i)
        if (!std::isdigit(static_cast<unsigned char>(e[i]))) return false;
    std::string rest = e.substr(pos + 8);
    return rest == ext || (ramfs && rest == ext + ".gz");
}

}  // namespace

bool SDIFile::deleteOwnTraceFiles(const char* dir, const char* base, const char* ext, unsigned current,
                                  std::string& spared)
{
    int dirFd = ::open(dir[0] ? dir : ".", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* d = dirFd >= 0 ? fdopendir(dirFd) : nullptr;
    if (d == nullptr) {
        if (dirFd >= 0) ::close(dirFd);
        SDILogEvent::LogEvent(SDILog_Error, "Error Opening Dir: %s", dir);
        return false;
    }
    if (m_FilePtr) {
        char number[16];
        std::snprintf(number, sizeof number, "%8.8u", current);
        std::string candidate = std::string(dir) + base + number + ext;
        if (access(candidate.c_str(), W_OK) == 0) spared = std::string(base) + number + ext;
    }
    bool ramfs = m_FinalPath[0] != '\0';
    while (dirent* entry = readdir(d)) {
        struct stat st;
        if (fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (!ownTraceFileName(entry->d_name, base, ext, ramfs) || spared == entry->d_name) continue;
        if (unlinkat(dirFd, entry->d_name, 0) != 0)
            SDILogEvent::LogEvent(SDILog_Warning, "Failed to delete the file. Name=%s%s, Error=%d", dir,
                                  entry->d_name, errno);
    }
    closedir(d);
    return true;
}

void SDIFile::renumberSparedFile(const char* dir, const char* base, const char* ext, const std::string& spared)
{
    std::string former = std::string(dir) + spared;
    std::string first = std::string(dir) + base + "00000001" + ext;
    if (m_NumRollingFile < 2) {
        m_NewDebugOutNum = m_PresentDebugOutNum = 1;
        RollFileNonGard();
        if (former != first && unlink(former.c_str()) != 0)
            SDILogEvent::LogEvent(SDILog_Warning, "Failed to delete the file. Name=%s, Error=%d", former.c_str(),
                                  errno);
    } else {
        m_NewDebugOutNum = 2;
        m_PresentDebugOutNum = 1;
        if (rename(former.c_str(), first.c_str()) != 0)
            SDILogEvent::LogEvent(SDILog_Warning, "Failed to rename the current file. Name=%s, Error=%d",
                                  former.c_str(), errno);
        writeIndexRecord();
    }
}

// A changed file count or size starts the numbering again: the files of the
// old set go, the one being written becomes the first of the new set.
void SDIFile::applyPurge()
{
    char drive[SDI_PATH_SIZE], dir[SDI_PATH_SIZE], base[SDI_PATH_SIZE], ext[SDI_PATH_SIZE];
    splitpathSDI(m_FullFileName, drive, dir, base, ext);
    if (base[0] == '\0') {
        SDILogEvent::LogEvent(SDILog_Error, "Invalid File Name");
        return;
    }
    std::string index = purgeIndexName();
    if (index.empty() || !exists(index.c_str())) return;
    bool openedHere = false;
    if (!openPurgeIndex(index, openedHere)) return;
    unsigned current = m_FilePtr ? m_PresentDebugOutNum : 1;
    if (!reconcileIndex(current, openedHere)) return;
    std::string spared;
    if (!deleteOwnTraceFiles(dir, base, ext, current, spared)) return;
    if (spared.empty() || (current == 1 && m_NumRollingFile == 1)) return;
    renumberSparedFile(dir, base, ext, spared);
}
