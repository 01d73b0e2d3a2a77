#include "Sdl/runtime/SdlStats.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlStateMachine.h"

bool SdlStatsCollector::StatsCollectorEnabled = false;
bool SdlStatsCollector::StatsCollect = false;
bool SdlStatsCollector::CreateCopyStatsCollect = false;
bool SdlStatsCollector::DumpDataStatsCollect = false;
bool SdlStatsCollector::MarshallingStatsCollect = false;
bool SdlStatsCollector::EnforceFieldSize = false;
bool SdlStatsCollector::IgnoreSdlLevel = true;
uint32_t SdlStatsCollector::StatsRecordsSize = 0;
uint32_t SdlStatsCollector::StatsRecordsAdded = 0;
SdlStats** SdlStatsCollector::SdlStatsRecords = nullptr;
CreateCopyStats** SdlStatsCollector::CreateCopyStatsRecords = nullptr;
DumpDataStats** SdlStatsCollector::DumpDataStatsRecords = nullptr;
MarshallingStats** SdlStatsCollector::MarshallingStatsRecords = nullptr;
SdlPerfTimer SdlStatsCollector::totalStatsTime;
SdlMutex SdlStatsCollector::SdlStatsMutex;
SdlMutex SdlStatsCollector::SdlCreateCopyStatsMutex;
SdlMutex SdlStatsCollector::SdlDumpDataStatsMutex;
SdlMutex SdlStatsCollector::SdlMarshallingStatsMutex;

