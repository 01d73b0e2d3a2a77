// Certificate maps of the certificate-authority proxy: a deleted instance and
// every change of a certificate's state or serving node reach "Plexor"; a
// state change that breaks the rules is written back to the database.

#include "dbaccess/changes/CTIDbChangeNotify.h"
#include "Sdl/runtime/SdlLocalNode.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "signals/SignalsZQStation.h"

namespace {
const char* const kManager = "Plexor";
constexpr uint32_t kManagerApp = 200;
constexpr int32_t kInitial = UserState_Initial;
constexpr int32_t kReconnect = UserState_Reconnect;
constexpr int32_t kCompromised = UserState_CertCompromised;

struct StateRule {
    int32_t correctedState;
    const char* text;
};
const StateRule kBackToCompromised = {kCompromised,
                                      " Invalid certticate state change detected. State changed back to UserState_CertCompromised "};
const StateRule kForcedToReconnect = {kReconnect,
                                      " Invalid certticate state change detected. State forced to UserState_Reconnect "};
}  // namespace

void CTIDbChangeNotify::sendQLMXChange(const std::string& instanceId, CtiDbModificationType type, int32_t state)
{
    CtiQLMXChangeNotify notice;
    notice.mInstanceId = instanceId.substr(0, 256).c_str();
    notice.mDbModificationType = type;
    notice.mUserState = static_cast<CtiUserState>(state);
    if (mpProcessCTIDb)
        mpProcessCTIDb->output(notice, SdlProcessId(SdlLocalNode::nodeId(), kManagerApp, kManager, 0, 1),
                               kNormalPriority);
}

bool CTIDbChangeNotify::ProcessDbChangeForQLMXMap(CDBString& change)
{
    const std::string action = change.getValue("action");
    detailed("CTIDbChangeNotify::ProcessDbChangeForUserQLMXMap", " Change is ", action);
    if (action != "D")
        return false;
    sendQLMXChange(change.getOldValue("instanceid"), CtiDbModification_Delete, kInitial);
    return true;
}

bool CTIDbChangeNotify::ProcessDbChangeForQLMXMapDynamic(CDBString& change, bool isEndUser)
{
    static const char* const kHandler = "CTIDbChangeNotify::ProcessDbChangeForQLMXMapDynamic";
    const std::string action = change.getValue("action");
    detailed(kHandler, " Change is ", action);
    if (action != "U")
        return false;
    CCtiApiString_CaseSensitive<40u> key;
    key = change.getNewValue(isEndUser ? "fkenduserqlmxmap" : "fkapplicationuserqlmxmap").c_str();
    const int32_t newState = leadingDecimal(change.getNewValue("userstate"));
    const int32_t oldState = leadingDecimal(change.getOldValue("userstate"));
    const std::string newNode = change.getNewValue("fkprocessnode");
    const std::string oldNode = change.getOldValue("fkprocessnode");
    std::string instanceId;
    if (!mDb.ReadQLMXIntanceIdFromDB(key, isEndUser, instanceId))
        return false;
    const StateRule* broken = nullptr;
    if (newNode != oldNode) {
        if (oldState == kCompromised && newState != kCompromised)
            broken = &kBackToCompromised;
        else if ((oldState == kInitial || oldState == kReconnect) && newState == kInitial)
            broken = &kForcedToReconnect;
    }
    if (broken) {
        error(kHandler, broken->text, " OldNode:", oldNode, " NewNode:", newNode, " OldState:", oldState,
              " NewState:", newState);
        int32_t ctiId = 0;
        if (mDb.GetNodeCtiId(newNode, ctiId))
            mDb.updateQLMXtables(isEndUser, std::to_string(static_cast<uint32_t>(ctiId)).c_str(), instanceId,
                                 broken->correctedState, 0);
        return true;
    }
    if (newState != oldState || newNode != oldNode)
        sendQLMXChange(instanceId, CtiDbModification_Update, newState);
    return true;
}
