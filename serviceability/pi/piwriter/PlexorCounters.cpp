/*
 * Installs the counter catalogues and wraps the write interface for the server's use.
 * installCounterCatalogs has to run before the first statsInit or initCategory, because the store
 * reads its index and categories from those files. PlexorCounterWriter then forwards calls to the
 * global functions under a shared life lock, until release takes that lock alone and destroys the
 * writer store. It also remembers the instances created through its own statsUpdate, so that
 * statsClearAll can create them again.
 */
#include "serviceability/pi/piwriter/PlexorCounters.h"

#include <cstdio>
#include <cstring>

#include "Sdl/runtime/PlexorRoot.h"
#include "platform/Folders.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/piwriter/PIStore.h"
#include "serviceability/pi/piwriter/PIWriter.h"

namespace {

// The XmlFilePath values must match the file names installCounterCatalogs writes, and the Name
// values are what callers pass as the category.
const char kIndexFile[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<PIStore>
  <CategoryList Trace="true" DetailedTrace="false" StandaloneFileTrace="false">
    <Category Name="Plexor" XmlFilePath="Plexor.xml" EnableFlag="1" ProductID="Dorvane"/>
    <Category Name="PlexorMetrics" XmlFilePath="PlexorMetrics.xml" EnableFlag="1" ProductID="Dorvane"/>
  </CategoryList>
</PIStore>
)";

// ClassEnum must stay 1, because PlexorCounterWriter::statsUpdate names no class and the call
// beneath it fills in 1. Writers refer to counters by CounterId, so changing an id here means
// changing the callers too.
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

// The figures the server publishes for its operators' monitoring: counts
// that only rise (modulo 2^32) and gauges, by class; a class with instances
// has one per label value (a request kind, a result code, a cause).
const char kMetricsCategory[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<PICategory CategoryName="PlexorMetrics" Language="1033">
  <PIClass ClassEnum="1" ClassId="0" ClassName="Calls">
    <DisplayInfo DisplayName="Calls" HelpText="Calls on the lines applications have open."/>
    <PICounter CounterId="2" CounterName="InProgress"><DisplayInfo DisplayName="InProgress" HelpText="Calls in progress."/></PICounter>
    <PICounter CounterId="4" CounterName="Started"><DisplayInfo DisplayName="Started" HelpText="Calls started."/></PICounter>
  </PIClass>
  <PIClass ClassEnum="2" ClassId="0" ClassName="CallsEnded" HasInstance="true" InitialSize="16" IncrementalSize="16">
    <DisplayInfo DisplayName="CallsEnded" HelpText="Calls ended, by cause."/>
    <PICounter CounterId="2" CounterName="Ended"><DisplayInfo DisplayName="Ended" HelpText="Calls ended."/></PICounter>
  </PIClass>
  <PIClass ClassEnum="3" ClassId="0" ClassName="Requests" HasInstance="true" InitialSize="64" IncrementalSize="32">
    <DisplayInfo DisplayName="Requests" HelpText="Application requests, by kind."/>
    <PICounter CounterId="2" CounterName="Received"><DisplayInfo DisplayName="Received" HelpText="Requests received."/></PICounter>
  </PIClass>
  <PIClass ClassEnum="4" ClassId="0" ClassName="Refusals" HasInstance="true" InitialSize="32" IncrementalSize="32">
    <DisplayInfo DisplayName="Refusals" HelpText="Failure answers, by result code."/>
    <PICounter CounterId="2" CounterName="Refused"><DisplayInfo DisplayName="Refused" HelpText="Failure answers sent."/></PICounter>
  </PIClass>
  <PIClass ClassEnum="5" ClassId="0" ClassName="Applications">
    <DisplayInfo DisplayName="Applications" HelpText="Application logins and connections."/>
    <PICounter CounterId="2" CounterName="Logins"><DisplayInfo DisplayName="Logins" HelpText="Logins that succeeded."/></PICounter>
    <PICounter CounterId="4" CounterName="BacklogDrops"><DisplayInfo DisplayName="BacklogDrops" HelpText="Applications closed for reading their events too slowly."/></PICounter>
  </PIClass>
  <PIClass ClassEnum="6" ClassId="0" ClassName="LoginFailures" HasInstance="true" InitialSize="16" IncrementalSize="16">
    <DisplayInfo DisplayName="LoginFailures" HelpText="Logins that failed, by reason."/>
    <PICounter CounterId="2" CounterName="Failed"><DisplayInfo DisplayName="Failed" HelpText="Logins that failed."/></PICounter>
  </PIClass>
  <PIClass ClassEnum="7" ClassId="0" ClassName="NodeLinks" HasInstance="true" InitialSize="4" IncrementalSize="4">
    <DisplayInfo DisplayName="NodeLinks" HelpText="Links to call-control nodes, by state."/>
    <PICounter CounterId="2" CounterName="Links"><DisplayInfo DisplayName="Links" HelpText="Links in the state."/></PICounter>
  </PIClass>
  <PIClass ClassEnum="8" ClassId="0" ClassName="Process">
    <DisplayInfo DisplayName="Process" HelpText="The server process, as it measures itself."/>
    <PICounter CounterId="2" CounterName="CpuCentiseconds"><DisplayInfo DisplayName="CpuCentiseconds" HelpText="CPU time used, user and system, in hundredths of a second."/></PICounter>
    <PICounter CounterId="4" CounterName="ResidentKiB"><DisplayInfo DisplayName="ResidentKiB" HelpText="Resident memory, in KiB."/></PICounter>
    <PICounter CounterId="6" CounterName="OpenDescriptors"><DisplayInfo DisplayName="OpenDescriptors" HelpText="Open file descriptors."/></PICounter>
    <PICounter CounterId="8" CounterName="DescriptorLimit"><DisplayInfo DisplayName="DescriptorLimit" HelpText="The soft limit of open file descriptors."/></PICounter>
    <PICounter CounterId="10" CounterName="Threads"><DisplayInfo DisplayName="Threads" HelpText="Threads."/></PICounter>
    <PICounter CounterId="12" CounterName="StartTime"><DisplayInfo DisplayName="StartTime" HelpText="When the process started, in Unix time."/></PICounter>
  </PIClass>
</PICategory>
)";

// Writes the content to a file beside the target and renames it into place. On a POSIX system the
// rename replaces the target in one step, so a reader sees either the old catalogue or the
// complete new one.
bool writeFile(const std::string& path, const char* content)
{
    const std::string temporary = path + ".new";
    // The x in the open mode makes fopen fail if the file exists, so a file left by an interrupted
    // run has to go first. It is normal for this remove to find nothing.
    std::remove(temporary.c_str());
    FILE* f = std::fopen(temporary.c_str(), "wbx");
    if (f == nullptr) return false;
    const size_t length = std::strlen(content);
    const bool written = std::fwrite(content, 1, length, f) == length;
    // fclose is tested first so that the file is closed even after a short write, and because
    // buffered data may fail to reach the disk only at that point. The rename is tried only when
    // both went well, so a failure before it leaves the old target untouched.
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

// Starts the category for the plain updates. Unlike initCategory, it records a failure in
// m_failed, whether it came as a return code or as an exception.
int PlexorCounterWriter::statsInit(ITrace* trace, const char* category, bool flag)
{
    // Shared, so calls from several threads can run side by side, while release has to wait until
    // they are finished. The test of m_released must come after the lock, or the store could be
    // destroyed between the two.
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
    // The cast takes the value modulo 2^32 where unsigned has 32 bits, so -1 is passed on as
    // 4294967295.
    const int result = ::statsUpdate(static_cast<unsigned>(instance), static_cast<unsigned>(variable),
                                     static_cast<::StatAction>(action), text, static_cast<unsigned>(value));
    // A name is remembered only after the create succeeded, so statsClearAll does not bring back
    // an instance that never existed.
    if (result == 0 && text != nullptr && *text != '\0') {
        // The life lock is shared, so two updates may be here together and the map needs a mutex
        // of its own.
        std::lock_guard<std::mutex> lock(m_instancesLock);
        if (action == CREATE_INSTANCE) m_instances[instance] = text;
    }
    if (result == 0 && action == DELETE_INSTANCE) {
        std::lock_guard<std::mutex> lock(m_instancesLock);
        m_instances.erase(instance);
    }
    return result;
}

// Clears the counters and then creates the remembered instances again under their old indexes and
// names. If instance 3 was created as abc, the loop ends with a create for 3 and abc.
int PlexorCounterWriter::statsClearAll()
{
    std::shared_lock<std::shared_mutex> life(m_lifeLock);
    if (m_released) return -1;
    const int result = ::statsClearAll();
    if (result != 0) return result;
    std::map<int, std::string> instances;
    {
        std::lock_guard<std::mutex> lock(m_instancesLock);
        // Copied so that m_instancesLock is not held while the loop calls into the store.
        instances = m_instances;
    }
    // Calls the global function, since the member would lock m_lifeLock a second time on this
    // thread, which std::shared_mutex does not allow. The counter id 0 is not looked at for a
    // create.
    for (const auto& [index, name] : instances)
        ::statsUpdate(static_cast<unsigned>(index), 0u, ::CREATE_INSTANCE, name.c_str(), 0u);
    return 0;
}

// Loads a further category for use with updateIn. A failure is returned but leaves m_failed alone,
// so it does not count against the main category.
int PlexorCounterWriter::initCategory(ITrace* trace, const char* category)
{
    std::shared_lock<std::shared_mutex> life(m_lifeLock);
    if (m_released) return -1;
    try {
        return ::statsInit(trace, category, false);
    } catch (const std::exception& e) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "%s", e.what());
        return -1;
    }
}

