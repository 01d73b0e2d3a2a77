// CPIClass: instances and counter values.
#include "serviceability/pi/piwriter/PIClass.h"

#include "platform/DebugLog.h"
#include "serviceability/pi/pbase/InstanceRecord.h"
#include "serviceability/pi/pbase/MemMgr.h"
#include "serviceability/pi/pbase/ObjectPool.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/pbase/ProcessMutex.h"
#include "serviceability/pi/pbase/ShmBytes.h"

#include <system_error>

namespace {
// Limit for one wait on the process lock: 5000 ms, or 5 seconds.
constexpr long kLockWaitMs = 5000;
// Put before the name of a deleted instance, so "cpu" is kept in its unit as "-Rem-cpu".
const wchar_t kRemovedPrefix[] = L"-Rem-";

// The shared lock of a reader operation: tried first, then waited for.
// False when refused; a class whose writer never ran reads unlocked.
bool takeShared(PIProcessGuard& guard)
{
    // An owner other than -1 means the first try already got the lock, and the short circuit then
    // avoids acquiring it a second time.
    return guard.owner() != -1 || guard.wait(kLockWaitMs) != -1;
}
}  // namespace

// Places an instance at an index the caller chooses: either the next one after the highest, or a
// lower one whose instance was deleted. With a highest index of 3, index 4 appends, index 2 works
// only if it is deleted, and index 5 is refused. Returns 0 on success, PI_RESULT_NOT_OPEN in a
// wrong state and -1 for other failures.
int CPIClass::createInstance(unsigned index, const wchar_t* name)
{
    const int classEnum = static_cast<int>(getClassEnum());
    if (m_eMmfOpened != PI_MMF_OPENED) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPIClass::createInstance(%lu) MMF is not in open created state!!!. PIClass(Enum=%d)",
                 static_cast<unsigned long>(index), classEnum);
        return PI_RESULT_NOT_OPEN;
    }
    // Taken before the highest index, the maps and the pool are looked at, so that the checks and
    // the writes that follow them form one step for others using this lock.
    PIProcessGuard guard(processMutex(true));
    guard.wait(kLockWaitMs);
    // Tested before the owner so that a lock that does not exist is traced differently from one
    // that could not be acquired.
    if (!guard.lockExist()) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 "CPIClass::createInstance(%lu), !guard.lockExist(), ProcessMutex lock doesn't exist yet, return. "
                 "PIClass(Enum=%d)",
                 static_cast<unsigned long>(index), classEnum);
        return -1;
    }
    if (guard.owner() == -1) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 "CPIClass::createInstance() Fatal error, couldn't acquire ProcessMutex,errorno =%d. PIClass(Enum=%d)",
                 get_last_errorno(), classEnum);
        return -1;
    }
    // Signed, so that the initial -1 works in the comparison: -1 + 1 = 0 makes index 0 the only
    // one accepted for the first instance.
    const long max = m_nMaxCreatedInstanceIndex;
    const unsigned units = m_pMemMgr ? m_pMemMgr->currentUnits() : 0;
    if (static_cast<long>(index) > max + 1) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 "CPIClass::createInstance(), Caller's error,inappropriate InstanceIndex[%lu] > "
                 "(m_nMaxCreatedInstanceIndex[%ld] + 1). PIClass(Enum=%d)",
                 static_cast<unsigned long>(index), max, classEnum);
        if (index >= units)
            PI_TRACE(PI_TRACE_LEVEL_ERROR,
                     "CPIClass::createInstance(), InstanceIndex[%lu] is beyond total MMF size [0-%lu) even though we "
                     "still have spare slots(m_nMaxCreatedInstanceIndex=%ld)!!!. PIClass(Enum=%d)",
                     static_cast<unsigned long>(index), static_cast<unsigned long>(units), max, classEnum);
        return -1;
    }
    // Has to be worked out before allocateAt(), which may enlarge the region. With 8 units,
    // indexes 0 to 7 fit and index 8 needs growth.
    const bool resize = index >= units;
    // Leaves one character for the terminator. The duplicate check works on this bounded text, so
    // two long names that differ only beyond the limit count as the same name.
    const std::wstring text = boundedWide(name, pirecord::kNameChars - 1);
    const int found = checkDuplicatedNameInMAPs(text);
    if (found != -1) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"Found another instance that has the same name at index [%lu] when caller is trying to add "
                 L"PIClass(Enum=%d) with name (%ls) and index [%lu] ",
                 static_cast<unsigned long>(found), classEnum, text.c_str(), static_cast<unsigned long>(index));
        return -1;
    }
    const wchar_t* resizeText = resize ? L"true" : L"false";
    if (!m_pObjectPool) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"CPIClass::createInstance() Fatal error, m_pObjectPool is NULL!  allocate instance block at %lu "
                 L"failed. Resize=%ls,m_nMaxCreatedInstanceIndex=%ld.  PIClass(Enum=%d)",
                 static_cast<unsigned long>(index), resizeText, max, classEnum);
        return -1;
    }
    // Can also return a unit that is still occupied; the deleted test further down decides whether
    // it may be overwritten.
    unsigned char* unit = m_pObjectPool->allocateAt(index);
    if (unit == nullptr) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"CPIClass::createInstance() Fatal error, allocate instance block at %lu failed. "
                 L"Resize=%ls,m_nMaxCreatedInstanceIndex=%ld.  PIClass(Enum=%d)",
                 static_cast<unsigned long>(index), resizeText, max, classEnum);
        return -1;
    }
    // Skipped for an appended index, where no earlier instance exists whose deleted mark could be
    // tested.
    if (static_cast<long>(index) != max + 1 && !pirecord::deleted(unit)) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 "CPIClass::createInstance(), Caller's error, inappropriate InstanceIndex[%lu] is still being used, "
                 "you can't double-create. m_nMaxCreatedInstanceIndex[%ld] . PIClass(Enum=%d)",
                 static_cast<unsigned long>(index), max, classEnum);
        return -1;
    }
    // A pointer taken before the growth is not relied on afterwards.
    if (resize) m_pPIClassSharedInfoBlk = m_pMemMgr->ctrlBlock();
    // Marks the unit live under its new name and index. The counters are zeroed next so that a
    // reused slot does not show its predecessor's values, and the maps are filled last, from the
    // finished unit.
    pirecord::setParams(unit, text, index, false);
    pirecord::clearValues(unit, getNumOfCounters());
    insertInstanceIntoMAPs(unit);
    // Moves only when appending; reusing a deleted slot leaves the highest index alone.
    if (static_cast<long>(index) == max + 1) m_nMaxCreatedInstanceIndex = static_cast<int>(index);
    return 0;
}

