// Random documents as an alarm catalog: the parser and the catalog reader
// must refuse or read them without reading past the bytes or ending.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AlarmInterface/AlarmInterfaceImpl.h"
#include "AlarmInterface/CConfigurationData.h"

namespace {
// Hands the input over as the content of every catalog.
class InputCatalog : public CConfigurationData {
public:
    int GetCatalogContent(const char*, long& content, long& length, bool& flag) override
    {
        char* copy = static_cast<char*>(std::malloc(bytes.size() + 1));
        if (!copy) return 6;
        std::memcpy(copy, bytes.data(), bytes.size());
        content = reinterpret_cast<long>(copy);
        length = static_cast<long>(bytes.size());
        flag = false;
        return 0;
    }
    std::string bytes;
};

struct Interface {
    Interface()
    {
        setenv("PLEXOR_ROOT", "/nonexistent-plexor-fuzz-root", 0);
        impl.doInit("fuzz", &config);
    }
    InputCatalog config;
    AlarmInterfaceImpl impl;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Interface* in = new Interface;   // kept to the end: the XML library outlives every input
    in->config.bytes.assign(reinterpret_cast<const char*>(data), size);
    if (in->impl.doBind("FuzzCatalog") == kAlarmOk) {
        in->impl.willTrace("FuzzCatalog", "FuzzAlarm");
        in->impl.doUnBind("FuzzCatalog");
    }
    return 0;
}
