#include "SDITrace/SDIFile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cinttypes>

#include "SDITrace/SDIFileUtil.h"
#include "SDITrace/SDILogEvent.h"
#include "Sdl/runtime/FastSprintfBuf.h"
#include "Sdl/runtime/PlexorRoot.h"

bool fcloseThread::mUseThread = false;
unsigned fcloseThread::mQueueWatermark = 100;
bool isFileBeingOverwritten = false;

namespace {

constexpr char kIndexSuffix[] = "~num.bin";
constexpr char kAuditPrefix[] = "/var/log/active/audit/AuditApp";
constexpr char kTraceGroup[] = "vazidav";
constexpr size_t kMaxField = 199;

bool exists(const char* path)
{
    struct stat st;
    return lstat(path, &st) == 0;
}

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

void stripIt(std::string& s)
{
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '&' || c == '<' || c == '>') c = '*';
}

}  // namespace

int fcloseThread::queuefclose(FILE* stream, unsigned, bool)
{
    if (stream != nullptr) fclose(stream);
    return 1;
}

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

int CreateMessageHeader(const char* text, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) return 0;
    timeval tv;
    gettimeofday(&tv, nullptr);
    tm local;
    time_t seconds = tv.tv_sec;
    localtime_r(&seconds, &local);
    const char* t = text ? text : "";
    FastSprintfBuf::FAST_snprintf(buffer, static_cast<int>(size), "%02d/%02d/%04d %02d:%02d:%02d.%03d %s|",
                                  local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, local.tm_hour,
                                  local.tm_min, local.tm_sec, static_cast<int>(tv.tv_usec / 1000), t);
    return static_cast<int>(std::strlen(t));
}

SDIFile::SDIFile() : SDI(nullptr, 0) {}

SDIFile::SDIFile(const char* fileName, const char* traceName, SDI_SystemBitType mask) : SDI(traceName, mask)
{
    FileName(fileName);
}

SDIFile::~SDIFile() { closeAllFiles(); }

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
        fwrite(f, strnlen(f, kMaxField), m_FilePtr);
        fwrite(after[i]);
    }
}

bool SDIFile::writeLine(const char* text, const char* tag, const char* second, const char* device, bool fields)
{
    std::lock_guard<std::recursive_mutex> lock(m_cs);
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
        writePiece("*^", device, "\n", "*^*\n");
    } else {
        fwrite("\n");
    }
    fflush(m_FilePtr);
    return false;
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

