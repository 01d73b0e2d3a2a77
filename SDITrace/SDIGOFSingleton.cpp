#include "SDITrace/SDIGOFSingleton.h"

SDIBase* SDIGOFSingleton<SDIBase>::instances[kInstances] = {};
int SDIGOFSingleton<SDIBase>::instDestroyed[kInstances] = {};
SDIGOFSingleton<SDIBase>::Destroyer SDIGOFSingleton<SDIBase>::destroyer[kInstances] = {};
std::recursive_mutex SDIGOFSingleton<SDIBase>::cs;
SDIGOFSingleton<SDIBase>::AtExit SDIGOFSingleton<SDIBase>::atExit;

SDIBase* SDIGOFSingleton<SDIBase>::instance()
{
    SDIBase* object = instances[SDI_CIID_APP];
    if (object != nullptr && instDestroyed[SDI_CIID_APP] != 1) return object;
    std::lock_guard<std::recursive_mutex> lock(cs);
    if (instances[SDI_CIID_APP] == nullptr || instDestroyed[SDI_CIID_APP] == 1)
        install(SDI_CIID_APP, new SDIBase(nullptr, 0));
    return instances[SDI_CIID_APP];
}

SDIBase* SDIGOFSingleton<SDIBase>::live(int id)
{
    if (id < 0 || id >= kInstances) return nullptr;
    SDIBase* object = instances[id];
    return object != nullptr && instDestroyed[id] != 1 ? object : nullptr;
}

SDIBase* SDIGOFSingleton<SDIBase>::forScope(int id)
{
    if (SDIBase* object = live(id)) return object;
    std::lock_guard<std::recursive_mutex> lock(cs);
    if (live(SDI_CIID_APP) == nullptr) install(SDI_CIID_APP, new SDIBase(nullptr, 0));
    if (id >= 1 && id < kInstances)
        if (SDIBase* object = live(id)) return object;
    return live(SDI_CIID_APP);
}

void SDIGOFSingleton<SDIBase>::ensure(int id)
{
    if (id < 0 || id >= kInstances) return;
    std::lock_guard<std::recursive_mutex> lock(cs);
    if (instances[id] == nullptr) install(static_cast<_SDIConfigInstanceID_>(id), new SDIBase(nullptr, 0));
}

void SDIGOFSingleton<SDIBase>::install(_SDIConfigInstanceID_ id, SDIBase* object)
{
    if (id < 0 || id >= kInstances) return;
    std::lock_guard<std::recursive_mutex> lock(cs);
    instances[id] = object;
    destroyer[id] = {object, &instDestroyed[id]};
    instDestroyed[id] = 0;
}

void SDIGOFSingleton<SDIBase>::destroyAll()
{
    std::lock_guard<std::recursive_mutex> lock(cs);
    for (int i = kInstances - 1; i >= 0; --i) {
        if (destroyer[i].object == nullptr) continue;
        delete destroyer[i].object;
        *destroyer[i].destroyed = 1;
        destroyer[i] = {nullptr, nullptr};
    }
}
