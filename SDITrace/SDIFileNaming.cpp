// File names of the sink: the configured name under the installation root,
// the folders it needs, and the numbered name of the next file.
#include "SDITrace/SDIFile.h"

#include <errno.h>
#include <grp.h>
#include <unistd.h>

#include "SDITrace/SDIFileUtil.h"
#include "SDITrace/SDILogEvent.h"
#include "Sdl/runtime/PlexorRoot.h"

namespace {

constexpr char kTraceGroup[] = "vazidav";

// Absolute, without "." or ".." parts that could leave the root, and short
// enough for the path fields once resolved.
bool resolveUnderRoot(const char* name, char* out)
{
    out[0] = '\0';
    if (name == nullptr || name[0] != '/') return false;
    std::string n(name);
    if (sdiHasParentPart(n)) return false;
    std::string resolved = plexorPath(n);
    if (resolved.size() >= SDI_PATH_SIZE) return false;
    std::memcpy(out, resolved.c_str(), resolved.size() + 1);
    return true;
}

void copyBounded(char* out, const char* from, size_t n)
{
    if (n >= SDI_PATH_SIZE) n = SDI_PATH_SIZE - 1;
    std::memcpy(out, from, n);
    out[n] = '\0';
}

}  // namespace

void splitpathSDI(const char* path, char* drive, char* directory, char* name, char* extension)
{
    char* outs[] = {drive, directory, name, extension};
    for (char* o : outs)
        if (o) o[0] = '\0';
    if (path == nullptr) return;
    const char* p = path;
    if (const char* colon = std::strchr(p, ':')) {
        if (drive && colon > p) copyBounded(drive, colon - 1, 2);
        p = colon + 1;
    }
    const char* slash = std::strrchr(p, '/');
    const char* file = slash ? slash + 1 : p;
    if (directory && slash) copyBounded(directory, p, static_cast<size_t>(file - p));
    const char* dot = std::strrchr(file, '.');
    const char* end = dot ? dot : file + std::strlen(file);
    if (name) copyBounded(name, file, static_cast<size_t>(end - file));
    if (extension && dot) copyBounded(extension, dot, std::strlen(dot));
}

void SDIFile::FileName(const char* name)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    char resolved[SDI_PATH_SIZE];
    bool valid = resolveUnderRoot(name, resolved);
    if (name != nullptr && !valid)
        SDILogEvent::LogEvent(SDILog_Error, "Invalid trace file name %s", name);
    if (name != nullptr && std::strcmp(resolved, m_FullFileName) == 0) return;
    if (name != nullptr) {
        std::memcpy(m_FullFileName, resolved, SDI_PATH_SIZE);
        if (m_FilePtr) fcloseQueue.queuefclose(m_FilePtr, 0, false);
        m_FilePtr = nullptr;
    }
    if (m_pFile) fclose(m_pFile);
    m_pFile = nullptr;
}

std::string SDIFile::indexBeside(const char* path) const
{
    char drive[SDI_PATH_SIZE], dir[SDI_PATH_SIZE], base[SDI_PATH_SIZE], ext[SDI_PATH_SIZE];
    splitpathSDI(path, drive, dir, base, ext);
    if (base[0] == '\0') return std::string();
    std::string index = std::string(dir) + base + kIndexSuffix;
    return index.size() < SDI_PATH_SIZE ? index : std::string();
}

void SDIFile::FinalPath(const char* path)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
    if (path == nullptr || *path == '\0') return;
    char resolved[SDI_PATH_SIZE];
    if (!resolveUnderRoot(path, resolved)) {
        SDILogEvent::LogEvent(SDILog_Error, "Invalid ramfs path %s", path);
        return;
    }
    if (m_FinalPath[0] != '\0' && std::strncmp(resolved, m_FinalPath, std::strlen(m_FinalPath)) == 0) return;
    std::memcpy(m_FinalPath, resolved, SDI_PATH_SIZE);
    if (m_pFile != nullptr) return;
    std::string index = indexBeside(m_FullFileName);
    if (index.empty()) return;
    FILE* f = sdiOpenNoFollow(index.c_str(), "r");
    if (f == nullptr) return;
    unsigned* targets[] = {&m_NewDebugOutNum, &m_NumRollingFile, &m_FileSize};
    for (unsigned* t : targets) {
        unsigned v;
        if (fscanf(f, "%u", &v) != 1) break;
        *t = v;
    }
    fclose(f);
}

