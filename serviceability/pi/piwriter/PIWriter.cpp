/*
 * Carries a counter update from application code to one CPIClass of the writer store. statsInit
 * has to come first: it registers the trace object under the category name and makes the store
 * load that category. After that the plain forms work on the store's current active category,
 * while the Ext forms look the category up by name and hold its registry mutex during the call.
 * Both kinds meet in the Impl_ functions, which note a heartbeat, find the class by enum and, for
 * counter changes, translate the counter id to an index. Errors are traced and returned as a
 * nonzero code, and the update and clear calls also turn exceptions from that work into -1.
 */
#include "serviceability/pi/piwriter/PIWriter.h"

#include <mutex>
#include <string>

#include "platform/DebugLog.h"
#include "serviceability/pi/pbase/AppCrashCheck.h"
#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/pbase/PITrace.h"
#include "serviceability/pi/piwriter/PICategory.h"
#include "serviceability/pi/piwriter/PIClass.h"
#include "serviceability/pi/piwriter/PIStore.h"

namespace {

std::recursive_mutex& initMutex()
{
    // Allocated once and never deleted, so the mutex still exists if statsInit is called while
    // static objects are being destroyed. The language makes the first initialisation thread safe,
    // so two threads arriving together get the same mutex.
    static std::recursive_mutex* g_PIStoreInitMutex = new std::recursive_mutex;
    return *g_PIStoreInitMutex;
}

const wchar_t* actionName(int action)
{
    switch (action) {
    case CREATE_INSTANCE: return L"CREATE_INSTANCE";
    case DELETE_INSTANCE: return L"DELETE_INSTANCE";
    case INCREMENT: return L"INCREMENT";
    case DECREMENT: return L"DECREMENT";
    case SET_VALUE: return L"SET_VALUE";
    case CLEAR: return L"CLEAR";
    default: return L"UNKNOWN_ACTION";
    }
}

// The numbers 2 to 5 match those of StatAction, but 0 and 1, which create and delete instances in
// the single form, have no bulk counterpart. An entry carrying them is shown as UNKNOWN_ACTION.
const wchar_t* bulkActionName(int action)
{
    switch (action) {
    case BULK_INCREMENT: return L"BULK_INCREMENT";
    case BULK_DECREMENT: return L"BULK_DECREMENT";
    case BULK_SET_VALUE: return L"BULK_SET_VALUE";
    case BULK_CLEAR: return L"BULK_CLEAR";
    default: return L"UNKNOWN_ACTION";
    }
}

// Replaces a null text by the word null, because a %ls argument must point to a string. The result
// is a temporary, so its c_str() is valid only inside the expression that made it.
std::wstring shown(const char* text) { return text != nullptr ? widen(text) : std::wstring(L"null"); }

// Decides whether a category may be written. The null test must stay first because the later tests
// call through the pointer; the name is passed separately so that a missing category can still be
// named in the trace.
bool checkWritingCategoryImpl_(CPICategory* category, const std::wstring& name)
{
    if (category == nullptr) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"::checkWritingCategoryImpl_() FATAL, not active category (%ls), this process is not a updater",
                 name.c_str());
        return false;
    }
    if (!category->isInitDone()) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"::checkWritingCategoryImpl_() Fatal error,category(%ls) is not  initialized",
                 name.c_str());
        return false;
    }
    if (!category->isWriteEnabled()) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"::checkWritingCategoryImpl_() Fatal error,category(%ls) is configured update",
                 name.c_str());
        return false;
    }
    return true;
}

// Finds the category for the plain forms, which is the store's current active one. A store that is
// not initialised is refused before its category is asked for, so the trace tells a missing
// statsInit apart from a category that cannot be written.
CPICategory* checkWritingCategory()
{
    CPIStore* store = CPISTOREBase::instance().writer();
    if (store == nullptr || !store->isInitDone()) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "::checkWritingCategory() Fatal error,statsInit is not called or initialization failed");
        return nullptr;
    }
    CPICategory* category = store->getCurrentActiveCategory();
    return checkWritingCategoryImpl_(category, store->getCurrentActiveCategoryName()) ? category : nullptr;
}

