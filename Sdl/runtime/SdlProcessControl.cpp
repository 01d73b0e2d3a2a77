#include "Sdl/runtime/SdlProcessControl.h"

#include <cstring>
#include <deque>

#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "Sdl/runtime/SdlProcessBase.h"
#include "Sdl/runtime/SdlThreadedProcess.h"

SdlProcessTypeData SdlProcessType::nullSdlProcessTypeData{0, "Invalid SdlProcessTypeData"};

namespace {
struct TypeSlot {
    SdlProcessTypeData* type = nullptr;
    uint32_t nextInstanceId = 1;
};

struct Registry {
    SdlRecursiveMutex threadMutex;
    TypeSlot slots[SdlProcessControl::MaxNumTypes];
    uint32_t nextProcessNumber = SdlProcessControl::FirstProcessNumber;
    uint32_t lastSystemProcessNumber = 0;
    std::map<std::string, uint32_t> nameToNumMap;
    std::map<SdlProcessId, SdlProcessBase*> mInstanceTable;
    std::deque<SdlProcessTypeData> records;   // stable addresses
    // Process numbers that have had a threaded instance: only their signals
    // are looked up for a queue of their own, the rest go to the router at once.
    std::atomic<bool> threadedNumbers[SdlProcessControl::MaxNumTypes] = {};
    bool builtInsDone = false;
};

Registry& reg()
{
    static Registry r;
    return r;
}

SdlProcessTypeData* newRecord(uint32_t number, const char* name, ProcessDisposalRule d, StartSignalRule s,
                              int32_t size)
{
    SdlProcessTypeData& rec = reg().records.emplace_back();
    rec.sdlProcessNumber = number;
    rec.sdlProcessName = name;
    rec.processDisposalRule = d;
    rec.startSignalRule = s;
    rec.sizeOfSdlProcess = size;
    return &rec;
}

void registerBuiltIns()
{
    Registry& r = reg();
    if (r.builtInsDone) return;
    r.builtInsDone = true;
    static const char* const names[] = {"IllegalProcess", "SdlNetworkService", "ApplicationRoot",
                                        "SdlTimerService", "SdlLinkService", "SdlResolverService"};
    for (uint32_t n = 0; n < 6; ++n) SdlProcessControl::createDummyProcessType(SdlProcessId(n, 1), names[n]);
    r.lastSystemProcessNumber = r.nextProcessNumber - 1;
}
}  // namespace

void SdlProcessControl::createDummyProcessType(const SdlProcessId& id, const char* name)
{
    Registry& r = reg();
    uint32_t n = id.mSdlProcessNumber;
    if (n >= MaxNumTypes) return;
    r.slots[n].type = newRecord(n, name, SaveOnStop, StartSignalNotRequired, 0);
    r.slots[n].nextInstanceId = 1;
    r.nameToNumMap[name] = n;
    if (r.nextProcessNumber <= n) r.nextProcessNumber = n + 1;
}

SdlProcessType SdlProcessControl::createProcessType(const char* name, StartSignalRule startRule,
                                                    ProcessDisposalRule disposalRule, int32_t size)
{
    Registry& r = reg();
    SdlRecursiveMutexGuard g(r.threadMutex);
    registerBuiltIns();
    uint32_t& number = r.nameToNumMap[name ? name : ""];
    if (number != 0) return SdlProcessType(r.slots[number].type);
    if (r.nextProcessNumber >= MaxNumTypes) {
        // The table is full: the name stays unregistered and gets the null type.
        r.nameToNumMap.erase(name ? name : "");
        return SdlProcessType();
    }
    number = r.nextProcessNumber++;
    r.slots[number].type = newRecord(number, name, disposalRule, startRule, size);
    r.slots[number].nextInstanceId = 1;
    return SdlProcessType(r.slots[number].type);
}

uint32_t SdlProcessControl::getProcessNumber(const char* name)
{
    if (!name) return 0;
    Registry& r = reg();
    SdlRecursiveMutexGuard g(r.threadMutex);
    auto it = r.nameToNumMap.find(name);
    return it == r.nameToNumMap.end() ? 0 : it->second;
}

const char* SdlProcessControl::getProcessName(uint32_t number)
{
    Registry& r = reg();
    if (number == 0 || number >= r.nextProcessNumber || number >= MaxNumTypes || !r.slots[number].type)
        return nullptr;
    return r.slots[number].type->sdlProcessName;
}

