/*
 * Hands out, releases and mirrors the units of a data region, taking the state word at the start
 * of a unit as the truth about it. Two local containers follow those words: a set of free indexes
 * and a map of indexes in use or released. The writer changes the word and its containers, then
 * records the index in the tracker's ring; a reader takes the index from that ring in
 * synchronize() and rereads the word. Construction leaves both containers empty, so _buildMAPs()
 * has to run before they reflect existing units.
 */
#include "serviceability/pi/pbase/ObjectPool.h"

#include "platform/DebugLog.h"
#include "serviceability/pi/pbase/MemMgr.h"
#include "serviceability/pi/pbase/ShmBytes.h"

#include <string>

using piregion::kUnitFree;
using piregion::kUnitInUse;
using piregion::kUnitReleased;

// The count is tested against UINT32_MAX before the cast, so the cast loses nothing; entries is
// left untouched on failure.
bool ObjectPool_NonRecyclable::trackerEntries(uint64_t initialUnits, uint32_t& entries)
{
    const uint64_t n = pitrack::kEntriesPerUnit * (initialUnits + 1);
    uint32_t total = 0;
    if (n > UINT32_MAX || !piregion::creationTotal(n, pitrack::kEntrySize, pitrack::kCtrlSize, total)) return false;
    entries = static_cast<uint32_t>(n);
    return true;
}

ObjectPool_NonRecyclable::ObjectPool_NonRecyclable(MemMgr& data, bool detailed)
    : m_data(data), m_bDetailedDebug(detailed)
{
    m_pTrackerMemMgr = std::make_unique<MemMgr>(data.name() + "_tracker");
    if (data.isOpenMode()) {
        m_pTrackerMemMgr->open(pitrack::kCtrlSize, pitrack::kEntrySize);
    } else {
        uint32_t n = 0;
        // If the count does not fit, the region is not created; handOut() and releaseAt() check
        // the tracker's isInitOk() before they record anything.
        if (trackerEntries(data.initialUnits(), n)) m_pTrackerMemMgr->create(n, 0, pitrack::kEntrySize, pitrack::kCtrlSize);
    }
    m_pTracker = std::make_unique<ExObjectUpdateTracker>(*m_pTrackerMemMgr, data.isOpenMode(), detailed);
    m_nTotalSize = data.isInitOk() ? data.currentUnits() : 0;
}

ObjectPool_NonRecyclable::~ObjectPool_NonRecyclable()
{
    m_setFreeIndexs.clear();
    m_mapIndexAndInfo.clear();
    m_pTracker.reset();
    m_pTrackerMemMgr.reset();
}

bool ObjectPool_NonRecyclable::readMode() const { return m_data.isOpenMode(); }

// Both containers are empty when the units are reread, so erase is false: there is no old
// membership to remove. The result is true even if single units could not be read.
bool ObjectPool_NonRecyclable::_buildMAPs()
{
    m_setFreeIndexs.clear();
    m_mapIndexAndInfo.clear();
    for (unsigned i = 0; i < m_nTotalSize; ++i) _synchronizeMAP(i, false);
    if (m_bDetailedDebug) debug_image();
    return true;
}

// Files one index by its state word. With erase true it also leaves the other container: a unit
// that went from free to in use must drop out of the free set, or it would be listed in both.
bool ObjectPool_NonRecyclable::_synchronizeMAP(const unsigned& index, bool erase)
{
    if (!m_data.isInitOk() || index >= m_data.currentUnits()) {
        debug_error("CreationPolicy_NonRecyclable::_synchronizeMAP() unknown flag ");
        return false;
    }
    const unsigned char* unit = m_data.getUnit(index);
    if (unit == nullptr) {
        debug_error("CreationPolicy_NonRecyclable::_synchronizeMAP() block pMem at index == NULL");
        debug_trace("CreationPolicy_NonRecyclable::_synchronizeMAP() failed in index : %lu",
                    static_cast<unsigned long>(index));
        return true;
    }
    const uint32_t state = pishm::ld32(unit, 0);
    if (state == kUnitFree) {
        m_setFreeIndexs.insert(index);
        if (erase) m_mapIndexAndInfo.erase(index);
        return true;
    }
    if (state == kUnitInUse || state == kUnitReleased) {
        m_mapIndexAndInfo.emplace(index, InfoWrapperDrived{index, state == kUnitReleased});
        if (erase) m_setFreeIndexs.erase(index);
        return true;
    }
    debug_error("CreationPolicy_NonRecyclable::_synchronizeMAP() unknown flag ");
    return false;
}

