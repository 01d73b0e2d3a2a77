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
        // Every failure of the protected form gets the password path's one
        // answer; only the trace tells them apart.
        SecretText token;
        if (!protectedForm(req,
                           {req.mEncryptedSingleSignOnData.get(), req.mEncryptedSingleSignOnData.length(),
                            kMaxOAuthToken, "Token"},
                           token, outcome))
            return;
        if (token.size() == 0) {
            directoryTrace(kDetailMask, "Token is empty");
            return fail(kEmptyOAuthToken, nullptr);
        }
        const LoginResultSSO result = IMSImpl::instance().getAuthenticationInterface().login(
            OAUTH_TOKEN, token.c_str(), static_cast<int>(token.size()));
        takeResult(result, "authenticateByOAuth::Success username=%s", outcome);
    } catch (...) {
        directoryTrace(kEntryExitMask, "authenticateByOAuth, Unknown exception");
        fail(kUnavailable, nullptr);
    }
}
