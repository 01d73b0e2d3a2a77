#pragma once
// The records that cross the authentication facade: the credential set of a
// check, the result of a login and the facade's exception.

#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

namespace IMSexceptionCodes {
enum Type { IMS_GENERAL_EXCEPTION = 1, AUTHENTICATION = 2, AUTHORIZATION = 3, AUDITING = 4, APPLICATION = 5 };
}

class IMSexception : public std::exception {
public:
    static constexpr size_t IMS_MAX_EXCEPTION_MSG_LEN = 150;

    IMSexception(int code, IMSexceptionCodes::Type type);
    const char* what() const noexcept override { return majorExceptionMsg_; }

    int32_t majorExceptionCode_ = 0;
    char majorExceptionMsg_[IMS_MAX_EXCEPTION_MSG_LEN] = {};
    int32_t minorExceptionCode_ = 0;
    char minorExceptionMsg_[IMS_MAX_EXCEPTION_MSG_LEN] = {};
};

// Four slots of a name and a value of given length; the slots point at the
// caller's texts, which live for the call.
class Credentials {
public:
    static constexpr int kSlots = 4;
    static constexpr size_t kNameSize = 255;

    Credentials();
    // Fills the first empty slot; false when all four are taken.
    bool add(const char* name, const char* value, int32_t length);

    // The value of the first slot of that name; throws the missing-credential IMSexception.
    const char* getCredential(const char* name) const;
    // Its length; 0 when no slot has that name.
    int32_t getCredentialLength(const char* name) const;
    bool has(const char* name) const;

    struct Slot {
        const char* name = nullptr;
        const char* value = nullptr;
    };
    Slot slots[kSlots];
    int32_t credentialsLen[kSlots] = {};
    struct Known {
        char name[kNameSize];
        char type[kNameSize];
    };
    Known knownCredentials_[kSlots] = {};
    IMSexceptionCodes::Type excepType = IMSexceptionCodes::AUTHENTICATION;

private:
    int find(const char* name) const;
};

struct LoginResult {
    bool result_ = false;
    int32_t daysToExpiry_ = 0;
    bool warnUser_ = false;
    int32_t code_ = 1;
    const char* transactionID_ = nullptr;
    const char* sessionID_ = nullptr;
};
