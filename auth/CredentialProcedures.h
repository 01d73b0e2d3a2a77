#pragma once
// The credential procedures of the configuration database, written once for
// every driver over the tables of db/schema/config-auth.sql: each takes a
// connector and bound values and answers as a stored procedure would, with
// rows read by column name. Failures arrive as odbc::SQLException.

#include <array>
#include <functional>
#include <string>

#include "auth/authenticationUtils.h"
#include "platform/dbl/Connector.h"

namespace ImsCredentialType {
inline constexpr int kPassword = 3;
inline constexpr int kPin = 4;
}  // namespace ImsCredentialType

namespace ImsUpdateCode {
inline constexpr int kAccepted = 0;
inline constexpr int kNoCredential = 30;
inline constexpr int kTooShort = 31;
inline constexpr int kInHistory = 32;
}  // namespace ImsUpdateCode

// Tri-state flags of ImsUpdateFullCredential: 0 false, 1 true, 2 leave as is.
namespace ImsFlag {
inline constexpr int kFalse = 0;
inline constexpr int kTrue = 1;
inline constexpr int kKeep = 2;
}  // namespace ImsFlag

struct CredentialUpdate {
    std::string credentialOID;
    std::string newStored;     // the new stored form
    SecretText entered;        // the new credential as entered
    std::string newHash;       // salted hex SHA-1, for the history rule
    int imsInfo = 0;
    std::string callersID;
};

// Flags of ImsUpdateFullCredential in argument order: user may not change,
// must change, does not expire, (policy), inactive, administrator's lock,
// hack lock (false also clears the failure count).
using FullCredentialFlags = std::array<int, 6>;

class CredentialProcedures {
public:
    virtual ~CredentialProcedures() = default;

    virtual dbl::XResultSetPtr readCredential(dbl::Connector& c, const std::string& userId, int type,
                                              bool forLogin) = 0;
    virtual dbl::XResultSetPtr getAlternateHash(dbl::Connector& c, const std::string& credentialOID,
                                                const SecretText& entered) = 0;
    virtual void incrementHackCount(dbl::Connector& c, const std::string& credentialOID) = 0;
    virtual void updateSuccessfulLoginTime(dbl::Connector& c, const std::string& credentialOID) = 0;
    virtual dbl::XResultSetPtr readAdminUsername(dbl::Connector& c) = 0;
    virtual dbl::XResultSetPtr readCredentialPolicies(dbl::Connector& c) = 0;
    virtual dbl::XResultSetPtr updateCredential(dbl::Connector& c, const CredentialUpdate& update) = 0;
    virtual void updateFullCredential(dbl::Connector& c, const std::string& credentialOID,
                                      const FullCredentialFlags& flags, const std::string& policyOID) = 0;
};

class DatabaseCredentialProcedures : public CredentialProcedures {
public:
    using Clock = std::function<long long()>;
    // The clock gives seconds since 1970; the default is the system's.
    explicit DatabaseCredentialProcedures(Clock clock = Clock());

    dbl::XResultSetPtr readCredential(dbl::Connector& c, const std::string& userId, int type, bool forLogin) override;
    dbl::XResultSetPtr getAlternateHash(dbl::Connector& c, const std::string& credentialOID,
                                        const SecretText& entered) override;
    void incrementHackCount(dbl::Connector& c, const std::string& credentialOID) override;
    void updateSuccessfulLoginTime(dbl::Connector& c, const std::string& credentialOID) override;
    dbl::XResultSetPtr readAdminUsername(dbl::Connector& c) override;
    dbl::XResultSetPtr readCredentialPolicies(dbl::Connector& c) override;
    dbl::XResultSetPtr updateCredential(dbl::Connector& c, const CredentialUpdate& update) override;
    void updateFullCredential(dbl::Connector& c, const std::string& credentialOID, const FullCredentialFlags& flags,
                              const std::string& policyOID) override;

private:
    int checkUpdate(dbl::Connector& c, const CredentialUpdate& update);
    void applyUpdate(dbl::Connector& c, const CredentialUpdate& update);

    Clock mClock;
};

// The procedures the store uses unless given others.
CredentialProcedures& defaultCredentialProcedures();
// A new random key of the uuid form.
std::string newPkid();
