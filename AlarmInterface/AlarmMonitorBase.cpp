/*
 * Keeps a sink's source name, cut to 80 characters, with null stored as empty text.
 */
#include "AlarmInterface/AlarmMonitorBase.h"

#include "AlarmInterface/AlarmUtility.h"

AlarmMonitorBase::AlarmMonitorBase(const char* sourceName)
{
    AlarmUtility::safeStrCpy(m_sourceName, sourceName ? sourceName : "", kSourceNameSize);
}
