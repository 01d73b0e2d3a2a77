#pragma once
// The status tables' trace binding: CTITRACE (the access) and DBTRACE (the
// tables, records and status files) reach the server's SDI trace, with the
// category bit 0x800, only while the access has its binding installed;
// before and after, their lines are dropped.

#include <mutex>

namespace vtxtrace {
constexpr int kError = 0x10000;
constexpr int kSignificant = 0x80000;
constexpr int kEntryExit = 0x100000;
constexpr int kArbitrary = 0x200000;
constexpr int kDetailed = 0x400000;
constexpr int kCategoryBit = 0x800;
constexpr int kLineBytes = 1024;  // at most 1,023 characters
}  // namespace vtxtrace

class VTXTrace {
public:
    virtual ~VTXTrace() = default;
    virtual void traceLog(int mask, const char* text) {}
};

class VTXCTIAccessTraceImpl : public VTXTrace {
public:
    void traceLog(int mask, const char* text) override;
    void CTITrace(int mask, const char* text);
};

// The process-wide slot of one trace object.
class VTXTraceSingleton {
public:
    static VTXTraceSingleton& instance();
    // Installs the object only when the slot is empty.
    void setTraceObject(VTXTrace* object);
    VTXTrace* getTraceObject();
    // Deletes the installed object and empties the slot.
    void cleanTraceObject();
    // The same, only when object is the installed one.
    bool cleanTraceObject(VTXTrace* object);
    void trace(int mask, const char* text);

private:
    VTXTraceSingleton() = default;
    std::mutex m_lock;
    VTXTrace* m_object = nullptr;
};

// The access's binding: made and installed, then released (the object
// deleted, both pointers cleared).
VTXCTIAccessTraceImpl* installVtxTraceBinding();
void releaseVtxTraceBinding();

void CTITRACE(int mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DBTRACE(int mask, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Entry and exit lines of an operation: "-->name" and "<--name", the name
// cut at 77 characters.
class VTXScope {
public:
    explicit VTXScope(const char* name);
    virtual ~VTXScope();
    VTXScope(const VTXScope&) = delete;
    VTXScope& operator=(const VTXScope&) = delete;
    void logScope(const char* text);

    static constexpr int kNameChars = 77;

private:
    char m_ScopeName[1028];
    int m_ScopeNameLen;
};

class VTXCTIAccessScope : public VTXScope {
public:
    using VTXScope::VTXScope;
};
