// The directory's answers for the library's codes, one table each.

#include <cstdarg>

#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "auth/DirectoryChecks.h"
#include "auth/authenticationUtils.h"

namespace {

using namespace DirectoryTrace;

using namespace DirectoryResult;

// Turns the numeric codes of the authentication library into the result codes and texts of a login
// answer, and writes the directory's trace lines. Three constant tables hold the pairs, and the
// mapping methods look a code up through one shared search. A code without a row is refused as
// invalid credentials, with the internal error text where a text is given. Nothing here keeps
// state, so the mappings may run on several threads at once.
constexpr const char* kInternalError = "Directory login failed - internal error.";

struct CodeRow {
    int code;
    uint32_t result;
    const char* description;
};

// Taking the array by reference lets the compiler deduce N, so a table can grow without a count to
// maintain. The first matching row wins, so a second row for the same code would never be reached.
template <size_t N>
const CodeRow* find(const CodeRow (&rows)[N], int code)
{
    for (const CodeRow& row : rows)
        if (row.code == code) return &row;
    return nullptr;
}

// No description is held here because the exception mapping reads only the result; a caller that
// needs a text cannot take it from these rows.
constexpr CodeRow kExceptionCodes[] = {
    {AuthResult::kDirectoryBusy, kUnavailable, nullptr},
    {AuthResult::kNotInitialized, kNotInitialised, nullptr},
    {AuthResult::kReconnectFailed, kNotInitialised, nullptr},
};

constexpr CodeRow kLoginCodes[] = {
    {0, kInvalidCredentials, "Directory login succeeded."},
    {1, kInvalidCredentials, "Directory login failed - authentication failed."},
    {2, kLocked, "Directory login failed - locked by administrator."},
    {3, kLocked, "Directory login failed - locked due to too many attempts."},
    {4, kLocked, "Directory login failed - credential has been locked due to no activity."},
    {5, kMustChangePassword, "Directory login failed - password expired; user must change password."},
    {6, kCannotChangePassword, "Directory login failed - password expired; user cannot change password."},
    {7, kInvalidCredentials, "Directory login failed - inactive user; system has changed to LDAP authentication."},
    {8, kInvalidCredentials, "Directory login failed - user must change password at next login."},
    {27, kDisabledForInactivity, "Directory login failed - credential has been disabled due to no activity."},
};

// These numbers are separate from the login codes above: 2 means a locked credential there but an
// inaccessible SSO server here, so the two tables cannot be merged.
constexpr CodeRow kTokenCodes[] = {
    {1, kInvalidCredentials, "Directory login failed - authentication failed."},
    {2, kSsoInaccessible, "Open SSO server inaccessible - authentication failed."},
    {3, kSsoDisabled, "SSO disbaled in DVNY - authentication failed."},
    {4, kInvalidCredentials, "Directory login failed - user inactive."},
    {5, kInvalidCredentials, "Directory login failed - authentication credentials not in database."},
    {6, kInvalidCredentials, "Directory login failed - ldap not reachable."},
    {12, kTokenNotAuthorised, "Directory login failed - token is not authorized"},
    {13, kOAuthUnreachable, "Directory login failed - oauth server not reachable."},
    {14, kOAuthUnreachable, "Directory login failed - oauth server not reachable."},
    {16, kInvalidOAuthToken, "Directory login failed - invalid OAuth Token."},
};

}  // namespace

uint32_t DirectoryChecks::mapIMSExceptiontoCTIError(int code)
{
    const CodeRow* row = find(kExceptionCodes, code);
    return row ? row->result : kInvalidCredentials;
}

void DirectoryChecks::mapAuthCodeToResultCode(int code, uint32_t& result)
{
    const CodeRow* row = find(kLoginCodes, code);
    result = row ? row->result : kInvalidCredentials;
}

// Searches the same table as mapAuthCodeToResultCode, so text and code agree when both get the
// same number: 5 gives the expired password text and kMustChangePassword.
void DirectoryChecks::mapAuthCodeToErrDesc(int code, CCtiApiDescriptionText& description)
{
    const CodeRow* row = find(kLoginCodes, code);
    description = row ? row->description : kInternalError;
}

void DirectoryChecks::mapAuthCodeToErrCodeForSSO(int code, CCtiApiDescriptionText& description, uint32_t& result)
{
    directoryTrace(kEntryExitMask, "mapAuthCodeToErrCodeForSSO - getCode = %d ", code);
    const CodeRow* row = find(kTokenCodes, code);
    description = row ? row->description : kInternalError;
    result = row ? row->result : kInvalidCredentials;
}

void directoryTrace(uint32_t mask, const char* format, ...)
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    // Leaves before any formatting when there is no log or the mask is not traced; the callers'
    // arguments have been evaluated by then all the same.
    if (!log || !log->willAppTrace(nullptr, mask)) return;
    va_list args;
    va_start(args, format);
    log->appTracef(nullptr, format, &args, false);
    va_end(args);
}
