#pragma once
// The instance pool of a counter class: which unit each instance has, which
// units are free, in use or released, and the update ring that records every
// hand-out and release. Units are never recycled: a released unit keeps its
// index until an instance is created at exactly that index again. The same
// pool runs in the writer and, mirroring it, in every reader.

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "serviceability/pi/pbase/UpdateTracker.h"

class MemMgr;

struct InfoWrapperDrived {
    unsigned nIndex = 0;
    bool bIsDeleted = false;
};

class ObjectPool_NonRecyclable {
public:
    // The writer's pool creates the tracker region, a reader's opens it.
    ObjectPool_NonRecyclable(MemMgr& data, bool detailed);
    ~ObjectPool_NonRecyclable();
    ObjectPool_NonRecyclable(const ObjectPool_NonRecyclable&) = delete;
    ObjectPool_NonRecyclable& operator=(const ObjectPool_NonRecyclable&) = delete;

    // The number of ring entries for a data region of that many units, or
    // false when the tracker region would not fit 32 bits.
    static bool trackerEntries(uint64_t initialUnits, uint32_t& entries);

    bool _buildMAPs();
    bool _synchronizeMAP(const unsigned& index, bool erase);

    // The unit of an instance (its state word first), null out of range.
    unsigned char* operator[](unsigned index);
    unsigned char* allocateAt(unsigned index);
    unsigned char* allocate();
    bool releaseAt(unsigned index);
    bool release(const unsigned char* unit);
    bool isObjInUse(long index) const;
    unsigned getNumOfUsedObj() const;

    // Reader: follows the writer from the reader's track; the result is the
    // tracker's (0 or 1: list applied; otherwise the maps were rebuilt).
    int synchronize(tagTRACK_BASE_EX& readerTrack, UpdateList& changes);

    void debug_image() const;

    const std::map<unsigned, InfoWrapperDrived>& indexMap() const { return m_mapIndexAndInfo; }
    const std::set<unsigned>& freeSet() const { return m_setFreeIndexs; }
    ExObjectUpdateTracker* tracker() { return m_pTracker.get(); }
    MemMgr* trackerRegion() { return m_pTrackerMemMgr.get(); }
    unsigned totalSize() const { return m_nTotalSize; }

private:
    bool readMode() const;
    bool expand();
    unsigned char* handOut(unsigned index, const char* where);

    std::unique_ptr<MemMgr> m_pTrackerMemMgr;
    std::unique_ptr<ExObjectUpdateTracker> m_pTracker;
    unsigned m_nTotalSize = 0;
    MemMgr& m_data;
    bool m_bDetailedDebug;
    std::set<unsigned> m_setFreeIndexs;
    std::map<unsigned, InfoWrapperDrived> m_mapIndexAndInfo;
};
