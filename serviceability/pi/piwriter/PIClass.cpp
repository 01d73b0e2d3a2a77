/*
 * Ties one counter class to its shared memory: counter definitions live in process memory,
 * instance records in a mapped region. The writer calls createMMF() once; a reader calls openMMF()
 * again and again to stay current. Both work under the process lock named after the class. A
 * reader first asks whether the writer is running, then replays the changes since its last look
 * into the instance maps, or drops the mapping and reads everything anew. m_TrackObj marks its
 * place in the update ring, and closeMMF() clears the maps together with the mapping they
 * describe.
 */
#include "serviceability/pi/piwriter/PIClass.h"

#include "Sdl/runtime/PlexorRoot.h"
#include "platform/DebugLog.h"
#include "serviceability/pi/pbase/AppCrashCheck.h"
#include "serviceability/pi/pbase/InstanceRecord.h"
#include "serviceability/pi/pbase/MemMgr.h"
#include "serviceability/pi/pbase/ObjectPool.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/pbase/ProcessMutex.h"
#include "serviceability/pi/pbase/ShmBytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {
// Limits how long a reader tries for the process lock; a writer's request waits until it is
// granted or refused.
constexpr long kLockWaitMs = 5000;
// The class's control block is a single 32-bit word, the process id of the creator.
constexpr unsigned kCtrlCreatorId = 0;
constexpr unsigned kCtrlSize = 4;
// Picks between two log texts in createMMF(); the result is -1 either way.
constexpr int kNotSupported = 95;
}  // namespace

// Copies at most capacity - 1 characters and terminates the result: capacity 4 turns "abcde" into
// "abc". A null text gives an empty string; a null buffer or zero capacity is left alone.
void piCopyWide(wchar_t* out, unsigned capacity, const wchar_t* text)
{
    if (out == nullptr || capacity == 0) return;
    unsigned n = 0;
    if (text != nullptr)
        for (; n + 1 < capacity && text[n] != L'\0'; ++n) out[n] = text[n];
    out[n] = L'\0';
}

// Writer and reader meet through the two names built here from the category and class names, so a
// change to either pattern has to reach both sides at once. The three pointers are kept without
// ownership and must outlive the class.
CPIClass::CPIClass(CPICategory* category, const std::wstring& categoryName, tagCPIClassCtrBlk* definition,
                   ExAppCrashCheck* crashCheck)
    : m_pPICategory(category), m_pAppCrashCheck(crashCheck), m_pPIClassCtrBlk(definition)
{
    const std::wstring c = normalizeString(categoryName);
    const std::wstring k =
        normalizeString(definition != nullptr ? boundedWide(definition->m_szClassName, 256) : std::wstring());
    m_sControlFileName = L"/Category_" + c + L"_PIClass_" + k + L"_MDB";
    m_sProcessMutexName = L"/dev/shm/Category_" + c + L"_PIClass_" + k + L"_Mutex";
}

CPIClass::~CPIClass()
{
    // These entries are plain pointers to definitions owned by m_mapPICounterIndexes, so they go
    // first.
    m_mapPICounterDisplayNames.clear();
    m_mapPICounterIndexes.clear();
    closeMMF();
    m_pPICategory = nullptr;
    m_pAppCrashCheck = nullptr;
    m_pProcessMutex.reset();
    m_eMmfOpened = PI_MMF_CLOSED;
}

std::string CPIClass::narrowControlName() const { return do_cast(m_sControlFileName); }

ACE_RWX_Process_Mutex& CPIClass::processMutex(bool writer) const
{
    // The lock object is made once and kept. The first call therefore settles whether it acts as
    // writer or reader, and the argument of later calls has no effect.
    if (!m_pProcessMutex) {
        const std::string path = plexorPath(do_cast(m_sProcessMutexName));
        // A reader does not create folders; until a writer has made the lock file it has nothing
        // to lock.
        if (writer) piEnsureParentFolders(path);
        m_pProcessMutex = std::make_unique<ACE_RWX_Process_Mutex>(path.c_str(), writer, O_RDWR | O_CREAT, 0666, 0);
    }
    return *m_pProcessMutex;
}

