#pragma once
// Directory family: the login check and the certificate revocation check
// between the session handlers and "Directory", and the login answer's timer.
// The password, ticket and key data never travel in a byte form (their slots
// carry zeros) and never appear in a dump.

#include "signals/SignalCertificate.h"
#include "signals/SignalsPlxrTypes.h"

namespace CtiSig {
// "result=Fail Value=<result>" or " result=Success".
template <class A>
constexpr auto resultText(A member)
{
    return [m = item(member)](auto& sink, const auto& s) {
        if (m.of(s) != 0) {
            sink.text("result=Fail Value=");
            putValue(sink, m.of(s));
        } else {
            sink.text(" result=Success");
        }
    };
}
}  // namespace CtiSig

class CtiLoginCheckReq : public SdlSignal {
    CTI_SIGNAL(CtiLoginCheckReq, SdlSignal, 0x8000)
    CCtiApiLoginUserId mLogin;
    CCtiApiPasswordString mPassword;
    uint32_t mSequenceNumber = 0;
    CCtiApiSingleSignOnTicket mSingleSignOnTicket;
    CtiAuthenticationType mAuthType = AuthType_UserName;
    CCtiNonce mNonce;
    bool bPublicKeyEncryption = false;
    CCtiApiAsymmetricEncryptedKeyData mAsymmetricEncryptedKeyData;
    CCtiApiEncryptedSingleSignOnData mEncryptedSingleSignOnData;
    SdlX509Certificate mThirdPartyCert;
    std::string mOcsp_url;
    std::string mIssuerName;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<31320>(&Self::mLogin, &Self::mPassword, &Self::mSequenceNumber,
                                               &Self::mSingleSignOnTicket, &Self::mAuthType, &Self::mNonce,
                                               &Self::bPublicKeyEncryption, &Self::mAsymmetricEncryptedKeyData,
                                               &Self::mEncryptedSingleSignOnData, &Self::mThirdPartyCert),
                            CtiSig::fields(&Self::mOcsp_url, &Self::mIssuerName));
    }
    static constexpr auto dump()
    {
        return CtiSig::dump("Login=", &Self::mLogin, " Seq#=", &Self::mSequenceNumber, " Auth Style=", &Self::mAuthType,
                            " 3rd Party Certificate=", &Self::mThirdPartyCert, " mOcsp_url=", &Self::mOcsp_url,
                            " mIssuerName=", &Self::mIssuerName, " EncryptedSingleSignOnData Size=",
                            CtiSig::lengthOf(&Self::mEncryptedSingleSignOnData));
    }
};

class CtiLoginCheckRes : public SdlSignal {
    CTI_SIGNAL(CtiLoginCheckRes, SdlSignal, 0x8000)
    uint32_t mResult = 0;
    uint32_t mSequenceNumber = 0;
    CCtiApiDescriptionText mErrorDescription;
    CCtiApiLoginUserId mLoginUserID;   // resolved by a token check
    uint32_t mNoOfDaysPwdToExpire = 0;   // 0xFFFFFFFF when the check gives none
    static constexpr auto wire()
    {
        return CtiSig::raw<792>(&Self::mResult, &Self::mSequenceNumber, &Self::mErrorDescription, &Self::mLoginUserID,
                                &Self::mNoOfDaysPwdToExpire);
    }
    static constexpr auto dump()
    {
        return CtiSig::dump(" Seq#=", &Self::mSequenceNumber, CtiSig::resultText(&Self::mResult), " LoginUserID=",
                            &Self::mLoginUserID, " Expire days=", &Self::mNoOfDaysPwdToExpire);
    }
};

class CtiLoginCheckTimeout : public SdlTimer {
    CTI_SIGNAL(CtiLoginCheckTimeout, SdlTimer, 0x8000)
    uint32_t mSequenceNumber = 0;
    static constexpr auto dump() { return CtiSig::dump("mSequenceNumber=", &Self::mSequenceNumber); }
};

class CtiDeviceInfoRequestCloseTimeout : public SdlTimer {
    CTI_SIGNAL(CtiDeviceInfoRequestCloseTimeout, SdlTimer, 0x8000)
    uint32_t mEnumerationHandle = 0;
    static constexpr auto dump() { return CtiSig::dump("mEnumerationHandle=", &Self::mEnumerationHandle); }
};

class CtiOCSPRevocationCheckReq : public SdlSignal {
    CTI_SIGNAL(CtiOCSPRevocationCheckReq, SdlSignal, 0x80000000u)
    SdlX509Certificate mThirdPartyCert;
    std::string mOcsp_url;
    std::string mIssuerName;
    static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<4>(&Self::mThirdPartyCert), CtiSig::fields(&Self::mOcsp_url, &Self::mIssuerName));
    }
    static constexpr auto dump()
    {
        return CtiSig::dump(" 3rd Party Certificate=", &Self::mThirdPartyCert, " mOcsp_url=", &Self::mOcsp_url,
                            " mIssuerName=", &Self::mIssuerName);
    }
};

class CtiOCSPRevocationCheckRes : public SdlSignal {
    CTI_SIGNAL(CtiOCSPRevocationCheckRes, SdlSignal, 0x8000)
    int32_t mResult = 0;   // HRESULT
    static constexpr auto wire() { return CtiSig::raw<4>(&Self::mResult); }
    static constexpr auto dump() { return CtiSig::dump(CtiSig::resultText(&Self::mResult)); }
};

void SignalsZQDirectoryInit();
