#pragma once
// The state table of a device object: for each operation and state the
// handler that runs, read in one look from the object's table of rows
// (operation, state, handler). A row for kAnyState fills every state of
// that operation that has no row of its own; a pair without a row gets the
// object's fallback (its invalid-state trace).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "CtiInterface/CtiInterface_Handles.h"

class SdlSignal;

// One call of an operation: its signal and what the handler gives back.
struct DeviceObjectCall {
    DeviceObjectCall(SdlSignal* s, const char* op) : signal(s), operation(op) {}
    SdlSignal* signal = nullptr;
    const char* operation = "";
    CCtiApiDeviceHandle handle;   // in: an application handle; out: an open's new handle
    bool result = false;
    uint32_t number = 0;          // an operation's value argument (an option, a status)
    const std::function<void()>* work = nullptr;   // what runs when the state lets it
};

template <class Obj, size_t Ops, size_t States>
class ObjectStateTable {
public:
    typedef void (Obj::*Handler)(DeviceObjectCall&);
    static constexpr uint32_t kAnyState = 0xFFFFFFFF;
    struct Row {
        uint32_t op;
        uint32_t state;
        Handler handler;
    };

    ObjectStateTable(std::initializer_list<Row> rows)
    {
        for (const Row& r : rows)
            if (r.op < Ops && r.state < States) mCells[r.op][r.state] = r.handler;
        for (const Row& r : rows)
            if (r.op < Ops && r.state == kAnyState)
                for (size_t s = 0; s < States; ++s)
                    if (!mCells[r.op][s]) mCells[r.op][s] = r.handler;
    }
    // Null when the pair has no row.
    Handler find(uint32_t op, uint32_t state) const { return op < Ops && state < States ? mCells[op][state] : nullptr; }

private:
    Handler mCells[Ops][States] = {};
};