// ---- counter definitions -------------------------------------------------

int CPIClass::getCounterIndexFromCounterId(unsigned counterId) const
{
    // Counter ids are laid out in steps of two above the class id. With class id 100, id 102 gives
    // index 0 and id 104 gives index 1. The class id itself gives -1.
    const uint32_t offset = counterId - getClassId();
    return static_cast<int>((offset >> 1) - 1u);
}

// Takes ownership of definition at once, so it is freed on every path that does not store it. A
// null definition is accepted and ignored.
int CPIClass::addPICounterDef(_tagCPICounterDef* definition)
{
    if (definition == nullptr) return 0;
    std::unique_ptr<_tagCPICounterDef> owned(definition);
    m_mapPICounterDisplayNames.emplace(boundedWide(definition->m_szDisplayName, 1024), definition);
    const auto index = static_cast<unsigned>(getCounterIndexFromCounterId(definition->m_nCounterId));
    if (m_mapPICounterIndexes.count(index) != 0) {
        // The index keeps its first definition; the display-name map may still
        // point at this one, so it stays owned beside it.
        for (auto it = m_mapPICounterDisplayNames.begin(); it != m_mapPICounterDisplayNames.end(); ++it)
            if (it->second == definition) {
                // The definition is freed on return, so its display-name entry has to go first.
                // The search compares pointers, not names, so that an entry of the same name from
                // another definition stays.
                m_mapPICounterDisplayNames.erase(it);
                break;
            }
        return 0;
    }
    m_mapPICounterIndexes.emplace(index, std::move(owned));
    return 0;
}

_tagCPICounterDef* CPIClass::getPICounterDef(unsigned index)
{
    if (index > getNumOfCounters()) return nullptr;
    auto it = m_mapPICounterIndexes.find(index);
    return it != m_mapPICounterIndexes.end() ? it->second.get() : nullptr;
}

// Returns the counter id from the file, not the index; -1 for a null or unknown name.
int CPIClass::getCounterIdFromCounterDisplayName(const wchar_t* name) const
{
    if (name == nullptr) return -1;
    auto it = m_mapPICounterDisplayNames.find(name);
    return it != m_mapPICounterDisplayNames.end() ? static_cast<int>(it->second->m_nCounterId) : -1;
}

bool CPIClass::isCounterValid(const wchar_t* name) const
{
    return name != nullptr && m_mapPICounterDisplayNames.count(name) != 0;
}

int CPIClass::getCounterExplainTextOf(const wchar_t* name, wchar_t* out, unsigned size)
{
    CPITraceScope scope(L"CPIClass::getCounterExplainTextOf()");
    auto it = name != nullptr ? m_mapPICounterDisplayNames.find(name) : m_mapPICounterDisplayNames.end();
    if (it == m_mapPICounterDisplayNames.end()) {
        // Lists the names that are known, so that the log shows what the failed request could have
        // matched. out is not written in this case.
        for (const auto& [display, def] : m_mapPICounterDisplayNames)
            PI_TRACE(PI_TRACE_LEVEL_ERROR, L"\t\t countername :%ls . PIClass(Enum=%d)\r\n", display.c_str(),
                     static_cast<int>(getClassEnum()));
        return -1;
    }
    piCopyWide(out, size, it->second->m_szDisplayHelp);
    return 0;
}

// Appends to out without clearing it, ordered by display name.
int CPIClass::getCounters(std::list<tagPICounterNameId>& out) const
{
    for (const auto& [display, def] : m_mapPICounterDisplayNames) {
        tagPICounterNameId entry;
        piCopyWide(entry.counterDisplayName, 1024, display.c_str());
        entry.counterId = def->m_nCounterId;
        out.push_back(entry);
    }
    return 0;
}

