#include "serviceability/pi/piwriter/PlexorCounters.h"

#include <cstdio>
#include <cstring>

#include "Sdl/runtime/PlexorRoot.h"
#include "platform/Folders.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/piwriter/PIStore.h"
#include "serviceability/pi/piwriter/PIWriter.h"

namespace {

const char kIndexFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<PIStore>
  <CategoryList Trace="true" DetailedTrace="false" StandaloneFileTrace="false">
    <Category Name="Plexor" XmlFilePath="Plexor.xml" EnableFlag="1" ProductID="Dorvane"/>
  </CategoryList>
</PIStore>
)";

const char kPlexorCategory[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<PICategory CategoryName="Plexor" Language="1033">
  <PIClass ClassEnum="1" ClassId="0" ClassName="Plexor">
    <DisplayInfo DisplayName="Plexor" HelpText="The CTI server's own counters."/>
    <PICounter CounterId="2" CounterName="DevicesOpen">
      <DisplayInfo DisplayName="DevicesOpen" HelpText="Devices that applications have open."/>
    </PICounter>
    <PICounter CounterId="4" CounterName="LinesOpen">
      <DisplayInfo DisplayName="LinesOpen" HelpText="Lines that applications have open."/>
    </PICounter>
    <PICounter CounterId="6" CounterName="CTIConnections">
      <DisplayInfo DisplayName="CTIConnections" HelpText="Applications connected to the server."/>
    </PICounter>
    <PICounter CounterId="8" CounterName="CallControlLinksActive">
      <DisplayInfo DisplayName="CallControlLinksActive" HelpText="Links to call-control nodes in service."/>
    </PICounter>
    <PICounter CounterId="10" CounterName="ProtocolVersion">
      <DisplayInfo DisplayName="ProtocolVersion" HelpText="The protocol version the server speaks."/>
    </PICounter>
  </PIClass>
</PICategory>
)";

bool writeFile(const std::string& path, const char* content)
{
    const std::string temporary = path + ".new";
    std::remove(temporary.c_str());
    FILE* f = std::fopen(temporary.c_str(), "wbx");
    if (f == nullptr) return false;
    const size_t length = std::strlen(content);
    const bool written = std::fwrite(content, 1, length, f) == length;
    if (std::fclose(f) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

PlexorCounterWriter& PlexorCounterWriter::instance()
{
    // Kept to the end: the server ends without running destructors.
    static PlexorCounterWriter* writer = new PlexorCounterWriter;
    return *writer;
}

int PlexorCounterWriter::statsInit(ITrace* trace, const char* category, bool flag)
{
    std::shared_lock<std::shared_mutex> life(m_lifeLock);
    if (m_released) return -1;
    try {
        const int result = ::statsInit(trace, category, flag);
        if (result != 0) m_failed = true;
        return result;
    } catch (const std::exception& e) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "%s", e.what());
        m_failed = true;
        return -1;
    }
}

int PlexorCounterWriter::statsUpdate(int instance, int variable, StatAction action, const char* text, long value)
{
    std::shared_lock<std::shared_mutex> life(m_lifeLock);
    if (m_released) return -1;
    const int result = ::statsUpdate(static_cast<unsigned>(instance), static_cast<unsigned>(variable),
                                     static_cast<::StatAction>(action), text, static_cast<unsigned>(value));
    if (result == 0 && text != nullptr && *text != '\0') {
        std::lock_guard<std::mutex> lock(m_instancesLock);
        if (action == CREATE_INSTANCE) m_instances[instance] = text;
    }
    if (result == 0 && action == DELETE_INSTANCE) {
        std::lock_guard<std::mutex> lock(m_instancesLock);
        m_instances.erase(instance);
    }
    return result;
}

int PlexorCounterWriter::statsClearAll()
{
    std::shared_lock<std::shared_mutex> life(m_lifeLock);
    if (m_released) return -1;
    const int result = ::statsClearAll();
    if (result != 0) return result;
    std::map<int, std::string> instances;
    {
        std::lock_guard<std::mutex> lock(m_instancesLock);
        instances = m_instances;
    }
    for (const auto& [index, name] : instances)
        ::statsUpdate(static_cast<unsigned>(index), 0u, ::CREATE_INSTANCE, name.c_str(), 0u);
    return 0;
}

void PlexorCounterWriter::release()
{
    std::unique_lock<std::shared_mutex> life(m_lifeLock);
    if (m_released.exchange(true)) return;
    if (CPIStore* store = CPISTOREBase::instance().writer()) store->destroy();
}

bool installCounterCatalogs()
{
    const std::string folder = plexorPath("/usr/local/zq/conf/");
    if (!platform::makeFolders(folder)) return false;
    const bool index = writeFile(folder + "PIStore.xml", kIndexFile);
    const bool category = writeFile(folder + "Plexor.xml", kPlexorCategory);
    return index && category;
}
