// Counter categories read from their definition files, and the store that
// reads the index file and decides which categories this node enables.

#include <gtest/gtest.h>

#include "PiStoreSupport.h"
#include "platform/Preferences.h"
#include "serviceability/pi/pbase/AppCrashCheck.h"
#include "serviceability/pi/pbase/FileTrace.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/piwriter/PICategory.h"
#include "serviceability/pi/piwriter/PIClass.h"

using namespace pitest;

namespace {

// A category loaded from one definition file in a fresh root.
struct LoadedCategory {
    PrivateRoot root;
    FreshSide side;
    RecordingTrace trace;
    CPICategory category;
    int result = -99;
    LoadedCategory(const std::string& name, const std::string& xml, bool writer = true, int flag = 1,
                   const std::vector<std::wstring>& classNames = {})
    {
        CPITraceBase::instance().AddITraceObjWithAsssociatedName(widen(name), &trace, true);
        for (const auto& k : classNames) classRegions(root, widen(name), k);
        writeText(root.file(std::string(kConf) + "Cat.xml"), xml);
        result = category.init(widen(name), widen(std::string(kConf) + "Cat.xml"), writer, flag);
    }
};

}  // namespace

TEST(CounterCategory, CrashCheckNameDropsEveryBlank)
{
    struct Case {
        std::string name;
        std::string expected;
    } cases[] = {
        {" My  Cat ", "/dev/shm/Category_MyCat_Mutex"},
        {"   ", "/dev/shm/Category__Mutex"},
        {"Plexor", "/dev/shm/Category_Plexor_Mutex"},
    };
    for (const auto& c : cases) {
        LoadedCategory l(c.name, categoryXml(c.name, ""));
        ASSERT_EQ(l.result, 0) << c.name;
        EXPECT_EQ(l.category.crashCheckName(), c.expected);
        // The writer's crash-check file sits beside the lock under the root.
        EXPECT_TRUE(std::filesystem::exists(l.root.file(c.expected + "_crash_checker_mmf"))) << c.name;
    }
}

TEST(CounterCategory, ClassAttributesFromTheDefinitionFile)
{
    const std::string xml = categoryXml(
        "Cat", classXml(1, 0, "Inst", 2, R"(HasInstance="TRUE" InitialSize="10" IncrementalSize="5")") +
                   classXml(2, 10, "Single", 1, R"(InitialSize="10" IncrementalSize="5")") +
                   classXml(3, 20, "Free", 1, R"(LockType="nolock")") +
                   classXml(4, 30, "Trim", 1, "", "  Calls&#9;In  "));
    LoadedCategory l("Cat", xml, true, 1, {L"Inst", L"Single", L"Free", L"Trim"});
    ASSERT_EQ(l.result, 0);
    ASSERT_TRUE(l.category.isInitDone());
    EXPECT_EQ(l.category.getNumOfPIClass(), 4);
    EXPECT_EQ(l.category.getCreatorPid(), static_cast<int>(::getpid()));

    struct Case {
        int classEnum;
        bool singleton;
        unsigned initial, incremental;
        bool lock;
        std::wstring display;
    } cases[] = {
        {1, false, 10, 5, true, L"Inst"},
        {2, true, 1, 0, true, L"Single"},
        {3, true, 1, 0, false, L"Free"},
        {4, true, 1, 0, true, L"Calls\tIn"},
    };
    for (const auto& c : cases) {
        CPIClass* cls = l.category.getPIClassByEnum(c.classEnum);
        ASSERT_NE(cls, nullptr) << c.classEnum;
        const tagCPIClassCtrBlk* d = cls->definition();
        EXPECT_EQ(d->m_bSingleton, c.singleton) << c.classEnum;
        EXPECT_EQ(d->m_nNumOfInstanceInitialSize, c.initial) << c.classEnum;
        EXPECT_EQ(d->m_nNumOfInstanceIncrementalSize, c.incremental) << c.classEnum;
        EXPECT_EQ(d->m_bThreadLock, c.lock) << c.classEnum;
        EXPECT_EQ(boundedWide(d->m_szDisplayName, 1024), c.display) << c.classEnum;
        EXPECT_EQ(d->m_languageCode, 1033);
        EXPECT_EQ(l.category.getPIClassByDisplayName(c.display), cls);
        EXPECT_EQ(cls->isMmfOpened(), PI_MMF_OPENED) << c.classEnum;
    }
    EXPECT_EQ(l.category.getPIClassByEnum(1)->getNumOfCounters(), 2u);
    std::list<tagPIClassNameId> set;
    EXPECT_EQ(l.category.getPIClassSet(set), 0);
    ASSERT_EQ(set.size(), 4u);
    EXPECT_EQ(set.front().classEnum, 1u);
    EXPECT_EQ(set.back().classId, 30u);
}

