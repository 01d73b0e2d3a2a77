// Tables whose changes this server does not act on yet: the record is
// traced and reported as not handled, so the task writes its failure line.

#include "dbaccess/changes/CTIDbChangeNotify.h"

namespace {
const char* const kNotActedOn = " change not acted on by this server";
}

bool CTIDbChangeNotify::ProcessDbChangeForDevice(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForDevice", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForRoutePartition(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForRoutePartition", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForCallForwardDynamic(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForCallForwardDynamic", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForQLMXMap(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForQLMXMap", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForPhoneTemplate(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForPhoneTemplate", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForPhoneButton(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForPhoneButton", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForDeviceDND(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForDeviceDND", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForQLMXMapDynamic(CDBString& change, bool isEndUser)
{
    error("CTIDbChangeNotify::ProcessDbChangeForQLMXMapDynamic", kNotActedOn, " ChangeAction= ", change.getValue("action"),
          isEndUser ? " end user" : " application user");
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForCommonPhoneConfig(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForCommonPhoneConfig", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForPGLineMap(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForPGLineMap", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForVoiceMessagingProfile(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForVoiceMessagingProfile", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForVoiceMessagingPilot(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForVoiceMessagingPilot", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForRemoteDestination(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForRemoteDestination", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForRemoteDestinationDynamic(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForRemoteDestinationDynamic", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}

bool CTIDbChangeNotify::ProcessDbChangeForApplicationDialRule(CDBString& change)
{
    error("CTIDbChangeNotify::ProcessDbChangeForApplicationDialRule", kNotActedOn, " ChangeAction= ", change.getValue("action"));
    return false;
}
