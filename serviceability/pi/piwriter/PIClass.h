/*
 * Keeps one counter class in two layers: definitions and instance names sit in local maps, while
 * the instance units and their values live in a region reached through m_pMemMgr and
 * m_pObjectPool. createMMF() or openMMF() has to come first, because the instance and value calls
 * test m_eMmfOpened before they touch a unit. Creating, deleting and clearing instances run under
 * the process lock. Value updates skip that lock and use atomic operations on the counter word,
 * with an optional thread mutex around them.
 */
#pragma once
// One counter class of a counter category in one process. The writer creates
// its shared memory (data region, update tracker, process-lock file) and its
// instances and values; a reader opens it as often as it likes, each time
// checking the writer and following its changes.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "serviceability/pi/pbase/UpdateTracker.h"
#include "serviceability/pi/piwriter/PIDefs.h"

class CPICategory;
class ExAppCrashCheck;
class MemMgr;
class ObjectPool_NonRecyclable;
class ACE_RWX_Process_Mutex;

class CPIClass {
public:
    CPIClass(CPICategory* category, const std::wstring& categoryName, tagCPIClassCtrBlk* definition,
             ExAppCrashCheck* crashCheck);
    virtual ~CPIClass();
    CPIClass(const CPIClass&) = delete;
    CPIClass& operator=(const CPIClass&) = delete;

    // Counter definitions (the class takes ownership).
    int addPICounterDef(_tagCPICounterDef* definition);
    _tagCPICounterDef* getPICounterDef(unsigned index);
    int getCounterIdFromCounterDisplayName(const wchar_t* name) const;
    bool isCounterValid(const wchar_t* name) const;
    int getCounterExplainTextOf(const wchar_t* name, wchar_t* out, unsigned size);
    int getCounters(std::list<tagPICounterNameId>& out) const;
    int getDisplayName(wchar_t* out, unsigned size) const;
    int getClassName(wchar_t* out, unsigned size) const;
    int getCounterDisplayNameOf(unsigned index, wchar_t* out, unsigned size) const;
    int getCounterIndexFromCounterId(unsigned counterId) const;

    PI_MMF_STATE isMmfOpened() const { return m_eMmfOpened; }
    int getCreatorPid() const;
    bool isCreator() const { return m_bIsCreator; }
    CPICategory* getPICategory() const { return m_pPICategory; }
    // Falls back to 0 without a definition block, so traces can print it in either case; 0 alone
    // does not prove that a definition is present.
    unsigned getClassEnum() const { return m_pPIClassCtrBlk ? m_pPIClassCtrBlk->m_nClassEnum : 0; }
    unsigned getClassId() const { return m_pPIClassCtrBlk ? m_pPIClassCtrBlk->m_nClassId : 0; }
    bool isSingleton() const { return m_pPIClassCtrBlk && m_pPIClassCtrBlk->m_bSingleton; }
    // Counts the local name map and ignores the argument. clearAll() empties that map, so the
    // count drops to 0 although the units still exist in the region.
    unsigned getNumOfInstances(bool) const { return static_cast<unsigned>(m_mapPIInstanceNames.size()); }
    unsigned getNumOfCounters() const { return m_pPIClassCtrBlk ? m_pPIClassCtrBlk->m_nNumOfCounters : 0; }
    int maxCreatedInstanceIndex() const { return m_nMaxCreatedInstanceIndex; }
    const tagCPIClassCtrBlk* definition() const { return m_pPIClassCtrBlk; }
    const std::wstring& controlFileName() const { return m_sControlFileName; }
    const std::wstring& processMutexName() const { return m_sProcessMutexName; }

    int insertInstanceIntoMAPs(const unsigned char* unit);
    int deleteInstanceFromMAPs(const std::wstring& name, const unsigned& index);
    int checkDuplicatedNameInMAPs(const std::wstring& name) const;

    // Writer and reader life.
    int createMMF();
    int openMMF(bool forceReopen = false, bool detailedDebug = false);
    bool closeMMF();

