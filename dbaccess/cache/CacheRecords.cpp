#include "dbaccess/cache/CacheRecords.h"

#include "db/dBProcs.h"

namespace {
std::wstring wide(const CCtiApiUnicodeLineDirName& text) { return std::wstring(static_cast<const wchar_t*>(text)); }
}  // namespace

CtiDBAccessLineInfo::CtiDBAccessLineInfo(
    CTIDB_PkID numPlanPkid, CTIDB_LineDir lineDir, CTIDB_DisplayName displayName,
    CTIDB_UnicodeDisplayName unicodeDisplayName, CTI_UINT lineIdNumber, CTI_UINT maxNumCalls, CTI_UINT lineInstance,
    CTI_UINT lineNPIndex, CTI_UINT busyTrigger, CTIDB_PkID partitionPkid, CTIDB_Partition partition, bool dnRestricted,
    CTIDB_PkID cfwdAllCss, CTI_UINT autoAnswer, CTI_UINT dnUsage, CTIDB_LineDir speeddialDn,
    CTIDB_DisplayName speeddialName, CTIDB_UnicodeDisplayName unicodeSpeeddialName, CTIDB_RecordingFlag recordingFlag,
    CTIDB_PkID cfwdAllsCss, CTI_UINT activationPolicy, CTIDB_PkID intercomDefDev, CTIDB_LineDir pickupGroupDn,
    CTIDB_Partition pickupGroupPartition, CTIDB_DisplayName label, CTIDB_UnicodeDisplayName unicodeLabel,
    CTIDB_PkID vmProfilePkid)
    : mNumPlanPkid(std::move(numPlanPkid)), mLineDir(std::move(lineDir)), mDisplayName(std::move(displayName)),
      mUnicodeDisplayName(std::move(unicodeDisplayName)), mLineIdNumber(lineIdNumber), mMaxNumCalls(maxNumCalls),
      mLineInstance(lineInstance), mLineNPIndex(lineNPIndex), mBusyTrigger(busyTrigger),
      mLinePartitionPkid(std::move(partitionPkid)), mLinePartition(std::move(partition)),
      mDBDNRestricted(dnRestricted), mDBLineCFwdAllCSS(std::move(cfwdAllCss)),
      mDBLineCFwdAllsCSS(std::move(cfwdAllsCss)), mtkCFACSSActivationPolicy(activationPolicy),
      mAutoAnswer(autoAnswer), mDNUsage(dnUsage), mIntercomDBSpeeddialDN(std::move(speeddialDn)),
      mIntercomDBSpeeddialName(std::move(speeddialName)),
      mUnicodeIntercomDBSpeeddialName(std::move(unicodeSpeeddialName)), mRecordingFlag(recordingFlag),
      mIntercomDefDevPkID(std::move(intercomDefDev)), mPickupGroupDN(std::move(pickupGroupDn)),
      mPickupGroupPartition(std::move(pickupGroupPartition)), mLabel(std::move(label)),
      mUnicodeLabel(std::move(unicodeLabel)), mVMProfilePkid(std::move(vmProfilePkid))
{
}

CtiDBAccessDeviceInfo deviceRecordFrom(const CtiDBDeviceInfo& d, DBLTypeUserLocale locale,
                                       const CTIDB_PkID& commonDeviceConfigPkid, const CTIDB_PkID& commonPhoneConfigPkid)
{
    CtiDBAccessDeviceInfo r;
    r.mDBDeviceName = d.mDBDeviceName.c_str();
    r.mDBDeviceType = d.mDBDeviceType;
    r.mDBHotelingFlag = d.mDBHotelingFlag;
    r.mDBDeviceId = d.mDBDeviceId;
    r.mDBLoginUserId = static_cast<const wchar_t*>(d.mDBLoginUserId);
    r.mDBDevicePoolPkId = d.mDBDevicePoolPkId.c_str();
    r.mProtocol = d.mProtocol;
    r.mProduct = d.mProduct;
    r.mbDBDeviceRestricted = d.mbDBDeviceRestricted;
    r.mPhoneTemplatePkID = d.mPhoneTemplatePkID.c_str();
    r.mbDNDStatus = d.mbDNDStatus;
    r.mDBEMProfilePkId = d.mDBEMProfilePkId.c_str();
    r.mDBMismatchedLoginFlag = d.mDBMismatchedLoginFlag;
    r.mDBEMBase = d.mDBEMBase;
    r.mOutboundCallRollOverMode = d.mOutboundCallRollOverMode;
    r.mbBIBEnabled = d.mbBIBEnabled;
    r.mDNDOption = d.mDNDOption;
    r.mEMPhoneTemplatePkID = d.mEMPhoneTemplatePkID.c_str();
    r.mRerouteCSS = d.mRerouteCSS.c_str();
    r.mbIsVisitingDevice = d.mbDBIsVisitingDevice;
    r.mDeviceUserLocale = locale;
    r.mCommonDevConfigPkId = commonDeviceConfigPkid;
    r.mCommonPhoneConfigPkId = commonPhoneConfigPkid;
    return r;
}

