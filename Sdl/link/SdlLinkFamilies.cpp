#include "Sdl/link/SdlLinkFamilies.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "Sdl/runtime/SdlSignal.h"

namespace {
std::mutex& familyMutex()
{
    static std::mutex m;
    return m;
}

// Call control's station (with the registrar's device registrations) and
// supplementary-service families; the park and CTI peer sets add theirs.
std::vector<SdlLinkFamilies::Family>& table()
{
    static std::vector<SdlLinkFamilies::Family> t = {
        {"Station", "call control station and registrar"},
        {"Ss", "call control supplementary services"},
    };
    return t;
}

// Bumped by every change of the table, so a thread's remembered answers
// are asked again.
std::atomic<uint64_t> tableGeneration{1};

// Runtime signals that may still answer a remote sender.
const char* const kRuntimeAnswers[] = {"SdlProcessNE"};
}  // namespace

bool SdlLinkFamilies::isRuntimeSignal(const char* name)
{
    return name && std::strncmp(name, "Sdl", 3) == 0;
}

namespace {
bool allow(const char* prefix, const char* family, bool exact)
{
    if (!prefix || !*prefix || SdlLinkFamilies::isRuntimeSignal(prefix) ||
        std::strncmp("Sdl", prefix, std::strlen(prefix)) == 0)
        return false;
    std::lock_guard<std::mutex> g(familyMutex());
    for (const SdlLinkFamilies::Family& f : table())
        if (f.prefix == prefix && f.exact == exact) return true;
    table().push_back(SdlLinkFamilies::Family{prefix, family ? family : "", exact});
    tableGeneration.fetch_add(1, std::memory_order_release);
    return true;
}
}  // namespace

bool SdlLinkFamilies::allowPrefix(const char* prefix, const char* family) { return allow(prefix, family, false); }

bool SdlLinkFamilies::allowName(const char* name, const char* family) { return allow(name, family, true); }

bool SdlLinkFamilies::crosses(const char* name)
{
    if (!name) return false;
    if (isRuntimeSignal(name)) {
        for (const char* answer : kRuntimeAnswers)
            if (std::strcmp(name, answer) == 0) return true;
        return false;
    }
    std::lock_guard<std::mutex> g(familyMutex());
    for (const Family& f : table())
        if (f.exact ? f.prefix == name : std::strncmp(name, f.prefix.c_str(), f.prefix.size()) == 0) return true;
    return false;
}

uint64_t SdlLinkFamilies::generation() { return tableGeneration.load(std::memory_order_acquire); }

bool SdlLinkFamilies::crosses(const SdlSignalType& type)
{
    // A link's reader asks this for every signal it receives: each thread
    // remembers the answer per type until the table changes.
    struct Remembered {
        uint64_t generation = 0;
        std::unordered_map<const SdlSignalType*, bool> answers;
    };
    thread_local Remembered remembered;
    const uint64_t now = tableGeneration.load(std::memory_order_acquire);
    if (remembered.generation != now) {
        remembered.answers.clear();
        remembered.generation = now;
    }
    auto [at, added] = remembered.answers.try_emplace(&type, false);
    if (added) at->second = crosses(type.name());
    return at->second;
}

std::vector<SdlLinkFamilies::Family> SdlLinkFamilies::families()
{
    std::lock_guard<std::mutex> g(familyMutex());
    return table();
}
