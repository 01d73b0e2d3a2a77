/*
 * Gathers delivery, copy, dump and marshalling figures by signal and prints them as a table or
 * csv. When the environment asks for it, a thread allocates the tables, starts collecting and then
 * serves a console menu until it quits or its input ends. The add methods index the tables by
 * signal id and drop a figure while collecting is off or when the id is beyond the tables. Each
 * table has its own mutex, so adding to one does not hold up another; dumping, erasing and freeing
 * take all four.
 */
#include "Sdl/runtime/SdlStats.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlStateMachine.h"

struct SdlStatsCollector::Tables {
    // Atomic because the add methods test it before they lock; zero means there are no tables, so
    // it turns every id away.
    std::atomic<uint32_t> size{0};
    // Counts delivery records, one for each signal, process and state met, not deliveries. Guarded
    // by deliveryMutex.
    uint32_t added = 0;
    SdlStats** delivery = nullptr;
    CreateCopyStats** createCopy = nullptr;
    DumpDataStats** dumpData = nullptr;
    MarshallingStats** marshalling = nullptr;
    SdlPerfTimer period;
    SdlMutex deliveryMutex;
    SdlMutex createCopyMutex;
    SdlMutex dumpDataMutex;
    SdlMutex marshallingMutex;
};

SdlStatsCollector::Tables& SdlStatsCollector::tables()
{
    static Tables t;
    return t;
}