// Marks the unit as deleted without removing it: it keeps its index, gets a prefixed name and
// zeroed counters, and its slot can be taken again by createInstance(). The highest index stays:
// after deleting index 5 of 0 to 5, the caller can reuse 5 or append 6.
int CPIClass::deleteInstance(unsigned index)
{
    const int classEnum = static_cast<int>(getClassEnum());
    const auto idx = static_cast<unsigned long>(index);
    if (m_eMmfOpened != PI_MMF_OPENED) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPIClass::deleteInstance(%lu) MMF is not in open created state!!!. PIClass(Enum=%d)",
                 idx, classEnum);
        return PI_RESULT_NOT_OPEN;
    }
    PIProcessGuard guard(processMutex(true));
    guard.wait(kLockWaitMs);
    if (!guard.lockExist()) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 "CPIClass::deleteInstance(%lu), !guard.lockExist(), ProcessMutex lock doesn't exist yet, return. "
                 "PIClass(Enum=%d)",
                 idx, classEnum);
        return -1;
    }
    if (guard.owner() == -1) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 "CPIClass::deleteInstance(), Fatal error, couldn't acquire ProcessMutex,errorno =%d. PIClass(Enum=%d)",
                 get_last_errorno(), classEnum);
        return -1;
    }
    const long max = m_nMaxCreatedInstanceIndex;
    // Rejects an index that was never handed out before the pool is asked for it; with no
    // instances at all, the first half of the test applies.
    if (max < 0 || static_cast<long>(index) > max) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 "CPIClass::deleteInstance(), Caller's error, inappropriate InstanceIndex[%lu] > "
                 "m_nMaxCreatedInstanceIndex[%ld] or m_nMaxCreatedInstanceIndex == -1. PIClass(Enum=%d)",
                 idx, max, classEnum);
        return -1;
    }
    if (!m_pObjectPool) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPIClass::deleteInstance(), instance %lu associated m_pObjectPool = NULL. PIClass(Enum=%d)",
                 idx, classEnum);
        return -1;
    }
    unsigned char* unit = (*m_pObjectPool)[index];
    if (unit == nullptr) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPIClass::deleteInstance(), instance %lu associated pInstanceDef = NULL. PIClass(Enum=%d)",
                 idx, classEnum);
        return -1;
    }
    // Each unit records its own index. A different number means the unit does not describe this
    // instance, so nothing in it is changed.
    if (pirecord::index(unit) != index) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPIClass::deleteInstance(), instance %lu does not match with info(%lu) in block. PIClass(Enum=%d)",
                 idx, static_cast<unsigned long>(pirecord::index(unit)), classEnum);
        return -1;
    }
    // A second pass would put another prefix before the name and release the slot twice.
    if (pirecord::deleted(unit)) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 "CPIClass::deleteInstance(), instance %lu was already deleted.m_nMaxCreatedInstanceIndex=%ld. "
                 "PIClass(Enum=%d)",
                 idx, max, classEnum);
        return -1;
    }
    // Copied before setParams() replaces it, because the maps hold the instance under its
    // unprefixed name.
    const std::wstring name = pirecord::name(unit);
    // Comes before any write to the unit, so a failed lookup leaves the shared record as it was.
    if (deleteInstanceFromMAPs(name, index) != 0) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"CPIClass::deleteInstance() can not find instance with name = %ls. PIClass(Enum=%d)",
                 name.c_str(), classEnum);
        return -1;
    }
    pirecord::setParams(unit, kRemovedPrefix + name, index, true);
    pirecord::clearValues(unit, getNumOfCounters());
    // Released last, when the record already carries the deleted mark and zeroed values.
    m_pObjectPool->releaseAt(index);
    return 0;
}

