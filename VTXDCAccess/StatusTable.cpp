#include "VTXDCAccess/StatusTable.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "Sdl/runtime/PlexorRoot.h"
#include "VTXDCAccess/StatusRecords.h"
#include "VTXDCAccess/VtxBytes.h"
#include "VTXDCAccess/VtxFileLock.h"
#include "VTXDCAccess/VtxTrace.h"

using namespace vtxbytes;

namespace {

constexpr size_t kBaseNameChars = 254;
constexpr mode_t kFileMode = 0644;

// The size of an open shared-memory object that we own, or -1.
long long ownedSize(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return -1;
    return static_cast<long long>(st.st_size);
}

long long objectSize(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

size_t statusField(int status)
{
    switch (status) {
    case VTX_CTI_OPEN: return vtxinfo::kRegistered;
    case VTX_CTI_CLOSED: return vtxinfo::kUnregistered;
    case VTX_CTI_OPEN_FAILED: return vtxinfo::kRejected;
    case VTX_CTI_NOT_APPLICABLE: return vtxinfo::kPartiallyRegistered;
    default: return 0;
    }
}

}  // namespace

StatusTableBase::StatusTableBase(MMFprocessId id, const char* baseName, size_t slotBytes)
    : processId(id), m_slotBytes(slotBytes)
{
    DBTRACE(vtxtrace::kDetailed, "objectTable basename %s entered", baseName != nullptr ? baseName : "");
    hDataFile.fill(-1);
    pmmfDataFile.fill(nullptr);
    m_writable.fill(false);
    m_rowsIn.fill(0);
    if (baseName != nullptr) ipcBaseName.assign(baseName, strnlen(baseName, kBaseNameChars));
    ipcLockName = plexorPath("/dev/shm/" + ipcBaseName + "LOCKID");
    mmfInfoFileName = plexorShmName(ipcBaseName + "INFOFILE");
}

StatusTableBase::~StatusTableBase()
{
    DBTRACE(vtxtrace::kDetailed, "~objectTable basename %s entered", ipcBaseName.c_str());
    const bool remove = accessMode == CREATE;
    for (int i = 0; i < kFiles; ++i) {
        if (remove && hDataFile[i] >= 0)
            DBTRACE(vtxtrace::kDetailed, "~objectTable: CREATE mode.,  shm_unlink %s", dataFileName(i).c_str());
        closeFile(i, remove);
    }
    if (hLock != nullptr) mmfInfo::vtxdbCloseLock(hLock);
    if (pInfoTable != nullptr) ::munmap(pInfoTable, vtxinfo::kBytes);
    pInfoTable = nullptr;
    if (hInfoTable >= 0) {
        ::close(hInfoTable);
        if (remove) {
            DBTRACE(vtxtrace::kDetailed, "~objectTable CREATE mode.,  shm_unlink info file %s", mmfInfoFileName.c_str());
            ::shm_unlink(mmfInfoFileName.c_str());
        }
    }
    DBTRACE(vtxtrace::kDetailed, "~objectTable basename %s exited", ipcBaseName.c_str());
}

std::string StatusTableBase::dataFileName(int file) const
{
    return plexorShmName(ipcBaseName + std::to_string(file));
}

// ---- info fields -----------------------------------------------------------------

int StatusTableBase::infoField(size_t at) const { return pInfoTable != nullptr ? ld32(pInfoTable, at) : 0; }

void StatusTableBase::setInfoField(size_t at, int value)
{
    if (pInfoTable != nullptr && m_infoWritable) st32(pInfoTable, at, value);
}

void StatusTableBase::addInfoField(size_t at, int delta)
{
    if (pInfoTable != nullptr && m_infoWritable) st32(pInfoTable, at, ld32(pInfoTable, at) + delta);
}

bool StatusTableBase::infoUsable() const
{
    return pInfoTable != nullptr && ld32(pInfoTable, vtxinfo::kSizeOfTable) == kSlotsPerFile;
}

int StatusTableBase::fileCount() const
{
    const int n = infoField(vtxinfo::kNumberofFiles);
    return n >= 0 && n <= kFiles ? n : 0;
}

// ---- files -------------------------------------------------------------------------

bool StatusTableBase::createMMF()
{
    if (mmfInfoFileName.size() >= kInfoNameChars) {
        DBTRACE(vtxtrace::kError, "createMMF: Problem creating file %s with error code :%d", mmfInfoFileName.c_str(),
                ENAMETOOLONG);
        return false;
    }
    if (ipcLockName.size() >= kLockNameChars) {
        DBTRACE(vtxtrace::kError, "createMMF: problem creating lock %s errno %d", ipcLockName.c_str(), ENAMETOOLONG);
        return false;
    }
    const int fd = ::shm_open(mmfInfoFileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd < 0 || ownedSize(fd) < 0) {
        DBTRACE(vtxtrace::kError, "createMMF: Problem creating file %s with error code :%d", mmfInfoFileName.c_str(),
                fd < 0 ? errno : EPERM);
        if (fd >= 0) ::close(fd);
        return false;
    }
    if (::ftruncate(fd, vtxinfo::kBytes) != 0) {
        DBTRACE(vtxtrace::kError, "createMMF: Problem resizing file %s with errno :%d", mmfInfoFileName.c_str(), errno);
        ::close(fd);
        ::shm_unlink(mmfInfoFileName.c_str());
        return false;
    }
    void* map = ::mmap(nullptr, vtxinfo::kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        DBTRACE(vtxtrace::kError, "createMMF: mmap failed file %s errno = %d", mmfInfoFileName.c_str(), errno);
        ::close(fd);
        ::shm_unlink(mmfInfoFileName.c_str());
        return false;
    }
    hInfoTable = fd;
    pInfoTable = static_cast<uint8_t*>(map);
    m_infoWritable = true;
    // A writer killed before it could remove its data files left them with
    // its rows; none of them is this run's.
    for (int file = 0; file < kFiles; ++file) ::shm_unlink(dataFileName(file).c_str());
    st32(pInfoTable, 0, 0);
    for (size_t at : {vtxinfo::kNumberofFiles, vtxinfo::kNumberofTotalElements, vtxinfo::kRegistered,
                      vtxinfo::kUnregistered, vtxinfo::kRejected, vtxinfo::kTopSequenceNumber, vtxinfo::kTableStateId,
                      vtxinfo::kPartiallyRegistered, vtxinfo::kFailedRegAttempts, vtxinfo::kRegisteredSIP,
                      vtxinfo::kRegisteredStation, vtxinfo::kTopChangeNumber})
        st32(pInfoTable, at, 0);
    st32(pInfoTable, vtxinfo::kSizeOfTable, kSlotsPerFile);
    st32(pInfoTable, vtxinfo::kLtime, static_cast<int32_t>(::time(nullptr)));
    st32(pInfoTable, vtxinfo::kCreatorId, processId);
    accessMode = CREATE;
    hLock = mmfInfo::vtxdbCreateLock(ipcLockName.c_str());
    if (hLock == nullptr) {
        DBTRACE(vtxtrace::kError, "createMMF: problem creating lock %s errno %d", ipcLockName.c_str(), errno);
        ::munmap(pInfoTable, vtxinfo::kBytes);
        pInfoTable = nullptr;
        ::close(hInfoTable);
        hInfoTable = -1;
        ::shm_unlink(mmfInfoFileName.c_str());
        DBTRACE(vtxtrace::kError, "createMMF: cleanup due to failure to create Lock.  shm_unlink %s",
                mmfInfoFileName.c_str());
        accessMode = NOACCESS;
        return false;
    }
    return true;
}

bool StatusTableBase::openMMF()
{
    if (pInfoTable != nullptr) return false;
    const int fd = ::shm_open(mmfInfoFileName.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        DBTRACE(vtxtrace::kError, "openMMF: Problem opening file %s with error code :%d", mmfInfoFileName.c_str(), errno);
        return false;
    }
    if (objectSize(fd) != static_cast<long long>(vtxinfo::kBytes)) {
        DBTRACE(vtxtrace::kError, "openMMF: file %s is not %d bytes", mmfInfoFileName.c_str(),
                static_cast<int>(vtxinfo::kBytes));
        ::close(fd);
        return false;
    }
    vtxdbFileLock* lock = mmfInfo::vtxdbOpenLock(ipcLockName.c_str());
    if (lock == nullptr) {
        ::close(fd);
        return false;
    }
    void* map = ::mmap(nullptr, vtxinfo::kBytes, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        DBTRACE(vtxtrace::kError, "openMMF: mmap failed file %s errno = %d", mmfInfoFileName.c_str(), errno);
        mmfInfo::vtxdbCloseLock(lock);
        ::close(fd);
        return false;
    }
    hInfoTable = fd;
    pInfoTable = static_cast<uint8_t*>(map);
    m_infoWritable = false;
    hLock = lock;
    accessMode = READ;
    return true;
}

void StatusTableBase::closeFile(int file, bool remove)
{
    if (pmmfDataFile[file] != nullptr) {
        ::munmap(pmmfDataFile[file], dataFileBytes());
        pmmfDataFile[file] = nullptr;
    }
    m_writable[file] = false;
    if (hDataFile[file] >= 0) {
        ::close(hDataFile[file]);
        hDataFile[file] = -1;
        if (remove) ::shm_unlink(dataFileName(file).c_str());
    }
}

// A file past the info's count is read by no reader (each reads only the
// files the count names, under the table's lock), so its pages can go: a
// hole punched over the whole file frees them and keeps its size. The
// object stays under its name, so a reader that still maps it finds the
// same object, made again by createFile, once the count names it again.
void StatusTableBase::releaseFile(int file)
{
    // Up to the end of its last page, which a hole to the file's end would
    // only clear.
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t span = (dataFileBytes() + page - 1) / page * page;
    if (hDataFile[file] >= 0 &&
        ::fallocate(hDataFile[file], FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(span)) != 0)
        DBTRACE(vtxtrace::kSignificant, "releaseFile: file %s keeps its pages, errno %d", dataFileName(file).c_str(),
                errno);
    if (pmmfDataFile[file] != nullptr) ::munmap(pmmfDataFile[file], dataFileBytes());
    pmmfDataFile[file] = nullptr;
    m_writable[file] = false;
}

// A burst of rows leaves the table as many files as it held at its peak.
// While the last two files hold no row the last leaves the table: one empty
// file stays past the rows, so rows coming and going at a file's edge do
// not make and release it each time. Called with the lock held.
void StatusTableBase::dropEmptyTail()
{
    if (accessMode != CREATE || !m_infoWritable) return;
    for (int n = fileCount(); n >= 2 && mymmfFileCount == n && m_writable[n - 1] && m_rowsIn[n - 1] == 0 &&
                              m_rowsIn[n - 2] == 0;
         --n) {
        setInfoField(vtxinfo::kNumberofFiles, n - 1);
        --mymmfFileCount;
        releaseFile(n - 1);
        DBTRACE(vtxtrace::kDetailed, "dropEmptyTail: infoFn %s now %d files", mmfInfoFileName.c_str(), n - 1);
    }
}

bool StatusTableBase::createFile(int file, int first, int last)
{
    const std::string name = file >= 0 && file < kFiles ? dataFileName(file) : std::string("?");
    if (pInfoTable == nullptr || !m_infoWritable) {
        DBTRACE(vtxtrace::kError, "createFile: pInfoTable NULL file %s ", name.c_str());
        return false;
    }
    const int begin = first == 0 ? 1 : first;
    // The file's offsets must be its own: at most its 500 slots.
    if (file < 0 || file >= kFiles || begin > last || begin / kSlotsPerFile != file || last / kSlotsPerFile != file) {
        DBTRACE(vtxtrace::kError, "createFile: Problem creating file %s with error code :%d", name.c_str(), EINVAL);
        return false;
    }
    closeFile(file, false);
    const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    if (fd < 0 || ownedSize(fd) < 0) {
        DBTRACE(vtxtrace::kError, "createFile: Problem creating file %s with error code :%d", name.c_str(),
                fd < 0 ? errno : EPERM);
        if (fd >= 0) ::close(fd);
        return false;
    }
    const size_t size = dataFileBytes();
    DBTRACE(vtxtrace::kArbitrary, "createFile: fileName = %s _ElemTableSize =%d totalsize = %d", name.c_str(),
            kSlotsPerFile, static_cast<int>(size));
    const int resized = ::ftruncate(fd, static_cast<off_t>(size));
    if (resized != 0 || objectSize(fd) != static_cast<long long>(size)) {
        DBTRACE(vtxtrace::kError, "createFile: Problem resizing file %s with error code :%d", name.c_str(), resized);
        ::close(fd);
        return false;
    }
    void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        DBTRACE(vtxtrace::kError, "createFile: mmap failed filename %s errno = %d", name.c_str(), errno);
        ::close(fd);
        return false;
    }
    auto* bytes = static_cast<uint8_t*>(map);
    std::memset(bytes, 0, size);
    st32(bytes, vtxdata::kBeginOffset, begin);
    st32(bytes, vtxdata::kEndOffset, last);
    for (int k = 0; k < kSlotsPerFile; ++k) bytes[vtxdata::kSlots + k * m_slotBytes + vtxslot::kDeleted] = 1;
    hDataFile[file] = fd;
    pmmfDataFile[file] = bytes;
    m_writable[file] = true;
    m_rowsIn[file] = 0;
    setFreeHead(file, 0);
    for (int offset = last; offset >= begin; --offset) addToFreeList(file, offset);
    addInfoField(vtxinfo::kNumberofFiles, 1);
    ++mymmfFileCount;
    setInfoField(vtxinfo::kTestval, 0);
    return true;
}