int CPIClass::getDisplayName(wchar_t* out, unsigned size) const
{
    piCopyWide(out, size, m_pPIClassCtrBlk ? m_pPIClassCtrBlk->m_szDisplayName : L"");
    return 0;
}

int CPIClass::getClassName(wchar_t* out, unsigned size) const
{
    piCopyWide(out, size, m_pPIClassCtrBlk ? m_pPIClassCtrBlk->m_szClassName : L"");
    return 0;
}

// A gap in the counter ids leaves an index without a definition, so the map is asked as well as
// the count. With class id 100 and ids 102 and 106, index 1 has none. out is untouched on -1.
int CPIClass::getCounterDisplayNameOf(unsigned index, wchar_t* out, unsigned size) const
{
    auto it = m_mapPICounterIndexes.find(index);
    if (index >= getNumOfCounters() || it == m_mapPICounterIndexes.end()) return -1;
    piCopyWide(out, size, it->second->m_szDisplayName);
    return 0;
}

// Reads the process id that createMMF() put into shared memory; -1 while no region is attached.
int CPIClass::getCreatorPid() const
{
    return m_pPIClassSharedInfoBlk != nullptr ? static_cast<int>(pishm::ld32(m_pPIClassSharedInfoBlk, kCtrlCreatorId))
                                              : -1;
}

// ---- instance maps ---------------------------------------------------------

int CPIClass::insertInstanceIntoMAPs(const unsigned char* unit)
{
    const std::wstring name = pirecord::name(unit);
    // The index comes from the record itself. The two maps mirror each other, name to index and
    // index to name, and have to change together.
    const uint32_t index = pirecord::index(unit);
    m_mapPIInstanceNames.emplace(name, static_cast<int>(index));
    m_mapPIInstanceIndex.emplace(index, name);
    return 0;
}

int CPIClass::deleteInstanceFromMAPs(const std::wstring& name, const unsigned& index)
{
    // Several instances may share a name, so the index decides which entry goes. Nothing is
    // removed from either map when the pair is not found.
    auto range = m_mapPIInstanceNames.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        if (static_cast<unsigned>(it->second) == index) {
            m_mapPIInstanceNames.erase(it);
            m_mapPIInstanceIndex.erase(index);
            return 0;
        }
    }
    PI_TRACE(PI_TRACE_LEVEL_ERROR, L" deleteInstanceFromMAPs() can not find instance with name(%ls), index = [%lu]. PIClass(Enum=%d)",
             name.c_str(), static_cast<unsigned long>(index), static_cast<int>(getClassEnum()));
    return -1;
}

int CPIClass::checkDuplicatedNameInMAPs(const std::wstring& name) const
{
    // The search takes place only with 1 to 199 instances in the map. From 200 on the answer is -1
    // without a look, so -1 means either not found or not searched.
    const size_t n = m_mapPIInstanceNames.size();
    if (n < 1 || n > 199) return -1;
    auto it = m_mapPIInstanceNames.find(name);
    return it != m_mapPIInstanceNames.end() ? it->second : -1;
}

// ---- writer: create ---------------------------------------------------------