TEST(CounterCategory, TwoClassesOfOneEnumBothGetFilesOnlyTheFirstIsFound)
{
    const std::string xml = categoryXml("Cat", classXml(5, 0, "First", 1) + classXml(5, 10, "Second", 1));
    LoadedCategory l("Cat", xml, true, 1, {L"First", L"Second"});
    ASSERT_EQ(l.result, 0);
    EXPECT_FALSE(regionBytes("/Category_Cat_PIClass_First_MDB").empty());
    EXPECT_FALSE(regionBytes("/Category_Cat_PIClass_Second_MDB").empty());
    ASSERT_NE(l.category.getPIClassByEnum(5), nullptr);
    EXPECT_EQ(l.category.getPIClassByEnum(5)->getClassId(), 0u);
    EXPECT_EQ(l.category.allClasses().size(), 2u);
}

TEST(CounterCategory, FileCasesAndFlags)
{
    {
        // The root's name matches without regard to case.
        LoadedCategory l("Plexor", categoryXml("PLEXOR", classXml(1, 0, "K", 1)), true, 1, {L"K"});
        EXPECT_EQ(l.result, 0);
        EXPECT_EQ(l.category.loadXmlFile(), PI_RESULT_ALREADY_LOADED);
    }
    {
        LoadedCategory l("Cat", categoryXml("Other", ""));
        EXPECT_EQ(l.result, -1);
        EXPECT_FALSE(l.category.isInitDone());
        EXPECT_TRUE(l.trace.has("category name does not match"));
    }
    {
        LoadedCategory l("Cat", categoryXml("Cat", ""));
        EXPECT_EQ(l.result, 0);
        EXPECT_EQ(l.category.getNumOfPIClass(), 0);
    }
    for (int flag : {2, 3}) {
        LoadedCategory l("Cat", categoryXml("Cat", classXml(1, 0, "K", 1)), true, flag, {L"K"});
        ASSERT_EQ(l.result, 0);
        EXPECT_EQ(l.category.getNumOfPIClass(), 0) << flag;
        std::list<tagPIClassNameId> set;
        EXPECT_EQ(l.category.getPIClassSet(set), 0);
        EXPECT_TRUE(set.empty()) << flag;
        EXPECT_EQ(l.category.isWriteEnabled(), flag == 2);
        EXPECT_EQ(l.category.isReadEnabled(), flag == 3);
    }
    {
        LoadedCategory l("Cat", categoryXml("Cat", "", R"(Model="HTTP-PULL" BaseURL="http://127.0.0.1/pi")"));
        std::wstring url = L"untouched";
        EXPECT_TRUE(l.category.isWebQuery(url));
        EXPECT_EQ(url, L"http://127.0.0.1/pi");
    }
    {
        LoadedCategory l("Cat", categoryXml("Cat", "", R"(Model="push")"));
        std::wstring url = L"untouched";
        EXPECT_FALSE(l.category.isWebQuery(url));
        EXPECT_EQ(url, L"untouched");
    }
    {
        // Not XML at all, and a document type declaration: both refused.
        LoadedCategory a("Cat", "not <xml");
        EXPECT_NE(a.result, 0);
        LoadedCategory b("Cat", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                "<PICategory CategoryName=\"Cat\">&e;</PICategory>");
        EXPECT_NE(b.result, 0);
        EXPECT_FALSE(b.category.isInitDone());
    }
}

TEST(CounterCategory, MissingDefinitionFileLeavesItUninitialised)
{
    PrivateRoot root;
    FreshSide side;
    RecordingTrace trace;
    CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"Cat", &trace, true);
    CPICategory category;
    EXPECT_EQ(category.init(L"Cat", L"/usr/local/zq/conf/None.xml", true, 1), -1);
    EXPECT_FALSE(category.isInitDone());
    EXPECT_EQ(category.getCreatorPid(), PI_RESULT_NO_CREATOR);
    EXPECT_EQ(category.getPIClassByEnum(1), nullptr);
    EXPECT_TRUE(trace.has("is not there!!!"));
}

// ---- the store and its index file ---------------------------------------------

namespace {

struct IndexRoot {
    PrivateRoot root;
    FreshSide side;
    RecordingTrace trace;
    // An index may turn the standalone file trace on: its file stays in the root.
    FileTrace file{root.path() + "/PIFileTrace", &FileTrace::localNow};
    explicit IndexRoot(const std::string& index)
    {
        CPITraceBase::instance().AddITraceObjWithAsssociatedName(L"A", &trace, true);
        CPITraceBase::instance().setFileTrace(&file);
        writeText(root.file(std::string(kConf) + "PIStore.xml"), index);
    }
    ~IndexRoot() { CPITraceBase::instance().setFileTrace(nullptr); }
    void category(const std::string& file, const std::string& xml) { writeText(root.file(kConf + file), xml); }
    void install(const std::string& deployment, const std::string& products)
    {
        writeText(dvn::util::Preferences::filePath(dvn::util::Preferences::PLATFORM, "install"),
                  "deployment=" + deployment + "\nproducts=" + products + "\n");
    }
};

}  // namespace

TEST(CounterStore, IndexEntries)
{
    IndexRoot r(indexXml(categoryEntry("A", "Cat.xml") + categoryEntry("B", "sub/Cat.xml", R"(EnableFlag="7" ProductID="Common")") +
                         categoryEntry("C", "x\\Cat.xml", R"(EnableFlag="3")") + categoryEntry("D", "/abs/D.xml", R"(EnableFlag=" -4")") +
                         categoryEntry("E", "E.xml", R"(EnableFlag="2x")") + categoryEntry("A", "Second.xml", R"(EnableFlag="0")")));
    CPIStore store;
    ASSERT_EQ(store.loadXmlIndexFile(), 0);
    struct Case {
        std::wstring name;
        std::wstring file;
        int flag;
    } cases[] = {
        {L"A", L"/usr/local/zq/conf/Cat.xml", 1},
        {L"B", L"sub/Cat.xml", 1},
        {L"C", L"x\\Cat.xml", 3},
        {L"D", L"/abs/D.xml", 1},
        {L"E", L"/usr/local/zq/conf/E.xml", 2},
    };
    for (const auto& c : cases) {
        const tagCategoryInfoBlk* e = store.entry(c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->sCategoryXmlFileName, c.file);
        EXPECT_EQ(e->nEnableFlag, c.flag) << do_cast(c.name);
        EXPECT_FALSE(e->bLoaded);
    }
    EXPECT_EQ(store.profileQueries(), 1);
}

TEST(CounterStore, ProductsDecideTheFlag)
{
    struct Case {
        std::string deployment, products;
        int dorvane, mellora, common;
    } cases[] = {
        {"standalone", "MelloraConnection,Dorvane", 0, 3, 3},
        {"standalone", "dorvane", 3, 0, 3},
        {"standalone", "", 3, 0, 3},
        {"coresident", "MelloraConnection", 3, 3, 3},
        {"standalone", "Other", 3, 0, 3},
    };
    for (const auto& c : cases) {
        IndexRoot r(indexXml(categoryEntry("D", "D.xml", R"(EnableFlag="3" ProductID="Dorvane")") +
                             categoryEntry("M", "M.xml", R"(EnableFlag="3" ProductID="MELLORACONNECTION")") +
                             categoryEntry("C", "C.xml", R"(EnableFlag="3" ProductID="Common")")));
        r.install(c.deployment, c.products);
        CPIStore store;
        ASSERT_EQ(store.loadXmlIndexFile(), 0);
        EXPECT_EQ(store.entry(L"D")->nEnableFlag, c.dorvane) << c.deployment << " " << c.products;
        EXPECT_EQ(store.entry(L"M")->nEnableFlag, c.mellora) << c.deployment << " " << c.products;
        EXPECT_EQ(store.entry(L"C")->nEnableFlag, c.common);
        EXPECT_EQ(store.profileQueries(), 1);
    }
}

TEST(CounterStore, TraceSwitchesOfTheList)
{
    struct Case {
        std::string attrs;
        bool detailed, file;
    } cases[] = {
        {"", true, true},
        {R"(DetailedTrace="FALSE" StandaloneFileTrace="False")", false, false},
        {R"(DetailedTrace="no" StandaloneFileTrace="false")", true, false},
    };
    for (const auto& c : cases) {
        IndexRoot r(indexXml(categoryEntry("A", "A.xml"), c.attrs));
        CPIStore store;
        ASSERT_EQ(store.loadXmlIndexFile(), 0);
        EXPECT_EQ(CPITraceBase::instance().detailedTrace(), c.detailed) << c.attrs;
        EXPECT_EQ(CPITraceBase::instance().standaloneFileTrace(), c.file) << c.attrs;
        EXPECT_EQ(r.file.currentPath().empty(), !c.file) << c.attrs << ": the store's lines in the file";
        CPITraceBase::instance().setStandaloneFileTrace(false);
    }
}

TEST(CounterStore, WriteInitCases)
{
    IndexRoot r(indexXml(categoryEntry("A", "A.xml") + categoryEntry("B", "B.xml")));
    r.category("A.xml", categoryXml("A", classXml(1, 0, "KA", 1)));
    r.category("B.xml", categoryXml("B", classXml(2, 0, "KB", 1)));
    classRegions(r.root, L"A", L"KA");
    classRegions(r.root, L"B", L"KB");
    CPIStore store;
    EXPECT_EQ(store.getNumOfPICategory(), PI_RESULT_STORE_NOT_INIT);
    std::list<std::wstring> names;
    EXPECT_EQ(store.getPIcategoryNames(names), PI_RESULT_STORE_NOT_INIT);
    EXPECT_EQ(store.getPIClassByEnum(1), nullptr);

    EXPECT_EQ(store.writeInit(L"A", nullptr), 0);
    EXPECT_TRUE(store.isInitDone());
    EXPECT_EQ(store.getCurrentActiveCategoryName(), L"A");
    EXPECT_EQ(store.getNumOfActiveCategories(), 1);
    EXPECT_EQ(store.writeInit(L"A", nullptr), 0);
    EXPECT_TRUE(r.trace.has("[CRITIAL INFO]: category A was already loaded, no need to load again!!"));
    EXPECT_EQ(store.getNumOfActiveCategories(), 1);
    EXPECT_EQ(store.writeInit(L"B", nullptr), 0);
    EXPECT_EQ(store.getCurrentActiveCategoryName(), L"A");
    EXPECT_EQ(store.getNumOfActiveCategories(), 2);
    EXPECT_EQ(store.writeInit(L"Z", nullptr), -1);
    EXPECT_TRUE(r.trace.has("Category name [Z] could not be found in XmlIndexFile."));
    EXPECT_EQ(store.getNumOfPICategory(), 2);
    ASSERT_NE(store.getPIClassByEnum(2), nullptr);
    EXPECT_EQ(store.getPIClassByEnum(2)->getClassEnum(), 2u);
    EXPECT_NE(store.getPIClassByDisplayName(L"KA"), nullptr);
    EXPECT_TRUE(store.isCategoryInited("B", true));
    EXPECT_FALSE(store.isCategoryInited("Q", true));
    EXPECT_TRUE(r.trace.has("Category name [Q] is NOT found in loaded XmlIndexFile."));
    EXPECT_EQ(store.destroy(), 0);
    EXPECT_FALSE(store.isInitDone());
    EXPECT_EQ(store.destroy(), -1);
}

TEST(CounterStore, ListWithoutCategoriesFailsEveryWriteInit)
{
    IndexRoot r(indexXml(""));
    CPIStore store;
    EXPECT_EQ(store.writeInit(L"A", nullptr), -1);
    EXPECT_EQ(store.writeInit(L"A", nullptr), -1);
    IndexRoot noList("<?xml version=\"1.0\"?><PIStore/>");
    CPIStore other;
    EXPECT_EQ(other.writeInit(L"A", nullptr), -1);
    EXPECT_FALSE(other.isInitDone());
}

TEST(CounterStore, MissingIndexRaisesItsText)
{
    PrivateRoot root;
    FreshSide side;
    CPIStore store;
    try {
        store.writeInit(L"A", nullptr);
        FAIL() << "no exception";
    } catch (const PIStoreIndexMissing& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Intended Fatal Error, CPIStore::loadXmlIndexFile() failed, please make sure the xml file is there : " +
                      root.file("/usr/local/zq/conf/PIStore.xml"));
    }
    EXPECT_FALSE(store.isInitDone());
}

TEST(CounterStore, EnumCacheEvictsTheOldestInsertedKey)
{
    std::string classes;
    for (int e = 1; e <= 101; ++e) classes += classXml(e, 0, "K" + std::to_string(e), 1);
    IndexRoot r(indexXml(categoryEntry("A", "A.xml")));
    r.category("A.xml", categoryXml("A", classes));
    CPIStore store;
    ASSERT_EQ(store.readInit(), 0);
    for (int e = 1; e <= 100; ++e) ASSERT_NE(store.getPIClassByEnum(e), nullptr) << e;
    EXPECT_NE(store.getPIClassByEnum(1), nullptr);  // a hit does not refresh it
    EXPECT_EQ(store.enumCache().size(), 100u);
    EXPECT_NE(store.getPIClassByEnum(101), nullptr);
    EXPECT_EQ(store.enumCache().size(), 100u);
    EXPECT_EQ(store.enumCache().find(1), nullptr);
    EXPECT_NE(store.enumCache().find(2), nullptr);
    EXPECT_NE(store.enumCache().find(101), nullptr);
    EXPECT_EQ(store.getPIClassByEnum(500), nullptr);
    EXPECT_EQ(store.enumCache().size(), 100u);
}