void SDIFile::writeIndexRecord()
{
    if (m_pFile == nullptr) return;
    rewind(m_pFile);
    fprintf(m_pFile, "%016u %016u %016u", m_NewDebugOutNum, m_NumRollingFile, m_FileSize);
    fflush(m_pFile);
    rewind(m_pFile);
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

bool SDIFile::GetNewFileName(char* buffer, unsigned size, const char* name, unsigned maximum)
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
    std::string stem(name, static_cast<size_t>(dot - name));
    std::string ext(dot);
    if (m_FinalPath[0] != '\0') {
        const char* fdot = std::strrchr(m_FinalPath, '.');
        const char* fslash = std::strrchr(m_FinalPath, '/');
        if (fdot == nullptr || (fslash != nullptr && fdot < fslash)) {
            SDILogEvent::LogEvent(SDILog_Error, "Invalid ramfs path, missing extension");
            return false;
        }
        stem.assign(m_FinalPath, static_cast<size_t>(fdot - m_FinalPath));
    }
    std::string index = (stem + kIndexSuffix).substr(0, SDI_PATH_SIZE - 1);

    if (maximum < m_NewDebugOutNum) m_NewDebugOutNum = 1;
    if (access(index.c_str(), R_OK | W_OK) != 0) {
        if (errno == EACCES)
            SDILogEvent::LogEvent(SDILog_Error, "_access failed. rc=EACCES. szFileNumberName = %s", index.c_str());
        if (m_pFile) fclose(m_pFile);
        m_pFile = nullptr;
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
    writeIndexRecord();
    char number[16];
    std::snprintf(number, sizeof number, "%8.8u", m_PresentDebugOutNum);
    std::string file = stem + number + ext;
    if (file.size() >= size) return false;
    std::memcpy(buffer, file.c_str(), file.size() + 1);
    return true;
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

bool SDIFile::reconcileIndex(unsigned current, bool openedHere)
{
    rewind(m_pFile);
    unsigned storedNext, storedFiles, storedSize;
    bool rewrite = false;
    if (fscanf(m_pFile, "%u", &storedNext) != 1) {
        SDILogEvent::LogEvent(SDILog_Error, "Failed to determine last file number used");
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
        unsigned keep = m_NewDebugOutNum;
        m_NewDebugOutNum = storedNext;
        writeIndexRecord();
        m_NewDebugOutNum = keep;
    }
    rewind(m_pFile);
    return changed;
}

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

bool SDIFile::fileHeaderDue(fastGettimeofday& clock)
{
    timeval tv;
    tm local;
    clock.gettimeofday(tv, local);
    return local.tm_mday != m_LastRecordedDate || m_bPrintHeader;
}

void SDIFile::fileHeaderTimeStamp(char* buffer, unsigned size, fastGettimeofday& clock)
{
    int n = FastSprintfBuf::FAST_snprintf(buffer, static_cast<int>(size), "%s HDR|%s",
                                          clock.getTimestamp_HMSmS(false), clock.getTimestamp_MDYYYY(false));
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
    if (flush) fflush(m_FilePtr);
    return 0;
}


namespace {

struct XmlWriter {
    std::string out;
    void element(const char* name, const char* value)
    {
        if (value == nullptr || *value == '\0') {
            out += "<";
            out += name;
            out += "/>";
            return;
        }
        out += "<";
        out += name;
        out += ">";
        out += value;
        out += "</";
        out += name;
        out += ">";
    }
};

}  // namespace

void SDIFile::writeInfoToFile(FILE* stream, const char* tag, const char* device, const char* key, const char* value)
{
    XmlWriter x;
    x.element("Cluster", m_ClusterID);
    x.element("ZQHost", m_NodeID);
    bool tagged = tag != nullptr && *tag != '\0';
    x.element("TraceType", tagged ? (std::strncmp(tag, "Alarm", 5) == 0 ? "Alarm" : "Trace") : nullptr);
    x.element("CTag", tag);
    x.element("SrcDev", device);
    x.element("SrcIp", nullptr);
    x.element("CTMapKey", key);
    x.element("CTMapVal", value);
    x.element("info", nullptr);
    x.out += "</trace>\n";
    fwrite(x.out.data(), x.out.size(), stream);
}

void SDIFile::writeInfoToFile(FILE* stream, const char* text)
{
    writeRecord(stream, nullptr, nullptr, nullptr, text, true);
}

void SDIFile::writeSourceInfoToFile(FILE* stream, const char* tag, const char* address, const char* device,
                                    const char* text)
{
    writeRecord(stream, tag, address, device, text, false);
}

void SDIFile::writeRecord(FILE* stream, const char* tag, const char* address, const char* device, const char* text,
                          bool plain)
{
    XmlWriter x;
    x.element("Cluster", m_ClusterID);
    x.element("ZQHost", m_NodeID);
    bool tagged = tag != nullptr && *tag != '\0';
    const char* type = tagged ? (std::strncmp(tag, "Alarm", 5) == 0 ? "Alarm" : "Trace") : nullptr;
    x.element("TraceType", plain ? "Trace" : type);
    x.element("CTag", tag);
    x.element("SrcDev", device);
    x.element("SrcIp", address);
    x.element("CTMapKey", nullptr);
    x.element("CTMapVal", nullptr);
    std::string info = std::string(m_SystemName) + (text ? text : "");
    stripIt(info);
    x.out += "<info>" + info + "</info>";
    x.out += "</trace>\n";
    fwrite(x.out.data(), x.out.size(), stream);
}