bool StatusTableBase::openFile(int file)
{
    if (accessMode == NOACCESS || accessMode > READ) {
        DBTRACE(vtxtrace::kError, "openFile: InfoFn =%s. accessMode :%d", mmfInfoFileName.c_str(), accessMode);
        return false;
    }
    if (accessMode == CREATE || accessMode == READWRITE)
        DBTRACE(vtxtrace::kError, "openFile: for SD platform RW not allowed. defaults to RDONLY");
    if (file < 0 || file >= kFiles) return false;
    if (pmmfDataFile[file] != nullptr) --mymmfFileCount;
    // A writer's own descriptor stays with the writer: its file is removed
    // at the end even when it was mapped again read-only.
    const bool keepDescriptor = accessMode == CREATE && hDataFile[file] >= 0;
    if (keepDescriptor) {
        ::munmap(pmmfDataFile[file], dataFileBytes());
        pmmfDataFile[file] = nullptr;
        m_writable[file] = false;
    } else {
        closeFile(file, false);
    }
    const std::string name = dataFileName(file);
    const int fd = ::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        DBTRACE(vtxtrace::kError, "openFile: Problem opening file %s with error code :%d", name.c_str(), errno);
        return false;
    }
    const size_t size = dataFileBytes();
    DBTRACE(vtxtrace::kArbitrary, "openFile: fileName = %s _ElemTableSize =%d totalsize = %d", name.c_str(),
            kSlotsPerFile, static_cast<int>(size));
    // Mapped only at its stated size: no access runs past a short file.
    void* map = objectSize(fd) == static_cast<long long>(size)
                    ? ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0)
                    : MAP_FAILED;
    if (map == MAP_FAILED) {
        DBTRACE(vtxtrace::kError, "openFile: Problem opening file %s with error code :%d", name.c_str(), EINVAL);
        ::close(fd);
        return false;
    }
    if (keepDescriptor)
        ::close(fd);
    else
        hDataFile[file] = fd;
    pmmfDataFile[file] = static_cast<uint8_t*>(map);
    ++mymmfFileCount;
    return true;
}

