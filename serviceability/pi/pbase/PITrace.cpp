/*
 * Keeps trace objects by name, each bound to a thread id, and sends formatted lines to one of them
 * and, if switched on, to a trace file. Adding an entry binds it to the calling thread; the Update
 * methods move or drop that binding, and PI_TRACE looks the object up by thread id when the
 * default object does not serve. A recursive mutex guards the map, while the default object, the
 * count and the flags are atomics that PI_TRACE reads without it. The registry does not delete the
 * trace objects.
 */
#include "serviceability/pi/pbase/PITrace.h"

#include "SDITrace/ITrace.h"
#include "platform/DebugLog.h"
#include "serviceability/pi/pbase/FileTrace.h"
#include "serviceability/pi/pbase/PIStrings.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <iostream>

namespace {

constexpr size_t kTraceChars = 1024;  // at most 1,023 characters and the NUL
// One below PI_TRACE_LEVEL_DETAILED (0x400000): without detailed tracing a level of 0x200000
// passes and 0x400000 is dropped.
constexpr int kHighestUndetailedLevel = 0x3FFFFF;

int removeFromRegistry(ITrace* trace) { return CPITraceBase::instance().RemoveITraceObjWithPointer(trace); }

}  // namespace

CPITraceBase& CPITraceBase::instance()
{
    // Made on first use and never destroyed: trace objects may outlive every
    // static of the library.
    static CPITraceBase* registry = [] {
        auto* r = new CPITraceBase();
        // Installed inside the initializer, so it is in place before the first entry can be added.
        ITrace::installRemoval(&removeFromRegistry);
        return r;
    }();
    return *registry;
}

CPITraceBase::CPITraceBase() = default;

// Null brings back FileTrace::instance(). The pointer returned is null when no replacement was
// set.
FileTrace* CPITraceBase::setFileTrace(FileTrace* file) { return m_pFileTrace.exchange(file); }

FileTrace& CPITraceBase::fileTrace()
{
    FileTrace* file = m_pFileTrace.load();
    return file != nullptr ? *file : FileTrace::instance();
}

int CPITraceBase::AddITraceObjWithAsssociatedName(const std::wstring& name, ITrace* trace, bool bWriter)
{
    std::lock_guard<std::recursive_mutex> lock(m_PITraceInfoMapMutex);
    auto it = m_ITraceInfoMap.find(name);
    // Adding a known name rebinds its entry and keeps its mutex, so a pointer from
    // GetITraceObjMutexWithAsssociatedName() stays good and the count does not rise.
    if (it != m_ITraceInfoMap.end()) {
        it->second.nTid = serv_utils_gettid();
        it->second.bWriter = bWriter;
        it->second.pPITraceObj = trace;
        it->second.bLoaded = true;
    } else {
        tagPITraceInfoBlk entry;
        entry.nTid = serv_utils_gettid();
        entry.bWriter = bWriter;
        entry.bLoaded = true;
        entry.pPITraceObj = trace;
        entry.pMutex = std::make_unique<std::recursive_mutex>();
        m_ITraceInfoMap.emplace(name, std::move(entry));
        ++m_nNumOfPITrace;
    }
    // A sole object becomes the default, and a further writer leaves it alone; a reader takes it
    // over. With writers A and B and then reader C, the default goes A, A, C.
    if (m_nNumOfPITrace.load() == 1) m_pPITrace = trace;
    if (!bWriter) {
        m_pPITrace = trace;
        m_bHasReader = true;
    }
    return 0;
}

// The caller holds the map's mutex. The pointer is compared before the erase, which invalidates
// the iterator; no remaining entry takes over as default.
void CPITraceBase::eraseEntry(std::map<std::wstring, tagPITraceInfoBlk>::iterator it)
{
    if (m_pPITrace.load() == it->second.pPITraceObj) m_pPITrace = nullptr;
    m_ITraceInfoMap.erase(it);
    if (--m_nNumOfPITrace == 0) m_pPITrace = nullptr;
}

int CPITraceBase::RemoveITraceObjWithAsssociatedName(const std::wstring& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_PITraceInfoMapMutex);
    auto it = m_ITraceInfoMap.find(name);
    if (it == m_ITraceInfoMap.end()) return -1;
    eraseEntry(it);
    return 0;
}

int CPITraceBase::RemoveITraceObjWithPointer(const ITrace* trace)
{
    std::lock_guard<std::recursive_mutex> lock(m_PITraceInfoMapMutex);
    for (auto it = m_ITraceInfoMap.begin(); it != m_ITraceInfoMap.end(); ++it) {
        if (it->second.pPITraceObj == trace) {
            eraseEntry(it);
            return 0;
        }
    }
    return -1;
}

int CPITraceBase::RemoveAllITraceObjs()
{
    std::lock_guard<std::recursive_mutex> lock(m_PITraceInfoMapMutex);
    m_ITraceInfoMap.clear();
    m_nNumOfPITrace = 0;
    m_pPITrace = nullptr;
    return 0;
}

int CPITraceBase::UpdateITraceObjWithCurrentTid(const std::wstring& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_PITraceInfoMapMutex);
    auto it = m_ITraceInfoMap.find(name);
    if (it == m_ITraceInfoMap.end()) return -1;
    it->second.nTid = serv_utils_gettid();
    return 0;
}

