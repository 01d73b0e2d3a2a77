#pragma once
// A monitoring reader's copy of a counter store: per category its writer's
// state, per class the open's result, the counter definitions, the live
// instances and every value with its read's result. Each class is opened
// and read through the reader side of the class, whose shared lock is held
// only while one open or one value is copied.

#include <string>
#include <vector>

#include "serviceability/pi/piwriter/PIDefs.h"

class CPIStore;

struct PICounterCopy {
    std::wstring name;
    std::wstring help;
};

struct PIValueCopy {
    int result = 0;  // readValue's: 0 read, else the failure
    unsigned value = 0;
};

struct PIInstanceCopy {
    unsigned index = 0;
    std::wstring name;
    std::vector<PIValueCopy> values;  // by counter index
};

struct PIClassCopy {
    unsigned classEnum = 0;
    std::wstring name;
    int openResult = 0;
    PI_MMF_STATE state = PI_MMF_CLOSED;
    std::vector<PICounterCopy> counters;  // by counter index
    std::vector<PIInstanceCopy> instances;
};

struct PICategoryCopy {
    std::wstring name;
    int enableFlag = 0;
    bool initDone = false;
    int writerRunning = -1;  // isWriterRunning's answer, -1 without a crash check
    int writerPid = 0;
    std::vector<PIClassCopy> classes;
};

// Every category and class of a store made with readInit.
std::vector<PICategoryCopy> piCopyStore(CPIStore& store);
