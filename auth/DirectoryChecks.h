#pragma once
// What the directory process checks: a login by user name (plain, or
// protected with the session key), the token logins that are plugged in, and
// the revocation of a client certificate by its OCSP responder. Every outcome is a result code; the
// login's secrets are wiped from the request once the check is done.

#include <openssl/x509.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "auth/DVNSessionEncryption.h"
#include "auth/OcspResponse.h"
#include "signals/SignalsCtiDirectory.h"

namespace DirectoryResult {
inline constexpr uint32_t kAccepted = 0;
inline constexpr uint32_t kUnavailable = 0x8CCC005E;
inline constexpr uint32_t kInvalidCredentials = 0x8CCC0060;
inline constexpr uint32_t kNotInitialised = 0x8CCC0063;
inline constexpr uint32_t kEmptyOAuthToken = 0x8CCC00B4;
inline constexpr uint32_t kSsoDisabled = 0x8CCC0118;
inline constexpr uint32_t kSsoInaccessible = 0x8CCC0119;
inline constexpr uint32_t kMustChangePassword = 0x8CCC011D;
inline constexpr uint32_t kCannotChangePassword = 0x8CCC011E;
inline constexpr uint32_t kLocked = 0x8CCC011F;
inline constexpr uint32_t kNonceFailed = 0x8CCC013E;
inline constexpr uint32_t kRevocationFailed = 0x8CCC0140;
inline constexpr uint32_t kTokenNotAuthorised = 0x8CCC0142;
inline constexpr uint32_t kInvalidOAuthToken = 0x8CCC0143;
inline constexpr uint32_t kOAuthUnreachable = 0x8CCC0144;
inline constexpr uint32_t kDisabledForInactivity = 0x8CCC0145;
}  // namespace DirectoryResult

// The trace masks of the directory's lines.
namespace DirectoryTrace {
inline constexpr uint32_t kEntryExitMask = 0x100000;
inline constexpr uint32_t kDetailMask = 0x800000;
inline constexpr uint32_t kAlwaysMask = 0x0FFFFFFF;
}  // namespace DirectoryTrace

// A decrypted secret up to its first zero byte.
inline SecretText cutAtZero(const SecretText& bytes)
{
    return SecretText(bytes.c_str(), strnlen(bytes.c_str(), bytes.size()));
}

// The outcome of one login check, as the answer carries it.
struct LoginOutcome {
    static constexpr uint32_t kNoExpiry = 0xFFFFFFFF;
    uint32_t resultCode = DirectoryResult::kInvalidCredentials;
    CCtiApiDescriptionText errDesc;
    CCtiApiLoginUserId unicodeuserid;   // set by a token check
    uint32_t noOfDaysPwdToexp = kNoExpiry;
};

// A token login (single-sign-on ticket or cookie, OAuth token) plugged in
// by the code that builds the directory in place of the library's; it
// writes the outcome's code, text and user id.
using TokenLoginCheck = std::function<void(const CtiLoginCheckReq&, LoginOutcome&)>;

// What an OCSP exchange may take; a responder slower than this fails.
struct OcspLimits {
    static constexpr int kDefaultConnectMs = 5000;
    static constexpr int kDefaultReadMs = 10000;
    int connectMs = kDefaultConnectMs;
    int readMs = kDefaultReadMs;
};

struct DirectoryOptions {
    // Revocation checks asked at once, each on a thread of its own; with 0
    // the directory's thread asks them itself, one after the other.
    static constexpr unsigned kDefaultOcspThreads = 4;
    TokenLoginCheck ssoTicket;
    TokenLoginCheck ssoCookie;
    TokenLoginCheck oauthToken;
    OcspLimits ocsp;
    unsigned ocspThreads = kDefaultOcspThreads;
};

// The outcome of a revocation check.
enum class OcspOutcome : int { Failed = 0, Good = 1, Unreachable = -1 };

// The revocation check of a client certificate by the OCSP responder it
// names; one per thread, for it keeps the responders' certificates it has
// decoded from one check to the next.
class OcspChecker {
public:
    explicit OcspChecker(OcspLimits limits = {}) : mLimits(limits) {}
    OcspOutcome check(X509* cert, const std::string& url, const std::string& issuerName);

private:
    OcspLimits mLimits;
    OcspResponseCertificates mResponderCertificates;
};

class DirectoryChecks {
public:
    explicit DirectoryChecks(DirectoryOptions options = {}) : mOptions(std::move(options)) {}

    // The answer to a login request; false when none is sent (an unknown
    // authentication type). The request's secrets are wiped on return.
    bool checkLogin(CtiLoginCheckReq& req, CtiLoginCheckRes& res);
    // The same without the revocation check of the login's certificate,
    // which the caller makes when revocationDue says so.
    bool checkCredentials(CtiLoginCheckReq& req, CtiLoginCheckRes& res);
    // Whether the answer still waits for the certificate's revocation check.
    static bool revocationDue(const CtiLoginCheckReq& req, const CtiLoginCheckRes& res)
    {
        return res.mResult == DirectoryResult::kAccepted && !req.mThirdPartyCert.isEmpty();
    }
    void authenticateByUserName(const CtiLoginCheckReq& req, LoginOutcome& outcome);
    // The token logins the library checks, used where no check is plugged in.
    void authenticateBySSOToken(const CtiLoginCheckReq& req, LoginOutcome& outcome);
    void authenticateBySSOCookie(const CtiLoginCheckReq& req, LoginOutcome& outcome);
    void authenticateByOAuthToken(const CtiLoginCheckReq& req, LoginOutcome& outcome);
    OcspOutcome ocsp_check(X509* cert, const std::string& url, const std::string& issuerName)
    {
        return mOcsp.check(cert, url, issuerName);
    }
    const DirectoryOptions& options() const { return mOptions; }

    // The result codes and texts of the library's codes.
    static uint32_t mapIMSExceptiontoCTIError(int code);
    static void mapAuthCodeToResultCode(int code, uint32_t& result);
    static void mapAuthCodeToErrDesc(int code, CCtiApiDescriptionText& description);
    static void mapAuthCodeToErrCodeForSSO(int code, CCtiApiDescriptionText& description, uint32_t& result);

private:
    // What one protected form seals: the password, or the OAuth token.
    struct Sealed {
        const unsigned char* bytes;
        size_t length;
        size_t maxPlain;    // longer plain texts fail
        const char* what;   // "Password" or "Token", in the trace lines
    };
    bool protectedForm(const CtiLoginCheckReq& req, const Sealed& sealed, SecretText& plainText,
                       LoginOutcome& outcome);
    void libraryLogin(const CtiLoginCheckReq& req, const SecretText* password, LoginOutcome& outcome);

    DirectoryOptions mOptions;
    OcspChecker mOcsp{mOptions.ocsp};
    DVNAsymmetricEncryption asymmEncr;
    DVNSymmetricEncryption symmEncr;
};

// One line of the directory's trace into the system log.
void directoryTrace(uint32_t mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