unsigned char* ObjectPool_NonRecyclable::operator[](unsigned index)
{
    // The bound is the pool's own count, so a reader reaches units added by the writer only after
    // synchronize() has raised it.
    if (index >= m_nTotalSize) {
        debug_error("CreationPolicyBase::operator[]() index beyond range");
        debug_trace("CreationPolicyBase::operator[]() index = %lu, beyond [0-%lu)", static_cast<unsigned long>(index),
                    static_cast<unsigned long>(m_nTotalSize));
        return nullptr;
    }
    return m_data.getUnit(index);
}

unsigned char* ObjectPool_NonRecyclable::handOut(unsigned index, const char* where)
{
    unsigned char* unit = m_data.getUnit(index);
    if (unit == nullptr) return nullptr;
    // Read before the word is overwritten, because it decides the used count below. A free unit
    // adds 1 to both counts; a released one was counted as used before and adds 1 to in use only.
    // Create, release and create again at index 0 gives used 1, 1, 1 and in use 1, 0, 1.
    const uint32_t old = pishm::ld32(unit, 0);
    m_setFreeIndexs.erase(index);
    m_mapIndexAndInfo[index] = InfoWrapperDrived{index, false};
    // The word is written before the ring entry, since a reader that finds the index in the ring
    // reads this word next.
    pishm::st32(unit, 0, kUnitInUse);
    if (!m_pTracker || !m_pTracker->isInitOk()) {
        debug_error("%s m_pTracker == NULL ", where);
        return unit;
    }
    m_pTracker->new_updated_object_index(index, ACTION_CREATE);
    if (old == kUnitFree) m_pTracker->addUsed(1);
    m_pTracker->addInUse(1);
    return unit;
}

// Takes a free or a released unit at the wanted index; this is how a released unit comes back. An
// index past the end goes to allocate(), so the unit returned may have a different index from the
// one asked for.
unsigned char* ObjectPool_NonRecyclable::allocateAt(unsigned index)
{
    if (readMode()) return nullptr;
    if (index >= m_nTotalSize || index >= m_data.currentUnits()) return allocate();
    const unsigned char* unit = m_data.getUnit(index);
    if (unit == nullptr) return nullptr;
    if (pishm::ld32(unit, 0) == kUnitInUse) {
        debug_error("CreationPolicy_NonRecyclable::allocateAt() the to be allocated slot is already in use now!!!");
        return nullptr;
    }
    return handOut(index, "CreationPolicy_NonRecyclable::allocateAt()");
}

bool ObjectPool_NonRecyclable::expand()
{
    const uint32_t g = m_data.incrementalUnits();
    uint32_t newTotal = 0;
    // A growth that would not fit 32 bits is refused as one with no units.
    if (g == 0 || !piregion::grownTotal(m_data.totalSize(), m_data.unitSize(), g, newTotal)) {
        debug_error("CreationPolicyBase::allocate() unable to resize or resize failed");
        return false;
    }
    if (!m_data.grow()) {
        debug_error("CreationPolicyBase::allocate() unable to resize or resize failed");
        return false;
    }
    // Growth from 10 units by 5 adds indexes 10 to 14; m_nTotalSize is raised last because the
    // loop and the trace need the old value.
    for (unsigned i = m_nTotalSize; i < m_nTotalSize + g; ++i) m_setFreeIndexs.insert(i);
    debug_trace("CreationPolicyBase::_expand(...) resize from  :%lu to  : %lu", static_cast<unsigned long>(m_nTotalSize),
                static_cast<unsigned long>(m_nTotalSize + g));
    m_nTotalSize += g;
    return true;
}

unsigned char* ObjectPool_NonRecyclable::allocate()
{
    if (readMode()) return nullptr;
    if (m_setFreeIndexs.empty() && !expand()) return nullptr;
    // expand() refuses a growth of zero units, so after it succeeds there is an index to take. The
    // set is ordered, which makes this the lowest free one.
    const unsigned f = *m_setFreeIndexs.begin();
    if (m_data.getUnit(f) == nullptr) {
        debug_error("CreationPolicyBase::allocate() block pMem at index == NULL");
        return nullptr;
    }
    return handOut(f, "CreationPolicyBase::allocate()");
}

bool ObjectPool_NonRecyclable::releaseAt(unsigned index)
{
    if (readMode()) return false;
    auto it = m_mapIndexAndInfo.find(index);
    unsigned char* unit = it != m_mapIndexAndInfo.end() ? m_data.getUnit(index) : nullptr;
    if (unit == nullptr) {
        debug_error("CreationPolicy_NonRecyclable::releaseAt() index can not be found.");
        debug_trace("CreationPolicy_NonRecyclable::releaseAt() failed in find index : %lu",
                    static_cast<unsigned long>(index));
        return false;
    }
    // The entry stays in the map, flagged, and the index is not put back in the free set, so
    // allocate() does not pick it again.
    it->second.bIsDeleted = true;
    pishm::st32(unit, 0, kUnitReleased);
    if (!m_pTracker || !m_pTracker->isInitOk()) {
        debug_error("CreationPolicy_NonRecyclable::releaseAt() m_pTracker == NULL ");
        return true;
    }
    m_pTracker->new_updated_object_index(index, ACTION_DELETE);
    m_pTracker->addInUse(-1);
    return true;
}