bool SDIFile::createDirectories(const char* name)
{
    std::string dir(name);
    std::string failure;
    auto created = [&](const std::string& folder) {
        SDILogEvent::LogEvent(SDILog_Information, "Creating sub folder. Name=%s permission=%o", folder.c_str(),
                              0750u);
        group* own = getgrgid(getgid());
        if (own == nullptr) {
            SDILogEvent::LogEvent(SDILog_Error, "Failed to obtain group info. Trace path=%s. ErrorNo=%d RetCode=%d",
                                  dir.c_str(), errno, -1);
        } else if (own->gr_name == nullptr || own->gr_name[0] == '\0') {
            SDILogEvent::LogEvent(SDILog_Error, "Invalid process group information. Trace path=%s", dir.c_str());
        } else if (std::strncmp(own->gr_name, kTraceGroup, sizeof kTraceGroup - 1) == 0) {
            SDILogEvent::LogEvent(SDILog_Information, "Group is already dvnbase. No change necessary");
        } else if (group* trace = getgrnam(kTraceGroup); trace == nullptr) {
            SDILogEvent::LogEvent(SDILog_Error, "Invalid dvnbase group information. Trace path=%s ErrorNo=%d RetCode=%d",
                                  dir.c_str(), errno, -1);
        } else if (lchown(folder.c_str(), getuid(), trace->gr_gid) != 0) {
            SDILogEvent::LogEvent(SDILog_Error, "Not able to set group to dvnbase. Trace path=%s. ErrorNo=%d",
                                  dir.c_str(), errno);
        } else {
            SDILogEvent::LogEvent(SDILog_Information, "Changed group to dvnbase. Trace path=%s", dir.c_str());
        }
    };
    if (sdiCreateFolders(dir, created, failure)) return true;
    SDILogEvent::LogEvent(SDILog_Error, "%s", failure.c_str());
    return false;
}

bool SDIFile::fileNameParts(const char* buffer, unsigned size, const char* name, unsigned maximum, std::string& stem,
                            std::string& ext)
{
    if (buffer == nullptr || size == 0 || maximum == 0 || name == nullptr || *name == '\0') {
        SDILogEvent::LogEvent(SDILog_Error, "GetNewFileName-(pBuffer == NULL) || (uBufferSize = 0)|| "
                                            "(MaxFileNumber = 0) || (pFileName = NULL) \n");
        return false;
    }
    const char* dot = std::strrchr(name, '.');
    const char* slash = std::strrchr(name, '/');
    if (dot == nullptr || (slash != nullptr && dot < slash)) {
        SDILogEvent::LogEvent(SDILog_Error, "GetNewFileName-pdest = strrchr\n");
        return false;
    }
    if (!createDirectories(name)) return false;
    std::string dir(name, slash ? static_cast<size_t>(slash - name + 1) : 0);
    if (!dir.empty() && access(dir.c_str(), R_OK | W_OK) != 0) {
        SDILogEvent::LogEvent(SDILog_Error,
                              "Not able to create Trace path %s. Ensure that the path is valid and the application "
                              "user has appropriate security settings for this path",
                              dir.c_str());
        return false;
    }
    stem.assign(name, static_cast<size_t>(dot - name));
    ext = dot;
    if (m_FinalPath[0] != '\0') {
        const char* fdot = std::strrchr(m_FinalPath, '.');
        const char* fslash = std::strrchr(m_FinalPath, '/');
        if (fdot == nullptr || (fslash != nullptr && fdot < fslash)) {
            SDILogEvent::LogEvent(SDILog_Error, "Invalid ramfs path, missing extension");
            return false;
        }
        stem.assign(m_FinalPath, static_cast<size_t>(fdot - m_FinalPath));
    }
    return true;
}

bool SDIFile::GetNewFileName(char* buffer, unsigned size, const char* name, unsigned maximum)
{
    std::string stem, ext;
    if (!fileNameParts(buffer, size, name, maximum, stem, ext)) return false;
    std::string index = (stem + kIndexSuffix).substr(0, SDI_PATH_SIZE - 1);
    if (!advanceIndex(index, maximum)) return false;
    char number[16];
    std::snprintf(number, sizeof number, "%8.8u", m_PresentDebugOutNum);
    std::string file = stem + number + ext;
    if (file.size() >= size) return false;
    std::memcpy(buffer, file.c_str(), file.size() + 1);
    return true;
}
