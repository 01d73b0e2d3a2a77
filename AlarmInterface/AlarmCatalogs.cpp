#include "AlarmInterface/AlarmCatalogs.h"

#include <cstdio>
#include <cstring>

#include "AlarmInterface/AlarmInterfaceImpl.h"
#include "platform/Folders.h"
#include "Sdl/runtime/PlexorRoot.h"

bool installAlarmCatalogs()
{
    const std::string folder = AlarmInterfaceImpl::catalogFolder();
    if (!platform::makeFolders(folder))
        return false;
    bool ok = true;
    for (const ShippedAlarmCatalog& c : shippedAlarmCatalogs()) {
        const std::string path = folder + c.name + ".xml";
        const std::string temporary = path + ".new";
        FILE* f = std::fopen(temporary.c_str(), "wb");
        if (f == nullptr) {
            ok = false;
            continue;
        }
        const size_t length = std::strlen(c.content);
        const bool written = std::fwrite(c.content, 1, length, f) == length;
        if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::remove(temporary.c_str());
            ok = false;
        }
    }
    return ok;
}
