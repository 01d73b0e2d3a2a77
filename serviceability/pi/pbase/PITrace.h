#pragma once
// The counter library's trace: a registry of the trace objects the library's
// users hand in, keyed by category name, and PI_TRACE, which routes each line
// to the object of the calling thread's category and, when asked, to the
// library's own trace file.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class ITrace;
class FileTrace;

enum PI_TraceLevelBitType {
    PI_TRACE_LEVEL_NONE = 0,
    PI_TRACE_LEVEL_ERROR = 0x10000,
    PI_TRACE_LEVEL_SPECIAL = 0x20000,
    PI_TRACE_LEVEL_STATE_TRANS = 0x40000,
    PI_TRACE_LEVEL_SIGNIFICANT = 0x80000,
    PI_TRACE_LEVEL_ENTRY_EXIT = 0x100000,
    PI_TRACE_LEVEL_ARBITRARY = 0x200000,
    PI_TRACE_LEVEL_DETAILED = 0x400000,
};

struct tagPITraceInfoBlk {
    int nTid = 0;
    bool bWriter = false;
    bool bLoaded = false;
    ITrace* pPITraceObj = nullptr;
    std::unique_ptr<std::recursive_mutex> pMutex;
};

class CPITraceBase {
public:
    // The process's registry, made on first use and kept to the end.
    static CPITraceBase& instance();

    int AddITraceObjWithAsssociatedName(const std::wstring& name, ITrace* trace, bool bWriter);
    int RemoveITraceObjWithAsssociatedName(const std::wstring& name);
    int RemoveITraceObjWithPointer(const ITrace* trace);
    int RemoveAllITraceObjs();
    int UpdateITraceObjWithCurrentTid(const std::wstring& name);
    int UpdateITraceObjWithNullTid(const std::wstring& name);
    int GetITraceObjMutexWithAsssociatedName(const std::wstring& name, std::recursive_mutex*& mutex);
    int GetITraceObjTidWithAsssociatedName(const std::wstring& name, int& tid);
    ITrace* GetITraceObjWithCurrentTid(bool& found);
    void DumpITraceObjs();

    int count() const { return m_nNumOfPITrace.load(); }
    ITrace* defaultTrace() const { return m_pPITrace.load(); }
    bool hasReader() const { return m_bHasReader.load(); }

    void setTrace(bool on) { m_bPITrace = on; }
    void setDetailedTrace(bool on) { m_bPIDetailedTrace = on; }
    void setStandaloneFileTrace(bool on) { m_bStandaloneFileTrace = on; }
    bool detailedTrace() const { return m_bPIDetailedTrace.load(); }
    bool standaloneFileTrace() const { return m_bStandaloneFileTrace.load(); }

    // The file the standalone trace writes to (FileTrace::instance() unless
    // replaced); returns the one it replaces.
    FileTrace* setFileTrace(FileTrace* file);
    FileTrace& fileTrace();

private:
    CPITraceBase();
    void eraseEntry(std::map<std::wstring, tagPITraceInfoBlk>::iterator it);

    std::map<std::wstring, tagPITraceInfoBlk> m_ITraceInfoMap;
    std::recursive_mutex m_PITraceInfoMapMutex;
    std::atomic<ITrace*> m_pPITrace{nullptr};
    std::atomic<int> m_nNumOfPITrace{0};
    std::atomic<bool> m_bPITrace{true};
    std::atomic<bool> m_bPIDetailedTrace{false};
    std::atomic<bool> m_bStandaloneFileTrace{false};
    std::atomic<bool> m_bHasReader{false};
    std::atomic<FileTrace*> m_pFileTrace{nullptr};
};

// The trace object bound to the calling thread, or null.
ITrace* getVariablePITraceObj();

void PI_TRACE(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PI_TRACE(int level, const wchar_t* format, ...);

// Entry and exit lines of an operation.
class CPITraceScope {
public:
    explicit CPITraceScope(const wchar_t* name, int level = PI_TRACE_LEVEL_DETAILED);
    explicit CPITraceScope(const char* name, int level = PI_TRACE_LEVEL_DETAILED);
    ~CPITraceScope();
    CPITraceScope(const CPITraceScope&) = delete;
    CPITraceScope& operator=(const CPITraceScope&) = delete;

private:
    const char* m_szStr = nullptr;
    const wchar_t* m_wszStr = nullptr;
    bool m_bFlag = false;
    int m_nTraceLevel;
};
