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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(
            CtiSig::raw<1200>(&S::mLinePkid, &S::mLineCallFwdCSS, &S::mLineCallFwdsCSS,
                              &S::mtkCFACSSActivationPolicy, &S::mSpeeddial, &S::mSpeeddialName,
                              &S::mSpeeddialUnicodeName, &S::mOldIComDefDevPkid, &S::mNewIComDefDevPkid,
                              &S::mVMProfilePkid, &S::mPickupGroupDN, &S::mPickupGroupPartition,
                              &S::mPartitionPkid, &S::mPartitionName, &S::mDevNumPlanPkid, &S::mDevicePkid),
            CtiSig::raw<9>(&S::mLineInfoChangedFlags));
    }
    template <class S = Self> static constexpr auto dump()
    {
        typedef LineInfoChangedFlags F;
        auto flag = [](bool F::*m) { return CtiSig::at(&S::mLineInfoChangedFlags, m); };
        return CtiSig::dump("LinePkid=", &S::mLinePkid, " CFwdCSS=", &S::mLineCallFwdCSS,
                            " CFwdCSSChanged=", flag(&F::mbCallFwdCSSChanged), " CFwdsCSS=", &S::mLineCallFwdsCSS,
                            " Activation Policy=", &S::mtkCFACSSActivationPolicy,
                            " SpeeddialChanged=", flag(&F::mbSpeeddialChanged), " Speeddial=", &S::mSpeeddial,
                            " SpeeddialName=", &S::mSpeeddialName, " SpeeddialUnicodeName=", &S::mSpeeddialUnicodeName,
                            " OldIComDefDev=", &S::mOldIComDefDevPkid, " NewIComDefDev=", &S::mNewIComDefDevPkid,
                            " LineAssociatedInfoChanged=", flag(&F::mbLineAssociatedInfoChanged),
                            " VMProfile=", &S::mVMProfilePkid, " PartChanged=", flag(&F::mbPartitionChanged),
                            " DNPMChanged=", flag(&F::mbDevNumPlanChanged));
    }
};

class CtiDbChangeLineRemovedFromDeviceNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeLineRemovedFromDeviceNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevicePkid;
    CCtiApiPKID mDevNumPlanPkid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<96>(&S::mDevicePkid, &S::mDevNumPlanPkid); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("DevPkid=", &S::mDevicePkid, " DevNumPlanPkid = ", &S::mDevNumPlanPkid);
    }
};

class CtiDbChangeLineRecordingInfoNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeLineRecordingInfoNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevNumPlanPkid;
    uint32_t mRecordingFlag = 0;   // 0 when the row was deleted
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<52>(&S::mDevNumPlanPkid, &S::mRecordingFlag); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" DNPMPkid=", &S::mDevNumPlanPkid, " RecFlag=", &S::mRecordingFlag); }
};

class CtiDbPartitionChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbPartitionChangedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mPartitionPkid;
    CCtiApiPartition mPartition;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<120>(&S::mPartitionPkid, &S::mPartition); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("PartPkid=", &S::mPartitionPkid, " Part=", &S::mPartition); }
};

class CtiDbVMPilotInfoChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbVMPilotInfoChangedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mVMPilotPkid;
    CCtiApiCtiLineDir mVMPilotDir;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<104>(&S::mVMPilotPkid, &S::mVMPilotDir); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("VMPPkid=", &S::mVMPilotPkid, " VMP=", &S::mVMPilotDir); }
};

class CtiDbVMProfileInfoChangedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbVMProfileInfoChangedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mVMProfilePkid;
    CCtiApiCtiLineDir mVMPilotDir;   // the number of the profile's pilot
    CCtiApiPKID mVMPilotPkid;
    bool mbDefault = false;
    bool mbDeleteAction = false;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<152>(&S::mVMProfilePkid, &S::mVMPilotDir, &S::mVMPilotPkid),
                            CtiSig::raw<2>(&S::mbDefault, &S::mbDeleteAction));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("VMPPkid=", &S::mVMProfilePkid, " VMP=", &S::mVMPilotDir, " IsDefault=", &S::mbDefault,
                            " IsDelete=", &S::mbDeleteAction);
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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<2932>(&S::mPhoneTemplatePkID, &S::mPhoneButtonInfo,
                                              CtiSig::CappedCount<&S::mPhoneButtons, kCtiMaxTemplateButtons>{}),
                            CtiSig::fields(CtiSig::ElementTexts<&S::mPhoneButtonInfo, &CtiDBPhoneButtonInfo::mPBLabel>{}));
    }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" PTPkid=", &S::mPhoneTemplatePkID, " ButtonCnt=", &S::mPhoneButtons); }
};

class CtiDbPhoneTemplateDeletedNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbPhoneTemplateDeletedNotify, SdlSignal, 0x8000)
    CCtiApiPKID mPhoneTemplatePkID;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<48>(&S::mPhoneTemplatePkID); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(" PTPkid=", &S::mPhoneTemplatePkID); }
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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<500>(&S::mRdPkid, &S::mRdDPkid, &S::mDevicePkid,
                                             &S::mRemoteDestinationNumber, &S::mRemoteDestinationName, &S::mIsActiveRd,
                                             &S::mIsActiveRdResetChangeNotification, &S::mTransactionIDfromDBCN,
                                             &S::mActiveRdTransactionIDinDB),
                            CtiSig::raw<6>(&S::mRdInfoChangedFlags));
    }
};

class CtiDbChangeRdRemovedFromDeviceNotify : public SdlSignal {
    CTI_SIGNAL(CtiDbChangeRdRemovedFromDeviceNotify, SdlSignal, 0x8000)
    CCtiApiPKID mDevicePkid;
    uint32_t mActiveRdTransactionIDinDB = 0;
    CCtiApiPKID mRdPkid;
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<100>(&S::mDevicePkid, &S::mActiveRdTransactionIDinDB, &S::mRdPkid); }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("DevPkid=", &S::mDevicePkid, " RdPkid = ", &S::mRdPkid,
                            " Transaction Id = ", &S::mActiveRdTransactionIDinDB);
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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<280>(&S::mNewDNorPath, &S::mOldPartition, &S::mNewPartition,
                                             CtiSig::slot<kCtiTextHandleBytes>(), &S::mOldDNorPath),
                            CtiSig::fields(&S::mActionType));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("mOlDNorPattern = ", &S::mOldDNorPath, "mOldPartition=", &S::mOldPartition,
                            "mNewNorPattern = ", &S::mNewDNorPath, " mNewPartition=", &S::mNewPartition);
    }
};