// Deletes the live instances in one pass under a single hold of the process lock. The highest
// index is not reset, so the old indexes become reusable slots and appending goes on after them.
int CPIClass::clearAll(bool trace)
{
    // Held by pointer so that the trace scope, when wanted, lasts until the method returns and
    // does not end with the if block.
    std::unique_ptr<CPITraceScope> scope;
    if (trace) {
        scope = std::make_unique<CPITraceScope>(L"CPIClass::clearAll()");
        PI_TRACE(PI_TRACE_LEVEL_DETAILED, L"CPIClass::clearAll() with classname %ls",
                 boundedWide(m_pPIClassCtrBlk ? m_pPIClassCtrBlk->m_szClassName : L"", 256).c_str());
    }
    if (m_eMmfOpened != PI_MMF_OPENED) return PI_RESULT_NOT_OPEN;
    PIProcessGuard guard(processMutex(true));
    guard.wait(kLockWaitMs);
    if (guard.owner() == -1) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPIClass::clearAll() Fatal error, couldn't acquire ProcessMutex,errorno =%d. PIClass(Enum=%d)",
                 get_last_errorno(), static_cast<int>(getClassEnum()));
        return -1;
    }
    if (m_pObjectPool) {
        // The pool's map changes as units are released: walk a copy.
        const auto indexes = m_pObjectPool->indexMap();
        for (const auto& [index, info] : indexes) {
            unsigned char* unit = (*m_pObjectPool)[index];
            // Deleted units already have the prefix and were released; handling them again would
            // repeat both.
            if (unit == nullptr || pirecord::deleted(unit)) continue;
            pirecord::setParams(unit, kRemovedPrefix + pirecord::name(unit), pirecord::index(unit), true);
            pirecord::clearValues(unit, getNumOfCounters());
            m_pObjectPool->releaseAt(index);
        }
    }
    // Emptied in one go, which replaces the per-instance removal that deleteInstance() does, and
    // also done when there is no pool.
    m_mapPIInstanceNames.clear();
    m_mapPIInstanceIndex.clear();
    return 0;
}

