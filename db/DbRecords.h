#pragma once
// Records the certificate, forwarding, user, park and dial-rule procedures
// take and fill. The signals that carry them map these fields one to one.

#include <openssl/asn1.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "CtiInterface/CtiInterface_Handles.h"
#include "CtiInterface/CtiInterface_Types.h"
#include "Utilities/CtiZqList.h"
#include "signals/ChangeNoticeTypes.h"
#include "signals/DbSignalRecords.h"
#include "signals/ccvalues/DVNString.h"

class SdlProcess;

// Certificate-map dynamic row states; named apart from the station
// family's user states, which share a name and mean otherwise.
namespace qlmx {
enum QlmxUserState : int {
    UserState_Free = 0,
    UserState_LoggedIn = 1,
    UserState_FurtherLogin = 2,
    UserState_CertCompromised = 3,
};
}  // namespace qlmx

// Where the role and group procedures send their user-change notices: the
// signal layer installs the sender that outputs the notice to "CTIDbAccess".
class DbUserChangeSender {
public:
    virtual ~DbUserChangeSender() = default;
    virtual void sendUserChange(SdlProcess* via, const DbCtiUserChangeNotifyMsg& notice) = 0;
};

// One call-park number.
struct _tag_ParkDNInfo {
    SdlNodeId nodeId = 0;
    CCtiApiCtiLineDir parkDN;
    CCtiApiPartition partition;
    uint32_t uniqueIdentifiers = 0;
};
typedef _tag_ParkDNInfo ParkDNInfo;
