#pragma once
// The state table of a device object: for each operation and state the
// handler that runs, read in one look from the object's table of rows
// (operation, state, handler), on the engine every object's table runs on
// (server/objects/StateTable.h). A row for kAnyState fills every state of
// that operation that has no row of its own; a pair without a row gets the
// object's fallback (its invalid-state trace).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "CtiInterface/CtiInterface_Handles.h"
#include "server/objects/StateTable.h"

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

// The objects' one table engine; a pair without a row finds no handler,
// and the object runs its fallback.
template <class Obj, size_t Ops, size_t States>
class ObjectStateTable : public StateTable<Obj, DeviceObjectCall, Ops, States> {
    typedef StateTable<Obj, DeviceObjectCall, Ops, States> Base;

public:
    ObjectStateTable(std::initializer_list<typename Base::Row> rows) : Base(rows, nullptr) {}
};
