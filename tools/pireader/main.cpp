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
#include <string>

#include "SDITrace/ITrace.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/piwriter/PISnapshot.h"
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
    for (const PICategoryCopy& category : piCopyStore(store)) {
        std::printf("category %s flag %d init %d writer %d pid %d\n", do_cast(category.name).c_str(),
                    category.enableFlag, category.initDone ? 1 : 0, category.writerRunning, category.writerPid);
        for (const PIClassCopy& cls : category.classes) {
            std::printf("class %u open %d state %d\n", cls.classEnum, cls.openResult, static_cast<int>(cls.state));
            for (const PIInstanceCopy& instance : cls.instances) {
                std::printf("instance %u %s\n", instance.index, do_cast(instance.name).c_str());
                for (size_t counter = 0; counter < instance.values.size(); ++counter) {
                    const PIValueCopy& v = instance.values[counter];
                    if (v.result == 0)
                        std::printf("value %u %zu %u\n", instance.index, counter, v.value);
                    else
                        std::printf("value %u %zu failed %d\n", instance.index, counter, v.result);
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
