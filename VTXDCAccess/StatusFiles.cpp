#include "VTXDCAccess/StatusFiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "Sdl/runtime/PlexorRoot.h"
#include "VTXDCAccess/VtxBytes.h"
#include "VTXDCAccess/VtxFileLock.h"
#include "VTXDCAccess/VtxTrace.h"

using namespace vtxstatus;

namespace {

std::string plexorFile() { return plexorShmName(kPlexorStatusFile); }
std::string plexorLock() { return plexorPath(kPlexorStatusLock); }

std::string genFile(int id)
{
    return std::string(kGenStatusFile) + "." + std::to_string(id);
}
std::string genLock(int id) { return std::string(kGenStatusLock) + "_" + std::to_string(id); }

}  // namespace

mmfControl::mmfControl(MMFprocessId id) : m_myProcId(id)
{
    if (id == PLEXORMMF) {
        PlexorStarted();
        return;
    }
    const std::string file = genFile(id), lock = genLock(id);
    if (file.size() < kGenNameChars && lock.size() < kGenNameChars) {
        m_dvnGENStatusFileName = file;
        m_dvnGENStatusLockName = lock;
    }
    GENStarted();
}

mmfControl::~mmfControl()
{
    if (m_plexor.lockFd >= 0 || m_plexor.file != nullptr) {
        if (m_plexor.file != nullptr)
            DBTRACE(vtxtrace::kSignificant, "closeMMF(): %s, pPlexorControlFile %x hPlexorControlFile %x",
                    plexorFile().c_str(), static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_plexor.file)),
                    static_cast<unsigned>(m_plexor.fd));
        stop(m_plexor, plexorFile());
    }
    if (m_gen.lockFd >= 0 && !m_dvnGENStatusFileName.empty()) {
        DBTRACE(vtxtrace::kSignificant, "closeMMF(): %s, pGenControlFile %x hGenControlFile %x",
                m_dvnGENStatusFileName.c_str(), static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_gen.file)),
                static_cast<unsigned>(m_gen.fd));
        stop(m_gen, plexorShmName(m_dvnGENStatusFileName));
    }
}

void mmfControl::start(Pair& pair, const std::string& fileName, const std::string& lockPath, const char* who)
{
    std::error_code ec;
    const auto parent = std::filesystem::path(lockPath).parent_path();
    if (!std::filesystem::exists(parent, ec)) {
        std::filesystem::create_directories(parent, ec);
        std::filesystem::permissions(parent, std::filesystem::perms(0750), ec);
    }
    // The lock file may be removed by an owner ending while this one waits:
    // the lock counts only once it is held on the file of that name.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            DBTRACE(vtxtrace::kError, "%s: lock file creation failed %s errno %d", who, lockPath.c_str(), errno);
            break;
        }
        vtxRecordLock(fd, F_WRLCK, true);
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::lstat(lockPath.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev) {
            pair.lockFd = fd;
            pair.lockPath = lockPath;
            break;
        }
        ::close(fd);
    }
    pair.fd = createMMF(fileName, kBytes);
    if (pair.fd < 0) return;
    pair.file = mapMMF(pair.fd, kBytes, 2);
    if (pair.file == nullptr) return;
    std::memset(pair.file, 0, kBytes);
    vtxbytes::st32(pair.file, kCreationTime, static_cast<int32_t>(::time(nullptr)));
    vtxbytes::st32(pair.file, kStateId, 0);
}

void mmfControl::stop(Pair& pair, const std::string& fileName)
{
    // The status file goes while the lock is still held: an owner waiting
    // for the lock then makes its own file, never one about to be removed.
    if (pair.file != nullptr || pair.fd >= 0) closeMMF(fileName, pair.file, pair.fd, kBytes, true);
    if (pair.lockFd >= 0) {
        ::unlink(pair.lockPath.c_str());
        ::close(pair.lockFd);
        pair.lockFd = -1;
    }
}

void mmfControl::PlexorStarted()
{
    DBTRACE(vtxtrace::kDetailed, "PlexorStarted() entered");
    start(m_plexor, plexorFile(), plexorLock(), "PlexorStarted");
    DBTRACE(vtxtrace::kDetailed, "PlexorStarted() exited");
}

void mmfControl::GENStarted()
{
    if (m_dvnGENStatusFileName.empty() || m_dvnGENStatusLockName.empty()) {
        DBTRACE(vtxtrace::kError, "GENStarted: Unpopulated GEN file names");
        return;
    }
    DBTRACE(vtxtrace::kDetailed, "GENStarted() entered");
    start(m_gen, plexorShmName(m_dvnGENStatusFileName), plexorPath(m_dvnGENStatusLockName), "GENStarted");
    DBTRACE(vtxtrace::kSignificant, "GENStarted(): mmfID=%d, hGenControlFile=%x", m_myProcId, static_cast<unsigned>(m_gen.fd));
    DBTRACE(vtxtrace::kSignificant, "GENStarted(): mmfID=%d, lpMMFile=%x", m_myProcId,
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_gen.file)));
    DBTRACE(vtxtrace::kSignificant, "GENStarted(): mmfID=%d, pGenControlFile=%x", m_myProcId,
            static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_gen.file)));
}

