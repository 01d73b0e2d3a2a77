#include "serviceability/pi/piwriter/PISnapshot.h"

#include <list>

#include "serviceability/pi/pbase/AppCrashCheck.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/piwriter/PICategory.h"
#include "serviceability/pi/piwriter/PIClass.h"
#include "serviceability/pi/piwriter/PIStore.h"

namespace {

constexpr unsigned kNameChars = 256;
constexpr unsigned kHelpChars = 1024;

PIClassCopy copyClass(CPIClass& cls)
{
    PIClassCopy out;
    out.classEnum = cls.getClassEnum();
    if (const tagCPIClassCtrBlk* d = cls.definition()) out.name = boundedWide(d->m_szClassName, kNameChars);
    for (unsigned i = 0; i < cls.getNumOfCounters(); ++i) {
        PICounterCopy c;
        if (const _tagCPICounterDef* d = cls.getPICounterDef(i)) {
            c.name = boundedWide(d->m_szCounterName, kNameChars);
            c.help = boundedWide(d->m_szDisplayHelp, kHelpChars);
        }
        out.counters.push_back(std::move(c));
    }
    out.openResult = cls.openMMF();
    out.state = cls.isMmfOpened();
    std::list<tagPIInstanceNameIndex> instances;
    cls.getInstances(instances, false);
    for (const auto& instance : instances) {
        PIInstanceCopy copy;
        copy.index = instance.instanceIndex;
        copy.name = boundedWide(instance.instanceName, kNameChars);
        // After a failed read the instance's later counters are not asked:
        // a lock the writer keeps is waited for once, not once per counter.
        int failed = 0;
        for (unsigned counter = 0; counter < cls.getNumOfCounters(); ++counter) {
            PIValueCopy v;
            v.result = failed != 0 ? failed : cls.readValue(instance.instanceIndex, counter, v.value);
            failed = v.result;
            copy.values.push_back(v);
        }
        out.instances.push_back(std::move(copy));
    }
    return out;
}

}  // namespace

std::vector<PICategoryCopy> piCopyStore(CPIStore& store)
{
    std::vector<PICategoryCopy> out;
    std::list<std::wstring> names;
    store.getPIcategoryNames(names);
    for (const std::wstring& name : names) {
        CPICategory* category = store.getPICategory(name);
        if (category == nullptr) continue;
        PICategoryCopy copy;
        copy.name = name;
        copy.enableFlag = category->getEnableFlag();
        copy.initDone = category->isInitDone();
        if (category->crashCheck() != nullptr) copy.writerRunning = category->crashCheck()->isWriterRunning(copy.writerPid);
        for (CPIClass* cls : category->allClasses()) copy.classes.push_back(copyClass(*cls));
        out.push_back(std::move(copy));
    }
    return out;
}
