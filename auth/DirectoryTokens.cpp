// The token logins of the directory: a single-sign-on ticket or cookie as
// the client sent it, and an OAuth token sent under a session key that is
// protected like the user-name login's. The library checks the token; its
// user name becomes the login user id. No token, key or blob is traced.

#include <cstring>

#include "auth/DirectoryChecks.h"
#include "auth/IMS.h"
#include "auth/authenticationUtils.h"
#include "db/MmmanService.h"
#include "platform/dbl/DblUtil.h"

namespace {

using namespace DirectoryResult;
using namespace DirectoryTrace;

constexpr size_t kMaxOAuthToken = 16384;
constexpr size_t kMaxNonce = 37;
constexpr const char* kKeyFailure = "Decrypting Key Failed";

struct TokenTexts {
    identityType type;
    const char* entry;
    const char* returned;
    const char* success;
    const char* exception;
};
constexpr TokenTexts kTicket{SERVICE_TICKET, " CtiLoginCheckReq::authenticateBySSOToken ", "SERVICE_TICKET Return",
                             "authenticateBySSOToken::Success username=%s",
                             "authenticateBySSOToken, Unknown exception"};
constexpr TokenTexts kCookie{SESSION_COOKIE, " CtiLoginCheckReq::authenticateBySSOCookie ", "SESSION_COOKIE Return",
                             "authenticateBySSOCookie::Success username=%s",
                             "authenticateBySSOCookie, Unknown exception"};

// The library's answer into the outcome.
void takeResult(const LoginResultSSO& result, const char* successText, LoginOutcome& outcome)
{
    if (!result.result_) {
        DirectoryChecks::mapAuthCodeToErrCodeForSSO(result.code_, outcome.errDesc, outcome.resultCode);
        return;
    }
    const std::string name(result.userName, strnlen(result.userName, sizeof result.userName));
    directoryTrace(kEntryExitMask, successText, name.c_str());
    outcome.resultCode = kAccepted;
    outcome.unicodeuserid = dbl::util::toUCS2(name).c_str();
}

void ticketLogin(const TokenTexts& texts, const CtiLoginCheckReq& req, LoginOutcome& outcome)
{
    directoryTrace(kEntryExitMask, "%s", texts.entry);
    try {
        const LoginResultSSO result = IMSImpl::instance().getAuthenticationInterface().login(
            texts.type, req.mSingleSignOnTicket.c_str(), static_cast<int>(req.mSingleSignOnTicket.length()));
        directoryTrace(kEntryExitMask, "%s", texts.returned);
        takeResult(result, texts.success, outcome);
    } catch (...) {
        directoryTrace(kEntryExitMask, "%s", texts.exception);
        outcome.resultCode = kUnavailable;
        outcome.errDesc.reset();
    }
}

}  // namespace

void DirectoryChecks::authenticateBySSOToken(const CtiLoginCheckReq& req, LoginOutcome& outcome)
{
    ticketLogin(kTicket, req, outcome);
}

void DirectoryChecks::authenticateBySSOCookie(const CtiLoginCheckReq& req, LoginOutcome& outcome)
{
    ticketLogin(kCookie, req, outcome);
}

void DirectoryChecks::authenticateByOAuthToken(const CtiLoginCheckReq& req, LoginOutcome& outcome)
{
    directoryTrace(kEntryExitMask, " CtiLoginCheckReq::authenticateByOAuth");
    auto fail = [&](uint32_t code, const char* text) {
        outcome.resultCode = code;
        outcome.errDesc.reset();
        if (text) outcome.errDesc = text;
    };
    try {
        SecretText blob;
        const SecretText phrase(MmmanService::getPrivateKeyPhrase());
        if (req.mAsymmetricEncryptedKeyData.length() == 0 ||
            !asymmEncr.AsymmetricDecryptText(req.mAsymmetricEncryptedKeyData.get(),
                                             req.mAsymmetricEncryptedKeyData.length(), blob,
                                             MmmanService::getPrivateKeyFilePath(), phrase)) {
            directoryTrace(kEntryExitMask, "%s", kKeyFailure);
            return fail(kInvalidCredentials, kKeyFailure);
        }
        directoryTrace(kEntryExitMask, "Decrypted Key Status success - [%d]", static_cast<int>(blob.size()));
        const size_t nonceLength = req.mNonce.length();
        // Without a nonce the key data could be replayed from any earlier
        // session; refused as the user-name login refuses it.
        if (nonceLength == 0) {
            directoryTrace(kDetailMask, "Nonce is Empty");
            return fail(kInvalidCredentials, nullptr);
        }
        if (blob.size() < nonceLength) {
            directoryTrace(kDetailMask, "Decrypted key size is less than Nonce size");
            return fail(kInvalidCredentials, nullptr);
        }
        const size_t keyPart = blob.size() - nonceLength;
        const SecretText tail = cutAtZero(SecretText(blob.c_str() + keyPart, std::min(nonceLength, kMaxNonce)));
        directoryTrace(kEntryExitMask, "Nonce =%s", tail.c_str());
        if (std::strcmp(tail.c_str(), req.mNonce.c_str()) != 0) return fail(kNonceFailed, "Nonce Validation Failed");
        directoryTrace(kEntryExitMask, "Nonce validation success");
        unsigned char key[DVNSymmetricEncryption::kKeySize] = {};
        std::memcpy(key, blob.c_str(), std::min(keyPart, sizeof key));
        SecretText plain;
        const bool decrypted = symmEncr.SymmetricDecryptText(req.mEncryptedSingleSignOnData.get(),
                                                             req.mEncryptedSingleSignOnData.length(), plain, key);
        wipeSecret(key, sizeof key);
        if (!decrypted) {
            directoryTrace(kEntryExitMask, "%s", kKeyFailure);
            return fail(kInvalidCredentials, kKeyFailure);
        }
        const SecretText token = cutAtZero(plain);
        if (token.size() == 0) {
            directoryTrace(kDetailMask, "Token is empty");
            return fail(kEmptyOAuthToken, nullptr);
        }
        directoryTrace(kEntryExitMask, "Decrypted Token Status success - [%d]", static_cast<int>(token.size()));
        if (token.size() > kMaxOAuthToken) {
            directoryTrace(kDetailMask, "Token Size is greater than supported - %d", static_cast<int>(kMaxOAuthToken));
            return fail(kInvalidCredentials, nullptr);
        }
        const LoginResultSSO result = IMSImpl::instance().getAuthenticationInterface().login(
            OAUTH_TOKEN, token.c_str(), static_cast<int>(token.size()));
        takeResult(result, "authenticateByOAuth::Success username=%s", outcome);
    } catch (...) {
        directoryTrace(kEntryExitMask, "authenticateByOAuth, Unknown exception");
        fail(kUnavailable, nullptr);
    }
}