// Looks the name up among the writer store's categories instead of taking the active one, so an
// Ext call can write to a category other than the one the plain forms use. A name without a
// category comes back as null and is refused by the shared check.
CPICategory* checkWritingCategoryExt(const std::wstring& name)
{
    CPIStore* store = CPISTOREBase::instance().writer();
    if (store == nullptr || !store->isInitDone()) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"::checkWritingCategoryExt(%ls) Fatal error,statsInit is not called or initialization failed",
                 name.c_str());
        return nullptr;
    }
    CPICategory* category = store->getPICategory(name);
    return checkWritingCategoryImpl_(category, name) ? category : nullptr;
}

void heartBeat(CPICategory* category)
{
    // A category may have no crash check, and one that is not on the writer side gets no heartbeat
    // from here. Callers must pass a category that is not null.
    if (ExAppCrashCheck* check = category->crashCheck(); check != nullptr && check->isWriter()) check->addHeartBeat();
}

// Applies one action to one class. An unknown class enum gives 1, a bad counter id or an empty
// instance name gives -1, and otherwise the result is normally that of the class method.
int statsUpdateImpl_(CPICategory* category, int statObject_, unsigned statInstance_, unsigned statVariable_,
                     StatAction statAction_, const char* string_, unsigned value_)
{
    // The heartbeat comes before the arguments are checked, so a call with a wrong enum or counter
    // id still shows that the writer is alive.
    heartBeat(category);
    CPIClass* cls = category->getPIClassByEnum(statObject_);
    if (cls == nullptr) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"::statsUpdateImpl_(%ls) FATAL, Caller's error,inappropriate enum,unknown PIClass(Enum=%d)",
                 category->name().c_str(), statObject_);
        return 1;
    }
    // Callers pass a counter id, such as 2, 4 or 6, while the class methods take an index.
    // Creating and deleting concern a whole instance, so these two actions pass with an id that
    // matches no counter; PlexorCounterWriter::statsClearAll, for example, creates with id 0.
    const int index = cls->getCounterIndexFromCounterId(statVariable_);
    if ((index < 0 || index >= static_cast<int>(cls->getNumOfCounters())) && statAction_ != CREATE_INSTANCE &&
        statAction_ != DELETE_INSTANCE) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"::statsUpdateImpl_(%ls) FATAL, Caller's error,inappropriate statVariable_ = %d  out range of PIClass(Enum=%d)",
                 category->name().c_str(), static_cast<int>(statVariable_), statObject_);
        return -1;
    }
    // For CREATE_INSTANCE and DELETE_INSTANCE the index may be out of range here, and -1 would
    // become the largest unsigned value. Those two cases must therefore not use counter.
    const auto counter = static_cast<unsigned>(index);
    switch (statAction_) {
    case CREATE_INSTANCE: {
        if (string_ == nullptr || *string_ == '\0') {
            PI_TRACE(PI_TRACE_LEVEL_ERROR,
                     L"::statsUpdateImpl_(%ls) ERROR, Caller's fault, caller try to call CREATE_INSTANCE with a NULL or empty instance name. PIClass(Enum=%d) with index(%d)",
                     category->name().c_str(), statObject_, static_cast<int>(statInstance_));
            return -1;
        }
        const std::wstring name = widen(string_);
        // A second create on a singleton returns 0 and leaves the existing instance and its name
        // as they are. Callers may thus repeat the create without having to handle an error.
        if (cls->isSingleton() && cls->getNumOfInstances(false) > 0) {
            PI_TRACE(PI_TRACE_LEVEL_ERROR,
                     L"::statsUpdateImpl_(%ls) WARNING, Caller's fault, caller try to call CREATE_INSTANCE for a singleton twice, the action is ignored . PIClass(Enum=%d) with name(%ls)",
                     category->name().c_str(), statObject_, name.c_str());
            return 0;
        }
        return cls->createInstance(statInstance_, name.c_str());
    }
    case DELETE_INSTANCE: return cls->deleteInstance(statInstance_);
    // The single updates pass true as the last argument. The bulk path passes false and holds the
    // class's write mutex itself around the whole batch.
    case INCREMENT: return cls->incValue(statInstance_, counter, value_, true);
    case DECREMENT: return cls->decValue(statInstance_, counter, value_, true);
    case SET_VALUE: return cls->setValue(statInstance_, counter, value_, true);
    case CLEAR: return cls->clearValue(statInstance_, counter, true);
    default: return 0;
    }
}

