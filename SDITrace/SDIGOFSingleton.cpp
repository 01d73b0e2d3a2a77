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
