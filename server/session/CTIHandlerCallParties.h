#pragma once
// The server's party records in the client's form, and the call handle a
// call identifier names: the pieces every call event is made of.

#include "CtiInterface/CTIPartyInfo.h"
#include "CtiInterface/CtiInterface_CommonTypes.h"

CCtiApiPartyDnInfo GetApiPartyDnInfo(const CTIPartyInfo& party);
CCtiApiPartyDisplayNameInfo GetApiDisplayNameInfo(const CTIPartyInfo& party);
CtiApiHuntMemberInfo GetApiHuntMemberInfo(const CTIHuntMemberInfo& member);
CCtiApiCtiLineDir GetApiLineDir(const CTILineDir& dir);
CCtiApiDeviceName GetApiDeviceName(const CTIDeviceName& name);
// The node of a call identifier is its top byte; the whole identifier is the leg.
CCtiApiCallHandle callHandleFromCI(unsigned long ci);