// Applies up to 100 entries to one instance of one class. Entries are handled in order and a bad
// one does not stop the rest: with three entries of which the second has an unknown counter id,
// the first and third are still applied. The return value is the one left by the last entry, and
// entries with a bad id or action are traced with their position.
int BulkStatsUpdateImpl_(CPICategory* category, int statObject_, unsigned statInstance_,
                         ArrayBase<_StatData, 100>& data, int count)
{
    heartBeat(category);
    CPIClass* cls = category->getPIClassByEnum(statObject_);
    if (cls == nullptr) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"::BulkStatsUpdateImpl_(%ls) FATAL, Caller's error,inappropriate enum,unknown PIClass(Enum=%d)",
                 category->name().c_str(), statObject_);
        return 1;
    }
    // A count outside 0..100 would run past the caller's entries.
    if (count < 0 || count > kMaxBulkStats || (count > 0 && data.arr == nullptr)) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"::BulkStatsUpdateImpl_(%ls) FATAL, Caller's error,inappropriate numOfElementsFilled_ = %d, PIClass(Enum=%d)",
                 category->name().c_str(), count, statObject_);
        return -1;
    }
    // Held across the loop, so another thread that takes this mutex cannot get in between two
    // entries of the batch. It belongs to the class, so batches for other classes are not held up
    // by it.
    std::lock_guard<std::recursive_mutex> lock(cls->writeMutex());
    // An empty batch is a success, and the checks above accept a null array for it. The class enum
    // has already been checked, so an unknown class still gives 1 even with no entries.
    if (count == 0) return 0;
    // Read once, so a batch is traced either for all its entries or for none, even if the setting
    // changes meanwhile.
    const bool fileTrace = CPITraceBase::instance().standaloneFileTrace();
    int result = 0;
    for (int i = 0; i < count; ++i) {
        // The operator asserts an index below 100, which the count check above has already
        // ensured.
        const _StatData& entry = data[i];
        if (fileTrace)
            PI_TRACE(PI_TRACE_LEVEL_ERROR,
                     L"::BulkStatsUpdateImpl_[%d](%ls) parameters: category(%ls), statObject_(%d) statInstance_(%d) statVariable_(%d) statAction_(%d)  value_(%d)",
                     i, bulkActionName(entry.statAction_), category->name().c_str(), statObject_,
                     static_cast<int>(statInstance_), static_cast<int>(entry.statVariable_),
                     static_cast<int>(entry.statAction_), static_cast<int>(entry.value_));
        const int index = cls->getCounterIndexFromCounterId(entry.statVariable_);
        if (index < 0 || index >= static_cast<int>(cls->getNumOfCounters())) {
            PI_TRACE(PI_TRACE_LEVEL_ERROR,
                     L"::BulkStatsUpdateImpl_[%ld]() FATAL, Caller's error,inappropriate statVariable_ = %d  out range of PIClass(Enum=%d) statInstance_(%d) category(%ls)",
                     static_cast<long>(i), static_cast<int>(entry.statVariable_), statObject_,
                     static_cast<int>(statInstance_), category->name().c_str());
            result = -1;
            // The entry is skipped before its action is looked at, so one with both a bad id and a
            // bad action is traced for the id alone.
            continue;
        }
        const auto counter = static_cast<unsigned>(index);
        // The switch works on a plain int because the caller fills in the entries and may have
        // stored a number outside the enum; such a value ends in the default case.
        switch (static_cast<int>(entry.statAction_)) {
        case BULK_INCREMENT: result = cls->incValue(statInstance_, counter, entry.value_, false); break;
        case BULK_DECREMENT: result = cls->decValue(statInstance_, counter, entry.value_, false); break;
        case BULK_SET_VALUE: result = cls->setValue(statInstance_, counter, entry.value_, false); break;
        case BULK_CLEAR: result = cls->clearValue(statInstance_, counter, false); break;
        default:
            PI_TRACE(PI_TRACE_LEVEL_ERROR,
                     L"::BulkStatsUpdateImpl_[%d]() FATAL, Caller's error,inappropriate statAction_ = %d ,  PIClass(Enum=%d) statInstance_(%d) category (%ls)",
                     i, static_cast<int>(entry.statAction_), statObject_, static_cast<int>(statInstance_),
                     category->name().c_str());
            result = -1;
        }
    }
    return result;
}

