#pragma once
// The trace interface that the performance-counter support traces through,
// and the implementation that discards every line. The counter support
// itself lives above this layer; it keeps the objects it traces through in
// the registry below, which every ITrace leaves when it is destroyed.

#include <cstddef>

class ITrace {
public:
    ITrace();
    virtual ~ITrace();
    ITrace(const ITrace&) = delete;
    ITrace& operator=(const ITrace&) = delete;

    virtual void trace(int level, const char* text) = 0;
    // Narrows with the current locale ('@' for characters without a narrow
    // form) and passes the result on; a failure ends the call silently.
    virtual void trace(int level, const wchar_t* text);

    // The counter support's process-wide registry of trace objects.
    static void registerTrace(ITrace* object);
    static bool isRegistered(const ITrace* object);
    static size_t registeredCount();
};

class CTraceImpl : public ITrace {
public:
    using ITrace::trace;
    void trace(int, const char*) override {}
};
