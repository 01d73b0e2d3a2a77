// The login checks of the directory: selection by authentication type, the
// user-name login in its two forms, and the revocation check of a good
// login's certificate after them.

#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

#include "auth/DirectoryChecks.h"
#include "auth/IMS.h"
#include "db/MmmanService.h"
#include "platform/dbl/DblUtil.h"
#include "platform/dbl/SQLException.h"

namespace {

using namespace DirectoryTrace;

using namespace DirectoryResult;

// Decides a login request and fills its answer: the authentication type picks the check, the check
// writes a LoginOutcome, and the outcome is copied into the response. A user-name login goes to
// the library either as received or, when key data came with it, after the password has been
// decrypted with a session key bound to the request's nonce. The request's secrets must stay
// intact until the check returns and are wiped before the answer is filled. The certificate's
// revocation is looked at only after the credentials were accepted.
constexpr size_t kMaxPassword = 128;
// A client's key part of 15 characters is its 16-byte key without the
// zero byte at its end; a shorter one is no key.
constexpr size_t kShortestKeyPart = DVNSymmetricEncryption::kKeySize - 1;
// One text for every failure of the protected form, whichever step failed:
// a client learns nothing about its padding from the answer.
constexpr const char* kProtectedFormFailure = "Directory login failed - authentication failed.";

SecretText randomBytes(size_t count)
{
    std::string bytes(count, '\0');
    if (count) RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count));
    return SecretText(std::move(bytes));
}

// The checks read these buffers in place, so this may run only after they return. The certificate,
// issuer name and responder URL stay, since the revocation check still needs them.
void wipeSecrets(CtiLoginCheckReq& req)
{
    req.mPassword.reset();
    req.mAsymmetricEncryptedKeyData.reset();
    req.mSingleSignOnTicket.reset();
    req.mEncryptedSingleSignOnData.reset();
}

}  // namespace

bool DirectoryChecks::checkLogin(CtiLoginCheckReq& req, CtiLoginCheckRes& res)
{
    if (!checkCredentials(req, res)) return false;
    if (revocationDue(req, res)) {
        directoryTrace(kAlwaysMask, "OCSP Revocation Check - Start");
        // Only Failed turns the accepted login into a refusal; Good and Unreachable both leave
        // kAccepted standing.
        if (ocsp_check(req.mThirdPartyCert.get(), req.mOcsp_url, req.mIssuerName) == OcspOutcome::Failed)
            res.mResult = kRevocationFailed;
        directoryTrace(kAlwaysMask, "OCSP Revocation Check - End");
    }
    return true;
}

bool DirectoryChecks::checkCredentials(CtiLoginCheckReq& req, CtiLoginCheckRes& res)
{
    LoginOutcome outcome;
    // Null means a user-name login. Otherwise it points to the option for the type, which may
    // itself be an empty function; then the library's own check runs.
    const TokenLoginCheck* token = nullptr;
    switch (req.mAuthType) {
    case AuthType_UserName: break;
    case AuthType_SingleSignOn: token = &mOptions.ssoTicket; break;
    case AuthType_SSOCookie: token = &mOptions.ssoCookie; break;
    case AuthType_encryptedSSOoAuthToken: token = &mOptions.oauthToken; break;
    // The response is left untouched here, and false tells the caller to send none.
    default:
        directoryTrace(kEntryExitMask, "Incorrect authentication type");
        wipeSecrets(req);
        return false;
    }
    if (!token) {
        authenticateByUserName(req, outcome);
    } else if (*token) {
        (*token)(req, outcome);
    } else if (req.mAuthType == AuthType_SingleSignOn) {
        authenticateBySSOToken(req, outcome);
    } else if (req.mAuthType == AuthType_SSOCookie) {
        authenticateBySSOCookie(req, outcome);
    } else {
        authenticateByOAuthToken(req, outcome);
    }
    wipeSecrets(req);
    res.mResult = outcome.resultCode;
    res.mSequenceNumber = req.mSequenceNumber;
    res.mErrorDescription = outcome.errDesc;
    res.mLoginUserID = outcome.unicodeuserid;
    res.mNoOfDaysPwdToExpire = outcome.noOfDaysPwdToexp;
    return true;
}

void DirectoryChecks::authenticateByUserName(const CtiLoginCheckReq& req, LoginOutcome& outcome)
{
    directoryTrace(kEntryExitMask, "CtiLoginCheckReq::authenticateByUserName");
    try {
        // Without key data the password goes on exactly as received; with it, the password must
        // first pass protectedForm.
        if (req.mAsymmetricEncryptedKeyData.length() == 0) {
            libraryLogin(req, nullptr, outcome);
            return;
        }
        SecretText password;
        if (protectedForm(req, {req.mPassword.get(), req.mPassword.length(), kMaxPassword, "Password"}, password,
                          outcome))
            libraryLogin(req, &password, outcome);
    } catch (const odbc::SQLException&) {
        directoryTrace(kEntryExitMask, "Directory login failed, SQL exception");
        outcome.resultCode = kUnavailable;
    } catch (const IMSexception& e) {
        directoryTrace(kEntryExitMask, "Directory login failed, IMSexception thrown. Exception code=%d",
                       e.majorExceptionCode_);
        outcome.resultCode = mapIMSExceptiontoCTIError(e.majorExceptionCode_);
    } catch (const std::exception&) {
        directoryTrace(kEntryExitMask, "Directory login failed, PUB may not be available");
        outcome.resultCode = kUnavailable;
    } catch (...) {
        directoryTrace(kEntryExitMask, "Directory login failed, Unknown exception");
        outcome.resultCode = kUnavailable;
    }
}