// Clears the category class by class, from a list of its class enums taken beforehand. A class
// that can no longer be found is traced and skipped, and the result is still 0.
int statsClearAllImpl_(CPICategory* category)
{
    heartBeat(category);
    std::list<tagPIClassNameId> classes;
    category->getPIClassSet(classes);
    for (const auto& entry : classes) {
        const int classEnum = static_cast<int>(entry.classEnum);
        CPIClass* cls = category->getPIClassByEnum(classEnum);
        if (cls == nullptr) {
            PI_TRACE(PI_TRACE_LEVEL_ERROR, L"::statsClearAllImpl_(%ls) Fatal error, couldn't getPIClassByEnum enum =%d",
                     category->name().c_str(), classEnum);
            continue;
        }
        cls->clearAll(false);
    }
    return 0;
}

// The registry mutex of a category a statsInit registered, or null.
std::recursive_mutex* registryMutex(const std::wstring& name)
{
    std::recursive_mutex* mutex = nullptr;
    CPITraceBase::instance().GetITraceObjMutexWithAsssociatedName(name, mutex);
    return mutex;
}

// The shared steps of the Ext forms: the registry mutex of the name held for
// the call, the calling thread bound to the name, the category checked; then
// body(category). op names the form in the trace texts.
template <typename Body>
int onNamedCategory(const std::wstring& name, const char* op, Body body)
{
    // Null means that the name is not registered, which is the case before statsInit and after a
    // statsInit that failed in writeInit, since that removes the name again.
    std::recursive_mutex* mutex = registryMutex(name);
    if (mutex == nullptr) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"::%s() Fatal error, can not get Category(%ls) trace mutex, Did you even call statsInit()??", op,
                 name.c_str());
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(*mutex);
    // The binding is changed while the registry mutex is held. Undoing it is left to the body:
    // those of statsUpdateExt and statsClearAllExt call UpdateITraceObjWithNullTid when their work
    // is done.
    CPITraceBase::instance().UpdateITraceObjWithCurrentTid(name);
    CPICategory* target = checkWritingCategoryExt(name);
    if (target == nullptr) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"::%s() Fatal error, can not get Category(%ls) pointer.", op, name.c_str());
        return -1;
    }
    // The body runs with the mutex still held, so whatever it calls on this thread may take the
    // same mutex again; it is recursive.
    return body(target);
}

}  // namespace

// Binds the process to a category, one caller at a time. Exceptions are not caught here, unlike in
// the update calls, so a caller has to be ready for them, as PlexorCounterWriter is.
int statsInit(ITrace* trace, const char* category, bool managedDestroy)
{
    if (category == nullptr) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "::statsInit() Fatal error, initialization failed with NULL Category name");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> lock(initMutex());
    CPIStore* store = CPISTOREBase::instance().writer();
    // The writer store has one such flag for all its categories, so the value of the latest
    // statsInit counts. statsDestroy reads it to decide whether it may act.
    store->setManagedDestroy(managedDestroy);
    const std::wstring name = widen(category);
    CPITraceBase& registry = CPITraceBase::instance();
    // The trace object is registered before writeInit, so the name is already known to the
    // registry while the category is being loaded. If writeInit fails, the entry is taken out
    // again and the Ext forms find no mutex for the name.
    registry.AddITraceObjWithAsssociatedName(name, trace, true);
    if (store->writeInit(name, trace) != 0) {
        registry.RemoveITraceObjWithAsssociatedName(name);
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"::statsInit() Fatal error, initialization failed with Category: %ls", name.c_str());
        return -1;
    }
    int tid = 0;
    registry.GetITraceObjTidWithAsssociatedName(name, tid);
    PI_TRACE(PI_TRACE_LEVEL_ERROR, L"[SIGNIFICANT INFO]Add ITraceObj for Category Name: %ls, tid:%ul", name.c_str(), tid);
    // A successful writeInit is not enough: without an active category the plain forms would have
    // nothing to write to, so that case returns -1.
    if (CPICategory* active = store->getCurrentActiveCategory()) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "[SIGNIFICANT]::statsInit() enable_flag=%d", active->getEnableFlag());
        return 0;
    }
    return -1;
}