int CPITraceBase::UpdateITraceObjWithNullTid(const std::wstring& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_PITraceInfoMapMutex);
    auto it = m_ITraceInfoMap.find(name);
    if (it == m_ITraceInfoMap.end()) return -1;
    // With id 0 the entry stays registered, but its former thread no longer finds it.
    it->second.nTid = 0;
    return 0;
}

int CPITraceBase::GetITraceObjMutexWithAsssociatedName(const std::wstring& name, std::recursive_mutex*& mutex)
{
    std::lock_guard<std::recursive_mutex> lock(m_PITraceInfoMapMutex);
    auto it = m_ITraceInfoMap.find(name);
    if (it == m_ITraceInfoMap.end()) return -1;
    // The entry owns this mutex, so the pointer must not be used after the entry is removed.
    mutex = it->second.pMutex.get();
    return 0;
}

int CPITraceBase::GetITraceObjTidWithAsssociatedName(const std::wstring& name, int& tid)
{
    std::lock_guard<std::recursive_mutex> lock(m_PITraceInfoMapMutex);
    auto it = m_ITraceInfoMap.find(name);
    if (it == m_ITraceInfoMap.end()) return -1;
    tid = it->second.nTid;
    return 0;
}

// If one thread is bound to several names, the first in name order wins.
ITrace* CPITraceBase::GetITraceObjWithCurrentTid(bool& found)
{
    std::lock_guard<std::recursive_mutex> lock(m_PITraceInfoMapMutex);
    const int tid = serv_utils_gettid();
    for (const auto& [name, entry] : m_ITraceInfoMap) {
        if (entry.nTid == tid) {
            found = true;
            return entry.pPITraceObj;
        }
    }
    found = false;
    return nullptr;
}

void CPITraceBase::DumpITraceObjs()
{
    std::lock_guard<std::recursive_mutex> lock(m_PITraceInfoMapMutex);
    std::cout << "ITaceObjs has the following items :" << std::endl;
    for (const auto& [name, entry] : m_ITraceInfoMap) std::cout << "key =" << do_cast(name) << " tid =" << entry.nTid << std::endl;
}

ITrace* getVariablePITraceObj()
{
    bool found = false;
    return CPITraceBase::instance().GetITraceObjWithCurrentTid(found);
}

void PI_TRACE(int level, const char* format, ...)
{
    CPITraceBase& registry = CPITraceBase::instance();
    ITrace* object = registry.defaultTrace();
    // Once a reader has been registered the default object serves every thread; with several
    // writers alone each thread gets its own, or none if it is unbound.
    if (!registry.hasReader() && registry.count() > 1) object = getVariablePITraceObj();
    const bool toFile = registry.standaloneFileTrace();
    if (object == nullptr && !toFile) return;
    if (!registry.detailedTrace() && level > kHighestUndetailedLevel) return;
    char text[kTraceChars];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (object != nullptr) object->trace(level, text);
    FileTrace& file = registry.fileTrace();
    if (toFile && level != 0 && static_cast<unsigned>(level) <= file.traceLevel()) file.WriteTrace(text);
}

void PI_TRACE(int level, const wchar_t* format, ...)
{
    CPITraceBase& registry = CPITraceBase::instance();
    ITrace* object = registry.defaultTrace();
    // Here the thread's own object is looked up even when there is a reader, unlike in the narrow
    // form.
    if (registry.count() > 1) object = getVariablePITraceObj();
    const bool toFile = registry.standaloneFileTrace();
    if (object == nullptr && !toFile) return;
    if (!registry.detailedTrace() && level > kHighestUndetailedLevel) return;
    wchar_t text[kTraceChars];
    va_list args;
    va_start(args, format);
    // vswprintf fails when the text does not fit, where vsnprintf would cut it off, so the end is
    // closed by hand.
    if (std::vswprintf(text, kTraceChars, format, args) < 0) text[kTraceChars - 1] = L'\0';
    va_end(args);
    if (object != nullptr) object->trace(level, text);
    FileTrace& file = registry.fileTrace();
    if (toFile && static_cast<unsigned>(level) <= file.traceLevel()) file.WriteTrace(text);
}

// Keeps the pointer, not a copy, so the name has to outlive the scope. At the default level the
// lines appear only with detailed tracing on.
CPITraceScope::CPITraceScope(const wchar_t* name, int level) : m_wszStr(name), m_nTraceLevel(level)
{
    PI_TRACE(m_nTraceLevel, L"----> %ls", m_wszStr != nullptr ? m_wszStr : L"");
}

CPITraceScope::CPITraceScope(const char* name, int level) : m_szStr(name), m_bFlag(true), m_nTraceLevel(level)
{
    PI_TRACE(m_nTraceLevel, "----> %s", m_szStr != nullptr ? m_szStr : "");
}

CPITraceScope::~CPITraceScope()
{
    // A null name gives an entry line with an empty name but no exit line.
    if (m_bFlag && m_szStr != nullptr)
        PI_TRACE(m_nTraceLevel, "<---- %s", m_szStr);
    else if (m_wszStr != nullptr)
        PI_TRACE(m_nTraceLevel, L"<---- %ls", m_wszStr);
}