CtiDBAccessLineInfo lineRecordFrom(const CtiDBLineInfo& element)
{
    const CtiLineData& l = element.mLineInfo;
    CtiDBAccessLineInfo r;
    r.mNumPlanPkid = element.mLinePkid.c_str();
    r.mLineDir = l.lineDir.c_str();
    r.mDisplayName = l.lineDisplayName.c_str();
    r.mUnicodeDisplayName = wide(l.unicodeLineDisplayName);
    r.mLineIdNumber = l.lineIdNumber;
    r.mMaxNumCalls = l.maxNumCalls;
    r.mBusyTrigger = l.busyTrigger;
    r.mLineInstance = l.lineInstance;
    r.mLineNPIndex = l.lineNPIndex;
    r.mLinePartition = l.linePartition.c_str();
    r.mDBDNRestricted = l.dnRestrict;
    r.mDBLineCFwdAllCSS = element.mLineCallFwdCSS.c_str();
    r.mDBLineCFwdAllsCSS = element.mLineCallFwdsCSS.c_str();
    r.mtkCFACSSActivationPolicy = element.mtkCFACSSActivationPolicy;
    r.mAutoAnswer = l.dnAutoAnswer;
    // Readers give the intercom usage as 1, the database as 13.
    r.mDNUsage = l.dnUsage == kIntercomPatternUsage || l.dnUsage == kIntercomLineUsage ? kIntercomLineUsage : 0;
    r.mRecordingFlag = l.recordingFlag;
    r.mPickupGroupDN = l.pickupGroupDN.c_str();
    r.mPickupGroupPartition = l.pickupGroupPartition.c_str();
    r.mLabel = l.lineLabel.c_str();
    r.mUnicodeLabel = wide(l.unicodeLineLabel);
    r.mVMProfilePkid = l.lineVMProfile.c_str();
    return r;
}

CtiDBAccessLineInfo fullLineRecordFrom(const CtiDBLineInfo& element)
{
    CtiDBAccessLineInfo r = lineRecordFrom(element);
    r.mLinePartitionPkid = element.mLinePartitionPkid.c_str();
    r.mIntercomDefDevPkID = element.mIComDefDevPkid.c_str();
    const CCtiApiIntercomSpeeddial& sd = element.mLineInfo.intercomSpeeddial;
    r.mIntercomDBSpeeddialDN = sd.mSpeeddial.c_str();
    r.mIntercomDBSpeeddialName = sd.mSpeeddialName.c_str();
    r.mUnicodeIntercomDBSpeeddialName = static_cast<const wchar_t*>(sd.mSpeeddialUnicodeName);
    return r;
}

CtiDBAccessDeviceInfoLiteWithDP::CtiDBAccessDeviceInfoLiteWithDP(CTIDB_DeviceName name, CTIDB_PkID pkid,
                                                                 bool restricted,
                                                                 const unsigned long (&nodes)[kPoolNodes])
{
    mDBDeviceName = std::move(name);
    mDBDevicePkId = std::move(pkid);
    mbDBDeviceRestricted = restricted;
    for (int i = 0; i < kPoolNodes; ++i) mNodeId[i] = nodes[i];
}

CtiDeviceProtocolType ConvertToCtiProtocolType(DBLTypeDeviceProtocol protocol)
{
    return convertDbDeviceProtocolToCti(protocol);
}

DBLTypeDeviceProtocol ConvertToDBProtocolType(CtiDeviceProtocolType protocol)
{
    switch (protocol) {
    case CtiDeviceProtocolType_STATION:
        return DEVICE_PROTOCOL_STATION;
    case CtiDeviceProtocolType_SIP:
        return DEVICE_PROTOCOL_SIP;
    case CtiDeviceProtocolType_CTI_REMOTE_DEVICE:
        return DEVICE_PROTOCOL_CTI_REMOTE_DEVICE;
    default:
        return DEVICE_PROTOCOL_NOT_SPECIFIED;
    }
}

void ctismartstrcpy(char* target, const char* source, int count) { smartstrcpy(target, source, count); }
