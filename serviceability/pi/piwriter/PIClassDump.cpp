// CPIClass: the dumps written through the library trace.
#include "serviceability/pi/piwriter/PIClass.h"

#include "serviceability/pi/pbase/InstanceRecord.h"
#include "serviceability/pi/pbase/MemMgr.h"
#include "serviceability/pi/pbase/ObjectPool.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/pbase/ShmBytes.h"

// Traces the class in the order header, definition, counters, instances. The result of the
// instance dump is not passed on: the return value is 0 even when the instances could not be
// dumped.
int CPIClass::dump(bool withInstances, bool detailedDebug)
{
    CPITraceScope scope(L"CPIClass::dump()");
    if (m_eMmfOpened == PI_MMF_OPENED)
        PI_TRACE(PI_TRACE_LEVEL_NONE, "CPIClass -------- CreatorId=%d --------------------------------", getCreatorPid());
    else
        PI_TRACE(PI_TRACE_LEVEL_NONE, "CPIClass ------------------------------------------------------");
    if (m_pPIClassCtrBlk != nullptr) {
        const tagCPIClassCtrBlk& d = *m_pPIClassCtrBlk;
        PI_TRACE(PI_TRACE_LEVEL_NONE, L"\t ClassEnum= %d ClassId=%d ClassName=%ls", static_cast<int>(d.m_nClassEnum),
                 static_cast<int>(d.m_nClassId), boundedWide(d.m_szClassName, 256).c_str());
        PI_TRACE(PI_TRACE_LEVEL_NONE, L"\t LockType=%ls Singleton=%ls", d.m_bThreadLock ? L"ThreadLock" : L"NULL",
                 d.m_bSingleton ? L"true" : L"False");
        PI_TRACE(PI_TRACE_LEVEL_NONE, L"\t languageId=%d DisplayName=%ls", d.m_languageCode,
                 boundedWide(d.m_szDisplayName, 1024).c_str());
        PI_TRACE(PI_TRACE_LEVEL_NONE, "\t InitialSize=%u IncrementalSize=%u", d.m_nNumOfInstanceInitialSize,
                 d.m_nNumOfInstanceIncrementalSize);
        PI_TRACE(PI_TRACE_LEVEL_NONE, "\t NumOfCOunters=%u", d.m_nNumOfCounters);
    }
    // Taken from the local name map, not from the units in the region, so it can differ from the
    // number of instances listed below.
    PI_TRACE(PI_TRACE_LEVEL_NONE, "\t NumOfAllocatedInstances=%u ", getNumOfInstances(false));
    if (m_bIsCreator)
        PI_TRACE(PI_TRACE_LEVEL_NONE, "\t MaxCreatedInstanceIndex=%ld", static_cast<long>(m_nMaxCreatedInstanceIndex));
    dumpPICountersDef();
    // detailedDebug becomes crashImage here: it decides whether the leftovers of a crashed writer
    // are opened and listed.
    if (withInstances) dumpPIInstancesDef(detailedDebug);
    return 0;
}

// Walks positions 0 to count - 1. The heading comes before the lookup, so a position without a
// registered definition shows up as a bare heading.
int CPIClass::dumpPICountersDef()
{
    for (unsigned i = 0; i < getNumOfCounters(); ++i) {
        PI_TRACE(PI_TRACE_LEVEL_NONE, "\t\t PICounter[%u]", i);
        auto it = m_mapPICounterIndexes.find(i);
        if (it == m_mapPICounterIndexes.end()) continue;
        const _tagCPICounterDef& c = *it->second;
        PI_TRACE(PI_TRACE_LEVEL_NONE, L"\t\t PICounter: CounterId=%d CounterName=%ls", static_cast<int>(c.m_nCounterId),
                 boundedWide(c.m_szCounterName, 256).c_str());
        PI_TRACE(PI_TRACE_LEVEL_NONE, L"\t\t PICounter: LanguageId=%d DisplayName=%ls", c.m_languageCode,
                 boundedWide(c.m_szDisplayName, 1024).c_str());
    }
    return 0;
}

// Accepts null because a pool lookup can yield it. Takes no lock, so values may change while they
// are printed.
int CPIClass::dumpPIInstanceDef(const unsigned char* unit)
{
    if (unit == nullptr) return 0;
    PI_TRACE(PI_TRACE_LEVEL_NONE, L"\t\t\t InstanceName=%ls Hashkey = %ld", pirecord::name(unit).c_str(),
             static_cast<long>(pirecord::hash(unit)));
    const unsigned unitSize = m_pMemMgr ? m_pMemMgr->unitSize() : 0;
    // Bounded by the declared count and by the unit size. With a unit of kValues + 8 bytes, i = 0
    // and i = 1 pass, and i = 2 stops because kValues + 12 is too large, even if the class
    // declares five counters. Without a memory manager the size is 0 and no value is printed.
    for (unsigned i = 0; i < getNumOfCounters() && pirecord::kValues + 4 * (i + 1) <= unitSize; ++i) {
        auto it = m_mapPICounterIndexes.find(i);
        // A counter without a definition is still printed, with an empty name, so its value is not
        // lost from the dump.
        const std::wstring name = it != m_mapPICounterIndexes.end() ? boundedWide(it->second->m_szCounterName, 256) : L"";
        PI_TRACE(PI_TRACE_LEVEL_NONE, L"\t\t\t  PICounter[%ls]=%u", name.c_str(),
                 pishm::ld32(unit, pirecord::kValues + 4 * i));
    }
    return 0;
}

// An open error gives PI_RESULT_NOT_OPEN and an absent region gives 0 with a note. A crashed
// region is opened just for this dump, and the remaining states list whatever pool is present.
int CPIClass::dumpPIInstancesDef(bool crashImage)
{
    if (m_eMmfOpened == PI_MMF_OPENERROR) {
        PI_TRACE(PI_TRACE_LEVEL_NONE, "MMF is not opened. instances can not be dumped");
        return PI_RESULT_NOT_OPEN;
    }
    if (m_eMmfOpened == PI_MMF_NOEXIST) {
        PI_TRACE(PI_TRACE_LEVEL_NONE, "\t\t --------------NO INSTANCES------------------------");
        return 0;
    }
    // Remembered now because the closing step at the end depends on the state found on entry, not
    // on what opening the image leaves behind.
    const bool crashed = m_eMmfOpened == PI_MMF_CRASHED;
    if (crashed) {
        if (!crashImage) return 0;
        PI_TRACE(PI_TRACE_LEVEL_NONE, "\t\t !!! Uncleaned instances image from last crash !!!");
        // Attaches to the old region by its control name. The pool is made only if the open
        // succeeds, and _buildMAPs() has to run before the loop below, which walks the index map.
        m_pMemMgr = std::make_unique<MemMgr>(narrowControlName());
        if (m_pMemMgr->open(4, pirecord::kRecordSize)) {
            m_pObjectPool = std::make_unique<ObjectPool_NonRecyclable>(*m_pMemMgr, false);
            m_pObjectPool->_buildMAPs();
        }
    }
    PI_TRACE(PI_TRACE_LEVEL_NONE, "\t\t ---- DUMPED INSTANCES ----------------------------");
    if (m_pObjectPool)
        for (const auto& [index, info] : m_pObjectPool->indexMap()) dumpPIInstanceDef((*m_pObjectPool)[index]);
    // Drops the temporary manager and pool again; a class that was open before the dump stays
    // open.
    if (crashed) closeMMF();
    return 0;
}