bool StatusTableBase::lockTable()
{
    if (m_lockHeld) return true;
    if (!mmfInfo::vtxdbLock(hLock)) return false;
    m_lockHeld = true;
    return true;
}

void StatusTableBase::unlockTable()
{
    if (!m_lockHeld) return;
    mmfInfo::vtxdbUnlock(hLock);
    m_lockHeld = false;
}

void StatusTableBase::refresh()
{
    const bool took = !m_lockHeld;
    if (took && !lockTable()) {
        DBTRACE(vtxtrace::kError, "refresh: can not get lock infoFn %s", mmfInfoFileName.c_str());
        return;
    }
    syncFiles();
    if (took) unlockTable();
}

void StatusTableBase::syncFiles()
{
    const int files = fileCount();
    if (mymmfFileCount < files) {
        for (int i = mymmfFileCount; i < files; ++i)
            if (!openFile(i))
                DBTRACE(vtxtrace::kError, "refresh: infoFn %s problem opening file : %d ", mmfInfoFileName.c_str(), i);
    } else if (mymmfFileCount > files) {
        const bool remove = accessMode == CREATE;
        for (int i = files; i < mymmfFileCount && i < kFiles; ++i) {
            if (remove) DBTRACE(vtxtrace::kDetailed, "refresh: CREATE mode.,  shm_unlink %s", dataFileName(i).c_str());
            closeFile(i, remove);
        }
        mymmfFileCount = files;
    }
}

