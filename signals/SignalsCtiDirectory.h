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
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<31320>(&S::mLogin, &S::mPassword, &S::mSequenceNumber,
                                               &S::mSingleSignOnTicket, &S::mAuthType, &S::mNonce,
                                               &S::bPublicKeyEncryption, &S::mAsymmetricEncryptedKeyData,
                                               &S::mEncryptedSingleSignOnData, &S::mThirdPartyCert),
                            CtiSig::fields(&S::mOcsp_url, &S::mIssuerName));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump("Login=", &S::mLogin, " Seq#=", &S::mSequenceNumber, " Auth Style=", &S::mAuthType,
                            " 3rd Party Certificate=", &S::mThirdPartyCert, " mOcsp_url=", &S::mOcsp_url,
                            " mIssuerName=", &S::mIssuerName, " EncryptedSingleSignOnData Size=",
                            CtiSig::lengthOf(&S::mEncryptedSingleSignOnData));
    }
};

class CtiLoginCheckRes : public SdlSignal {
    CTI_SIGNAL(CtiLoginCheckRes, SdlSignal, 0x8000)
    uint32_t mResult = 0;
    uint32_t mSequenceNumber = 0;
    CCtiApiDescriptionText mErrorDescription;
    CCtiApiLoginUserId mLoginUserID;   // resolved by a token check
    uint32_t mNoOfDaysPwdToExpire = 0;   // 0xFFFFFFFF when the check gives none
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::raw<792>(&S::mResult, &S::mSequenceNumber, &S::mErrorDescription, &S::mLoginUserID,
                                &S::mNoOfDaysPwdToExpire);
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" Seq#=", &S::mSequenceNumber, CtiSig::resultText(&S::mResult), " LoginUserID=",
                            &S::mLoginUserID, " Expire days=", &S::mNoOfDaysPwdToExpire);
    }
};

class CtiLoginCheckTimeout : public SdlTimer {
    CTI_SIGNAL(CtiLoginCheckTimeout, SdlTimer, 0x8000)
    uint32_t mSequenceNumber = 0;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mSequenceNumber=", &S::mSequenceNumber); }
};

class CtiDeviceInfoRequestCloseTimeout : public SdlTimer {
    CTI_SIGNAL(CtiDeviceInfoRequestCloseTimeout, SdlTimer, 0x8000)
    uint32_t mEnumerationHandle = 0;
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump("mEnumerationHandle=", &S::mEnumerationHandle); }
};

class CtiOCSPRevocationCheckReq : public SdlSignal {
    CTI_SIGNAL(CtiOCSPRevocationCheckReq, SdlSignal, 0x80000000u)
    SdlX509Certificate mThirdPartyCert;
    std::string mOcsp_url;
    std::string mIssuerName;
    template <class S = Self> static constexpr auto wire()
    {
        return CtiSig::form(CtiSig::raw<4>(&S::mThirdPartyCert), CtiSig::fields(&S::mOcsp_url, &S::mIssuerName));
    }
    template <class S = Self> static constexpr auto dump()
    {
        return CtiSig::dump(" 3rd Party Certificate=", &S::mThirdPartyCert, " mOcsp_url=", &S::mOcsp_url,
                            " mIssuerName=", &S::mIssuerName);
    }
};

class CtiOCSPRevocationCheckRes : public SdlSignal {
    CTI_SIGNAL(CtiOCSPRevocationCheckRes, SdlSignal, 0x8000)
    int32_t mResult = 0;   // HRESULT
    template <class S = Self> static constexpr auto wire() { return CtiSig::raw<4>(&S::mResult); }
    template <class S = Self> static constexpr auto dump() { return CtiSig::dump(CtiSig::resultText(&S::mResult)); }
};

void SignalsZQDirectoryInit();