    // Instances and values.
    int createInstance(unsigned index, const wchar_t* name);
    int deleteInstance(unsigned index);
    int clearAll(bool trace);
    int setValue(unsigned instance, unsigned counter, unsigned value, bool lock);
    int incValue(unsigned instance, unsigned counter, unsigned delta, bool lock);
    int decValue(unsigned instance, unsigned counter, unsigned delta, bool lock);
    int clearValue(unsigned instance, unsigned counter, bool lock);
    // On failure value keeps what the caller put there. A singleton whose writer crashed or does
    // not exist succeeds with 0.
    int readValue(unsigned instance, unsigned counter, unsigned& value);
    // Appends to the list without emptying it first.
    int getInstances(std::list<tagPIInstanceNameIndex>& out, bool includeDeleted);
    // The unit of an instance (state word first), or null.
    const unsigned char* getInstanceDefOf(unsigned index);
    const unsigned char* getInstanceDefOf(const std::wstring& name);
    bool isInstanceStringValid(const wchar_t* name, const wchar_t* = nullptr, unsigned = 0);
    bool isInstancesChanged() const;
    void lock_ctrs() const;
    // The class's write mutex (a batch holds it for all of its entries).
    std::recursive_mutex& writeMutex() { return m_pWriteMutex; }
    void unlock_ctrs() const;

    int dump(bool withInstances, bool detailedDebug);
    int dumpPICountersDef();
    int dumpPIInstanceDef(const unsigned char* unit);
    int dumpPIInstancesDef(bool crashImage);

private:
    // The order matters: updateValue() uses the enumerator as an index into its table of trace
    // names.
    enum class ValueOp { Set, Inc, Dec, Clear };
    int updateValue(ValueOp op, unsigned instance, unsigned counter, unsigned value, bool lock);
    ACE_RWX_Process_Mutex& processMutex(bool writer) const;
    int openUnderLock(bool forceReopen, bool detailedDebug);
    int writerGone(int status, const char* when);
    int freshOpen(bool detailedDebug);
    int applyChanges(const UpdateList& changes);
    // The unit of an instance that a value operation may touch, or null
    // after the operation's trace (name: "CPIClass::setValue()" and so on).
    unsigned char* liveUnit(unsigned instance, const char* name, bool forRead);
    std::string narrowControlName() const;

    // Control block of the region; createInstance() fetches it again after the region has grown.
    unsigned char* m_pPIClassSharedInfoBlk = nullptr;
    CPICategory* m_pPICategory;
    std::wstring m_sProcessMutexName;
    std::wstring m_sControlFileName;
    bool m_bIsCreator = false;
    PI_MMF_STATE m_eMmfOpened = PI_MMF_CLOSED;
    int m_nWriterPID = 0;
    ExAppCrashCheck* m_pAppCrashCheck;
    // The pool is built on this manager and therefore declared after it: members are destroyed in
    // reverse order, so the pool goes first.
    std::unique_ptr<MemMgr> m_pMemMgr;
    std::unique_ptr<ObjectPool_NonRecyclable> m_pObjectPool;
    int m_nOpenFromClose = 0;
    // A multimap, so one name can lead to several indexes; lookup by name traces that case and
    // takes the first.
    std::multimap<std::wstring, int> m_mapPIInstanceNames;
    std::map<unsigned, std::wstring> m_mapPIInstanceIndex;
    // Plain pointers that own nothing; the definitions are owned by m_mapPICounterIndexes, whose
    // entries must live at least as long.
    std::map<std::wstring, _tagCPICounterDef*> m_mapPICounterDisplayNames;
    std::map<unsigned, std::unique_ptr<_tagCPICounterDef>> m_mapPICounterIndexes;
    // While this is null, lock_ctrs() and unlock_ctrs() do nothing.
    mutable std::unique_ptr<ACE_RWX_Process_Mutex> m_pProcessMutex;
    // Recursive, so a thread that holds it for a batch can still call setValue() with lock set and
    // not block itself.
    std::recursive_mutex m_pWriteMutex;
    // The update position this object has reached; isInstancesChanged() asks the tracker whether
    // anything came after it.
    tagTRACK_BASE_EX m_TrackObj;
    // -1 until the first instance is created. Deleting never lowers it, and a new index may exceed
    // it by at most one.
    int m_nMaxCreatedInstanceIndex = -1;
    tagCPIClassCtrBlk* m_pPIClassCtrBlk;
};
