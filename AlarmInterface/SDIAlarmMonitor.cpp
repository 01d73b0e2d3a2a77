#include "AlarmInterface/SDIAlarmMonitor.h"

#include <cstring>

#include "AlarmInterface/AlarmInterface.h"
#include "AlarmInterface/AlarmUtility.h"
#include "SDITrace/SDIGOFSingleton.h"

namespace {

constexpr int kTextSize = 1501;
constexpr int kTagSize = 139;

} // namespace

SDIAlarmMonitor::~SDIAlarmMonitor() { AlarmInterface::unregisterMonitor(this); }

void SDIAlarmMonitor::handleEvent(AlarmDefStruct& alarm, const char*)
{
    char text[kTextSize] = {};
    char device[AlarmValue::kValueSize] = {};
    char address[AlarmValue::kValueSize] = {};
    AlarmUtility::safeStrCpy(text, alarm.strName, kTextSize);
    AlarmUtility::safeStrCat(text, " - ", kTextSize);
    if (alarm.strDescription != nullptr)
        AlarmUtility::safeStrCat(text, alarm.strDescription, kTextSize);
    for (const AlarmValue* p : alarm.vParams) {
        AlarmUtility::safeStrCat(text, " ", kTextSize);
        AlarmUtility::safeStrCat(text, p->getAlarmParamNameText(), kTextSize);
        AlarmUtility::safeStrCat(text, ":", kTextSize);
        AlarmUtility::safeStrCat(text, p->getAlarmValueStr(), kTextSize);
        if (std::strcmp(p->getAlarmParamName(), "DeviceName") == 0)
            AlarmUtility::safeStrCpy(device, p->getAlarmValueStr(), sizeof device);
        else if (std::strcmp(p->getAlarmParamName(), "IPAddr") == 0)
            AlarmUtility::safeStrCpy(address, p->getAlarmValueStr(), sizeof address);
    }
    char tag[kTagSize] = "Alarm";
    AlarmUtility::safeStrCat(tag, address[0] ? address : device, kTagSize);
    SDIBase* sdi = SDIGOFSingleton<SDIBase>::instance();
    if (sdi != nullptr)
        sdi->traceLayer(tag, address[0] ? address : nullptr, device[0] ? device : nullptr,
                        static_cast<SDI_SystemBitType>(0xFFFFFFFF), text);
}
