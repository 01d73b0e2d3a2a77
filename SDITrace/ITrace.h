#pragma once
// The trace interface that the performance-counter support traces through,
// and the implementation that discards every line. The counter support
// itself lives above this layer and keeps a registry of the objects it
// traces through; it installs the removal every ITrace calls when it is
// destroyed, so no registry entry outlives its object.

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

    // Removes one registry entry holding the object: 0, or -1 when none is
    // left. The destructor calls it until it answers -1.
    using Removal = int (*)(ITrace* object);
    static void installRemoval(Removal removal);
};

class CTraceImpl : public ITrace {
public:
    using ITrace::trace;
    void trace(int, const char*) override {}
};