// ---- slots and free lists ------------------------------------------------------------

int StatusTableBase::beginOf(int file) const { return ld32(pmmfDataFile[file], vtxdata::kBeginOffset); }
int StatusTableBase::endOf(int file) const { return ld32(pmmfDataFile[file], vtxdata::kEndOffset); }

int StatusTableBase::freeHeadOf(int file) const
{
    return ld32(pmmfDataFile[file], vtxdata::kSlots + kSlotsPerFile * m_slotBytes);
}

void StatusTableBase::setFreeHead(int file, int offset)
{
    st32(pmmfDataFile[file], vtxdata::kSlots + kSlotsPerFile * m_slotBytes, offset);
}

bool StatusTableBase::fileUsable(int file) const
{
    if (file < 0 || file >= kFiles || pmmfDataFile[file] == nullptr) return false;
    const int begin = beginOf(file), end = endOf(file);
    return begin >= 1 && begin <= end && begin / kSlotsPerFile == file && end / kSlotsPerFile == file;
}

uint8_t* StatusTableBase::slotIn(int file, int offset, bool trace)
{
    if (!fileUsable(file)) return nullptr;
    const int begin = beginOf(file), end = endOf(file);
    if (offset < begin || offset > end) {
        if (trace) DBTRACE(vtxtrace::kError, "Offset Not found: offset %d BeginOffset %d EndOffset %d", offset, begin, end);
        return nullptr;
    }
    return pmmfDataFile[file] + vtxdata::kSlots + static_cast<size_t>(offset - begin) * m_slotBytes;
}

