#include "dbaccess/cache/CacheNotices.h"

#include "Sdl/runtime/SdlProcessBase.h"

namespace dbaccess {

namespace {
void send(SdlProcessBase* sender, const SdlSignal& notice, const char* receiver)
{
    if (sender) sender->output(notice, SdlProcessId(receiver), kNormalPriority);
}
}  // namespace

void sendLineAssociatedInfoChanged(SdlProcessBase* sender, const std::string& deviceName, const std::string& lineDir,
                                   const std::string& partition, const std::string& pilotDir)
{
    CtiDeviceLineAssociatedInfoChangedNotify notice;
    notice.mDeviceName = deviceName.c_str();
    notice.mLineDir = lineDir.c_str();
    notice.mLinePartition = partition.c_str();
    notice.mVMPilotDir = pilotDir.c_str();
    send(sender, notice, kDeviceLineMgrName);
}

void sendIpAddrModeChanged(SdlProcessBase* sender, const std::string& deviceName, uint32_t deviceType,
                           DBLTypeIPAddressingMode mode)
{
    CtiIPAddrModeChangedNotify notice;
    notice.mDeviceName = deviceName.c_str();
    notice.mDeviceType = deviceType;
    notice.mIpAddrMode = mode;
    send(sender, notice, kDeviceLineMgrName);
}

void sendDndOptionChanged(SdlProcessBase* sender, const std::string& deviceName, DBLTypeDNDOption option)
{
    CtiDbDeviceDNDOptionChangeNotify notice;
    notice.mDeviceName = deviceName.c_str();
    notice.mDNDOption = option;
    send(sender, notice, kDeviceLineMgrName);
}

const char* userDeviceChangeReceiver(CtiChangeNotificationType type)
{
    return type == CtiRemoveDeviceByEMNotification ? kDeviceLineMgrName : kManagerName;
}

void sendUserDeviceChange(SdlProcessBase* sender, const CtiDbChangeInfo& change)
{
    DirDeviceChangeNotify notice;
    notice.mDbChange = change;
    send(sender, notice, userDeviceChangeReceiver(change.mChangeNotificationType));
}

}  // namespace dbaccess
