#pragma once
// The facade through which the directory process reaches the authentication
// library: one instance for the program, a fresh AuthenticationImpl per check.

#include "auth/AuthenticationImpl.h"

class IMSImpl;

class IMS {
public:
    virtual ~IMS() = default;
    virtual AuthenticationImpl getAuthenticationInterface() = 0;
};

class IMSImpl : public IMS {
public:
    // Made on first use, when the library's logging is set up too.
    static IMSImpl& instance();
    AuthenticationImpl getAuthenticationInterface() override { return AuthenticationImpl(); }

private:
    IMSImpl() = default;
};