uint8_t* StatusTableBase::slotOf(int offset, bool forWrite, bool traceMissing)
{
    if (offset <= 0) return nullptr;
    const int file = offset / kSlotsPerFile;
    if (file >= fileCount() || (forWrite && !m_writable[file])) return nullptr;
    return slotIn(file, offset, traceMissing);
}

int StatusTableBase::getFromFreeList(int file)
{
    if (!fileUsable(file) || !m_writable[file]) return 0;
    const int offset = freeHeadOf(file);
    if (offset == 0) return 0;
    uint8_t* slot = slotIn(file, offset, true);
    if (slot == nullptr) {
        DBTRACE(vtxtrace::kError, "Error in FreeHeader");
        return 0;
    }
    if (slot[vtxslot::kDeleted] == 0) {
        DBTRACE(vtxtrace::kError, "Error in FreeHeader. points to non-deleted element");
        return 0;
    }
    setFreeHead(file, ld32(slot, vtxslot::kNextFree));
    st32(slot, vtxslot::kNextFree, 0);
    return offset;
}

bool StatusTableBase::addToFreeList(int file, int offset)
{
    if (!fileUsable(file) || !m_writable[file]) return false;
    uint8_t* slot = slotIn(file, offset, true);
    if (slot == nullptr) return false;
    st32(slot, vtxslot::kNextFree, freeHeadOf(file));
    setFreeHead(file, offset);
    return true;
}

