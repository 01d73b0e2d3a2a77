#pragma once
// The authentication library's own exception: configuration reads and
// memory exhaustion inside the library; the facade and the store catch it.

#include <cstring>
#include <exception>
#include <string>

class authException : public std::exception {
public:
    static constexpr size_t kMaxMessage = 1023;

    authException(int code, const char* message) : errCode(code) { keep(message); }
    explicit authException(const char* message) : errCode(-1) { keep(message); }
    explicit authException(int code) : errCode(code) { keep(""); }
    ~authException() override = default;

    virtual const char* getErrorMessage() const { return msgException; }
    virtual int getErrorCode() const { return errCode; }
    void traceException() const {}

private:
    void keep(const char* message)
    {
        std::strncpy(msgException, message ? message : "", kMaxMessage);
        msgException[kMaxMessage] = '\0';
    }

    char msgException[kMaxMessage + 1] = {};
    int errCode;
};