// The single update on the active category. It takes no registry mutex and does not change the
// thread's binding, which is what sets it apart from statsUpdateExt.
int statsUpdate(int statObject_, unsigned statInstance_, unsigned statVariable_, StatAction statAction_,
                const char* string_, unsigned value_)
{
    try {
        if (CPITraceBase::instance().standaloneFileTrace())
            PI_TRACE(PI_TRACE_LEVEL_ERROR,
                     L"::statsUpdate(%ls) parameters: statObject_(%d) statInstance_(%d) statVariable_(%d) statAction_(%d) string_(%ls) value_(%d)",
                     actionName(statAction_), statObject_, static_cast<int>(statInstance_),
                     static_cast<int>(statVariable_), static_cast<int>(statAction_), shown(string_).c_str(),
                     static_cast<int>(value_));
        CPICategory* category = checkWritingCategory();
        if (category == nullptr) {
            PI_TRACE(PI_TRACE_LEVEL_ERROR, "::statsUpdate() Fatal error, can not get default category pointer.");
            return -1;
        }
        return statsUpdateImpl_(category, statObject_, statInstance_, statVariable_, statAction_, string_, value_);
    } catch (...) {
        // Catching everything keeps a failure in the counters from unwinding into the code that is
        // being counted. The parameters are traced as well, since the detailed trace above is
        // normally off.
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "::statsUpdate() Fatal error, there is exception, last error code: %d",
                 get_last_errorno());
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"::statsUpdate() parameters: statObject_(%d) statInstance_(%d) statVariable_(%d) statAction_(%d) string_(%ls) value_(%d)",
                 statObject_, static_cast<int>(statInstance_), static_cast<int>(statVariable_),
                 static_cast<int>(statAction_), shown(string_).c_str(), static_cast<int>(value_));
        return -1;
    }
}

int statsUpdate(unsigned statInstance_, unsigned statVariable_, StatAction statAction_, const char* string_,
                unsigned value_)
{
    // Without a class the update goes to class enum 1, so a category used through this form must
    // keep its main class under that number.
    return statsUpdate(1, statInstance_, statVariable_, statAction_, string_, value_);
}

int statsUpdateExt(const char* category, int statObject_, unsigned statInstance_, unsigned statVariable_,
                   StatAction statAction_, const char* string_, unsigned value_)
{
    // Tested before widen, which needs a real string. The wide name is made outside the try block
    // because the handler below prints it.
    if (category == nullptr) return -1;
    const std::wstring name = widen(category);
    try {
        return onNamedCategory(name, "statsUpdateExt", [&](CPICategory* target) {
            if (CPITraceBase::instance().standaloneFileTrace())
                PI_TRACE(PI_TRACE_LEVEL_ERROR,
                         L"::statsUpdateExt(%ls) parameters: category(%ls), statObject_(%d) statInstance_(%d) statVariable_(%d) statAction_(%d) string_(%ls) value_(%d)",
                         actionName(statAction_), name.c_str(), statObject_, static_cast<int>(statInstance_),
                         static_cast<int>(statVariable_), static_cast<int>(statAction_), shown(string_).c_str(),
                         static_cast<int>(value_));
            // The result is kept in a variable so that the thread can be released from the name
            // afterwards, while onNamedCategory still holds the registry mutex.
            const int result =
                statsUpdateImpl_(target, statObject_, statInstance_, statVariable_, statAction_, string_, value_);
            CPITraceBase::instance().UpdateITraceObjWithNullTid(name);
            return result;
        });
    } catch (...) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "::statsUpdateExt() Fatal error, there is exception, last error code: %d",
                 get_last_errorno());
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"::statsUpdateExt() parameters: category(%ls), statObject_(%d) statInstance_(%d) statVariable_(%d) statAction_(%d) string_(%ls) value_(%d)",
                 name.c_str(), statObject_, static_cast<int>(statInstance_), static_cast<int>(statVariable_),
                 static_cast<int>(statAction_), shown(string_).c_str(), static_cast<int>(value_));
        return -1;
    }
}

