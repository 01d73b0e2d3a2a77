/*
 * Builds the facade's exception and keeps the small credential set that is looked up by name. The
 * exception's code and text come from a table keyed by exception type. Slots fill from the front
 * and one linear search serves all lookups, so when a name was added twice the earlier one
 * answers. The set holds pointers only, so the caller's texts must outlive it.
 */
#include "auth/Credentials.h"

#include <cstdio>

namespace {

struct ExceptionForm {
    int type;
    int offset;
    const char* message;
};

// A type without a row here, such as the general one, keeps its code unshifted. Authentication
// code 1 becomes 1 + 500 = 501.
constexpr ExceptionForm kForms[] = {
    {IMSexceptionCodes::AUTHENTICATION, 500, "imsAuthenticationExceptions[code]"},
    {IMSexceptionCodes::AUTHORIZATION, 1000, "imsAuthorizationExceptions[code]"},
    {IMSexceptionCodes::AUDITING, 1500, "imsAuditingExceptions[code]"},
    {IMSexceptionCodes::APPLICATION, 5000, "imsApplicationExceptions[code]"},
};

constexpr const char* kKnown[Credentials::kSlots][2] = {
    {"userid", "text"}, {"password", "bytes"}, {"pin", "bytes"}, {"encryptedpassword", "bytes"}};

}  // namespace

IMSexception::IMSexception(int code, IMSexceptionCodes::Type type)
{
    majorExceptionCode_ = code;
    const char* message = "imsExceptions[code]";
    for (const ExceptionForm& form : kForms) {
        if (form.type == type) {
            majorExceptionCode_ = code + form.offset;
            message = form.message;
        }
    }
    std::snprintf(majorExceptionMsg_, sizeof majorExceptionMsg_, "%s", message);
}

Credentials::Credentials()
{
    for (int i = 0; i < kSlots; ++i) {
        std::snprintf(knownCredentials_[i].name, kNameSize, "%s", kKnown[i][0]);
        std::snprintf(knownCredentials_[i].type, kNameSize, "%s", kKnown[i][1]);
    }
}

bool Credentials::add(const char* name, const char* value, int32_t length)
{
    for (int i = 0; i < kSlots; ++i) {
        // A null name marks a slot as free, so the name passed in must not be null.
        if (!slots[i].name) {
            slots[i] = {name, value};
            credentialsLen[i] = length;
            return true;
        }
    }
    return false;
}

int Credentials::find(const char* name) const
{
    for (int i = 0; i < kSlots; ++i)
        if (slots[i].name && name && std::strcmp(slots[i].name, name) == 0)
            return i;
    return -1;
}

bool Credentials::has(const char* name) const { return find(name) >= 0; }

const char* Credentials::getCredential(const char* name) const
{
    const int i = find(name);
    if (i < 0)
        throw IMSexception(1, IMSexceptionCodes::AUTHENTICATION);
    return slots[i].value;
}

int32_t Credentials::getCredentialLength(const char* name) const
{
    const int i = find(name);
    // Gives 0 for an absent name where getCredential throws; has() tells an absent name from an
    // empty value.
    return i < 0 ? 0 : credentialsLen[i];
}