SdlProcessType SdlProcessControl::getProcessType(uint32_t number)
{
    Registry& r = reg();
    if (number == 0 || number >= r.nextProcessNumber || number >= MaxNumTypes) return SdlProcessType();
    return SdlProcessType(r.slots[number].type);
}

void SdlProcessControl::getSdlProcessTypes(std::vector<SdlProcessType>& list)
{
    Registry& r = reg();
    for (uint32_t n = 0; n < r.nextProcessNumber && n < MaxNumTypes; ++n)
        if (r.slots[n].type) list.push_back(SdlProcessType(r.slots[n].type));
}

uint32_t SdlProcessControl::getLastSystemProcessNumber()
{
    SdlRecursiveMutexGuard g(reg().threadMutex);
    registerBuiltIns();
    return reg().lastSystemProcessNumber;
}

SdlProcessId SdlProcessControl::startProcess(SdlProcessBase* process)
{
    Registry& r = reg();
    SdlRecursiveMutexGuard g(r.threadMutex);
    uint32_t number = process->getMyType()->sdlProcessNumber;
    TypeSlot& slot = r.slots[number < MaxNumTypes ? number : 0];
    SdlProcessId id(number, slot.nextInstanceId);
    slot.nextInstanceId = slot.nextInstanceId == 0xFFFFFFFFu ? 1 : slot.nextInstanceId + 1;
    r.mInstanceTable[id] = process;
    return id;
}

SdlProcessBase* SdlProcessControl::getProcessInstance(const SdlProcessId& id)
{
    Registry& r = reg();
    SdlRecursiveMutexGuard g(r.threadMutex);
    auto it = r.mInstanceTable.find(id);
    return it == r.mInstanceTable.end() ? nullptr : it->second;
}

void SdlThreadedProcess::noteThreadedType(uint32_t number)
{
    if (number < SdlProcessControl::MaxNumTypes) reg().threadedNumbers[number].store(true, std::memory_order_relaxed);
}

bool SdlThreadedProcess::enqueueForThread(SdlSignal* signal)
{
    Registry& r = reg();
    const uint32_t number = signal->mDestinationPid.mSdlProcessNumber;
    if (number >= SdlProcessControl::MaxNumTypes || !r.threadedNumbers[number].load(std::memory_order_relaxed))
        return false;
    // The table's lock keeps the process, and so its queue, while the signal goes in.
    SdlRecursiveMutexGuard g(r.threadMutex);
    auto it = r.mInstanceTable.find(signal->mDestinationPid);
    auto* threaded = it == r.mInstanceTable.end() ? nullptr : dynamic_cast<SdlThreadedProcess*>(it->second);
    if (!threaded) return false;
    threaded->inputSignal(signal, SignalThreadedWithPriorities, SdlQueueCounts());
    return true;
}

void SdlProcessControl::processStopped(const SdlProcessId& id)
{
    Registry& r = reg();
    SdlRecursiveMutexGuard g(r.threadMutex);
    r.mInstanceTable.erase(id);
}

void SdlProcessControl::setNextInstanceId(uint32_t number, uint32_t next)
{
    Registry& r = reg();
    SdlRecursiveMutexGuard g(r.threadMutex);
    if (number < MaxNumTypes) r.slots[number].nextInstanceId = next;
}

SdlSignalTypeT<SdlProcessNE> SdlProcessNE::myType("SdlProcessNE");
SdlSignalTypeT<SdlProcessStop> SdlProcessStop::myType("SdlProcessStop");

void SdlProcessNE::dumpData(SdlDumpDataBuffer& buffer) const
{
    buffer.addData("Src: ", 0, 0);
    buffer.addData(mSrcSignalName);
}

uint32_t SdlProcessNE::dataSize() const { return kHeaderSize + 4 + static_cast<uint32_t>(mSrcSignalName.size()); }

void SdlProcessNE::insert(SdlByteWriter& out) const
{
    insertHeader(out);
    SdlSignal::insert(out, mSrcSignalName);
}

bool SdlProcessNE::extract(SdlByteReader& in)
{
    if (!extractHeader(in) || !SdlSignal::extract(in, mSrcSignalName)) return false;
    const SdlSignalType* t = SdlSignalType::find(mSrcSignalName.c_str());
    mSrcSignalId = t ? t->id : 0;
    return true;
}

void SdlProcessStop::dumpData(std::ostream& out) const
{
    out << "NumOfCurrentInstances " << sdlProcessType->numOfCurrentInstances.load();
}