// ---- status counters -------------------------------------------------------------------

void StatusTableBase::incrementStatusCount(int status)
{
    const size_t at = statusField(status);
    if (at == 0 || pInfoTable == nullptr || !m_infoWritable || !lockTable()) return;
    addInfoField(at, 1);
    unlockTable();
}

void StatusTableBase::decrementStatusCount(int status)
{
    const size_t at = statusField(status);
    if (at == 0 || pInfoTable == nullptr || !m_infoWritable || !lockTable()) return;
    addInfoField(at, -1);
    unlockTable();
}

int StatusTableBase::getStatusCount(int status) const
{
    const size_t at = statusField(status);
    return at != 0 ? infoField(at) : 0;
}

// ---- rows ------------------------------------------------------------------------------

int StatusTableBase::addRow(const SlotCodec& record)
{
    if (pInfoTable == nullptr) {
        DBTRACE(vtxtrace::kError, "AddNewElement: Need to create/open table first infoFn %s", mmfInfoFileName.c_str());
        return 0;
    }
    if (processId != getCreatorId() || !m_infoWritable) {
        DBTRACE(vtxtrace::kError, "AddNewElement: Add failed. InfoFn = %s, Your id :%d,creator id :%d",
                mmfInfoFileName.c_str(), processId, getCreatorId());
        return 0;
    }
    if (!lockTable()) {
        DBTRACE(vtxtrace::kError, "AddNewElement: can not get lock. InfoFn = %s", mmfInfoFileName.c_str());
        return 0;
    }
    if (mymmfFileCount != getNumberOfFiles()) {
        DBTRACE(vtxtrace::kSignificant, "AddNewElement: Time to refresh: InfoFn = %s, mymmfFileCount:%d  getNumberOfFiles() %d",
                mmfInfoFileName.c_str(), mymmfFileCount, getNumberOfFiles());
        refresh();
    }
    int offset = 0, file = 0;
    if (infoUsable()) {
        for (file = 0; file < kFiles && offset == 0; ++file) {
            if (pmmfDataFile[file] == nullptr &&
                !createFile(file, file * kSlotsPerFile, (file + 1) * kSlotsPerFile - 1)) {
                DBTRACE(vtxtrace::kError, "AddNewElement: Problem creating file. i= %d, InfoFn = %s", file,
                        mmfInfoFileName.c_str());
                unlockTable();
                return 0;
            }
            offset = getFromFreeList(file);
        }
        --file;
    }
    if (offset == 0) {
        DBTRACE(vtxtrace::kError, "AddNewElement: location == zero, InfoFn = %s", mmfInfoFileName.c_str());
        unlockTable();
        return 0;
    }
    uint8_t* slot = slotOf(offset, true, true);
    if (slot == nullptr) {
        DBTRACE(vtxtrace::kError, "AddNewElement: Can not get element. table id %d location %d, InfoFn = %s", file, offset,
                mmfInfoFileName.c_str());
        unlockTable();
        return 0;
    }
    record.writeFields(slot);
    ++m_rowsIn[offset / kSlotsPerFile];
    addInfoField(vtxinfo::kTopSequenceNumber, 1);
    st32(slot, 0, 0);
    st32(slot, vtxslot::kSequenceNumber, getTopSequenceNumber());
    st32(slot, vtxslot::kChangeNumber, 0);
    slot[vtxslot::kDeleted] = 0;
    addInfoField(vtxinfo::kNumberofTotalElements, 1);
    unlockTable();
    return offset;
}

