#pragma once
// Index and definition files written into a test root, and a fresh writer
// side (stores and trace registry) for each test.

#include <fstream>
#include <memory>
#include <string>

#include "PiTestSupport.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/piwriter/PIStore.h"

namespace pitest {

inline const char* kConf = "/usr/local/zq/conf/";

inline void writeText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// <PIStore><CategoryList attrs>categories</CategoryList></PIStore>
inline std::string indexXml(const std::string& categories,
                            const std::string& listAttrs = R"(DetailedTrace="true" StandaloneFileTrace="false")")
{
    return "<?xml version=\"1.0\"?>\n<PIStore><CategoryList " + listAttrs + ">" + categories +
           "</CategoryList></PIStore>\n";
}

inline std::string categoryEntry(const std::string& name, const std::string& file, const std::string& more = "")
{
    return "<Category Name=\"" + name + "\" XmlFilePath=\"" + file + "\" " + more + "/>";
}

// One class: enum, id, name and n counters (ids id+2, id+4, ...).
inline std::string classXml(unsigned classEnum, unsigned classId, const std::string& name, unsigned counters,
                            const std::string& more = "", const std::string& display = "")
{
    std::string s = "<PIClass ClassEnum=\"" + std::to_string(classEnum) + "\" ClassId=\"" + std::to_string(classId) +
                    "\" ClassName=\"" + name + "\" " + more + ">";
    s += "<DisplayInfo DisplayName=\"" + (display.empty() ? name : display) + "\" HelpText=\"help " + name + "\"/>";
    for (unsigned i = 0; i < counters; ++i)
        s += "<PICounter CounterId=\"" + std::to_string(classId + 2 * (i + 1)) + "\" CounterName=\"c" +
             std::to_string(i) + "\"><DisplayInfo DisplayName=\"C" + std::to_string(i) + "\" HelpText=\"h\"/></PICounter>";
    return s + "</PIClass>";
}

inline std::string categoryXml(const std::string& name, const std::string& classes, const std::string& more = "")
{
    return "<?xml version=\"1.0\"?>\n<PICategory CategoryName=\"" + name + "\" Language=\"1033\" " + more + ">" +
           classes + "</PICategory>\n";
}

// A fresh writer side: both stores renewed, the registry emptied, a trace
// object registered by the test's statsInit.
struct FreshSide {
    FreshSide()
    {
        CPISTOREBase::instance().renew();
        CPITraceBase::instance().RemoveAllITraceObjs();
        CPITraceBase::instance().setStandaloneFileTrace(false);
        CPITraceBase::instance().setDetailedTrace(false);
    }
    ~FreshSide()
    {
        CPISTOREBase::instance().renew();
        CPITraceBase::instance().RemoveAllITraceObjs();
        // The switches as a process starts.
        CPITraceBase::instance().setTrace(true);
        CPITraceBase::instance().setDetailedTrace(false);
        CPITraceBase::instance().setStandaloneFileTrace(false);
    }
};

// The data and tracker regions of a class of a category, to be removed.
inline void classRegions(PrivateRoot& root, const std::wstring& category, const std::wstring& className)
{
    root.region("/Category_" + do_cast(normalizeString(category)) + "_PIClass_" + do_cast(normalizeString(className)) +
                "_MDB");
}

}  // namespace pitest