// Every step runs whatever the steps before gave, on random stand-ins where
// they failed, so each failure costs the same work. A failure sets the
// outcome to invalid credentials with the one text and gives false.
bool DirectoryChecks::protectedForm(const CtiLoginCheckReq& req, const Sealed& sealed, SecretText& password,
                                    LoginOutcome& outcome)
{
    const size_t nonceLength = req.mNonce.length();
    SecretText blob;
    const SecretText phrase(MmmanService::getPrivateKeyPhrase());
    bool ok = asymmEncr.AsymmetricDecryptText(req.mAsymmetricEncryptedKeyData.get(),
                                              req.mAsymmetricEncryptedKeyData.length(), blob,
                                              MmmanService::getPrivateKeyFilePath(), phrase);
    if (ok) {
        directoryTrace(kEntryExitMask, "Decrypted Key Status success - [%d]", static_cast<int>(blob.size()));
    } else {
        directoryTrace(kEntryExitMask, "Decrypting Key Failed");
        blob = randomBytes(DVNSymmetricEncryption::kKeySize + nonceLength);
    }
    // An empty nonce has to be refused here, because the comparison below would find it equal to
    // an empty tail.
    if (nonceLength == 0 || blob.size() < nonceLength) {
        if (ok)
            directoryTrace(kDetailMask, nonceLength == 0 ? "Nonce is Empty" : "Decrypted key size is less than Nonce size");
        ok = false;
    }
    // The decrypted bytes are the key followed by the nonce. With 24 bytes and a nonce of 8, the
    // key part is 16 and the tail is the last 8. With only 5 bytes the key part is 0 and the tail
    // is limited to those 5, so nothing is read past the end.
    const size_t keyPart = blob.size() >= nonceLength ? blob.size() - nonceLength : 0;
    const SecretText tail = cutAtZero(SecretText(blob.c_str() + keyPart, std::min(nonceLength, blob.size() - keyPart)));
    if (ok) directoryTrace(kEntryExitMask, "Nonce =%s", tail.c_str());
    if (std::strcmp(tail.c_str(), req.mNonce.c_str()) != 0) {
        if (ok) directoryTrace(kEntryExitMask, "Nonce Validation Failed");
        ok = false;
    }
    // The zero fill matters: a 15-byte key part leaves the last byte at zero, which completes the
    // key. Of a key part longer than 16 bytes only the first 16 are used.
    unsigned char key[DVNSymmetricEncryption::kKeySize] = {};
    if (keyPart >= kShortestKeyPart) {
        std::memcpy(key, blob.c_str(), std::min(keyPart, sizeof key));
        if (ok) directoryTrace(kEntryExitMask, "Nonce validation success");
    } else {
        if (ok) directoryTrace(kEntryExitMask, "Session key too short - [%d]", static_cast<int>(keyPart));
        RAND_bytes(key, sizeof key);
        ok = false;
    }
    SecretText plain;
    // Runs even when ok is already false, and its result can only keep ok true, never restore it.
    const bool decrypted = symmEncr.SymmetricDecryptText(sealed.bytes, sealed.length, plain, key);
    wipeSecret(key, sizeof key);
    password = cutAtZero(plain);
    if (ok && !decrypted) directoryTrace(kEntryExitMask, "Decrypting %s Failed", sealed.what);
    ok = ok && decrypted;
    if (ok)
        directoryTrace(kEntryExitMask, "Decrypted %s Status success - [%d]", sealed.what,
                       static_cast<int>(password.size()));
    // The length counts up to the first zero byte, as cut above: a password of 128 bytes passes,
    // one of 129 fails.
    if (ok && password.size() > sealed.maxPlain) {
        directoryTrace(kDetailMask, "%s Size is greater than supported - %d", sealed.what,
                       static_cast<int>(sealed.maxPlain));
        ok = false;
    }
    if (!ok) {
        // Drops whatever the decryption produced, so a caller never holds text from a failed form.
        password = SecretText();
        outcome.resultCode = kInvalidCredentials;
        outcome.errDesc = kProtectedFormFailure;
    }
    return ok;
}

// A null password selects the form in which the request's bytes are handed over under
// "encryptedpassword"; otherwise the decrypted text goes in as "password".
void DirectoryChecks::libraryLogin(const CtiLoginCheckReq& req, const SecretText* password, LoginOutcome& outcome)
{
    // The length passed below counts UTF-8 bytes, not characters: a name of four letters with one
    // é has size 5. The string lives until the login call has returned.
    const std::string userId = dbl::util::toUTF8(static_cast<const wchar_t*>(req.mLogin));
    Credentials credentials;
    credentials.add("userid", userId.c_str(), static_cast<int32_t>(userId.size()));
    if (password)
        credentials.add("password", password->c_str(), static_cast<int32_t>(password->size()));
    else
        credentials.add("encryptedpassword", reinterpret_cast<const char*>(req.mPassword.get()),
                        static_cast<int32_t>(req.mPassword.length()));
    const LoginResult result = IMSImpl::instance().getAuthenticationInterface().login(nullptr, false, false,
                                                                                      credentials, true);
    if (result.result_) {
        // Without a warning the field keeps kNoExpiry, so the days are meaningful only when the
        // library asked to warn.
        if (result.warnUser_) outcome.noOfDaysPwdToexp = static_cast<uint32_t>(result.daysToExpiry_);
        outcome.resultCode = kAccepted;
        return;
    }
    // Both mappings take the same code, so text and result match: 3 gives the too many attempts
    // text with kLocked, and an unlisted 42 gives the internal error text with
    // kInvalidCredentials.
    mapAuthCodeToErrDesc(result.code_, outcome.errDesc);
    mapAuthCodeToResultCode(result.code_, outcome.resultCode);
}
