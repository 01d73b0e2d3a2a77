#pragma once
// The server's party records in the client's form, and the call handle a
// call identifier names: the pieces every call event is made of.

#include "CtiInterface/CTIPartyInfo.h"
#include "CtiInterface/CtiInterface_CommonTypes.h"

// Each fills every field of the client's record from the server's, in
// place: no record is made and copied.
void toApi(CCtiApiPartyDnInfo& to, const CTIPartyInfo& party);
void toApi(CCtiApiPartyDisplayNameInfo& to, const CTIPartyInfo& party);
void toApi(CtiApiHuntMemberInfo& to, const CTIHuntMemberInfo& member);
void toApi(CCtiApiCtiLineDir& to, const CTILineDir& dir);
void toApi(CCtiApiDeviceName& to, const CTIDeviceName& name);

// The node of a call identifier is its top byte; the whole identifier is the leg.
CCtiApiCallHandle callHandleFromCI(unsigned long ci);
