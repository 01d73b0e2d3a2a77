/*
 * Builds, compares, prints and serialises process addresses, and settles whether a process name
 * becomes a number or stays a name. A name is looked up among the registered types only for the
 * local application; when that yields no number, the id holds the caller's default number and a
 * pointer to a shared string. Those strings sit in one mutex-guarded set, with per-thread caches
 * in front of it. One name and application always give the same pointer, so comparison never has
 * to read the text.
 */
#include "Sdl/runtime/SdlProcessId.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <unordered_map>

#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlService.h"

namespace {
// Shared (name, application) entries; never removed, so references stay valid.
struct UnresolvedNameInfo {
    std::string processName;
    uint32_t appId;
    // The application is part of the key: the same name under two applications makes two entries
    // with different addresses.
    bool operator<(const UnresolvedNameInfo& o) const
    {
        int c = processName.compare(o.processName);
        return c != 0 ? c < 0 : appId < o.appId;
    }
};

std::mutex& nameSetMutex()
{
    static std::mutex m;
    return m;
}

std::set<UnresolvedNameInfo>& nameSet()
{
    static std::set<UnresolvedNameInfo> s;
    return s;
}

const std::string* sharedNameOfSet(std::string_view name, uint32_t appId)
{
    std::lock_guard<std::mutex> g(nameSetMutex());
    // insert hands back the existing entry when there is one, and set nodes never move, so the
    // address of its string can be given out.
    auto it = nameSet().insert(UnresolvedNameInfo{std::string(name), appId}).first;
    return &it->processName;
}

// Texts looked up by a view without making a string of it.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};
template <class V>
using TextMap = std::unordered_map<std::string, V, TextHash, std::equal_to<>>;

// Every signal from a link names its sender, and often its destination, by
// name: each thread remembers what the shared tables answered, so a busy
// link does not take their locks per signal. A shared name and a process
// number once given never change; a name with no number yet is asked again.
constexpr size_t kRememberedNames = 1024;

template <class V>
void remember(TextMap<V>& m, std::string_view name, V value)
{
    // The whole map is dropped at the limit. This is harmless because the values point into the
    // shared set or are plain numbers; a forgotten name just takes the locked path once more.
    if (m.size() >= kRememberedNames) m.clear();
    m.emplace(std::string(name), value);
}

const std::string* sharedName(std::string_view name, uint32_t appId)
{
    // A link's signals come from one peer's processes, most by one name:
    // the last answer is kept beside the tables.
    thread_local uint32_t lastAppId = 0;
    thread_local const std::string* last = nullptr;
    if (last && lastAppId == appId && *last == name) return last;
    thread_local std::unordered_map<uint32_t, TextMap<const std::string*>> known;
    TextMap<const std::string*>& names = known[appId];
    const std::string* shared = nullptr;
    if (auto it = names.find(name); it != names.end()) {
        shared = it->second;
    } else {
        shared = sharedNameOfSet(name, appId);
        remember(names, name, shared);
    }
    lastAppId = appId;
    last = shared;
    return shared;
}

uint32_t processNumberOf(std::string_view name)
{
    thread_local TextMap<uint32_t> known;
    if (auto it = known.find(name); it != known.end()) return it->second;
    // The view may lack a terminating zero, hence the string. A result of 0 means unknown, but is
    // also what "IllegalProcess" gives, so that name stays a name too.
    const uint32_t number = SdlProcessControl::getProcessNumber(std::string(name).c_str());
    if (number != 0) remember(known, name, number);
    return number;
}

// Compares instead of subtracting, since unsigned differences wrap: 1 - 2 would come out as
// 4294967295.
int cmp(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
}  // namespace

SdlProcessId::SdlProcessId(uint32_t processNumber, uint32_t instance)
    : mSdlProcessName(nullptr), mSdlNodeId(sdlRuntime().nodeId()), mSdlAppId(sdlRuntime().appId()),
      mSdlProcessNumber(processNumber), mSdlProcessInstance(instance)
{
}

// With three numbers the first is the node: (7, 3, 1) is process number 3, instance 1, on node 7.
SdlProcessId::SdlProcessId(uint32_t nodeId, uint32_t processNumber, uint32_t instance)
    : mSdlProcessName(nullptr), mSdlNodeId(nodeId), mSdlAppId(sdlRuntime().appId()),
      mSdlProcessNumber(processNumber), mSdlProcessInstance(instance)
{
}

SdlProcessId::SdlProcessId(uint32_t nodeId, uint32_t appId, uint32_t processNumber, uint32_t instance)
    : mSdlProcessName(nullptr), mSdlNodeId(nodeId), mSdlAppId(appId), mSdlProcessNumber(processNumber),
      mSdlProcessInstance(instance)
{
}

SdlProcessId::SdlProcessId(const char* name) : SdlProcessId()
{
    setProcessId(sdlRuntime().nodeId(), sdlRuntime().appId(), name, 0, 1);
}

SdlProcessId::SdlProcessId(uint32_t nodeId, uint32_t appId, const char* name, uint32_t defaultNumber,
                           uint32_t instance)
    : SdlProcessId()
{
    setProcessId(nodeId, appId, name, defaultNumber, instance);
}

SdlProcessId::SdlProcessId(uint32_t nodeId, const char* name, uint32_t instance) : SdlProcessId()
{
    setProcessId(nodeId, sdlRuntime().appId(), name, 0, instance);
}

void SdlProcessId::setProcessId(uint32_t nodeId, uint32_t appId, const char* name, uint32_t defaultNumber,
                                uint32_t instance)
{
    // A string_view must not be built from a null pointer, so null is handled apart: no lookup is
    // made, yet a shared entry is set and hasName() is true.
    if (name) {
        setProcessId(nodeId, appId, std::string_view(name), defaultNumber, instance);
        return;
    }
    mSdlNodeId = nodeId;
    mSdlAppId = appId;
    mSdlProcessInstance = instance;
    mSdlProcessNumber = defaultNumber;
    mSdlProcessName = sharedName(std::string_view(), appId);
}

void SdlProcessId::setProcessId(uint32_t nodeId, uint32_t appId, std::string_view name, uint32_t defaultNumber,
                                uint32_t instance)
{
    mSdlNodeId = nodeId;
    mSdlAppId = appId;
    mSdlProcessInstance = instance;
    mSdlProcessNumber = 0;
    // Cleared before the lookup because the early return leaves it so. A reused id would otherwise
    // keep its old name, which processName() prefers and sameId compares.
    mSdlProcessName = nullptr;
    // Only the application is checked, not the node. If a name is registered here as 9, the local
    // application gives number 9 without a name and ignores defaultNumber; another application
    // gives defaultNumber plus the name.
    if (appId == sdlRuntime().appId()) {
        uint32_t number = processNumberOf(name);
        if (number != 0) {
            mSdlProcessNumber = number;
            return;
        }
    }
    mSdlProcessNumber = defaultNumber;
    mSdlProcessName = sharedName(name, appId);
}

void SdlProcessId::setProcessId(uint32_t nodeId, uint32_t appId, uint32_t processNumber, uint32_t instance)
{
    mSdlNodeId = nodeId;
    mSdlAppId = appId;
    mSdlProcessNumber = processNumber;
    mSdlProcessInstance = instance;
    mSdlProcessName = nullptr;
}

int SdlProcessId::compare(const SdlProcessId& o) const
{
    if (int c = cmp(mSdlProcessInstance, o.mSdlProcessInstance)) return c;
    if (int c = cmp(mSdlProcessNumber, o.mSdlProcessNumber)) return c;
    if (int c = cmp(mSdlNodeId, o.mSdlNodeId)) return c;
    if (int c = cmp(mSdlAppId, o.mSdlAppId)) return c;
    // Names count only for number 0: two ids with number 9 are equal whatever their names. The
    // order of names is that of their addresses, so it can differ between runs; std::less makes it
    // a valid order for unrelated pointers.
    if (mSdlProcessNumber != 0 || mSdlProcessName == o.mSdlProcessName) return 0;
    return std::less<const std::string*>()(mSdlProcessName, o.mSdlProcessName) ? -1 : 1;
}

const char* SdlProcessId::processName() const
{
    if (mSdlProcessName) return mSdlProcessName->c_str();
    // Only this branch can return null, for number 0 or one not handed out.
    if (mSdlAppId == sdlRuntime().appId()) return SdlProcessControl::getProcessName(mSdlProcessNumber);
    return "UnknownProcessName";
}

void SdlProcessId::printBrief(char* buffer, size_t size) const
{
    if (!buffer || size == 0) return;
    std::snprintf(buffer, size, "[%u, %u, %u, %u]", mSdlNodeId, mSdlAppId, mSdlProcessNumber, mSdlProcessInstance);
}

void SdlProcessId::printBrief(std::string& text) const
{
    // Ample: four numbers of at most 10 digits with brackets and separators take 48 characters.
    char b[256];
    printBrief(b, sizeof b);
    text += b;
}

void SdlProcessId::print(std::string& text) const
{
    char b[256];
    std::snprintf(b, sizeof b,
                  "mSdlNodeId = %u\n mSdlAppId = %u\n mSdlProcessNumber = %u\n mSdlProcessInstance = %u\n",
                  mSdlNodeId, mSdlAppId, mSdlProcessNumber, mSdlProcessInstance);
    text += b;
}

void SdlProcessId::writeImage(SdlByteWriter& w) const
{
    w.put32(0);
    w.put32(mSdlNodeId);
    w.put32(mSdlAppId);
    w.put32(mSdlProcessNumber);
    w.put32(mSdlProcessInstance);
}

bool SdlProcessId::readImage(SdlByteReader& r)
{
    uint32_t ref, node, app, number, instance;
    // Everything is read into locals first, so a short image returns false and leaves the id
    // unchanged.
    if (!(r.get32(ref) && r.get32(node) && r.get32(app) && r.get32(number) && r.get32(instance))) return false;
    setProcessId(node, app, number, instance);
    return true;
}

// Functions rather than constants, since node and application are taken from the runtime at each
// call. The numbers must match the positions in the names array of registerBuiltIns, where
// SdlTimerService is at 3.
SdlProcessId SdlIllegalPID() { return SdlProcessId(kIllegalProcessNumber, 1); }
SdlProcessId SdlNetworkServicePID() { return SdlProcessId(kNetworkServiceNumber, 1); }
SdlProcessId SdlApplicationRootPID() { return SdlProcessId(kApplicationRootNumber, 1); }
SdlProcessId SdlTimerServicePID() { return SdlProcessId(kTimerServiceNumber, 1); }
SdlProcessId SdlLinkServicePID() { return SdlProcessId(kLinkServiceNumber, 1); }
SdlProcessId SdlResolverServicePID() { return SdlProcessId(kResolverServiceNumber, 1); }