namespace {
// All four tables, always in this order.
template <class Tables>
class AllStatsLocks {
public:
    explicit AllStatsLocks(Tables& t) : mT(t)
    {
        // With one fixed order, two threads that each want all four cannot end up waiting for each
        // other.
        mT.deliveryMutex.lock();
        mT.createCopyMutex.lock();
        mT.dumpDataMutex.lock();
        mT.marshallingMutex.lock();
    }
    ~AllStatsLocks()
    {
        mT.marshallingMutex.unlock();
        mT.dumpDataMutex.unlock();
        mT.createCopyMutex.unlock();
        mT.deliveryMutex.unlock();
    }

private:
    Tables& mT;
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// A null name becomes empty. Cutting to 19 characters leaves at least one blank in the 20-wide
// column.
std::string cut(const char* name)
{
    std::string s = name ? name : "";
    if (SdlStatsCollector::switches().enforceFieldSize && s.size() > 19) s.resize(19);
    return s;
}

// A null name counts as not SDL-level, so the filter keeps its rows.
bool isSdlLevel(const char* name)
{
    return name && (std::strncmp(name, "Sdl", 3) == 0 || std::strcmp(name, "Start") == 0);
}

const char* yn(bool b) { return b ? "Y" : "N"; }
const char* doNot(bool b) { return b ? "Do Not " : ""; }

// The extra columns: which are on, their heads and their per-signal values.
struct ExtraColumn {
    // A pointer to the switch member, read at each print, so a change in the menu shows in the
    // next dump.
    std::atomic<bool> SdlStatsSwitches::*enabled;
    int table;   // 0 create-copy, 1 dump-data, 2 marshalling
    const char* tableHead;
    const char* csvHead;
    double scale;   // seconds to milliseconds, or bytes as they are
    // Head, value and NA must each fill 12 characters in the table, the width rule() adds for a
    // column.
    const char* tableFormat;
    const char* csvFormat;
};

const ExtraColumn kExtraColumns[] = {
    {&SdlStatsSwitches::createCopy, 0, "| CreateCopy",
     ",CreateCopy", 1000.0, "| %10.3f", ",%0.3f"},
    {&SdlStatsSwitches::dumpData, 1, "|   DumpData", ",DumpData",
     1000.0, "| %10.3f", ",%0.3f"},
    {&SdlStatsSwitches::marshalling, 2, "|   Marshall",
     ",Marshall", 1.0, "| %10.0f", ",%0.0f"},
};

bool shown(const ExtraColumn& c) { return SdlStatsCollector::switches().*c.enabled; }

// Prints the signal's average, or NA where nothing was recorded. With a total of 0.006 seconds
// over 3 copies and a scale of 1000, it prints 2.000. The id must be below the table size, and the
// caller holds the locks.
void extraValues(FILE* out, SdlStatsSum** const tables[3], unsigned signalId, bool csv)
{
    for (const ExtraColumn& c : kExtraColumns) {
        if (!shown(c)) continue;
        SdlStatsSum** table = tables[c.table];
        SdlStatsSum* s = table ? table[signalId] : nullptr;
        if (s && s->count > 0)
            std::fprintf(out, csv ? c.csvFormat : c.tableFormat, s->total / s->count * c.scale);
        else
            std::fputs(csv ? ",NA" : "|         NA", out);
    }
}

void rule(FILE* out)
{
    // The width of the fixed columns: three names at 22, the count at 8, three times at 12 and the
    // last at 10. Two extra columns make it 144.
    int n = 120;
    for (const ExtraColumn& c : kExtraColumns)
        if (shown(c)) n += 12;
    for (int i = 0; i < n; ++i) std::fputc('-', out);
    std::fputc('\n', out);
}
}  // namespace

double SdlStatsCollector::now()
{
    timeval t;
    ::gettimeofday(&t, nullptr);
    return seconds(t);
}

// Only the exact value 1 turns the collector on. True means that the thread was created; its
// tables may still fail to allocate.
bool SdlStatsCollector::startStatsThread()
{
    const char* env = std::getenv("SDL_COLLECT_STATS");
    if (!env || std::strcmp(env, "1") != 0) return false;
    // Set before the thread exists, because the thread clears it when allocation fails and a later
    // set here would undo that.
    sSwitches.enabled = true;
    if (SdlOS::create(statsThread, nullptr) != 0) {
        std::printf("Unable to start SDL Debugging Tools...\n");
        sSwitches.enabled = false;
        return false;
    }
    return true;
}

namespace {
// Frees the pointer arrays but not the records they point to, so eraseStats has to run first once
// records exist.
template <class Tables>
void deleteTables(Tables& t)
{
    delete[] t.delivery;
    delete[] t.createCopy;
    delete[] t.dumpData;
    delete[] t.marshalling;
    t.delivery = nullptr;
    t.createCopy = t.dumpData = t.marshalling = nullptr;
}
}  // namespace

// The highest id decides the size, as ids index the arrays directly: with 41 the highest, size is
// 43. A signal type registered later with an id beyond that is not recorded.
bool SdlStatsCollector::allocateTables()
{
    std::vector<const SdlSignalType*> types;
    SdlSignalType::getSdlSignalTypes(types);
    uint32_t next = 0;
    for (const SdlSignalType* t : types)
        if (t->id >= next) next = t->id + 1;
    const uint32_t size = next + 1;
    Tables& t = tables();
    AllStatsLocks all(t);
    t.delivery = new (std::nothrow) SdlStats*[size]();
    t.createCopy = new (std::nothrow) CreateCopyStats*[size]();
    t.dumpData = new (std::nothrow) DumpDataStats*[size]();
    t.marshalling = new (std::nothrow) MarshallingStats*[size]();
    // The arrays start out filled with nulls, so dropping those that were allocated loses no
    // record.
    if (!t.delivery || !t.createCopy || !t.dumpData || !t.marshalling) {
        deleteTables(t);
        return false;
    }
    // Set last: until then the add methods turn back at their size test and do not meet a
    // half-made set of tables.
    t.size = size;
    return true;
}

// Erasing comes first, since it walks the arrays up to size and takes the locks itself.
void SdlStatsCollector::freeTables()
{
    eraseStats();
    Tables& t = tables();
    AllStatsLocks all(t);
    // An add that passed its first test may be waiting for a mutex; its second size test now turns
    // it away from the deleted arrays.
    t.size = 0;
    deleteTables(t);
}

// The start is stamped before the switch goes on, so no record is older than the period.
void SdlStatsCollector::startCollecting()
{
    ::gettimeofday(&tables().period.start, nullptr);
    sSwitches.collect = true;
}

uint32_t SdlStatsCollector::recordsSize() { return tables().size; }

uint32_t SdlStatsCollector::recordsAdded()
{
    Tables& t = tables();
    SdlMutexGuard g(t.deliveryMutex);
    return t.added;
}

// Copies the first record of the signal's list, that of the process and state met first; records
// of other pairs are left out. On false, row is unchanged.
bool SdlStatsCollector::deliveryRow(unsigned signalId, SdlStats& row)
{
    Tables& t = tables();
    SdlMutexGuard g(t.deliveryMutex);
    if (!t.delivery || signalId >= t.size || !t.delivery[signalId]) return false;
    row = *t.delivery[signalId];
    return true;
}

// There is one record per signal here, so the copy holds the signal's whole figures.
bool SdlStatsCollector::createCopyRow(unsigned signalId, SdlStatsSum& row)
{
    Tables& t = tables();
    SdlMutexGuard g(t.createCopyMutex);
    if (!t.createCopy || signalId >= t.size || !t.createCopy[signalId]) return false;
    row = *t.createCopy[signalId];
    return true;
}

// Keeps a list per signal with one record for each process and state. Times of 0.002 and 0.004 for
// the same pair give count 2, total 0.006, low 0.002 and high 0.004.
void SdlStatsCollector::addStats(unsigned signalId, unsigned processNumber, unsigned stateId, double seconds)
{
    Tables& t = tables();
    // Tested without the lock, so a delivery costs little while collecting is off; the size is
    // tested again under the lock because the tables may be freed in between.
    if (!sSwitches.collect || signalId >= t.size) return;
    SdlMutexGuard g(t.deliveryMutex);
    if (!t.delivery || signalId >= t.size) return;
    SdlStats* last = nullptr;
    for (SdlStats* s = t.delivery[signalId]; s; s = s->next) {
        if (s->processNumber == processNumber && s->stateId == stateId) {
            ++s->count;
            s->total += seconds;
            if (seconds < s->low) s->low = seconds;
            if (seconds > s->high) s->high = seconds;
            return;
        }
        last = s;
    }
    // No record matched, so last is the tail of the list, or null when the list is empty.
    SdlStats* s = new (std::nothrow) SdlStats();
    if (!s) {
        std::printf("Unable to allocate memory. Disabling Stats Collection.\n");
        // Stops further collecting; the records made so far stay and can still be dumped.
        sSwitches.collect = false;
        return;
    }
    s->processNumber = processNumber;
    s->stateId = stateId;
    s->count = 1;
    // The first time is both lowest and highest; a low left at zero would never be replaced.
    s->total = s->low = s->high = seconds;
    s->prev = last;
    if (last)
        last->next = s;
    else
        t.delivery[signalId] = s;
    ++t.added;
}

// The common body for the three tables with one sum per signal. The mutex must be the one that
// belongs to the table.
void SdlStatsCollector::addSum(SdlStatsSum** table, SdlMutex& mutex, const std::atomic<bool>& flag, unsigned signalId,
                               double value)
{
    Tables& t = tables();
    if (!sSwitches.enabled || !sSwitches.collect || !flag || signalId >= t.size) return;
    SdlMutexGuard g(mutex);
    // The table pointer was read before the lock was held, so the size, not the pointer, tells
    // whether the array was freed meanwhile.
    if (!table || signalId >= t.size) return;
    if (!table[signalId]) {
        table[signalId] = new (std::nothrow) SdlStatsSum();
        if (!table[signalId]) {
            std::printf("Unable to allocate memory. Disabling Stats Collection.\n");
            sSwitches.collect = false;
            return;
        }
    }
    ++table[signalId]->count;
    table[signalId]->total += value;
}

void SdlStatsCollector::addCreateCopyStats(unsigned signalId, double seconds)
{
    Tables& t = tables();
    addSum(t.createCopy, t.createCopyMutex, sSwitches.createCopy, signalId, seconds);
}

void SdlStatsCollector::addDumpDataStats(unsigned signalId, double seconds)
{
    Tables& t = tables();
    addSum(t.dumpData, t.dumpDataMutex, sSwitches.dumpData, signalId, seconds);
}

void SdlStatsCollector::addMarshallingStats(unsigned signalId, unsigned bytes)
{
    Tables& t = tables();
    addSum(t.marshalling, t.marshallingMutex, sSwitches.marshalling, signalId, bytes);
}

// Runs to the present while collecting and to the last stop otherwise. Starting again moves the
// start but keeps the records, so the counts may cover earlier periods as well.
double SdlStatsCollector::capturedSeconds()
{
    const SdlPerfTimer& period = tables().period;
    double end = sSwitches.collect ? now() : seconds(period.stop);
    return end - seconds(period.start);
}

// The caller holds all four locks. Rows come from the delivery lists, so a signal with only copy,
// dump or marshalling figures does not appear.
void SdlStatsCollector::writeTable(FILE* out)
{
    Tables& t = tables();
    SdlStatsSum** const extra[3] = {t.createCopy, t.dumpData, t.marshalling};
    std::fprintf(out, "\nSignal Name         | Process Name        | Process State       |  Count|      Total|    "
                      "Average|        Low|       High");
    for (const ExtraColumn& c : kExtraColumns)
        if (shown(c)) std::fputs(c.tableHead, out);
    std::fputc('\n', out);
    rule(out);
    for (uint32_t id = 0; id < t.size && t.delivery; ++id) {
        const char* signalName = SdlSignalType::getSignalName(id);
        if (sSwitches.ignoreSdlLevel && isSdlLevel(signalName)) continue;
        for (SdlStats* s = t.delivery[id]; s; s = s->next) {
            // Times are kept in seconds and printed in milliseconds: 0.006 over 3 deliveries gives
            // a total of 6.000 and an average of 2.000.
            std::fprintf(out, "%-20s| %-20s| %-20s| %6d| %10.3f| %10.3f| %10.3f| %10.3f", cut(signalName).c_str(),
                         cut(SdlProcessControl::getProcessName(s->processNumber)).c_str(),
                         cut(SdlState::nameForId(s->stateId)).c_str(), static_cast<int>(s->count), s->total * 1000,
                         s->total / s->count * 1000, s->low * 1000, s->high * 1000);
            extraValues(out, extra, id, false);
            std::fputc('\n', out);
        }
    }
    rule(out);
    std::fprintf(out, "Captured period: %.0f secs.\n", capturedSeconds());
    std::fprintf(out, "Total records: %d\n\n", static_cast<int>(t.added));
}

// Writes rows only; dumpStatsFile writes the heads. Names are written whole and the SDL-level
// filter is not applied, whatever the switches say. The caller holds all four locks.
void SdlStatsCollector::writeCsv(FILE* out)
{
    Tables& t = tables();
    SdlStatsSum** const extra[3] = {t.createCopy, t.dumpData, t.marshalling};
    for (uint32_t id = 0; id < t.size && t.delivery; ++id) {
        const char* signalName = SdlSignalType::getSignalName(id);
        for (SdlStats* s = t.delivery[id]; s; s = s->next) {
            const char* processName = SdlProcessControl::getProcessName(s->processNumber);
            std::fprintf(out, "%s,%s,%s,%d,%f,%f,%f,%f", signalName ? signalName : "", processName ? processName : "",
                         SdlState::nameForId(s->stateId), static_cast<int>(s->count), s->total * 1000,
                         s->total / s->count * 1000, s->low * 1000, s->high * 1000);
            extraValues(out, extra, id, true);
            std::fputc('\n', out);
        }
    }
}

// Null means standard output. The locks are held for the whole print, so threads adding figures
// wait until it ends.
void SdlStatsCollector::dumpStats(FILE* out)
{
    AllStatsLocks all(tables());
    writeTable(out ? out : stdout);
}

// tm_year counts from 1900 and tm_mon from 0, so 100 and 0 are written as 2000 and 01. Fixed
// widths make the names sort by time.
std::string SdlStatsCollector::statsFileName(const tm& t, bool csv)
{
    char name[64];
    std::snprintf(name, sizeof name, csv ? "stats-%04ld%02ld%02ld-%02ld%02ld%02ld.csv"
                                         : "stats-%04ld%02ld%02ld-%02ld%02ld%02ld.txt",
                  static_cast<long>(t.tm_year + 1900), static_cast<long>(t.tm_mon + 1), static_cast<long>(t.tm_mday),
                  static_cast<long>(t.tm_hour), static_cast<long>(t.tm_min), static_cast<long>(t.tm_sec));
    return name;
}

void SdlStatsCollector::dumpStatsFile(bool csv)
{
    time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    const std::string name = statsFileName(local, csv);
    FILE* f = std::fopen(name.c_str(), "wx");   // a new file: never an existing one or a link
    // Names differ by the second, so a repeated dump of the same kind within one second ends here.
    if (!f) {
        std::printf("Unable to open trace file.\n");
        return;
    }
    {
        // The block ends the locks before the file is closed, so adding resumes at once.
        Tables& t = tables();
        AllStatsLocks all(t);
        std::fprintf(f, "Captured %.0f secs with %d recs\n", capturedSeconds(), static_cast<int>(t.added));
        std::fputs("Signal Name,Process Name,Process State,Count,Total,Average,Low,High", f);
        for (const ExtraColumn& c : kExtraColumns)
            if (shown(c)) std::fputs(c.csvHead, f);
        std::fputc('\n', f);
        // The writers are called directly, as the locks are already held and dumpStats would take
        // them again.
        if (csv)
            writeCsv(f);
        else
            writeTable(f);
    }
    std::fclose(f);
    std::printf("\nStats written to file %s\n\n", name.c_str());
}

// Deletes the records but keeps the arrays and their size, so collecting can go on. Taking one off
// added per delivery record keeps it equal to the records left.
void SdlStatsCollector::eraseStats()
{
    Tables& t = tables();
    AllStatsLocks all(t);
    for (uint32_t id = 0; id < t.size; ++id) {
        if (t.delivery) {
            SdlStats* s = t.delivery[id];
            while (s) {
                // Read before the delete, as the link lies in the record.
                SdlStats* next = s->next;
                delete s;
                --t.added;
                s = next;
            }
            t.delivery[id] = nullptr;
        }
        for (SdlStatsSum** table : {t.createCopy, t.dumpData, t.marshalling}) {
            if (!table) continue;
            delete table[id];
            table[id] = nullptr;
        }
    }
}

namespace {
void flip(std::atomic<bool>& b) { b = !b; }
}  // namespace

// Runs until q or the end of input. The end of input leaves tables and switches as they are, while
// q turns collecting off and frees the tables.
void SdlStatsCollector::menu(FILE* in, FILE* out)
{
    SdlStatsSwitches& sw = sSwitches;
    char word[1024];
    for (;;) {
        std::fprintf(out,
                     "SDL Stats Collector\n---------------------\n0) Display Menu\n1) %s Collecting Stats\n"
                     "2) %sCollect CreateCopy Times\n3) %sCollect DumpData Times\n4) %sCollect Marshalling Times\n"
                     "5) Dump Statistics\n6) %sEnforce Field Size\n7) %sFilter SDL-level Signals\n"
                     "8) Dump Stats to file (csv)\n9) Dump Stats to file (columned)\nx) Clear Statistics\n"
                     "q) Terminate Stats Collector\n",
                     sw.collect ? "Stop" : "Start", doNot(sw.createCopy), doNot(sw.dumpData), doNot(sw.marshalling),
                     doNot(sw.enforceFieldSize), doNot(sw.ignoreSdlLevel));
        std::fprintf(out, "\n[Stats: %s, CreateCopy: %s, DumpData: %s, Marshall: %s Enforce Size: %s, Filter: %s]\n",
                     yn(sw.collect), yn(sw.createCopy), yn(sw.dumpData), yn(sw.marshalling), yn(sw.enforceFieldSize),
                     yn(sw.ignoreSdlLevel));
        std::fflush(out);
        if (std::fscanf(in, "%1023s", word) != 1) return;   // no console: leave the collector as it is
        timeval t;
        // Only the first character counts, so 12 acts as 1.
        switch (word[0]) {
        // The switch still has its old value here: if collecting, the time becomes the stop,
        // otherwise the start. It is stamped before the flip, so capturedSeconds finds it set.
        case '1':
            ::gettimeofday(&t, nullptr);
            (sw.collect ? tables().period.stop : tables().period.start) = t;
            flip(sw.collect);
            break;
        case '2': flip(sw.createCopy); break;
        case '3': flip(sw.dumpData); break;
        case '4': flip(sw.marshalling); break;
        case '5': dumpStats(out); break;
        case '6': flip(sw.enforceFieldSize); break;
        case '7': flip(sw.ignoreSdlLevel); break;
        case '8': dumpStatsFile(true); break;
        case '9': dumpStatsFile(false); break;
        case 'x':
        case 'X': eraseStats(); break;
        case 'q':
        case 'Q':
            // Switched off before the tables go, so new figures are turned away without taking a
            // lock.
            sw.enabled = false;
            sw.collect = false;
            freeTables();
            std::fprintf(out, "SDL Stats Collection Thread Done.\n");
            return;
        default: std::fprintf(out, "\n"); break;
        }
    }
}

// Allocation must come before collecting starts, since the size stays zero until then and figures
// would be dropped. The menu then keeps this thread for as long as it runs.
void* SdlStatsCollector::statsThread(void*)
{
    if (!allocateTables()) {
        std::printf("Unable to allocate memory. Exiting SDL Stats Collecting.\n");
        sSwitches.enabled = false;
        return nullptr;
    }
    std::printf("Records initialized for %d records.\n", static_cast<int>(recordsSize()));
    startCollecting();
    menu(stdin, stdout);
    return nullptr;
}