int CPIClass::createMMF()
{
    PI_TRACE(PI_TRACE_LEVEL_ERROR, L"CPIClass::createMMF() MMF file : [%ls] is started.(no error)",
             m_sControlFileName.c_str());
    m_nWriterPID = ::getpid();
    if (m_pPIClassCtrBlk == nullptr) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPIClass::createMMF() m_pPICLassCtrlBlk==NULL");
        return -1;
    }
    // An attached control block marks a finished creation. A second call is refused and leaves the
    // existing region as it is.
    if (m_pPIClassSharedInfoBlk != nullptr) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"CHECK.... CPIClass::createMMF() how come this method is called twice for the same class[%ls], "
                 L"something must be wrong!!!",
                 boundedWide(m_pPIClassCtrBlk->m_szClassName, 256).c_str());
        return -1;
    }
    // Held until return, so that a reader, which takes the same lock in openMMF(), does not meet a
    // half-built region.
    PIProcessGuard guard(processMutex(true));
    guard.wait(kLockWaitMs);
    if (guard.owner() == -1) {
        // Fetched before the trace calls, which could change it.
        const int error = get_last_errorno();
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "Fatal error, createmmf() couldn't acquire ProcessMutex,errorno =%d", error);
        PI_TRACE(PI_TRACE_LEVEL_ERROR, error == kNotSupported ? "Fatal error, NOT supported!!!!"
                                                              : "Fatal error, supported,other error!!!!");
        return -1;
    }
    const uint32_t initial = m_pPIClassCtrBlk->m_nNumOfInstanceInitialSize;
    // Each instance takes the fixed record plus four bytes per counter, so ten counters add 40
    // bytes. The sum is made in 64 bits to let the test against UINT32_MAX see an overflow instead
    // of a wrapped value.
    const uint64_t objectSize = pirecord::kRecordSize + uint64_t{4} * m_pPIClassCtrBlk->m_nNumOfCounters;
    uint32_t total = 0, entries = 0;
    // Both regions' sizes are checked before either is made.
    const bool fits = objectSize <= UINT32_MAX &&
                      piregion::creationTotal(initial, objectSize, kCtrlSize, total) &&
                      ObjectPool_NonRecyclable::trackerEntries(initial, entries);
    if (fits) {
        m_pMemMgr = std::make_unique<MemMgr>(narrowControlName());
        if (m_pMemMgr->create(initial, m_pPIClassCtrBlk->m_nNumOfInstanceIncrementalSize,
                              static_cast<uint32_t>(objectSize), kCtrlSize)) {
            m_pObjectPool = std::make_unique<ObjectPool_NonRecyclable>(*m_pMemMgr, false);
            m_pObjectPool->_buildMAPs();
        }
    }
    // fits comes first because m_pMemMgr is not set by this call when the sizes were refused.
    if (fits && m_pMemMgr->isInitOk() && m_pMemMgr->ctrlBlock() != nullptr) {
        m_pPIClassSharedInfoBlk = m_pMemMgr->ctrlBlock();
        m_bIsCreator = true;
        pishm::st32(m_pPIClassSharedInfoBlk, kCtrlCreatorId, static_cast<uint32_t>(::getpid()));
        m_eMmfOpened = PI_MMF_OPENED;
        return 0;
    }
    PI_TRACE(PI_TRACE_LEVEL_ERROR, L"Fatal Error, initialize MemMgr failed, [%ls] MMF could  not be create,errorno=%d",
             m_sControlFileName.c_str(), get_last_errorno());
    // The pool was built over the memory manager, so it is taken down before it.
    m_pObjectPool.reset();
    m_pMemMgr.reset();
    return -1;
}

// ---- reader: open and synchronise ------------------------------------------

int CPIClass::openMMF(bool forceReopen, bool detailedDebug)
{
    if (m_pPIClassCtrBlk == nullptr) {
        m_eMmfOpened = PI_MMF_OPENERROR;
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"m_pPIClassCtrBlk==NULL,MMF file[%ls]", m_sControlFileName.c_str());
        return -1;
    }
    // The role follows m_bIsCreator, which createMMF() sets on success; any other process gets a
    // reader's lock here.
    ACE_RWX_Process_Mutex& mutex = processMutex(m_bIsCreator);
    // Tries once without waiting. The result doubles as the guard's owner value: 0 for held, -1
    // for refused.
    PIProcessGuard guard(mutex, mutex.tryacquire());
    // Has to come before the owner test: with no lock file yet, tryacquire() reports 0 although
    // nothing is locked. m_eMmfOpened keeps its value, since no open was attempted.
    if (!guard.lockExist()) {
        PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, "!guard.lockExist(), ProcessMutex lock doesn't exist yet, return");
        return -1;
    }
    if (guard.owner() == -1 && guard.wait(kLockWaitMs) == -1) {
        m_eMmfOpened = PI_MMF_OPENERROR;
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"Fatal error, openmmf(%ls) couldn't acquire ProcessMutex,errorno =%d",
                 m_sControlFileName.c_str(), get_last_errorno());
        return -1;
    }
    // Turns any exception into an ordinary failed open. The guard lives outside the try block, so
    // the process lock is given back on this path too.
    try {
        return openUnderLock(forceReopen, detailedDebug);
    } catch (...) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"CPIClass::openMMF(%ls) crashed and be caught, FATAL ERROR!!!",
                 m_sControlFileName.c_str());
        m_eMmfOpened = PI_MMF_OPENERROR;
        return -1;
    }
}