bool ObjectPool_NonRecyclable::release(const unsigned char* unit)
{
    const long index = m_data.unitIndexOf(unit);
    if (readMode()) return false;
    if (index < 0 || static_cast<unsigned long>(index) >= m_data.currentUnits()) {
        debug_error("CreationPolicy_NonRecyclable::release(pointer ...) invalid index.");
        return false;
    }
    return releaseAt(static_cast<unsigned>(index));
}

// Asks the state word, not the map, so the answer does not depend on _buildMAPs() having run.
bool ObjectPool_NonRecyclable::isObjInUse(long index) const
{
    if (index < 0 || static_cast<unsigned long>(index) >= m_data.currentUnits()) {
        debug_error("CreationPolicy_NonRecyclable::isObjInUse() invalid index.");
        return false;
    }
    const unsigned char* unit = m_data.getUnit(static_cast<unsigned>(index));
    return unit != nullptr && pishm::ld32(unit, 0) == kUnitInUse;
}

unsigned ObjectPool_NonRecyclable::getNumOfUsedObj() const
{
    return m_pTracker && m_pTracker->isInitOk() ? m_pTracker->info().m_nUsedObjects : 0;
}

int ObjectPool_NonRecyclable::synchronize(tagTRACK_BASE_EX& readerTrack, UpdateList& changes)
{
    changes.clear();
    if (!m_data.isOpenMode()) {
        debug_error("CreationPolicyBase::synchronize(...) not in read mode");
        return -1;
    }
    if (!m_pTracker) {
        debug_error("CreationPolicyBase::synchronize(...) no m_pTracker pointer");
        return -1;
    }
    const unsigned newSize = m_data.isInitOk() ? m_data.currentUnits() : 0;
    debug_trace("CreationPolicyBase::synchronize(...)0 old_size :%lu new_size : %lu",
                static_cast<unsigned long>(m_nTotalSize), static_cast<unsigned long>(newSize));
    // The size is settled first, so that indexes in the change list fall inside the reopened
    // region. Going from 10 to 15 units files 10 to 14 as free until the list says otherwise;
    // going back to 10 drops them from both containers.
    if (newSize != m_nTotalSize) {
        debug_trace("CreationPolicyBase::synchronize(...) old_size :%lu new_size : %lu",
                    static_cast<unsigned long>(m_nTotalSize), static_cast<unsigned long>(newSize));
        if (!m_data.ReOpenToSync()) {
            debug_error("CreationPolicyBase::synchronize(...) failed in ReOpenToSync()");
            return -1;
        }
        const unsigned reopened = m_data.currentUnits();
        for (unsigned i = m_nTotalSize; i < reopened; ++i) m_setFreeIndexs.insert(i);
        for (unsigned i = reopened; i < m_nTotalSize; ++i) {
            m_setFreeIndexs.erase(i);
            m_mapIndexAndInfo.erase(i);
        }
        m_nTotalSize = reopened;
    }
    const int result = m_pTracker->get_updated_object_index_list(readerTrack, changes);
    // The old track is the starting point for the list, so it is replaced only once the list has
    // been fetched; the next call continues from here.
    if (m_pTracker->isInitOk()) readerTrack = m_pTracker->info();
    if (result == 0 || result == 1) {
        for (const auto& change : changes) _synchronizeMAP(change.first, true);
    } else {
        debug_trace("CreationPolicyBase::synchronize(...) _buildMAPS");
        _buildMAPs();
    }
    return result;
}

// Prints 20 units per row, so 45 units give rows starting at 0, 20 and 40. The marks are 'o' for
// free, '*' for in use, '-' for released and '?' for any other value.
void ObjectPool_NonRecyclable::debug_image() const
{
    debug_trace("======================== CreationPolicy_NonRecyclable object image=====(%lu)======================",
                static_cast<unsigned long>(m_nTotalSize));
    for (unsigned k = 0; k < m_nTotalSize; k += 20) {
        char part[32];
        std::snprintf(part, sizeof part, "%05d==>", static_cast<int>(k));
        std::string line = part;
        for (unsigned j = k; j < k + 20 && j < m_nTotalSize; ++j) {
            const unsigned char* unit = m_data.getUnit(j);
            const uint32_t state = unit != nullptr ? pishm::ld32(unit, 0) : 99;
            line += ' ';
            line += state == kUnitFree ? 'o' : state == kUnitInUse ? '*' : state == kUnitReleased ? '-' : '?';
        }
        debug_trace("%s", line.c_str());
    }
    debug_trace("======================== CreationPolicy_NonRecyclable object image================================");
}