void mmfControl::updatePlexorStateId()
{
    if (m_myProcId != PLEXORMMF || m_plexor.file == nullptr) return;
    vtxbytes::st32(m_plexor.file, kStateId, vtxbytes::ld32(m_plexor.file, kStateId) + 1);
}

void mmfControl::updateGENStateId()
{
    if (m_gen.file == nullptr) return;
    vtxbytes::st32(m_gen.file, kStateId, vtxbytes::ld32(m_gen.file, kStateId) + 1);
}

int32_t mmfControl::plexorStateId() const
{
    return m_plexor.file != nullptr ? vtxbytes::ld32(m_plexor.file, kStateId) : 0;
}

int mmfControl::createMMF(const std::string& name, size_t length)
{
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        DBTRACE(vtxtrace::kError, "mmFControl:createMMF: Problem creating file %s with error code :%d", name.c_str(), errno);
        return -1;
    }
    const int rc = ::ftruncate(fd, static_cast<off_t>(length));
    if (rc != 0) {
        DBTRACE(vtxtrace::kError, "mmfConrol:createMMF: Problem resizing file %s with error code :%d", name.c_str(), rc);
        ::close(fd);
        return -1;
    }
    return fd;
}

int mmfControl::openMMF(const std::string& name)
{
    const int fd = ::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0444);
    if (fd < 0)
        DBTRACE(vtxtrace::kDetailed, "mmFControl:openMMF: Problem opening file %s with error code :%d i  But errno=2 is normal",
                name.c_str(), errno);
    return fd;
}

uint8_t* mmfControl::mapMMF(int fd, size_t length, int mode)
{
    void* m = ::mmap(nullptr, length, mode == 2 ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (m == MAP_FAILED) {
        DBTRACE(vtxtrace::kError, "problem opening sharedMem rc = %d", errno);
        return nullptr;
    }
    return static_cast<uint8_t*>(m);
}

void mmfControl::closeMMF(const std::string& name, uint8_t*& address, int& fd, size_t length, bool remove)
{
    DBTRACE(vtxtrace::kDetailed, "closeMMF name = %s", name.c_str());
    if (address != nullptr && ::munmap(address, length) != 0)
        DBTRACE(vtxtrace::kError, "unable to munmap %s errno = %d", name.c_str(), errno);
    if (fd >= 0) {
        if (::close(fd) != 0) DBTRACE(vtxtrace::kError, "unable to close shm %s errno = %d", name.c_str(), errno);
        if (remove && ::shm_unlink(name.c_str()) != 0)
            DBTRACE(vtxtrace::kError, "unable to shm_unlink %s errno = %d", name.c_str(), errno);
    }
    address = nullptr;
    fd = -1;
    DBTRACE(vtxtrace::kDetailed, "closeMMF name = %s Exited", name.c_str());
}

bool mmfControl::isUp(const std::string& fileName, const std::string& lockPath, int32_t& startTime, int32_t& stateId,
                      bool generic)
{
    const int lock = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lock >= 0) {
        const bool granted = vtxRecordLock(lock, F_RDLCK, false);
        if (granted) {
            if (generic)
                DBTRACE(vtxtrace::kError, "GENisUp: tryacquir failed");
            else
                DBTRACE(vtxtrace::kDetailed, "Plexor down? Plexor crashed??");
            vtxRecordLock(lock, F_UNLCK, false);
            ::close(lock);
            return false;
        }
        ::close(lock);
    }
    int fd = openMMF(fileName);
    if (fd < 0) {
        if (generic)
            DBTRACE(vtxtrace::kError, "GENisUp: openMMF failed");
        else
            DBTRACE(vtxtrace::kDetailed,
                    "PlexorisUp: open MMF failed errno %d. This is normal when Plexor is not running. returning false", errno);
        return false;
    }
    // The owner sizes the file after it took its lock: a file shorter than
    // its two fields is not mapped.
    struct stat st {};
    uint8_t* map = ::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(kBytes) ? mapMMF(fd, kBytes, 1) : nullptr;
    if (map == nullptr) {
        if (generic)
            DBTRACE(vtxtrace::kError, "GENisUp: mapMMF failed");
        else
            DBTRACE(vtxtrace::kError, "PlexorisUp: map MMF failed errno %d.  Need to check since Open worked. returning false",
                    errno);
        ::close(fd);
        return false;
    }
    startTime = vtxbytes::ld32(map, kCreationTime);
    stateId = vtxbytes::ld32(map, kStateId);
    closeMMF(fileName, map, fd, kBytes, false);
    return true;
}

bool mmfControl::PlexorisUp(int32_t& startTime, int32_t& stateId)
{
    return isUp(plexorFile(), plexorLock(), startTime, stateId, false);
}

bool mmfControl::GENisUp(int id, int32_t& startTime, int32_t& stateId)
{
    return isUp(plexorShmName(genFile(id)), plexorPath(genLock(id)), startTime, stateId, true);
}
