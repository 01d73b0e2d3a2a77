/*
 * Builds one counter class without any definition files and lets a test drive it from another
 * process. A ClassSpec holds the choices, and ClassSide turns it into the definition, the crash
 * check and the class, in that order, since each later object takes pointers to the earlier ones.
 * startWriter does this inside a forked Child, whose command lines writerCommands translates into
 * calls on the class. Both sides derive the lock and region names from the same spec, which is how
 * they meet.
 */
#pragma once
// A counter class of a test category, built from a definition the test fills
// itself: the crash check of its category and the class with its counters.

#include <memory>
#include <sstream>
#include <string>

#include "PiTestSupport.h"
#include "serviceability/pi/pbase/AppCrashCheck.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/piwriter/PIClass.h"

namespace pitest {

struct ClassSpec {
    std::wstring category = L"Test Cat";
    std::wstring className = L"K 1";
    unsigned counters = 3;
    unsigned initial = 10;
    unsigned incremental = 5;
    bool singleton = false;
    // Base for the counter ids: with 0 and three counters they are 2, 4 and 6.
    unsigned classId = 0;
    unsigned classEnum = 7;
    bool threadLock = true;
};

// Gives the path without the installation root; ClassSide passes it to the crash check in this
// form.
inline std::string lockName(const std::wstring& category)
{
    return "/dev/shm/Category_" + do_cast(normalizeString(category)) + "_Mutex";
}

inline std::string dataRegion(const ClassSpec& s)
{
    return "/Category_" + do_cast(normalizeString(s.category)) + "_PIClass_" + do_cast(normalizeString(s.className)) +
           "_MDB";
}

struct ClassSide {
    std::unique_ptr<tagCPIClassCtrBlk> def;
    std::unique_ptr<ExAppCrashCheck> crash;
    std::unique_ptr<CPIClass> cls;
    bool crashedLastTime = false;
    // Stays 1 in a reader, which does not call createMMF.
    int created = 1;  // createMMF's result in a writer

    // A writer creates the crash-check file and the class's regions.
    ClassSide(const ClassSpec& s, bool writer)
    {
        def = std::make_unique<tagCPIClassCtrBlk>();
        def->m_nClassEnum = s.classEnum;
        def->m_nClassId = s.classId;
        piCopyWide(def->m_szClassName, 256, s.className.c_str());
        piCopyWide(def->m_szDisplayName, 1024, L"Test class");
        def->m_nNumOfCounters = s.counters;
        // A singleton overrides the spec's sizes: one instance and no growth, whatever initial and
        // incremental say.
        def->m_nNumOfInstanceInitialSize = s.singleton ? 1 : s.initial;
        def->m_nNumOfInstanceIncrementalSize = s.singleton ? 0 : s.incremental;
        def->m_bSingleton = s.singleton;
        def->m_bThreadLock = s.threadLock;
        crash = std::make_unique<ExAppCrashCheck>(lockName(s.category), writer);
        {
            // The mutex is held just for the crash check and released before the class is built.
            std::lock_guard<std::recursive_mutex> lock(crash->mutex());
            crashedLastTime = writer ? crash->WriterSideCheck_WriterCrash() : crash->ReaderSideCheck_WriterCrash(true, true);
        }
        cls = std::make_unique<CPIClass>(nullptr, s.category, def.get(), crash.get());
        for (unsigned i = 0; i < s.counters; ++i) {
            // The class receives the raw pointer through addPICounterDef; nothing here deletes it.
            auto* c = new _tagCPICounterDef;
            c->m_nCounterId = s.classId + 2 * (i + 1);
            piCopyWide(c->m_szCounterName, 256, (L"c" + std::to_wstring(i)).c_str());
            piCopyWide(c->m_szDisplayName, 1024, (L"Counter " + std::to_wstring(i)).c_str());
            piCopyWide(c->m_szDisplayHelp, 1024, (L"Help " + std::to_wstring(i)).c_str());
            cls->addPICounterDef(c);
        }
        // Comes after the loop so that the class knows all its counters when the regions are
        // created.
        if (writer) created = cls->createMMF();
    }
    ~ClassSide()
    {
        // The class goes first because it was given a pointer to the crash check; def, a member,
        // outlives both.
        cls.reset();
        crash.reset();
    }
};

// The commands a writer child serves over its class.
inline Child::Handler writerCommands(std::shared_ptr<ClassSide> side, std::shared_ptr<RecordingTrace> trace)
{
    // The captured shared pointers keep the class and the trace alive as long as the handler. When
    // Child drops the handler on "quit", the ClassSide destructor runs in the child; after kill9
    // it does not.
    return [side, trace](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string op;
        in >> op;
        CPIClass& c = *side->cls;
        unsigned a = 0, b = 0, v = 0;
        if (op == "create") {
            std::string name;
            in >> a >> name;
            return std::to_string(c.createInstance(a, widen(name).c_str()));
        }
        if (op == "delete") {
            in >> a;
            return std::to_string(c.deleteInstance(a));
        }
        if (op == "inc" || op == "set" || op == "dec") {
            in >> a >> b >> v;
            int r = op == "inc" ? c.incValue(a, b, v, true) : op == "set" ? c.setValue(a, b, v, true) : c.decValue(a, b, v, true);
            return std::to_string(r);
        }
        if (op == "clearall") return std::to_string(c.clearAll(false));
        if (op == "createmmf") return std::to_string(c.createMMF());
        if (op == "self") {
            // Only the return value is sent back; the pid filled in by the call is dropped.
            int pid = 0;
            return std::to_string(side->crash->isWriterRunning(pid));
        }
        if (op == "crashed") return side->crashedLastTime ? "1" : "0";
        if (op == "traced") {
            std::string rest;
            std::getline(in, rest);
            // The rest of the line begins with the separating space, which is cut off: "traced a
            // b" searches for "a b".
            return trace->has(rest.substr(1)) ? "1" : "0";
        }
        // An unknown command still gets a reply, so the asking side need not wait for its timeout.
        return "?";
    };
}

// A writer child: its own registry entry, crash check and class.
inline std::unique_ptr<Child> startWriter(const ClassSpec& spec)
{
    return std::make_unique<Child>([spec]() -> Child::Handler {
        auto trace = std::make_shared<RecordingTrace>();
        // The fork copied the parent's registry, so it is emptied here; the parent's own stays as
        // it was.
        CPITraceBase::instance().RemoveAllITraceObjs();
        // Registered before the ClassSide is built, so that lines traced during construction can
        // be recorded too.
        CPITraceBase::instance().AddITraceObjWithAsssociatedName(spec.category, trace.get(), true);
        auto side = std::make_shared<ClassSide>(spec, true);
        return writerCommands(side, trace);
    });
}

}  // namespace pitest