// Checks shared by updates and reads, from the cheapest to those that look into the unit: index
// range, presence, recorded index, deleted mark. It takes no lock; whatever protection the
// operation needs must already be in place.
unsigned char* CPIClass::liveUnit(unsigned instance, const char* name, bool forRead)
{
    const int classEnum = static_cast<int>(getClassEnum());
    const auto idx = static_cast<unsigned long>(instance);
    const long max = m_nMaxCreatedInstanceIndex;
    // Applies to updates only. A read does not consult the highest index and is judged by the unit
    // found in the pool.
    if (!forRead && (max < 0 || static_cast<long>(instance) > max)) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 "%s, Caller's error, inappropriate InstanceIndex[%lu] > m_nMaxCreatedInstanceIndex[%ld] or "
                 "m_nMaxCreatedInstanceIndex == -1. PIClass(Enum=%d)",
                 name, idx, max, classEnum);
        return nullptr;
    }
    // The one refusal without a trace.
    if (!m_pObjectPool) return nullptr;
    unsigned char* unit = (*m_pObjectPool)[instance];
    if (unit == nullptr) {
        if (forRead)
            PI_TRACE(PI_TRACE_LEVEL_ERROR,
                     "%s, instance %lu associated pInstanceDef = NULL. m_nMaxCreatedInstanceIndex[%ld]. PIClass(Enum=%d)",
                     name, idx, max, classEnum);
        else
            PI_TRACE(PI_TRACE_LEVEL_ERROR, "%s, instance %lu associated pInstanceDef = NULL. PIClass(Enum=%d)", name, idx,
                     classEnum);
        return nullptr;
    }
    // Guards against working on a unit that belongs to another index, which would change or return
    // the wrong instance's values.
    if (pirecord::index(unit) != instance) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "%s, instance %lu does not match with info(%lu) in block. PIClass(Enum=%d)", name,
                 idx, static_cast<unsigned long>(pirecord::index(unit)), classEnum);
        return nullptr;
    }
    if (pirecord::deleted(unit)) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 forRead ? "%s, instance %lu was already deleted. m_nMaxCreatedInstanceIndex[%ld]. PIClass(Enum=%d)"
                         : "%s, instance %lu was already deleted. m_nMaxCreatedInstanceIndex[%ld] . PIClass(Enum=%d)",
                 name, idx, max, classEnum);
        return nullptr;
    }
    return unit;
}

// Common path of the four value operations. It does not take the process lock, so updates stay
// cheap; atomic operations keep concurrent changes to one counter from being lost. The thread
// mutex is added only if both the caller and the class definition ask for it.
int CPIClass::updateValue(ValueOp op, unsigned instance, unsigned counter, unsigned value, bool lock)
{
    // In the order of ValueOp; a new operation needs its name at the matching position.
    static const char* const names[] = {"CPIClass::setValue()", "CPIClass::incValue()", "CPIClass::decValue()",
                                        "CPIClass::clearValue()"};
    const char* name = names[static_cast<int>(op)];
    if (m_eMmfOpened != PI_MMF_OPENED) return PI_RESULT_NOT_OPEN;
    // Deferred, so on the path without locking the destructor has nothing to release.
    std::unique_lock<std::recursive_mutex> guard(m_pWriteMutex, std::defer_lock);
    if (lock && m_pPIClassCtrBlk->m_bThreadLock) {
        // Locking a standard mutex can throw; the exception is turned into -1 here because callers
        // expect a result code.
        try {
            guard.lock();
        } catch (const std::system_error& e) {
            PI_TRACE(PI_TRACE_LEVEL_ERROR, "%s Fatal error, couldn't acquire ThreadMutex,errorno =%d. PIClass(Enum=%d)",
                     name, e.code().value(), static_cast<int>(getClassEnum()));
            return -1;
        }
    }
    unsigned char* unit = liveUnit(instance, name, false);
    if (unit == nullptr) return -1;
    // Computed in 64 bits. In 32 bits, counter 1073741824 times 4 would wrap to 0 and point at the
    // first counter; here it gives kValues + 4294967296, which the size check refuses.
    const uint64_t offset = pirecord::kValues + uint64_t{4} * counter;
    // Both limits are needed: the definition says how many counters exist, and the unit size says
    // whether the four bytes of this one lie inside the unit.
    if (counter >= getNumOfCounters() || offset + 4 > m_pMemMgr->unitSize()) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "%s, counter index %u names no counter of PIClass(Enum=%d)", name, counter,
                 static_cast<int>(getClassEnum()));
        return -1;
    }
    auto* word = reinterpret_cast<uint32_t*>(unit + offset);
    switch (op) {
    case ValueOp::Set:
        // Relaxed order is enough for a single counter, but it promises nothing about the order in
        // which different counters are seen to change.
        __atomic_store_n(word, value, __ATOMIC_RELAXED);
        break;
    case ValueOp::Inc:
        // Wraps at 32 bits: 4294967295 plus 1 becomes 0.
        __atomic_add_fetch(word, value, __ATOMIC_RELAXED);
        break;
    // Stops at zero and does not wrap: 8 minus 5 gives 3, while 5 minus 8 gives 0. If another
    // thread changed the word in between, the failed exchange loads the new value into old and the
    // loop computes the result again from it.
    case ValueOp::Dec: {
        uint32_t old = __atomic_load_n(word, __ATOMIC_RELAXED);
        while (!__atomic_compare_exchange_n(word, &old, old > value ? old - value : 0, true, __ATOMIC_RELAXED,
                                            __ATOMIC_RELAXED)) {
        }
        break;
    }
    case ValueOp::Clear:
        __atomic_store_n(word, 0u, __ATOMIC_RELAXED);
        break;
    }
    return 0;
}

