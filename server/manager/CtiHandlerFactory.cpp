/*
 * Keeps one process-wide map from type name to creator, guarded by a mutex; registering replaces
 * or removes an entry, and creating looks the name up and calls what it finds.
 */
#include "server/manager/CtiHandlerFactory.h"

#include <map>
#include <mutex>

namespace {
struct Registry {
    std::mutex lock;
    std::map<std::string, CtiHandlerCreator> creators;
};
Registry& registry()
{
    static Registry r;
    return r;
}
}  // namespace

void registerProcessCreator(const char* typeName, CtiHandlerCreator creator)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    if (creator)
        r.creators[typeName] = creator;
    else
        r.creators.erase(typeName);
}

SdlProcessId createRegisteredProcess(const char* typeName, const CtiHandlerCreateArgs& args)
{
    CtiHandlerCreator creator = nullptr;
    {
        Registry& r = registry();
        std::lock_guard<std::mutex> g(r.lock);
        auto it = r.creators.find(typeName);
        if (it != r.creators.end()) creator = it->second;
    }
    // Called after the lock is released, so a creator may use the registry itself without
    // deadlock.
    return creator ? creator(args) : SdlProcessId();
}