int statsUpdateExt(const char* category, unsigned statInstance_, unsigned statVariable_, StatAction statAction_,
                   const char* string_, unsigned value_)
{
    // Class enum 1 is the default here too, but within the named category.
    return statsUpdateExt(category, 1, statInstance_, statVariable_, statAction_, string_, value_);
}

int BulkStatsUpdate(int statObject_, unsigned statInstance_, ArrayBase<_StatData, 100>& data, int numOfElementsFilled_)
{
    try {
        CPICategory* category = checkWritingCategory();
        if (category == nullptr) {
            PI_TRACE(PI_TRACE_LEVEL_ERROR, "::BulkStatsUpdate() Fatal error, can not get default category pointer.");
            return -1;
        }
        return BulkStatsUpdateImpl_(category, statObject_, statInstance_, data, numOfElementsFilled_);
    } catch (...) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "::BulkStatsUpdate() Fatal error, there is exception, last error code: %d",
                 get_last_errorno());
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "::BulkStatsUpdate() parameters: statObject_(%d) statInstance_(%d) numOfElementsFilled_(%d)",
                 statObject_, static_cast<int>(statInstance_), numOfElementsFilled_);
        return -1;
    }
}

int BulkStatsUpdateExt(const char* category, int statObject_, unsigned statInstance_, ArrayBase<_StatData, 100>& data,
                       int numOfElementsFilled_)
{
    if (category == nullptr) return -1;
    const std::wstring name = widen(category);
    try {
        // The thread stays bound to the name afterwards.
        return onNamedCategory(name, "BulkStatsUpdateExt", [&](CPICategory* target) {
            return BulkStatsUpdateImpl_(target, statObject_, statInstance_, data, numOfElementsFilled_);
        });
    } catch (...) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "::BulkStatsUpdateExt() Fatal error, there is exception, last error code: %d",
                 get_last_errorno());
        PI_TRACE(PI_TRACE_LEVEL_ERROR,
                 L"::BulkStatsUpdateExt() parameters: category(%ls), statObject_(%d)  statInstance_(%d) numOfElementsFilled_(%d)",
                 name.c_str(), statObject_, static_cast<int>(statInstance_), numOfElementsFilled_);
        return -1;
    }
}

int statsClearAll()
{
    CPITraceScope scope(L"statsClearAll()");
    try {
        CPICategory* category = checkWritingCategory();
        if (category == nullptr) {
            PI_TRACE(PI_TRACE_LEVEL_ERROR, "::statsClearAll() Fatal error, can not get default category pointer.");
            return -1;
        }
        return statsClearAllImpl_(category);
    } catch (...) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "::statsClearAll() Fatal error, there is exception, last error code: %d",
                 get_last_errorno());
        return -1;
    }
}

int statsClearAllExt(const char* category)
{
    CPITraceScope scope(L"statsClearAllExt()");
    if (category == nullptr) return -1;
    const std::wstring name = widen(category);
    try {
        return onNamedCategory(name, "statsClearAllExt", [&](CPICategory* target) {
            const int result = statsClearAllImpl_(target);
            CPITraceBase::instance().UpdateITraceObjWithNullTid(name);
            return result;
        });
    } catch (...) {
        PI_TRACE(PI_TRACE_LEVEL_ERROR, "::statsClearAllExt() Fatal error, there is exception, last error code: %d",
                 get_last_errorno());
        PI_TRACE(PI_TRACE_LEVEL_ERROR, L"::statsClearAllExt() parameters: category(%ls)", name.c_str());
        return -1;
    }
}

int statsDestroy()
{
    CPIStore* store = CPISTOREBase::instance().writer();
    // Refuses unless the latest statsInit asked for managed destruction, so other callers get -1
    // and the store stays as it is.
    if (store == nullptr || !store->managedDestroy()) return -1;
    store->destroy();
    return 0;
}