// Records why no writer is there and picks the caller's result. A normal end gives 0, so openMMF()
// then succeeds with an empty class; a crash gives PI_RESULT_WRITER_CRASHED. It leaves the mapping
// alone, and callers close it themselves.
int CPIClass::writerGone(int status, const char* when)
{
    m_nMaxCreatedInstanceIndex = -1;
    if (m_pAppCrashCheck != nullptr && m_pAppCrashCheck->isWriterCrashed(false)) {
        m_eMmfOpened = PI_MMF_CRASHED;
        PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, "%s openMMF: nResult =%d, m_nWriterPID=%d, writer crashed already!!!", when,
                 status, m_nWriterPID);
        return PI_RESULT_WRITER_CRASHED;
    }
    m_eMmfOpened = PI_MMF_NOEXIST;
    PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, "%s openMMF: nResult =%d, m_nWriterPID=%d, writer terminated normally!!!",
             when, status, m_nWriterPID);
    return 0;
}

// Runs with the process lock held by openMMF(). There are three ways through: no writer, so close;
// pool already open, so replay the changes; otherwise open afresh.
int CPIClass::openUnderLock(bool forceReopen, bool detailedDebug)
{
    // Without a crash check the writer counts as not running, so nothing is opened.
    int status = m_pAppCrashCheck != nullptr ? m_pAppCrashCheck->isWriterRunning(m_nWriterPID) : SEE_NOT_RUNNING;
    if (status != SEE_RUNNING_CONTINUOUS && status != SEE_RUNNING_MESELF && status != SEE_REBOOTED) {
        const int result = writerGone(status, "before");
        if (m_pObjectPool) {
            PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT,
                     "before openMMF: writer is not running there, thus close already opened MMF images and return.");
            closeMMF();
        }
        return result;
    }
    if (status == SEE_REBOOTED) {
        PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, "before openMMF: nResult =%d, writer rebooted!!!", status);
        // After a restart of the writer the mapping and the ring position belong to its earlier
        // run, so changes can't be replayed onto them.
        forceReopen = true;
    } else {
        PI_TRACE(PI_TRACE_LEVEL_DETAILED, L" before openMMF: nResult =%d, m_nWriterPID=%d, writer running. MMF file[%ls]",
                 status, m_nWriterPID, m_sControlFileName.c_str());
    }
    if (m_pObjectPool) {
        if (forceReopen) {
            PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, " forced to close the currently opened MMF images before reopen.");
            closeMMF();
            return freshOpen(detailedDebug);
        }
        UpdateList changes;
        const int rc = m_pObjectPool->synchronize(m_TrackObj, changes);
        if (rc != 0 || !changes.empty())
            PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, L"[IMPORTANT INFO] MMF(%ls)  the synchronize  : %d num of changes : %lu",
                     m_sControlFileName.c_str(), rc, static_cast<unsigned long>(changes.size()));
        // 0 and 1 mean that the change list is complete. With any other code some changes are out
        // of reach, and only a full read brings the maps back in line.
        if (rc != 0 && rc != 1) {
            if (rc == -1)
                PI_TRACE(PI_TRACE_LEVEL_ERROR,
                         L"MMF file : [%ls] the track index and round number is in un-expected state,re-open MMF to "
                         L"sync,MAY NOT AN ERROR!!!",
                         m_sControlFileName.c_str());
            if (rc >= 2)
                PI_TRACE(PI_TRACE_LEVEL_ERROR,
                         L" MMF file : [%ls]  more than 2 rounds change detected,re-open MMF to sync, NOT AN ERROR!!!",
                         m_sControlFileName.c_str());
            PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, " close currently opened MMF images before reopen.");
            closeMMF();
            return freshOpen(detailedDebug);
        }
        m_pPIClassSharedInfoBlk = m_pMemMgr ? m_pMemMgr->ctrlBlock() : nullptr;
        // The result goes to the trace alone; an entry that could not be applied does not fail the
        // open.
        const int last = applyChanges(changes);
        if (!changes.empty())
            PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT,
                     "[IMPORTANT INFO] Finished the synchronization with rc = %d m_nMaxCreatedInstanceIndex=%ld", last,
                     static_cast<long>(m_nMaxCreatedInstanceIndex));
        m_eMmfOpened = PI_MMF_OPENED;
        return 0;
    }
    // Counts openings that started without a pool; forced reopens and those after a lost ring
    // position return earlier and are not included.
    ++m_nOpenFromClose;
    PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, L"open from close state , MMF file[%ls], statistics  : %lu",
             m_sControlFileName.c_str(), static_cast<unsigned long>(m_nOpenFromClose));
    return freshOpen(detailedDebug);
}