int CPIClass::setValue(unsigned instance, unsigned counter, unsigned value, bool lock)
{
    return updateValue(ValueOp::Set, instance, counter, value, lock);
}

int CPIClass::incValue(unsigned instance, unsigned counter, unsigned delta, bool lock)
{
    return updateValue(ValueOp::Inc, instance, counter, delta, lock);
}

int CPIClass::decValue(unsigned instance, unsigned counter, unsigned delta, bool lock)
{
    return updateValue(ValueOp::Dec, instance, counter, delta, lock);
}

int CPIClass::clearValue(unsigned instance, unsigned counter, bool lock)
{
    return updateValue(ValueOp::Clear, instance, counter, 0, lock);
}

// Reads one counter under the process lock, which keeps createInstance(), deleteInstance() and
// clearAll() from rebuilding the unit meanwhile. Value updates do not take that lock, so the
// result is a snapshot that may be outdated at once.
int CPIClass::readValue(unsigned instance, unsigned counter, unsigned& value)
{
    const int classEnum = static_cast<int>(getClassEnum());
    PI_TRACE(PI_TRACE_LEVEL_DETAILED, "CPIClass::readValue() _instanceIndex=%u, uint _counterIndex=%u. PIClass(Enum=%d)",
             instance, counter, classEnum);
    if (m_eMmfOpened == PI_MMF_OPENERROR) return PI_RESULT_NOT_OPEN;
    if (m_eMmfOpened == PI_MMF_CRASHED || m_eMmfOpened == PI_MMF_NOEXIST) {
        // The instance of a singleton is known without a writer, so its counters read as 0. For
        // other classes there is no instance to read, which is an error.
        if (!isSingleton()) return -1;
        value = 0;
        return 0;
    }
    // The creator uses the writer side of the lock even for reading; other processes use the
    // reader side.
    ACE_RWX_Process_Mutex& mutex = processMutex(m_bIsCreator);
    PIProcessGuard guard(mutex, mutex.tryacquire());
    if (!takeShared(guard)) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPIClass::readValue() Fatal error, couldn't acquire ProcessMutex,errorno =%d. PIClass(Enum=%d)",
                 get_last_errorno(), classEnum);
        return -1;
    }
    if (!m_pObjectPool) return -1;
    const unsigned char* unit = liveUnit(instance, "CPIClass::readValue()", true);
    if (unit == nullptr) return -1;
    // The writer's object size bounds what may be read, whatever the reader
    // believes the class holds.
    const uint64_t offset = pirecord::kValues + uint64_t{4} * counter;
    // Here the size is the only limit on the counter, so the 64-bit offset matters: a huge index
    // must not wrap back into the unit.
    if (offset + 4 > m_pMemMgr->unitSize()) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPIClass::readValue(), counter %u lies beyond the unit of %u bytes. PIClass(Enum=%d)",
                 counter, m_pMemMgr->unitSize(), classEnum);
        return -1;
    }
    value = pishm::ld32(unit, static_cast<size_t>(offset));
    PI_TRACE(PI_TRACE_LEVEL_DETAILED, "readValue(_instanceIndex=%u,_counterIndex=%u) = %u. PIClass(Enum=%d)", instance,
             counter, value, classEnum);
    return 0;
}