bool StatusTableBase::deleteRow(int offset, int seqNum)
{
    if (pInfoTable == nullptr) {
        DBTRACE(vtxtrace::kError, "DeleteElement: Need to create/open table first. infoFn %s", mmfInfoFileName.c_str());
        return false;
    }
    if (accessMode != CREATE && accessMode != READWRITE) {
        DBTRACE(vtxtrace::kError, "DeleteElement: can't delete with accessMode = %d. InfoFn = %s", accessMode,
                mmfInfoFileName.c_str());
        return false;
    }
    if (!lockTable()) {
        DBTRACE(vtxtrace::kError, "DeleteElement: can not get lock. InfoFn = %s", mmfInfoFileName.c_str());
        return false;
    }
    if (mymmfFileCount != getNumberOfFiles()) {
        DBTRACE(vtxtrace::kSignificant, "DeleteElement: This is time to refresh. InfoFn =%s", mmfInfoFileName.c_str());
        refresh();
    }
    const int file = offset > 0 ? offset / kSlotsPerFile : -1;
    if (!infoUsable() || file < 0 || file >= fileCount() || !fileUsable(file) || !m_writable[file]) {
        DBTRACE(vtxtrace::kError, "DeleteElement: non existing offset %d, infoFn = %s", offset, mmfInfoFileName.c_str());
        unlockTable();
        return false;
    }
    uint8_t* slot = slotIn(file, offset, true);
    if (slot == nullptr) {
        DBTRACE(vtxtrace::kError, "DeleteElement: can't get element. InfoFn = %s", mmfInfoFileName.c_str());
        unlockTable();
        return false;
    }
    const int slotSeq = ld32(slot, vtxslot::kSequenceNumber);
    if (slotSeq != seqNum) {
        DBTRACE(vtxtrace::kError, "DeleteElement: seq mismatch %d inSeqNum %d. InfoFn = %s", slotSeq, seqNum,
                mmfInfoFileName.c_str());
        unlockTable();
        return false;
    }
    if (slot[vtxslot::kDeleted] != 0) {
        DBTRACE(vtxtrace::kError, "DeleteElement: it's already deleted seqNum %d, infoFn %s", seqNum,
                mmfInfoFileName.c_str());
        unlockTable();
        return true;
    }
    slot[vtxslot::kDeleted] = 1;
    addToFreeList(file, offset);
    if (m_rowsIn[file] > 0) --m_rowsIn[file];
    addInfoField(vtxinfo::kNumberofTotalElements, -1);
    dropEmptyTail();
    unlockTable();
    return true;
}

bool StatusTableBase::updateRow(int offset, const SlotCodec& record)
{
    if (pInfoTable == nullptr) {
        DBTRACE(vtxtrace::kError, "updateElement: Need to create/open table first. infoFn %s", mmfInfoFileName.c_str());
        return false;
    }
    if (accessMode != CREATE && accessMode != READWRITE) {
        DBTRACE(vtxtrace::kError, "updateElement: can't update with accessMode = %d, infoFn = %s", accessMode,
                mmfInfoFileName.c_str());
        return false;
    }
    if (!lockTable()) {
        DBTRACE(vtxtrace::kError, "updateElement: can not get lock. infoFn = %s", mmfInfoFileName.c_str());
        return false;
    }
    if (mymmfFileCount != getNumberOfFiles()) refresh();
    const int file = offset > 0 ? offset / kSlotsPerFile : -1;
    if (!infoUsable() || file < 0 || file >= fileCount() || !fileUsable(file) || !m_writable[file]) {
        DBTRACE(vtxtrace::kError, "updateElement: non existing offset. table id %d, offset =%d, infoFn = %s", file, offset,
                mmfInfoFileName.c_str());
        unlockTable();
        return false;
    }
    uint8_t* slot = slotIn(file, offset, true);
    if (slot == nullptr) {
        DBTRACE(vtxtrace::kError, "updateElement: Error can't get element. offset =%d, infoFn = %s", offset,
                mmfInfoFileName.c_str());
        unlockTable();
        return false;
    }
    if (slot[vtxslot::kDeleted] != 0) {
        DBTRACE(vtxtrace::kError, "updateElement: can not update deleted element. offset = %d, InfoFn = %s", offset,
                mmfInfoFileName.c_str());
        unlockTable();
        return false;
    }
    const bool changed = record.searchFieldsDiffer(slot);
    record.writeFields(slot);
    if (changed) {
        addInfoField(vtxinfo::kTopChangeNumber, 1);
        st32(slot, vtxslot::kChangeNumber, getTopChangeNumber());
    }
    unlockTable();
    return true;
}

