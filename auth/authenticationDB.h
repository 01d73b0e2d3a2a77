#pragma once
// The credential store: one object per operation, reading the user's
// credential row into its fields; the password, PIN and user checks; and
// credential changes. Everything goes through the credential procedures and
// tables of the configuration database.

#include <string>

#include "auth/CredentialProcedures.h"
#include "auth/authenticationUtils.h"
#include "platform/dbl/Connector.h"

struct CredentialResult {
    std::string credentialOID, userOID;
    int userType = 0;
    bool userCantChange = false, userMustChange = false, doesNotExpire = false, isCredentialNull = false;
    std::string credentialPolicyOID;
    int hackCount = 0, timeOfLockout = 0, timeLastChanged = 0, timeHackedLockout = 0, timeLastHacked = 0,
        endUserStatus = 0;
    bool isInactive = false;
    int daysToExpiry = 0, timeLastAccessed = 0, lastSuccessfulLoginTime = 0;
};

struct CredentialPolicyResult {
    std::string policyOID, displayName;
    int lockoutDuration = 0, maxDays = 0, maxHacks = 0, minDuration = 0, minLength = 0, prevCredCount = 0;
    bool trivialCredChecking = false;
    int expiryWarningDays = 0;
    bool isStandard = false;
    int maxInactiveDays = 0, minCharsToChange = 0;
};

// Result codes of the checks and the changes besides the library's own (AuthResult).
namespace CredCode {
inline constexpr int kAccepted = 0;
inline constexpr int kFailed = 1;
inline constexpr int kAdminLock = 2;
inline constexpr int kHackLock = 3;
inline constexpr int kInactive = 4;
inline constexpr int kExpired = 5;
inline constexpr int kLdapInactive = 7;
inline constexpr int kMustChange = 8;
inline constexpr int kDirectoryManaged = 18;
inline constexpr int kBadCharacters = 25;
inline constexpr int kMayNotChange = 26;
inline constexpr int kEndUserInactive = 27;
inline constexpr int kTooSimilar = 28;
}  // namespace CredCode

class authenticationDB {
public:
    static constexpr int TYPE_END_USER = 1;
    static constexpr int TYPE_APP_USER = 2;
    static constexpr int kInfoSalted = 1;
    static constexpr int kInfoAltHash = 2;
    static constexpr int kInfoOverrideLdap = 4;
    static constexpr int kInactiveStatus = 2;
    static constexpr size_t kMaxUserId = 128;
    static constexpr size_t kMaxCredential = 127;
    static constexpr unsigned kResetPeriod = 100;

    explicit authenticationDB(CredentialProcedures& procedures = defaultCredentialProcedures());

    // Credential store.
    static std::string passwordToHex(const unsigned char* data, int length);
    static bool hexToPassword(const std::string& hexText, std::vector<unsigned char>& out);
    std::string getDecryptCredential(const std::string& hexText);
    std::string getDbCredential(const std::string& userId);
    std::string getDbEncryptedPassword(const std::string& userId);
    bool readDbCredential(const std::string& userId, bool isPin, CredentialResult& out);
    bool readDbPolicy(const std::string& policyOID, CredentialPolicyResult& out);
    std::string getAdminUserName();
    std::string getHostName(const std::string& nodeId);
    bool isLdapUser(const std::string& userId);
    std::string getDirectorypluginconfig(const std::string& userId);
    void incrementHackCount(const std::string& credentialOID);
    int heldCredential(const std::string& userId);
    void resetLastLoginTime(const std::string& credentialOID);

    // Checks.
    int authenticateUserWithPassword(const std::string& userId, const unsigned char* password, int passwordLength,
                                     bool periodicReset);
    int authenticateUserWithPIN(const std::string& userId, const unsigned char* pin, int pinLength, bool periodicReset,
                                bool hackCountIncrementEnabled);
    int validateUserDB(const std::string& userId);

    // Changes.
    int updateDbCredential(const std::string& userId, const unsigned char* newCredential, bool isPin,
                           const std::string& callersID, bool validateOnly);
    bool minCharToChangePolicy(const std::string& userId, const unsigned char* newCredential,
                               const std::string& storedCredential, int& minCharsToChange);
    int updateFullDbCredential(const std::string& credentialOID, int userCantChange, int mustChange, int doesNotExpire,
                               const std::string& policyOID, int isInactive, int adminLock, int hackLock);

    std::string credentialOID;
    std::string userOID;
    int userType = 0;
    std::string encryptedCredential;
    bool userMustChange = false;
    int hackCount = 0;
    int timeOfLockout = 0;
    int timeHackedLockout = 0;
    int endUserStatus = 0;
    bool isInactive = false;
    int daysToExpiry = 0;
    bool doesNotExpire = false;
    bool useExpiryWarning = false;
    int imsInfo = 0;
    std::string altHash1, altHash2;
    int lastSuccessfulLoginTime = 0;

private:
    enum class Match { Yes, No, NoAltRow };
    // Loads the row into the fields; false when there is none.
    bool load(const std::string& userId, int type, bool withLoginTime);
    Match localMatch(const std::string& userId, const SecretText& entered, bool isPassword);
    bool corporateDirectoryOn(dbl::Connector& c, bool periodicReset);
    int checkApplicationUser(const std::string& userId, const SecretText& entered);
    int checkEndUserPassword(const std::string& userId, const SecretText& entered, int passwordLength,
                             bool periodicReset, dbl::Connector& fixed);
    int pinAfterMatch(const std::string& userId, bool hackCountIncrementEnabled);
    int pinFailure(const std::string& userId, bool hackCountIncrementEnabled);
    bool expired() const { return !doesNotExpire && daysToExpiry < 0; }
    std::string directoryPluginOf(const std::string& userId, const char* operation, bool& found);
    std::string readStoredCredential(const std::string& userId, const char* operation);
    // What a change reads of the credential row before it decides.
    struct ChangeRow {
        std::string policyOID;
        bool cantChange = false, mustChange = false;
        int imsInfo = 0, minCharsToChange = 0;
        std::string stored;
    };
    int checkNewCredential(const SecretText& fresh, bool isPin, int& type);
    int readChangeRow(const std::string& userId, int type, ChangeRow& row);
    int newStoredForm(const SecretText& fresh, bool isPin, const ChangeRow& row, CredentialUpdate& update);
    int runUpdate(const CredentialUpdate& update, bool validateOnly, bool clearMustChange,
                  const std::string& policyOID);
    // The hex SHA-1 of the credential followed by the user's key; empty when none can be made.
    std::string saltedHash(const SecretText& credential) const;
    // The shared start of the PIN and user checks: 0 once the end user's PIN
    // row is loaded, else the check's code.
    int loadEndUserPin(const std::string& userId, const char* badIdTrace, bool withLoginTime);

    CredentialProcedures& mProcedures;
};

// Equal texts, in time that does not depend on where they differ.
bool sameText(const std::string& a, const std::string& b);
