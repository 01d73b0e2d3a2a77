#include "AlarmInterface/SDLAlarmMonitor.h"

#include "AlarmInterface/AlarmInterface.h"
#include "AlarmInterface/AlarmUtility.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"

namespace {

constexpr int kDetailSize = 1501;

enum class AlarmLine { Error, Warning, Info };

struct SeverityRow {
    const char* word;
    AlarmLine line;
};
constexpr SeverityRow kRows[] = {
    {"Emergency", AlarmLine::Error}, {"Alert", AlarmLine::Error},     {"Critical", AlarmLine::Error},
    {"Error", AlarmLine::Error},     {"Warning", AlarmLine::Warning}, {"Notice", AlarmLine::Info},
    {"Information", AlarmLine::Info}, {"Debug", AlarmLine::Info},
};

const SeverityRow& rowOf(int severity)
{
    return (severity >= 0 && severity < static_cast<int>(std::size(kRows))) ? kRows[severity] : kRows[0];
}

} // namespace

const char* SDLAlarmMonitor::severityWord(int severity) { return rowOf(severity).word; }

SDLAlarmMonitor::~SDLAlarmMonitor() { AlarmInterface::unregisterMonitor(this); }

void SDLAlarmMonitor::handleEvent(AlarmDefStruct& alarm, const char*)
{
    char detail[kDetailSize] = ", AlarmDescription: ";
    if (alarm.strDescription != nullptr)
        AlarmUtility::safeStrCat(detail, alarm.strDescription, kDetailSize);
    AlarmUtility::safeStrCat(detail, ", AlarmParameters: ", kDetailSize);
    for (const AlarmValue* p : alarm.vParams) {
        AlarmUtility::safeStrCat(detail, " ", kDetailSize);
        AlarmUtility::safeStrCat(detail, p->getAlarmParamName(), kDetailSize);
        AlarmUtility::safeStrCat(detail, ":", kDetailSize);
        AlarmUtility::safeStrCat(detail, p->getAlarmValueStr(), kDetailSize);
        AlarmUtility::safeStrCat(detail, ",", kDetailSize);
    }
    SdlSystemLog* log = sdlRuntime().systemLog();
    if (log == nullptr)
        return;
    const SeverityRow& row = rowOf(alarm.severity);
    switch (row.line) {
    case AlarmLine::Error: log->errAlarmEvent(alarm.strCatalog, alarm.strName, row.word, detail); break;
    case AlarmLine::Warning: log->warnAlarmEvent(alarm.strCatalog, alarm.strName, row.word, detail); break;
    case AlarmLine::Info: log->infoAlarmEvent(alarm.strCatalog, alarm.strName, row.word, detail); break;
    }
}