// Lists instances from the pool, not from the local name maps. A crashed or absent writer counts
// as having no instances and gives 0, while an open error gives PI_RESULT_NOT_OPEN.
int CPIClass::getInstances(std::list<tagPIInstanceNameIndex>& out, bool includeDeleted)
{
    CPITraceScope scope(L"CPIClass::getInstances()");
    if (m_eMmfOpened == PI_MMF_OPENERROR) return PI_RESULT_NOT_OPEN;
    if (m_eMmfOpened == PI_MMF_CRASHED || m_eMmfOpened == PI_MMF_NOEXIST) return 0;
    ACE_RWX_Process_Mutex& mutex = processMutex(m_bIsCreator);
    PIProcessGuard guard(mutex, mutex.tryacquire());
    if (!takeShared(guard)) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "CPIClass::getInstances() Fatal error, couldn't acquire ProcessMutex,errorno =%d. PIClass(Enum=%d)",
                 get_last_errorno(), static_cast<int>(getClassEnum()));
        return -1;
    }
    if (!m_pObjectPool) return 0;
    for (const auto& [index, info] : m_pObjectPool->indexMap()) {
        const unsigned char* unit = (*m_pObjectPool)[index];
        if (unit == nullptr) continue;
        // Two marks must agree for a live instance: the unit's state word says in use and the
        // record is not flagged deleted. With includeDeleted set neither is required, so the list
        // then holds each unit the pool can supply.
        const bool live = pirecord::state(unit) == piregion::kUnitInUse && !pirecord::deleted(unit);
        if (!includeDeleted && !live) continue;
        tagPIInstanceNameIndex entry;
        piCopyWide(entry.instanceName, pirecord::kNameChars, pirecord::name(unit).c_str());
        // The index is the pool's key, not the number recorded in the unit, and the two are not
        // compared here.
        entry.instanceIndex = index;
        entry.bIsdeleted = pirecord::deleted(unit);
        out.push_back(entry);
    }
    return 0;
}

// For a singleton the argument is ignored: index 7 still leads to unit 0. No lock is taken and the
// deleted mark is not tested, so a caller that needs stable contents must hold the lock itself.
const unsigned char* CPIClass::getInstanceDefOf(unsigned index)
{
    if (m_eMmfOpened != PI_MMF_OPENED || !m_pObjectPool) return nullptr;
    return (*m_pObjectPool)[isSingleton() ? 0 : index];
}

// Finds the index in the local name map, then the unit in the pool. A deleted instance is not
// found under its old name, because deletion removes that entry.
const unsigned char* CPIClass::getInstanceDefOf(const std::wstring& name)
{
    if (m_eMmfOpened != PI_MMF_OPENED || !m_pObjectPool) return nullptr;
    auto range = m_mapPIInstanceNames.equal_range(name);
    if (range.first == range.second) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L" getInstanceDefOf() can not find instance with name(%ls), PIClass(Enum=%d)",
                 name.c_str(), static_cast<int>(getClassEnum()));
        return nullptr;
    }
    // Several matches are only traced; the first one is still returned.
    if (std::next(range.first) != range.second)
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L" CPIClass::getInstanceDefOf() matches multiple instancename = %ls. PIClass(Enum=%d), something is fishy!!!",
                 name.c_str(), static_cast<int>(getClassEnum()));
    return (*m_pObjectPool)[static_cast<unsigned>(range.first->second)];
}

// The two unnamed parameters play no part. The lock is held during the lookup, and an unknown name
// leaves an error trace from getInstanceDefOf() besides the false result.
bool CPIClass::isInstanceStringValid(const wchar_t* name, const wchar_t*, unsigned)
{
    if (m_eMmfOpened != PI_MMF_OPENED) return false;
    ACE_RWX_Process_Mutex& mutex = processMutex(m_bIsCreator);
    PIProcessGuard guard(mutex, mutex.tryacquire());
    if (!takeShared(guard)) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 "CPIClass::isInstanceStringValid() Fatal error, couldn't acquire ProcessMutex,errorno =%d. PIClass(Enum=%d)",
                 get_last_errorno(), static_cast<int>(getClassEnum()));
        return false;
    }
    return getInstanceDefOf(std::wstring(name != nullptr ? name : L"")) != nullptr;
}

// Without a pool there is nothing to compare, so the answer is true; a pool without a tracker
// cannot report updates and gives false. Otherwise the tracker compares its state with m_TrackObj,
// which is not advanced here, so repeated calls can keep returning true.
bool CPIClass::isInstancesChanged() const
{
    if (!m_pObjectPool) return true;
    ExObjectUpdateTracker* tracker = m_pObjectPool->tracker();
    if (tracker == nullptr) return false;
    return tracker->is_there_update(m_TrackObj);
}

// Lets a caller hold the process lock across several calls. Nothing is returned, so the caller is
// not told when no lock was taken.
void CPIClass::lock_ctrs() const
{
    if (!m_pProcessMutex) return;
    // A reader has to open the lock file before it can acquire; if that fails, it goes on
    // unlocked.
    if (!m_pProcessMutex->isWriter() && !m_pProcessMutex->open_ace_file_lock()) return;
    m_pProcessMutex->acquire();
}

// Counterpart of lock_ctrs(), to be called once for each lock taken. It does not check whether the
// earlier call really acquired the lock.
void CPIClass::unlock_ctrs() const
{
    if (!m_pProcessMutex) return;
    m_pProcessMutex->release();
}