// Maps the region and rebuilds the instance maps from its records. Callers come here with no pool
// open, either after closeMMF() or before any open, so the maps start empty.
int CPIClass::freshOpen(bool detailedDebug)
{
    m_nMaxCreatedInstanceIndex = -1;
    PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, L"[IMPORTANT INFO]  freshly open MMF(%ls)", m_sControlFileName.c_str());
    m_pMemMgr = std::make_unique<MemMgr>(narrowControlName());
    if (m_pMemMgr->open(kCtrlSize, pirecord::kRecordSize)) {
        m_pObjectPool = std::make_unique<ObjectPool_NonRecyclable>(*m_pMemMgr, detailedDebug);
        m_pObjectPool->_buildMAPs();
    }
    m_pPIClassSharedInfoBlk = m_pMemMgr->ctrlBlock();
    PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, "===>after openMMF: do double-check writer state again, m_nWriterPID(%d)!!!",
             m_nWriterPID);
    // Asked a second time because the writer may have ended between the first check and the
    // mapping.
    const int status = m_pAppCrashCheck != nullptr ? m_pAppCrashCheck->isWriterRunning(m_nWriterPID) : SEE_NOT_RUNNING;
    if (status != SEE_RUNNING_CONTINUOUS && status != SEE_RUNNING_MESELF && status != SEE_REBOOTED) {
        const int result = writerGone(status, "after");
        PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, " after openMMF: since writer is not running, close just opened MMF images.");
        // Comes after writerGone(), whose m_eMmfOpened value survives because closeMMF() does not
        // touch that field.
        closeMMF();
        PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, "<===after openMMF: do double-check writer state again(not running).!!!");
        return result;
    }
    // The tracker belongs to the conditions because later calls depend on its ring, and its
    // position is read at the end of this method.
    const bool complete = m_pMemMgr->isInitOk() && m_pObjectPool && m_pPIClassSharedInfoBlk != nullptr &&
                          m_pObjectPool->tracker() != nullptr && m_pObjectPool->tracker()->isInitOk();
    if (!complete) {
        // A writer that runs but whose regions did not come up is a failed
        // open, not an empty class.
        m_nMaxCreatedInstanceIndex = -1;
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"unknown error in initialization process of MemMgr [%ls] . errorno=%d",
                 m_sControlFileName.c_str(), get_last_errorno());
        m_eMmfOpened = PI_MMF_OPENERROR;
        PI_TRACE(PI_TRACE_LEVEL_ERROR, " close just opened MMF images because of error.");
        closeMMF();
        PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, "<===after openMMF, do double-check writer state again(running,but error).!!!");
        return -1;
    }
    PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, "<===after openMMF, do double-check writer state again(running).!!!");
    m_eMmfOpened = PI_MMF_OPENED;
    unsigned long inserted = 0;
    for (const auto& [index, info] : m_pObjectPool->indexMap()) {
        const unsigned char* unit = (*m_pObjectPool)[index];
        if (unit == nullptr) continue;
        // Taken over all units, in use or not, while the maps receive only those in use. With
        // indexes 0 to 4 present and just 1 and 3 in use, the maximum is 4 and the maps get two
        // entries.
        m_nMaxCreatedInstanceIndex = std::max(m_nMaxCreatedInstanceIndex, static_cast<int>(pirecord::index(unit)));
        if (pirecord::state(unit) == piregion::kUnitInUse) {
            insertInstanceIntoMAPs(unit);
            ++inserted;
        }
    }
    PI_TRACE(PI_TRACE_LEVEL_SIGNIFICANT, "CPIClass::openMMF() insertInstanceIntoMAPs total =  %lu, m_nMaxCreatedInstanceIndex=%ld",
             inserted, static_cast<long>(m_nMaxCreatedInstanceIndex));
    // Remembers the ring position that goes with the maps just filled; the next openMMF() hands it
    // to synchronize() as the starting point.
    m_TrackObj = m_pObjectPool->tracker()->info();
    return 0;
}