bool StatusTableBase::copyRow(int offset, SlotCodec& record)
{
    if (pInfoTable == nullptr) {
        DBTRACE(vtxtrace::kError, "getCopy: Need to create/open table first. infoFn %s", mmfInfoFileName.c_str());
        return false;
    }
    if (!lockTable()) {
        DBTRACE(vtxtrace::kError, "getCopy: can not get lock. InfoFn = %s", mmfInfoFileName.c_str());
        return false;
    }
    if (mymmfFileCount != getNumberOfFiles()) {
        DBTRACE(vtxtrace::kSignificant, "getCopy: This is time to refresh. InfoFn = %s", mmfInfoFileName.c_str());
        refresh();
    }
    const int file = offset > 0 ? offset / kSlotsPerFile : -1;
    if (!infoUsable() || file < 0 || file >= fileCount() || !fileUsable(file)) {
        DBTRACE(vtxtrace::kError, "getCopy: bad tableid. tableId = %d, InfoFn = %s", file, mmfInfoFileName.c_str());
        unlockTable();
        return false;
    }
    const uint8_t* slot = slotIn(file, offset, true);
    if (slot == nullptr) {
        DBTRACE(vtxtrace::kError, "getCopy: can't get element, offset = %d, infoFn = %s", offset, mmfInfoFileName.c_str());
        unlockTable();
        return false;
    }
    record.readSlot(slot);
    unlockTable();
    return true;
}

int StatusTableBase::searchRow(int start, int low, int high, SlotCodec& record)
{
    if (pInfoTable == nullptr) {
        DBTRACE(vtxtrace::kError, "searchNewElement: Need to create/open table first. infoFn %s", mmfInfoFileName.c_str());
        return 0;
    }
    if (!lockTable()) {
        DBTRACE(vtxtrace::kError, "searchNewElement: can not get lock. InfoFn = %s", mmfInfoFileName.c_str());
        return 0;
    }
    if (mymmfFileCount != getNumberOfFiles()) {
        DBTRACE(vtxtrace::kSignificant, "searchNewElement: Need refresh. infoFn %s", mmfInfoFileName.c_str());
        refresh();
    }
    const int first = start > 0 ? start / kSlotsPerFile : -1;
    if (!infoUsable() || first < 0 || first >= fileCount() || !fileUsable(first)) {
        DBTRACE(vtxtrace::kSignificant, "searchNewElement: non existing offset %d. infoFn = %s", start,
                mmfInfoFileName.c_str());
        unlockTable();
        return 0;
    }
    for (int file = first; file < kFiles; ++file) {
        if (file >= fileCount() || !fileUsable(file)) {
            DBTRACE(vtxtrace::kSignificant, "searchNewElement: No More. offset = %d, infoFn = %s", start,
                    mmfInfoFileName.c_str());
            break;
        }
        const int begin = beginOf(file), end = endOf(file);
        for (int offset = start > begin ? start : begin; offset <= end; ++offset) {
            const uint8_t* slot = slotIn(file, offset, false);
            if (slot == nullptr || slot[vtxslot::kDeleted] != 0) continue;
            const int seq = ld32(slot, vtxslot::kSequenceNumber);
            if (seq > low && seq <= high) {
                record.readSlot(slot);
                unlockTable();
                return offset;
            }
        }
    }
    unlockTable();
    return 0;
}
