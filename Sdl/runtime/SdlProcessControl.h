#pragma once
// Registry of process types (numbers, names, start and disposal rules,
// instance counters) and the table of living process instances.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"

class SdlProcessBase;

enum ProcessDisposalRule : int32_t { DeleteOnStop = 0, SaveOnStop = 1 };
enum StartSignalRule : int32_t { StartSignalRequired = 0, StartSignalNotRequired = 1 };

struct SdlProcessTypeData {
    uint32_t sdlProcessNumber = 0;
    const char* sdlProcessName = "";
    ProcessDisposalRule processDisposalRule = DeleteOnStop;
    StartSignalRule startSignalRule = StartSignalNotRequired;
    int32_t signalCount = 0;
    int32_t saveSignalCount = 0;
    uint32_t totalTime = 0;
    uint32_t signalProcessHWMTime = 0;
    const char* signalProcessHWMName = "None";
    std::atomic<int32_t> numOfCurrentInstances{0};
    int32_t sizeOfSdlProcess = 0;
};

// Handle to the shared record of a type; copies share it.
class SdlProcessType {
public:
    SdlProcessType() : mData(&nullSdlProcessTypeData) {}
    explicit SdlProcessType(SdlProcessTypeData* d) : mData(d ? d : &nullSdlProcessTypeData) {}

    SdlProcessTypeData* operator->() const { return mData; }
    SdlProcessTypeData& data() const { return *mData; }
    bool isNull() const { return mData == &nullSdlProcessTypeData; }
    bool operator==(const SdlProcessType& o) const { return mData == o.mData; }

    static SdlProcessTypeData nullSdlProcessTypeData;

private:
    SdlProcessTypeData* mData;
};

class SdlProcessControl {
public:
    static constexpr uint32_t MaxNumTypes = 1024;
    static constexpr uint32_t FirstProcessNumber = 1;

    static SdlProcessType createProcessType(const char* name, StartSignalRule startRule,
                                            ProcessDisposalRule disposalRule, int32_t size);
    static SdlProcessType createProcessType(const char* name, int32_t size)
    {
        return createProcessType(name, StartSignalRequired, DeleteOnStop, size);
    }
    static void createDummyProcessType(const SdlProcessId& id, const char* name);

    static uint32_t getProcessNumber(const char* name);
    // nullptr for number 0 and numbers not handed out.
    static const char* getProcessName(uint32_t number);
    static SdlProcessType getProcessType(uint32_t number);
    static void getSdlProcessTypes(std::vector<SdlProcessType>& list);
    static uint32_t getLastSystemProcessNumber();

    static SdlProcessId startProcess(SdlProcessBase* process);
    static SdlProcessBase* getProcessInstance(const SdlProcessId& id);
    static void processStopped(const SdlProcessId& id);

    // For tests of the instance counter's wrap.
    static void setNextInstanceId(uint32_t number, uint32_t next);
};

// The answer to a signal whose destination process does not exist.
class SdlProcessNE : public SdlSignal {
    SDL_SIGNAL_CLASS(SdlProcessNE, SdlSignal)
    uint32_t traceFlag() const override { return 0x40000000u; }
    void dumpData(SdlDumpDataBuffer& buffer) const override;
    uint32_t dataSize() const override;
    void insert(SdlByteWriter& out) const override;
    bool extract(SdlByteReader& in) override;

    uint32_t getSrcSignalId() const { return mSrcSignalId; }
    const char* getSrcSignalName() const { return mSrcSignalName.c_str(); }
    void setSrcSignal(uint32_t id, const char* name)
    {
        mSrcSignalId = id;
        mSrcSignalName = name ? name : "";
    }

private:
    uint32_t mSrcSignalId = 0;
    std::string mSrcSignalName;
};
typedef SdlSignalTypeT<SdlProcessNE> SdlProcessNEType;

// A stopped process sends this to itself; the router deletes the process.
class SdlProcessStop : public SdlSignal {
    SDL_SIGNAL_CLASS(SdlProcessStop, SdlSignal)
    uint32_t traceFlag() const override { return 0x01000000u; }
    void dumpData(std::ostream& out) const override;

    SdlProcessBase* sdlProcessBase = nullptr;
    SdlProcessType sdlProcessType;
};
typedef SdlSignalTypeT<SdlProcessStop> SdlProcessStopType;
