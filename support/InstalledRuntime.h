#pragma once
// The one way tests and benchmarks install a runtime of their own: these
// services and this identity while the object lives. On destruction every
// service still installed by it is taken out again (never put back: what was
// there before may be gone), even when a test ends early.

#include <string>
#include <type_traits>

#include "Sdl/runtime/SdlRuntime.h"

namespace plexor::test {

constexpr uint32_t kTestNode = 1;
constexpr uint32_t kTestApp = 200;

inline SdlIdentity testIdentity(std::string appName = "", std::string appVersion = "")
{
    return {kTestNode, kTestApp, std::move(appName), std::move(appVersion), ""};
}

// One service of the program's runtime changed, e.g.
// useService(&SdlRuntimeServices::linkControl, &links).
template <class T>
void useService(T* SdlRuntimeServices::*slot, std::type_identity_t<T>* service)
{
    SdlRuntimeServices now = sdlRuntime().services();
    now.*slot = service;
    sdlRuntime().install(now);
}

class InstalledRuntime {
public:
    // Only the identity; services come with use().
    explicit InstalledRuntime(const SdlIdentity& identity = testIdentity()) { sdlRuntime().setIdentity(identity); }
    // Every service, nulls included.
    explicit InstalledRuntime(const SdlRuntimeServices& services, const SdlIdentity& identity = testIdentity())
    {
        install(services);
        sdlRuntime().setIdentity(identity);
    }
    ~InstalledRuntime()
    {
        SdlRuntimeServices now = sdlRuntime().services();
        forEachSlot([&](auto slot) {
            if (now.*slot == mServices.*slot) now.*slot = nullptr;
        });
        sdlRuntime().install(now);
    }
    InstalledRuntime(const InstalledRuntime&) = delete;
    InstalledRuntime& operator=(const InstalledRuntime&) = delete;

    // Installs these again (after a test that had a runtime of its own).
    void install(const SdlRuntimeServices& services)
    {
        mServices = services;
        sdlRuntime().install(services);
    }
    // One service changed; taken out again with the others.
    template <class T>
    void use(T* SdlRuntimeServices::*slot, std::type_identity_t<T>* service)
    {
        mServices.*slot = service;
        useService(slot, service);
    }

private:
    template <class F>
    static void forEachSlot(F f)
    {
        f(&SdlRuntimeServices::systemLog);
        f(&SdlRuntimeServices::timers);
        f(&SdlRuntimeServices::router);
        f(&SdlRuntimeServices::resolverService);
        f(&SdlRuntimeServices::networkService);
        f(&SdlRuntimeServices::linkControl);
        f(&SdlRuntimeServices::linkCompletor);
        f(&SdlRuntimeServices::alarmInterface);
    }
    SdlRuntimeServices mServices;
};

}  // namespace plexor::test