// Updates a class in a named category. Instances created this way are not entered in m_instances,
// so statsClearAll does not create them again.
int PlexorCounterWriter::updateIn(const char* category, int classEnum, unsigned instance, unsigned counter,
                                  StatAction action, const char* text, unsigned value)
{
    std::shared_lock<std::shared_mutex> life(m_lifeLock);
    if (m_released) return -1;
    return ::statsUpdateExt(category, classEnum, instance, counter, static_cast<::StatAction>(action), text, value);
}

void PlexorCounterWriter::release()
{
    // Waits for the calls in progress; later ones find m_released set and return -1 without
    // reaching the store.
    std::unique_lock<std::shared_mutex> life(m_lifeLock);
    if (m_released.exchange(true)) return;
    // Goes to the store directly, because statsDestroy would refuse if the latest statsInit had
    // not asked for managed destruction.
    if (CPIStore* store = CPISTOREBase::instance().writer()) store->destroy();
}

bool installCounterCatalogs()
{
    const std::string folder = plexorPath("/usr/local/zq/conf/");
    if (!platform::makeFolders(folder)) return false;
    // The results are kept in variables so that all three files are attempted even if an earlier
    // one fails. The function returns true only if all of them were written.
    const bool index = writeFile(folder + "PIStore.xml", kIndexFile);
    const bool category = writeFile(folder + "Plexor.xml", kPlexorCategory);
    const bool metrics = writeFile(folder + "PlexorMetrics.xml", kMetricsCategory);
    return index && category && metrics;
}
