#pragma once
// One entry of a line object as its state table runs it: the body a pair
// runs, what a refused pair does, and the entry's arguments and results.

#include <cstdint>

#include "CtiInterface/CtiInterface_Handles.h"
#include "server/objects/StateTable.h"

class SdlSignal;
class DeviceEventRouter;

struct LineObjectCall {
    explicit LineObjectCall(const char* op, SdlSignal* s = nullptr) : operation(op), signal(s) {}
    const char* operation;
    SdlSignal* signal;
    BorrowedWork work;      // the entry's body, for a pair that runs it
    BorrowedWork refusal;   // a refused entry's answer to whoever asked; none for a notice
    DeviceEventRouter* router = nullptr;
    uint32_t code = 0;      // the result code a refusal answers with
    uint32_t result = 0;    // an entry's number (an async id)
    bool flag = false;      // an entry's yes or no
    CCtiApiLineHandle handle;   // an open's new application line handle
};
