#pragma once
// Registry of process types (numbers, names, start and disposal rules,
// instance counters) and the table of living process instances.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Sdl/runtime/SdlOS.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlSignal.h"

class SdlProcessBase;
class SdlThreadedProcess;

// Each thread remembers its last few lookups, so a delivery finds its
// process without the table's lock while no process starts or stops.
namespace sdlprocesslookup {
struct RememberedInstance {
    uint64_t version = 0;   // 0: empty
    SdlProcessId id;
    SdlProcessBase* process = nullptr;
    SdlThreadedProcess* threaded = nullptr;
};
constexpr uint32_t kRememberedInstances = 16;
extern constinit thread_local RememberedInstance remembered[kRememberedInstances];
// Bumped under the registry's lock by every change of its instance table:
// a lookup remembered at the current value still holds.
extern constinit std::atomic<uint64_t> tableVersion;

inline RememberedInstance& rememberedSlot(const SdlProcessId& id)
{
    return remembered[(id.mSdlProcessNumber * 7u + id.mSdlProcessInstance) & (kRememberedInstances - 1)];
}
// Every field, the name's entry too: an id has no padding to compare.
inline bool sameId(const SdlProcessId& a, const SdlProcessId& b)
{
    static_assert(sizeof(SdlProcessId) == sizeof(void*) + 4 * sizeof(uint32_t));
    return std::memcmp(&a, &b, sizeof(SdlProcessId)) == 0;
}
// Null when the id is not remembered at the table's current version.
inline const RememberedInstance* recall(const SdlProcessId& id, uint64_t version)
{
    const RememberedInstance& slot = rememberedSlot(id);
    return slot.version == version && sameId(slot.id, id) ? &slot : nullptr;
}
}  // namespace sdlprocesslookup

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
    static SdlProcessBase* getProcessInstance(const SdlProcessId& id)
    {
        using namespace sdlprocesslookup;
        // The slot found before the version is read: its address needs no
        // value of the table's.
        const RememberedInstance& slot = rememberedSlot(id);
        if (slot.version == tableVersion.load(std::memory_order_acquire) && sameId(slot.id, id)) return slot.process;
        return lookUpInstance(id);
    }
    static void processStopped(const SdlProcessId& id);

    // For tests of the instance counter's wrap.
    static void setNextInstanceId(uint32_t number, uint32_t next);

private:
    // Not remembered at the table's version: looked up under the table's lock.
    static SdlProcessBase* lookUpInstance(const SdlProcessId& id);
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
