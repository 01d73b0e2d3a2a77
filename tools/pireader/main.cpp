// Reads the node's performance counters as a monitoring reader does: the
// reader side of the counter library over the index file of the
// installation root. Each report lists, per category and class, the open's
// result and state, the instances and every counter value, then "end".
//
//   plexor-pireader            one report
//   plexor-pireader --serve    one report per line read from standard input
//   plexor-pireader --trace    the library's diagnostics on standard error

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <list>
#include <string>

#include "SDITrace/ITrace.h"
#include "serviceability/pi/pbase/AppCrashCheck.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/piwriter/PICategory.h"
#include "serviceability/pi/piwriter/PIClass.h"
#include "serviceability/pi/piwriter/PIStore.h"

namespace {

class ErrorTrace : public ITrace {
public:
    using ITrace::trace;
    explicit ErrorTrace(bool on) : mOn(on) {}
    void trace(int level, const char* text) override
    {
        if (mOn) std::fprintf(stderr, "%#x %s\n", level, text);
    }

private:
    bool mOn;
};

void report(CPIStore& store)
{
    std::list<std::wstring> names;
    store.getPIcategoryNames(names);
    for (const std::wstring& name : names) {
        CPICategory* category = store.getPICategory(name);
        if (category == nullptr) continue;
        int pid = 0;
        const int running = category->crashCheck() ? category->crashCheck()->isWriterRunning(pid) : -1;
        std::printf("category %s flag %d init %d writer %d pid %d\n", do_cast(name).c_str(), category->getEnableFlag(),
                    category->isInitDone() ? 1 : 0, running, pid);
        for (CPIClass* cls : category->allClasses()) {
            const int opened = cls->openMMF();
            std::printf("class %u open %d state %d\n", cls->getClassEnum(), opened, static_cast<int>(cls->isMmfOpened()));
            std::list<tagPIInstanceNameIndex> instances;
            cls->getInstances(instances, false);
            for (const auto& instance : instances) {
                std::printf("instance %u %s\n", instance.instanceIndex,
                            do_cast(boundedWide(instance.instanceName, 256)).c_str());
                for (unsigned counter = 0; counter < cls->getNumOfCounters(); ++counter) {
                    unsigned value = 0;
                    const int read = cls->readValue(instance.instanceIndex, counter, value);
                    if (read == 0)
                        std::printf("value %u %u %u\n", instance.instanceIndex, counter, value);
                    else
                        std::printf("value %u %u failed %d\n", instance.instanceIndex, counter, read);
                }
            }
        }
    }
    std::printf("end\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    bool serve = false, trace = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--serve") == 0)
            serve = true;
        else if (std::strcmp(argv[i], "--trace") == 0)
            trace = true;
        else {
            std::fprintf(stderr, "usage: plexor-pireader [--serve] [--trace]\n");
            return 2;
        }
    }
    ErrorTrace sink(trace);
    CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"plexor-pireader", &sink, false);
    CPIStore& store = *CPISTOREBase::instance().reader();
    try {
        if (store.readInit() != 0) {
            std::printf("index failed\nend\n");
            return 1;
        }
    } catch (const std::exception& e) {
        std::printf("index missing %s\nend\n", e.what());
        return 1;
    }
    report(store);
    if (serve)
        for (std::string line; std::getline(std::cin, line);) report(store);
    return 0;
}
