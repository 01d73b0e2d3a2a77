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
    bool builtInsDone = false;
};

// Never destroyed: the router, timer and network service threads of a
// program that returns from main go on delivering, stopping and deleting
// processes while the program's statics are destroyed.
Registry& reg()
{
    static Registry* r = new Registry();
    return *r;
}

using namespace sdlprocesslookup;

// The table's entry for id, remembered; call with threadMutex held.
const RememberedInstance* lookUp(Registry& r, const SdlProcessId& id)
{
    auto it = r.mInstanceTable.find(id);
    if (it == r.mInstanceTable.end()) return nullptr;
    RememberedInstance& slot = rememberedSlot(id);
    slot.version = tableVersion.load(std::memory_order_relaxed);
    slot.id = id;
    slot.process = it->second;
    slot.threaded = dynamic_cast<SdlThreadedProcess*>(it->second);
    return &slot;
}

void tableChanged() { tableVersion.fetch_add(1, std::memory_order_seq_cst); }

// Senders put signals into a threaded process's queue without the table's
// lock while the table stands still, each inside a section marked in a slot
// of its own thread with the epoch it entered in. Taking a threaded process
// out of the table first changes the table's version, then turns the epoch
// and waits for the sections entered before: a sender that still saw the
// old version had marked its slot first, every later one misses its
// remembered lookup.
struct alignas(64) SenderSlot {
    std::atomic<uint64_t> entered{0};   // 0: outside; else the epoch entered in, plus 1
    std::atomic<bool> taken{false};
};
constexpr size_t kSenderSlots = 256;
SenderSlot senderSlots[kSenderSlots];
alignas(64) std::atomic<uint64_t> senderEpoch{0};

thread_local SenderSlot* tSenderSlot = nullptr;
thread_local bool tNoSenderSlot = false;

// Gives the thread's slot back when the thread ends.
struct SenderSlotRelease {
    ~SenderSlotRelease()
    {
        if (tSenderSlot) tSenderSlot->taken.store(false, std::memory_order_release);
        tSenderSlot = nullptr;
        tNoSenderSlot = true;
    }
};
thread_local SenderSlotRelease tSenderSlotRelease;

// Null once every slot is taken: the thread then goes by the lock.
SenderSlot* senderSlot()
{
    if (tSenderSlot || tNoSenderSlot) return tSenderSlot;
    tNoSenderSlot = true;
    for (SenderSlot& slot : senderSlots) {
        if (!slot.taken.exchange(true, std::memory_order_acquire)) {
            (void)&tSenderSlotRelease;   // its first use arranges the release
            tSenderSlot = &slot;
            tNoSenderSlot = false;
            break;
        }
    }
    return tSenderSlot;
}

class SenderSection {
public:
    SenderSection() : mSlot(senderSlot())
    {
        if (!mSlot || mSlot->entered.load(std::memory_order_relaxed) != 0) {
            mSlot = nullptr;   // none, or inside already: the outer section holds
            mEntered = tSenderSlot != nullptr;
            return;
        }
        mSlot->entered.store(senderEpoch.load(std::memory_order_seq_cst) + 1, std::memory_order_seq_cst);
        mEntered = true;
    }
    ~SenderSection()
    {
        if (mSlot) mSlot->entered.store(0, std::memory_order_release);
    }
    SenderSection(const SenderSection&) = delete;
    SenderSection& operator=(const SenderSection&) = delete;
    bool entered() const { return mEntered; }

private:
    SenderSlot* mSlot;
    bool mEntered = false;
};

// Returns once no sender can still hold a process taken out before the call.
void waitForSenders()
{
    const uint64_t before = senderEpoch.fetch_add(1, std::memory_order_seq_cst) + 1;
    for (SenderSlot& slot : senderSlots) {
        if (&slot == tSenderSlot) continue;   // a sender stopping a process waits not for itself
        for (;;) {
            const uint64_t e = slot.entered.load(std::memory_order_seq_cst);
            if (e == 0 || e > before) break;
            SdlOS::yield();
        }
    }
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
    tableChanged();
    return id;
}

constinit thread_local RememberedInstance sdlprocesslookup::remembered[kRememberedInstances];
constinit std::atomic<uint64_t> sdlprocesslookup::tableVersion{1};

namespace {
// Not remembered at the table's version: looked up under the table's lock.
[[gnu::noinline]] SdlProcessBase* lookUpProcess(const SdlProcessId& id)
{
    Registry& r = reg();
    SdlRecursiveMutexGuard g(r.threadMutex);
    const RememberedInstance* found = lookUp(r, id);
    return found ? found->process : nullptr;
}
}  // namespace

SdlProcessBase* SdlProcessControl::lookUpInstance(const SdlProcessId& id) { return lookUpProcess(id); }

void SdlThreadedProcess::noteThreadedType(uint32_t number)
{
    if (number < SdlProcessControl::MaxNumTypes) sThreadedNumbers[number].store(true, std::memory_order_relaxed);
    sdlRuntime().noteThreadedNumber(number);
}

bool SdlThreadedProcess::enqueueForThreadNumber(SdlSignal* signal)
{
    const SdlProcessId& to = signal->mDestinationPid;
    {
        // The section keeps a remembered process, and so its queue, while the signal goes in.
        SenderSection section;
        const RememberedInstance* known =
            section.entered() ? recall(to, tableVersion.load(std::memory_order_seq_cst)) : nullptr;
        if (known && known->threaded) {
            known->threaded->inputSignal(signal, SignalThreadedWithPriorities, SdlQueueCounts());
            return true;
        }
    }
    Registry& r = reg();
    // Otherwise the table's lock keeps it.
    SdlRecursiveMutexGuard g(r.threadMutex);
    const RememberedInstance* found = lookUp(r, to);
    // Remembered while its constructors still ran, it may not have been one yet.
    SdlThreadedProcess* threaded =
        !found ? nullptr : found->threaded ? found->threaded : dynamic_cast<SdlThreadedProcess*>(found->process);
    if (!threaded) return false;
    threaded->inputSignal(signal, SignalThreadedWithPriorities, SdlQueueCounts());
    return true;
}

void SdlProcessControl::processStopped(const SdlProcessId& id)
{
    Registry& r = reg();
    {
        SdlRecursiveMutexGuard g(r.threadMutex);
        if (r.mInstanceTable.erase(id) != 0) tableChanged();
    }
    // Also when another thread took it out: from here on no signal reaches
    // the queue of a threaded process under this id.
    const uint32_t number = id.mSdlProcessNumber;
    if (SdlThreadedProcess::mayBeThreaded(number)) waitForSenders();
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
