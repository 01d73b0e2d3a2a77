#pragma once
// Change notices of lines and what hangs on them: a line's forwarding,
// speed-dial, intercom, voice-mail, partition and pickup data, lines leaving
// devices, recording flags, partitions, voice-mail pilots and profiles, phone
// templates, remote destinations and pickup-group numbers.

#include "signals/ChangeNoticeTypes.h"

// Only the fields its flags name carry a change.
class CtiDbLineInfoChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbLineInfoChangedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mLinePkid;
    CCtiApiPKID mLineCallFwdCSS;
    CCtiApiPKID mLineCallFwdsCSS;
    int32_t mtkCFACSSActivationPolicy = 0;   // 0 default, 1 configured, 2 activating device
    CCtiApiCtiLineDir mSpeeddial;
    CCtiApiLineDirName mSpeeddialName;
    CCtiApiUnicodeLineDirName mSpeeddialUnicodeName;
    CCtiApiPKID mOldIComDefDevPkid;
    CCtiApiPKID mNewIComDefDevPkid;
    CCtiApiPKID mVMProfilePkid;
    CCtiApiCtiLineDir mPickupGroupDN;
    CCtiApiPartition mPickupGroupPartition;
    CCtiApiPKID mPartitionPkid;
    CCtiApiPartition mPartitionName;
    CCtiApiPKID mDevNumPlanPkid;
    CCtiApiPKID mDevicePkid;
    LineInfoChangedFlags mLineInfoChangedFlags;
    static constexpr auto wire()
    {
        return CtiSig::form(
            CtiSig::raw<1200>(&Self::mLinePkid, &Self::mLineCallFwdCSS, &Self::mLineCallFwdsCSS,
                              &Self::mtkCFACSSActivationPolicy, &Self::mSpeeddial, &Self::mSpeeddialName,
                              &Self::mSpeeddialUnicodeName, &Self::mOldIComDefDevPkid, &Self::mNewIComDefDevPkid,
                              &Self::mVMProfilePkid, &Self::mPickupGroupDN, &Self::mPickupGroupPartition,
                              &Self::mPartitionPkid, &Self::mPartitionName, &Self::mDevNumPlanPkid, &Self::mDevicePkid),
            CtiSig::raw<9>(&Self::mLineInfoChangedFlags));
    }
    static constexpr auto dump()
    {
        typedef LineInfoChangedFlags F;
        auto flag = [](bool F::*m) { return CtiSig::at(&Self::mLineInfoChangedFlags, m); };
        return CtiSig::dump("LinePkid=", &Self::mLinePkid, " CFwdCSS=", &Self::mLineCallFwdCSS,
                            " CFwdCSSChanged=", flag(&F::mbCallFwdCSSChanged), " CFwdsCSS=", &Self::mLineCallFwdsCSS,
                            " Activation Policy=", &Self::mtkCFACSSActivationPolicy,
                            " SpeeddialChanged=", flag(&F::mbSpeeddialChanged), " Speeddial=", &Self::mSpeeddial,
                            " SpeeddialName=", &Self::mSpeeddialName, " SpeeddialUnicodeName=", &Self::mSpeeddialUnicodeName,
                            " OldIComDefDev=", &Self::mOldIComDefDevPkid, " NewIComDefDev=", &Self::mNewIComDefDevPkid,
                            " LineAssociatedInfoChanged=", flag(&F::mbLineAssociatedInfoChanged),
                            " VMProfile=", &Self::mVMProfilePkid, " PartChanged=", flag(&F::mbPartitionChanged),
                            " DNPMChanged=", flag(&F::mbDevNumPlanChanged));
    }
};

class CtiDbChangeLineRemovedFromDeviceNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeLineRemovedFromDeviceNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevicePkid;
    CCtiApiPKID mDevNumPlanPkid;
    static constexpr auto wire() { return CtiSig::raw<96>(&Self::mDevicePkid, &Self::mDevNumPlanPkid); }
    static constexpr auto dump()
    {
        return CtiSig::dump("DevPkid=", &Self::mDevicePkid, " DevNumPlanPkid = ", &Self::mDevNumPlanPkid);
    }
};

class CtiDbChangeLineRecordingInfoNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeLineRecordingInfoNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevNumPlanPkid;
    uint32_t mRecordingFlag = 0;   // 0 when the row was deleted
    static constexpr auto wire() { return CtiSig::raw<52>(&Self::mDevNumPlanPkid, &Self::mRecordingFlag); }
    static constexpr auto dump() { return CtiSig::dump(" DNPMPkid=", &Self::mDevNumPlanPkid, " RecFlag=", &Self::mRecordingFlag); }
};

class CtiDbPartitionChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbPartitionChangedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mPartitionPkid;
    CCtiApiPartition mPartition;
    static constexpr auto wire() { return CtiSig::raw<120>(&Self::mPartitionPkid, &Self::mPartition); }
    static constexpr auto dump() { return CtiSig::dump("PartPkid=", &Self::mPartitionPkid, " Part=", &Self::mPartition); }
};

class CtiDbVMPilotInfoChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbVMPilotInfoChangedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mVMPilotPkid;
    CCtiApiCtiLineDir mVMPilotDir;
    static constexpr auto wire() { return CtiSig::raw<104>(&Self::mVMPilotPkid, &Self::mVMPilotDir); }
    static constexpr auto dump() { return CtiSig::dump("VMPPkid=", &Self::mVMPilotPkid, " VMP=", &Self::mVMPilotDir); }
};

class CtiDbVMProfileInfoChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbVMProfileInfoChangedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mVMProfilePkid;
    CCtiApiCtiLineDir mVMPilotDir;   // the number of the profile's pilot
    CCtiApiPKID mVMPilotPkid;
    bool mbDefault = false;
    bool mbDeleteAction = false;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<152>(&Self::mVMProfilePkid, &Self::mVMPilotDir, &Self::mVMPilotPkid),
                            CtiSig::raw<2>(&Self::mbDefault, &Self::mbDeleteAction));
    }
    static constexpr auto dump()
    {
        return CtiSig::dump("VMPPkid=", &Self::mVMProfilePkid, " VMP=", &Self::mVMPilotDir, " IsDefault=", &Self::mbDefault,
                            " IsDelete=", &Self::mbDeleteAction);
    }
};

// Every one of the 36 buttons travels; the count says how many are in use.
// The labels follow the image, one per button.
class CtiDbPhoneTemplateChangeNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbPhoneTemplateChangeNotify, SdlSignal, 0x8000)
    static constexpr uint32_t kDataSize = SdlSignal::kHeaderSize + 2932;
    CCtiApiPKID mPhoneTemplatePkID;
    CtiDBPhoneButtonInfo mPhoneButtonInfo[kCtiMaxTemplateButtons];
    int32_t mPhoneButtons = 0;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<2932>(&Self::mPhoneTemplatePkID, &Self::mPhoneButtonInfo,
                                              CtiSig::CappedCount<&Self::mPhoneButtons, kCtiMaxTemplateButtons>{}),
                            CtiSig::fields(CtiSig::ElementTexts<&Self::mPhoneButtonInfo, &CtiDBPhoneButtonInfo::mPBLabel>{}));
    }
    static constexpr auto dump() { return CtiSig::dump(" PTPkid=", &Self::mPhoneTemplatePkID, " ButtonCnt=", &Self::mPhoneButtons); }
};

class CtiDbPhoneTemplateDeletedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbPhoneTemplateDeletedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mPhoneTemplatePkID;
    static constexpr auto wire() { return CtiSig::raw<48>(&Self::mPhoneTemplatePkID); }
    static constexpr auto dump() { return CtiSig::dump(" PTPkid=", &Self::mPhoneTemplatePkID); }
};

class CtiDbRdInfoChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbRdInfoChangedNotify, SdlSignal, 0x80000000u)
    CCtiApiPKID mRdPkid;
    CCtiApiPKID mRdDPkid;
    CCtiApiPKID mDevicePkid;   // the CTI remote device of the destination
    CCtiApiRemoteDestinationNumber mRemoteDestinationNumber;
    CCtiApiRemoteDestinationName mRemoteDestinationName;
    bool mIsActiveRd = false;
    bool mIsActiveRdResetChangeNotification = false;
    uint32_t mTransactionIDfromDBCN = 0;
    uint32_t mActiveRdTransactionIDinDB = 0;
    RdInfoChangedFlags mRdInfoChangedFlags;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<500>(&Self::mRdPkid, &Self::mRdDPkid, &Self::mDevicePkid,
                                             &Self::mRemoteDestinationNumber, &Self::mRemoteDestinationName, &Self::mIsActiveRd,
                                             &Self::mIsActiveRdResetChangeNotification, &Self::mTransactionIDfromDBCN,
                                             &Self::mActiveRdTransactionIDinDB),
                            CtiSig::raw<6>(&Self::mRdInfoChangedFlags));
    }
};

class CtiDbChangeRdRemovedFromDeviceNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeRdRemovedFromDeviceNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevicePkid;
    uint32_t mActiveRdTransactionIDinDB = 0;
    CCtiApiPKID mRdPkid;
    static constexpr auto wire() { return CtiSig::raw<100>(&Self::mDevicePkid, &Self::mActiveRdTransactionIDinDB, &Self::mRdPkid); }
    static constexpr auto dump()
    {
        return CtiSig::dump("DevPkid=", &Self::mDevicePkid, " RdPkid = ", &Self::mRdPkid,
                            " Transaction Id = ", &Self::mActiveRdTransactionIDinDB);
    }
};

// The action text's slot is its handle; the text travels after the image.
class CtiPickupGroupUpdatedFromDbNotify : public SdlSignal {
    CTI_SIGNAL(CtiPickupGroupUpdatedFromDbNotify, SdlSignal, 0x8000)
    static constexpr uint32_t kDataSize = SdlSignal::kHeaderSize + 280;
    CtiPickupGroupUpdatedFromDbNotify(const CCtiApiCtiLineDir& oldNumber, const CCtiApiCtiLineDir& newNumber,
                                      const CCtiApiPartition& oldPartition, const CCtiApiPartition& newPartition,
                                      const std::string& action)
        : CtiPickupGroupUpdatedFromDbNotify()
    {
        mOldDNorPath = oldNumber;
        mNewDNorPath = newNumber;
        mOldPartition = oldPartition;
        mNewPartition = newPartition;
        mActionType = action;
    }
    CCtiApiCtiLineDir mNewDNorPath;
    CCtiApiPartition mOldPartition;
    CCtiApiPartition mNewPartition;
    std::string mActionType;   // "U" update, "D" delete
    CCtiApiCtiLineDir mOldDNorPath;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<280>(&Self::mNewDNorPath, &Self::mOldPartition, &Self::mNewPartition,
                                             CtiSig::slot<kCtiTextHandleBytes>(), &Self::mOldDNorPath),
                            CtiSig::fields(&Self::mActionType));
    }
    static constexpr auto dump()
    {
        return CtiSig::dump("mOlDNorPattern = ", &Self::mOldDNorPath, "mOldPartition=", &Self::mOldPartition,
                            "mNewNorPattern = ", &Self::mNewDNorPath, " mNewPartition=", &Self::mNewPartition);
    }
};