namespace {
// All four tables, always in this order.
class AllStatsLocks {
public:
    AllStatsLocks()
    {
        SdlStatsCollector::SdlStatsMutex.lock();
        SdlStatsCollector::SdlCreateCopyStatsMutex.lock();
        SdlStatsCollector::SdlDumpDataStatsMutex.lock();
        SdlStatsCollector::SdlMarshallingStatsMutex.lock();
    }
    ~AllStatsLocks()
    {
        SdlStatsCollector::SdlMarshallingStatsMutex.unlock();
        SdlStatsCollector::SdlDumpDataStatsMutex.unlock();
        SdlStatsCollector::SdlCreateCopyStatsMutex.unlock();
        SdlStatsCollector::SdlStatsMutex.unlock();
    }
};

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

std::string cut(const char* name)
{
    std::string s = name ? name : "";
    if (SdlStatsCollector::EnforceFieldSize && s.size() > 19) s.resize(19);
    return s;
}

bool isSdlLevel(const char* name)
{
    return name && (std::strncmp(name, "Sdl", 3) == 0 || std::strcmp(name, "Start") == 0);
}

const char* yn(bool b) { return b ? "Y" : "N"; }
const char* doNot(bool b) { return b ? "Do Not " : ""; }

// The extra columns: which are on, their heads and their per-signal values.
struct ExtraColumn {
    bool* enabled;
    SdlStatsSum*** table;
    const char* tableHead;
    const char* csvHead;
    double scale;   // seconds to milliseconds, or bytes as they are
    const char* tableFormat;
    const char* csvFormat;
};

const ExtraColumn kExtraColumns[] = {
    {&SdlStatsCollector::CreateCopyStatsCollect, &SdlStatsCollector::CreateCopyStatsRecords, "| CreateCopy",
     ",CreateCopy", 1000.0, "| %10.3f", ",%0.3f"},
    {&SdlStatsCollector::DumpDataStatsCollect, &SdlStatsCollector::DumpDataStatsRecords, "|   DumpData", ",DumpData",
     1000.0, "| %10.3f", ",%0.3f"},
    {&SdlStatsCollector::MarshallingStatsCollect, &SdlStatsCollector::MarshallingStatsRecords, "|   Marshall",
     ",Marshall", 1.0, "| %10.0f", ",%0.0f"},
};

void extraValues(FILE* out, unsigned signalId, bool csv)
{
    for (const ExtraColumn& c : kExtraColumns) {
        if (!*c.enabled) continue;
        SdlStatsSum* s = *c.table ? (*c.table)[signalId] : nullptr;
        if (s && s->count > 0)
            std::fprintf(out, csv ? c.csvFormat : c.tableFormat, s->total / s->count * c.scale);
        else
            std::fputs(csv ? ",NA" : "|         NA", out);
    }
}

void rule(FILE* out)
{
    int n = 120;
    for (const ExtraColumn& c : kExtraColumns)
        if (*c.enabled) n += 12;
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

bool SdlStatsCollector::startStatsThread()
{
    const char* env = std::getenv("SDL_COLLECT_STATS");
    if (!env || std::strcmp(env, "1") != 0) return false;
    StatsCollectorEnabled = true;
    if (SdlOS::create(statsThread, nullptr) != 0) {
        std::printf("Unable to start SDL Debugging Tools...\n");
        StatsCollectorEnabled = false;
        return false;
    }
    return true;
}

bool SdlStatsCollector::allocateTables()
{
    std::vector<const SdlSignalType*> types;
    SdlSignalType::getSdlSignalTypes(types);
    uint32_t next = 0;
    for (const SdlSignalType* t : types)
        if (t->id >= next) next = t->id + 1;
    const uint32_t size = next + 1;
    AllStatsLocks all;
    SdlStatsRecords = new (std::nothrow) SdlStats*[size]();
    CreateCopyStatsRecords = new (std::nothrow) CreateCopyStats*[size]();
    DumpDataStatsRecords = new (std::nothrow) DumpDataStats*[size]();
    MarshallingStatsRecords = new (std::nothrow) MarshallingStats*[size]();
    if (!SdlStatsRecords || !CreateCopyStatsRecords || !DumpDataStatsRecords || !MarshallingStatsRecords) {
        delete[] SdlStatsRecords;
        delete[] CreateCopyStatsRecords;
        delete[] DumpDataStatsRecords;
        delete[] MarshallingStatsRecords;
        SdlStatsRecords = nullptr;
        CreateCopyStatsRecords = DumpDataStatsRecords = MarshallingStatsRecords = nullptr;
        return false;
    }
    StatsRecordsSize = size;
    return true;
}

void SdlStatsCollector::freeTables()
{
    eraseStats();
    AllStatsLocks all;
    StatsRecordsSize = 0;
    delete[] SdlStatsRecords;
    delete[] CreateCopyStatsRecords;
    delete[] DumpDataStatsRecords;
    delete[] MarshallingStatsRecords;
    SdlStatsRecords = nullptr;
    CreateCopyStatsRecords = DumpDataStatsRecords = MarshallingStatsRecords = nullptr;
}

void SdlStatsCollector::addStats(unsigned signalId, unsigned processNumber, unsigned stateId, double t)
{
    if (!StatsCollect || signalId >= StatsRecordsSize) return;
    SdlMutexGuard g(SdlStatsMutex);
    if (!SdlStatsRecords || signalId >= StatsRecordsSize) return;
    SdlStats* last = nullptr;
    for (SdlStats* s = SdlStatsRecords[signalId]; s; s = s->next) {
        if (s->processNumber == processNumber && s->stateId == stateId) {
            ++s->count;
            s->total += t;
            if (t < s->low) s->low = t;
            if (t > s->high) s->high = t;
            return;
        }
        last = s;
    }
    SdlStats* s = new (std::nothrow) SdlStats();
    if (!s) {
        std::printf("Unable to allocate memory. Disabling Stats Collection.\n");
        StatsCollect = false;
        return;
    }
    s->processNumber = processNumber;
    s->stateId = stateId;
    s->count = 1;
    s->total = s->low = s->high = t;
    s->prev = last;
    if (last)
        last->next = s;
    else
        SdlStatsRecords[signalId] = s;
    ++StatsRecordsAdded;
}

void SdlStatsCollector::addSum(SdlStatsSum** table, SdlMutex& mutex, bool flag, unsigned signalId, double value)
{
    if (!StatsCollectorEnabled || !StatsCollect || !flag || signalId >= StatsRecordsSize) return;
    SdlMutexGuard g(mutex);
    if (!table || signalId >= StatsRecordsSize) return;
    if (!table[signalId]) {
        table[signalId] = new (std::nothrow) SdlStatsSum();
        if (!table[signalId]) {
            std::printf("Unable to allocate memory. Disabling Stats Collection.\n");
            StatsCollect = false;
            return;
        }
    }
    ++table[signalId]->count;
    table[signalId]->total += value;
}

void SdlStatsCollector::addCreateCopyStats(unsigned signalId, double t)
{
    addSum(CreateCopyStatsRecords, SdlCreateCopyStatsMutex, CreateCopyStatsCollect, signalId, t);
}

void SdlStatsCollector::addDumpDataStats(unsigned signalId, double t)
{
    addSum(DumpDataStatsRecords, SdlDumpDataStatsMutex, DumpDataStatsCollect, signalId, t);
}

void SdlStatsCollector::addMarshallingStats(unsigned signalId, unsigned bytes)
{
    addSum(MarshallingStatsRecords, SdlMarshallingStatsMutex, MarshallingStatsCollect, signalId, bytes);
}

double SdlStatsCollector::capturedSeconds()
{
    double end = StatsCollect ? now() : seconds(totalStatsTime.stop);
    return end - seconds(totalStatsTime.start);
}

void SdlStatsCollector::writeTable(FILE* out)
{
    std::fprintf(out, "\nSignal Name         | Process Name        | Process State       |  Count|      Total|    "
                      "Average|        Low|       High");
    for (const ExtraColumn& c : kExtraColumns)
        if (*c.enabled) std::fputs(c.tableHead, out);
    std::fputc('\n', out);
    rule(out);
    for (uint32_t id = 0; id < StatsRecordsSize && SdlStatsRecords; ++id) {
        const char* signalName = SdlSignalType::getSignalName(id);
        if (IgnoreSdlLevel && isSdlLevel(signalName)) continue;
        for (SdlStats* s = SdlStatsRecords[id]; s; s = s->next) {
            std::fprintf(out, "%-20s| %-20s| %-20s| %6d| %10.3f| %10.3f| %10.3f| %10.3f", cut(signalName).c_str(),
                         cut(SdlProcessControl::getProcessName(s->processNumber)).c_str(),
                         cut(SdlState::nameForId(s->stateId)).c_str(), static_cast<int>(s->count), s->total * 1000,
                         s->total / s->count * 1000, s->low * 1000, s->high * 1000);
            extraValues(out, id, false);
            std::fputc('\n', out);
        }
    }
    rule(out);
    std::fprintf(out, "Captured period: %.0f secs.\n", capturedSeconds());
    std::fprintf(out, "Total records: %d\n\n", static_cast<int>(StatsRecordsAdded));
}

void SdlStatsCollector::writeCsv(FILE* out)
{
    for (uint32_t id = 0; id < StatsRecordsSize && SdlStatsRecords; ++id) {
        const char* signalName = SdlSignalType::getSignalName(id);
        for (SdlStats* s = SdlStatsRecords[id]; s; s = s->next) {
            const char* processName = SdlProcessControl::getProcessName(s->processNumber);
            std::fprintf(out, "%s,%s,%s,%d,%f,%f,%f,%f", signalName ? signalName : "", processName ? processName : "",
                         SdlState::nameForId(s->stateId), static_cast<int>(s->count), s->total * 1000,
                         s->total / s->count * 1000, s->low * 1000, s->high * 1000);
            extraValues(out, id, true);
            std::fputc('\n', out);
        }
    }
}

void SdlStatsCollector::dumpStats(FILE* out)
{
    AllStatsLocks all;
    writeTable(out ? out : stdout);
}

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
    if (!f) {
        std::printf("Unable to open trace file.\n");
        return;
    }
    {
        AllStatsLocks all;
        std::fprintf(f, "Captured %.0f secs with %d recs\n", capturedSeconds(), static_cast<int>(StatsRecordsAdded));
        std::fputs("Signal Name,Process Name,Process State,Count,Total,Average,Low,High", f);
        for (const ExtraColumn& c : kExtraColumns)
            if (*c.enabled) std::fputs(c.csvHead, f);
        std::fputc('\n', f);
        if (csv)
            writeCsv(f);
        else
            writeTable(f);
    }
    std::fclose(f);
    std::printf("\nStats written to file %s\n\n", name.c_str());
}

void SdlStatsCollector::eraseStats()
{
    AllStatsLocks all;
    for (uint32_t id = 0; id < StatsRecordsSize; ++id) {
        if (SdlStatsRecords) {
            SdlStats* s = SdlStatsRecords[id];
            while (s) {
                SdlStats* next = s->next;
                delete s;
                --StatsRecordsAdded;
                s = next;
            }
            SdlStatsRecords[id] = nullptr;
        }
        for (SdlStatsSum** table : {CreateCopyStatsRecords, DumpDataStatsRecords, MarshallingStatsRecords}) {
            if (!table) continue;
            delete table[id];
            table[id] = nullptr;
        }
    }
}

void SdlStatsCollector::menu(FILE* in, FILE* out)
{
    char word[1024];
    for (;;) {
        std::fprintf(out,
                     "SDL Stats Collector\n---------------------\n0) Display Menu\n1) %s Collecting Stats\n"
                     "2) %sCollect CreateCopy Times\n3) %sCollect DumpData Times\n4) %sCollect Marshalling Times\n"
                     "5) Dump Statistics\n6) %sEnforce Field Size\n7) %sFilter SDL-level Signals\n"
                     "8) Dump Stats to file (csv)\n9) Dump Stats to file (columned)\nx) Clear Statistics\n"
                     "q) Terminate Stats Collector\n",
                     StatsCollect ? "Stop" : "Start", doNot(CreateCopyStatsCollect), doNot(DumpDataStatsCollect),
                     doNot(MarshallingStatsCollect), doNot(EnforceFieldSize), doNot(IgnoreSdlLevel));
        std::fprintf(out, "\n[Stats: %s, CreateCopy: %s, DumpData: %s, Marshall: %s Enforce Size: %s, Filter: %s]\n",
                     yn(StatsCollect), yn(CreateCopyStatsCollect), yn(DumpDataStatsCollect),
                     yn(MarshallingStatsCollect), yn(EnforceFieldSize), yn(IgnoreSdlLevel));
        std::fflush(out);
        if (std::fscanf(in, "%1023s", word) != 1) return;   // no console: leave the collector as it is
        timeval t;
        switch (word[0]) {
        case '1':
            ::gettimeofday(&t, nullptr);
            (StatsCollect ? totalStatsTime.stop : totalStatsTime.start) = t;
            StatsCollect = !StatsCollect;
            break;
        case '2': CreateCopyStatsCollect = !CreateCopyStatsCollect; break;
        case '3': DumpDataStatsCollect = !DumpDataStatsCollect; break;
        case '4': MarshallingStatsCollect = !MarshallingStatsCollect; break;
        case '5': dumpStats(out); break;
        case '6': EnforceFieldSize = !EnforceFieldSize; break;
        case '7': IgnoreSdlLevel = !IgnoreSdlLevel; break;
        case '8': dumpStatsFile(true); break;
        case '9': dumpStatsFile(false); break;
        case 'x':
        case 'X': eraseStats(); break;
        case 'q':
        case 'Q':
            StatsCollectorEnabled = false;
            StatsCollect = false;
            freeTables();
            std::fprintf(out, "SDL Stats Collection Thread Done.\n");
            return;
        default: std::fprintf(out, "\n"); break;
        }
    }
}

void* SdlStatsCollector::statsThread(void*)
{
    if (!allocateTables()) {
        std::printf("Unable to allocate memory. Exiting SDL Stats Collecting.\n");
        StatsCollectorEnabled = false;
        return nullptr;
    }
    std::printf("Records initialized for %d records.\n", static_cast<int>(StatsRecordsSize));
    ::gettimeofday(&totalStatsTime.start, nullptr);
    StatsCollect = true;
    menu(stdin, stdout);
    return nullptr;
}