// Replays the entries in ring order, which matters when an index occurs more than once. A create
// reads the record as it is now, not as it was then: for create 7, delete 7, create 7 the current
// record is inserted, removed and inserted again, which ends right. The result is that of the last
// insert or delete carried out.
int CPIClass::applyChanges(const UpdateList& changes)
{
    int rc = 0;
    for (const auto& [index, action] : changes) {
        if (action == ACTION_CREATE) {
            // Only ever raised here; a delete does not lower it.
            m_nMaxCreatedInstanceIndex = std::max(m_nMaxCreatedInstanceIndex, static_cast<int>(index));
            const unsigned char* unit = (*m_pObjectPool)[index];
            if (unit != nullptr)
                rc = insertInstanceIntoMAPs(unit);
            else
                PI_TRACE(PI_TRACE_LEVEL_ERROR, " the added instance_index:%lu is not found in ObjectPool",
                         static_cast<unsigned long>(index));
        } else if (action == ACTION_DELETE) {
            auto it = m_mapPIInstanceIndex.find(index);
            if (it != m_mapPIInstanceIndex.end()) {
                // A copy is needed: deleteInstanceFromMAPs() erases the map entry that holds this
                // string.
                const std::wstring name = it->second;
                rc = deleteInstanceFromMAPs(name, index);
            } else {
                PI_TRACE(PI_TRACE_LEVEL_ERROR, " the deleted instance_index:%lu is not found in InstanceRevMapClass",
                         static_cast<unsigned long>(index));
            }
        } else {
            // ACTION_UPDATE and ACTION_NULL also end here, since the maps follow creation and
            // deletion alone.
            PI_TRACE(PI_TRACE_LEVEL_ERROR, " the update flag is a wierd value : %d for instance_index : %lu",
                     static_cast<int>(action), static_cast<unsigned long>(index));
        }
    }
    return rc;
}

// Drops everything that depends on the mapping, the pool before the manager it was built over.
// Counter definitions, m_TrackObj and m_eMmfOpened stay, so a caller that wants another state sets
// it itself. Calling it with nothing open is harmless.
bool CPIClass::closeMMF()
{
    m_pPIClassSharedInfoBlk = nullptr;
    m_mapPIInstanceNames.clear();
    m_mapPIInstanceIndex.clear();
    m_pObjectPool.reset();
    m_pMemMgr.reset();
    m_nMaxCreatedInstanceIndex = -1;
    return true;
}
