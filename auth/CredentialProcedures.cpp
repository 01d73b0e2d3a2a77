/*
 * Carries out the credential operations as SQL on the caller's connector and answers with result
 * sets, several of them built in memory as a single row. Reads join a credential with its user and
 * policy, and derive works out expiry, lock and inactivity for the current moment without writing
 * them back. A credential change is checked against the policy and then written together with its
 * history entry in one transaction. The failed-login count and the lock time are raised by
 * incrementHackCount and cleared by a successful login, a credential change or an explicit flag.
 * All times are in seconds and come from mClock.
 */
#include "auth/CredentialProcedures.h"

#include <openssl/rand.h>

#include <cstdio>
#include <ctime>

#include "auth/DVNEncryption.h"

namespace {

// The time columns hold seconds, while the policy gives its limits in days and the lockout in
// minutes.
constexpr long long kSecondsPerDay = 86400;
constexpr long long kSecondsPerMinute = 60;

// The left joins keep a credential that has only one kind of owner, or no policy, with nulls for
// the side that is absent. The user id is bound twice, once for each kind of owner, and my_lower
// on both sides makes the match ignore case.
const char* const kReadCredentialSql =
    "SELECT c.pkid AS credentialOID, c.fkEndUser AS endUserOID, c.fkApplicationUser AS appUserOID, "
    "c.Credentials AS encryptedCredential, c.UserCantChange, c.UserMustChange, c.DoesNotExpire, c.IsInactive, "
    "c.HackCount, c.TimeOfLockout, c.TimeHackedLockout, c.TimeLastHacked, c.TimeLastChanged, c.TimeLastAccessed, "
    "c.LastSuccessfulLoginTime, c.ImsInfo, c.fkCredentialPolicy AS credentialPolicyOID, e.Status AS endUserStatus, "
    "p.MaxDays, p.LockoutDuration, p.ExpiryWarningDays, p.MaxInactiveDays, p.MinCharsToChange "
    "FROM Credential c LEFT JOIN EndUser e ON e.pkid = c.fkEndUser "
    "LEFT JOIN ApplicationUser a ON a.pkid = c.fkApplicationUser "
    "LEFT JOIN CredentialPolicy p ON p.pkid = c.fkCredentialPolicy "
    "WHERE c.tkCredential = ? AND (my_lower(e.UserID) = my_lower(?) OR my_lower(a.Name) = my_lower(?))";

// The columns ImsReadCredential answers, in order.
const std::vector<std::string> kCredentialColumns = {
    "credentialOID", "userOID", "userType", "encryptedCredential", "userCantChange", "userMustChange",
    "doesNotExpire", "isInactive", "hackCount", "timeOfLockout", "timeHackedLockout", "timeLastHacked",
    "timeLastChanged", "timeLastAccessed", "lastSuccessfulLoginTime", "imsInfo", "credentialPolicyOID",
    "endUserStatus", "daysToExpiry", "useExpiryWarning", "minCharsToChange"};

std::string flag(bool value) { return value ? "1" : "0"; }
std::string number(long long value) { return std::to_string(value); }

// Columns and values are paired by position, so both lists must have the same length and order.
dbl::XResultSetPtr oneRow(std::vector<std::string> columns, std::vector<std::string> values)
{
    odbc::ResultSet::Row row;
    for (std::string& v : values)
        row.emplace_back(std::move(v));
    return std::make_shared<odbc::ResultSet>(std::move(columns), std::vector<odbc::ResultSet::Row>{std::move(row)});
}

// The column names stay even without a row, so a caller sees an ordinary empty result.
dbl::XResultSetPtr noRows(std::vector<std::string> columns)
{
    return std::make_shared<odbc::ResultSet>(std::move(columns), std::vector<odbc::ResultSet::Row>{});
}

// What the database derives from a credential row at a moment: expiry, the
// warning, whether the hack lock is still in force and inactivity.
struct Derived {
    // Negative once the credential has expired. It also stays 0 when no expiry applies, so 0 alone
    // doesn't mean that the last day has come.
    long long daysToExpiry = 0;
    bool warn = false;
    // The time the lock began while it is in force, otherwise 0.
    long long hackedLockout = 0;
    bool inactive = false;
};

// Reads the current row of r, so next() must have succeeded before the call.
Derived derive(const odbc::ResultSet& r, long long now)
{
    Derived d;
    const long long maxDays = r.getLong("MaxDays");
    const long long changed = r.getLong("TimeLastChanged");
    const bool neverExpires = r.getBoolean("DoesNotExpire");
    if (maxDays > 0 && !neverExpires) {
        // A credential without a recorded change is counted from now, so it shows its full term:
        // with MaxDays 90 it has 90 days left at each read.
        const long long base = changed > 0 ? changed : now;
        // With 90,000 seconds left the result is 1 day. Past the end the amount is negated and
        // rounded up first, because plain integer division would cut -1 / 86400 to 0 and hide the
        // expiry; 86,401 seconds past the end gives -2.
        const long long remaining = base + maxDays * kSecondsPerDay - now;
        // Whole days left, rounded down, so one second past the end is -1.
        d.daysToExpiry = remaining >= 0 ? remaining / kSecondsPerDay : -((-remaining + kSecondsPerDay - 1) / kSecondsPerDay);
        const long long warnDays = r.getLong("ExpiryWarningDays");
        // With ExpiryWarningDays 7 the warning shows from 7 days left down to 0, but not at 8 and
        // not after expiry. A value of 0 turns it off.
        d.warn = warnDays > 0 && d.daysToExpiry >= 0 && d.daysToExpiry <= warnDays;
    }
    const long long hacked = r.getLong("TimeHackedLockout");
    const long long lockMinutes = r.getLong("LockoutDuration");
    // A lock set at 1000 with a duration of 30 minutes is still reported at 2799 and gone at 2800.
    // A duration of 0 or less keeps it in force until the column is cleared. Only the reported
    // value changes here; the stored time stays.
    d.hackedLockout = hacked != 0 && (lockMinutes <= 0 || now < hacked + lockMinutes * kSecondsPerMinute) ? hacked : 0;
    const long long maxInactive = r.getLong("MaxInactiveDays");
    const long long last = r.getLong("LastSuccessfulLoginTime");
    // Either the row's own flag or too long a gap since the last login makes a credential
    // inactive. Someone without a recorded login isn't aged out, and a gap of exactly
    // MaxInactiveDays still counts as active.
    d.inactive = r.getBoolean("IsInactive") ||
                 (maxInactive > 0 && last > 0 && now - last > maxInactive * kSecondsPerDay);
    return d;
}

// A transaction of the procedure's own unless the caller has one open (a trial run).
class ProcedureTransaction {
public:
    // Ownership is decided once, at construction. If the caller already has a transaction open,
    // this object neither commits nor rolls back, so the caller can still undo the whole run.
    explicit ProcedureTransaction(dbl::Connector& c) : mConnector(c), mOwn(!c.inTransaction())
    {
        if (mOwn)
            mConnector.beginTransaction();
    }
    ~ProcedureTransaction()
    {
        // After a commit no transaction is open and nothing happens here; one still open means the
        // procedure left early through an exception. The rollback's own exception is swallowed
        // because one that escapes a destructor ends the process.
        if (mOwn && mConnector.inTransaction()) {
            try {
                mConnector.rollbackTransaction();
            } catch (...) {
                // The connector's own end rolls back what is left.
            }
        }
    }
    void commit()
    {
        if (mOwn)
            mConnector.commitTransaction();
    }

private:
    dbl::Connector& mConnector;
    bool mOwn;
};

}  // namespace

std::string newPkid()
{
    unsigned char b[16];
    // Without random bytes the buffer would be uninitialised, so the failure is thrown before a
    // key can be built from it.
    if (RAND_bytes(b, sizeof b) != 1)
        throw odbc::SQLException("no random key");
    // These two lines set the version and variant bits of a random (version 4) UUID: a byte 0xAB
    // becomes 0x4B here, and 0xFF becomes 0xBF in the next. The other 122 bits stay random.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    // 32 hex digits, 4 dashes and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

// An empty clock is replaced by the system time in seconds. A supplied clock drives every time
// this class writes or compares.
DatabaseCredentialProcedures::DatabaseCredentialProcedures(Clock clock)
    : mClock(clock ? std::move(clock) : Clock([] { return static_cast<long long>(std::time(nullptr)); }))
{
}

dbl::XResultSetPtr DatabaseCredentialProcedures::readCredential(dbl::Connector& c, const std::string& userId,
                                                                int type, bool forLogin)
{
    auto stmt = c.prepareStatement(kReadCredentialSql);
    stmt->setInt(1, type);
    stmt->setString(2, userId);
    stmt->setString(3, userId);
    dbl::XResultSetPtr rs = c.executeQuery(stmt);
    // An unknown user is not an error at this level: the answer is an empty set with the usual
    // columns.
    if (!rs || !rs->next())
        return noRows(kCredentialColumns);
    const odbc::ResultSet& r = *rs;
    const Derived d = derive(r, mClock());
    // The owner's kind decides three answers: which id is given as userOID, the userType of 1 or
    // 2, and the status, which is "0" for an application user.
    const bool endUser = !r.isNull("endUserOID");
    // The order must follow kCredentialColumns exactly. isInactive and timeHackedLockout carry
    // derive's values under the names of stored columns, so a lock that has run out reads as 0
    // here while the table still holds its time.
    return oneRow(kCredentialColumns,
                  {r.getString("credentialOID"), endUser ? r.getString("endUserOID") : r.getString("appUserOID"),
                   endUser ? "1" : "2", r.getString("encryptedCredential"), flag(r.getBoolean("UserCantChange")),
                   flag(r.getBoolean("UserMustChange")), flag(r.getBoolean("DoesNotExpire")), flag(d.inactive),
                   number(r.getLong("HackCount")), number(r.getLong("TimeOfLockout")), number(d.hackedLockout),
                   number(r.getLong("TimeLastHacked")), number(r.getLong("TimeLastChanged")),
                   number(r.getLong("TimeLastAccessed")), number(r.getLong("LastSuccessfulLoginTime")),
                   number(r.getLong("ImsInfo")), r.getString("credentialPolicyOID"),
                   endUser ? number(r.getLong("endUserStatus")) : "0", number(d.daysToExpiry), flag(d.warn),
                   number(r.getLong("MinCharsToChange"))});
}

// The two earlier forms a stored end-user credential may have: the unsalted
// SHA-1 and the MD5, both as lower-case hex.
dbl::XResultSetPtr DatabaseCredentialProcedures::getAlternateHash(dbl::Connector& c, const std::string& credentialOID,
                                                                  const SecretText& entered)
{
    // The query only establishes that the credential exists. Both hashes are made from the entered
    // text, and comparing them with the stored value is left to the caller.
    auto stmt = c.prepareStatement("SELECT pkid FROM Credential WHERE pkid = ?");
    stmt->setString(1, credentialOID);
    dbl::XResultSetPtr rs = c.executeQuery(stmt);
    const std::vector<std::string> columns = {"AltHash1", "AltHash2"};
    if (!rs || !rs->next())
        return noRows(columns);
    return oneRow(columns, {DVNEncryption::HashTextSHAHex(entered.str()), DVNEncryption::MD5_string(
                                                  reinterpret_cast<const unsigned char*>(entered.c_str()), entered.size())});
}

void DatabaseCredentialProcedures::incrementHackCount(dbl::Connector& c, const std::string& credentialOID)
{
    // Expressions in an UPDATE see the row's old values, hence HackCount + 1 in the condition as
    // well. With MaxHacks 3 a count going from 1 to 2 sets no lock, and one going from 2 to 3
    // stores the current time. A lock time already present is kept. A missing policy or a MaxHacks
    // of 0 counts failures without locking. Doing the addition in the database means that parallel
    // failures are all counted.
    auto stmt = c.prepareStatement(
        "UPDATE Credential SET HackCount = HackCount + 1, TimeLastHacked = ?, "
        "TimeHackedLockout = CASE WHEN TimeHackedLockout = 0 AND HackCount + 1 >= "
        "COALESCE((SELECT p.MaxHacks FROM CredentialPolicy p WHERE p.pkid = Credential.fkCredentialPolicy), 0) "
        "AND COALESCE((SELECT p.MaxHacks FROM CredentialPolicy p WHERE p.pkid = Credential.fkCredentialPolicy), 0) > 0 "
        "THEN ? ELSE TimeHackedLockout END WHERE pkid = ?");
    const long long now = mClock();
    stmt->setLong(1, now);
    stmt->setLong(2, now);
    stmt->setString(3, credentialOID);
    c.executeUpdate(stmt);
}

void DatabaseCredentialProcedures::updateSuccessfulLoginTime(dbl::Connector& c, const std::string& credentialOID)
{
    // A row that already says so is left as it is: logins of one user within
    // the same second then write (and wait for the disk) once, not each time.
    auto stmt = c.prepareStatement("UPDATE Credential SET HackCount = 0, TimeHackedLockout = 0, "
                                   "LastSuccessfulLoginTime = ?, TimeLastAccessed = ? WHERE pkid = ? AND "
                                   "(HackCount <> 0 OR TimeHackedLockout <> 0 OR LastSuccessfulLoginTime <> ? OR "
                                   "TimeLastAccessed <> ?)");
    // Bound four times, twice as the new value and twice for the comparison, so it must be a
    // single reading. A second login within that second changes nothing, unless a failure in
    // between has raised HackCount, in which case the row is written again.
    const long long now = mClock();
    stmt->setLong(1, now);
    stmt->setLong(2, now);
    stmt->setString(3, credentialOID);
    stmt->setLong(4, now);
    stmt->setLong(5, now);
    c.executeUpdate(stmt);
}

dbl::XResultSetPtr DatabaseCredentialProcedures::readAdminUsername(dbl::Connector& c)
{
    // The join leaves out administrators whose application user doesn't exist; ordering by pkid
    // keeps the sequence the same from call to call.
    return c.executeQuery("SELECT a.Name AS adminUserName FROM ImsAdministrator i "
                          "JOIN ApplicationUser a ON a.pkid = i.fkApplicationUser ORDER BY i.pkid");
}

dbl::XResultSetPtr DatabaseCredentialProcedures::readCredentialPolicies(dbl::Connector& c)
{
    return c.executeQuery(
        "SELECT pkid AS credentialPolicyOID, DisplayName AS displayName, LockoutDuration AS lockoutDuration, "
        "MaxDays AS maxDays, MaxHacks AS maxHacks, MinDuration AS minDuration, MinLength AS minLength, "
        "PrevCredCount AS prevCredCount, TrivialCredChecking AS trivialCredChecking, "
        "ExpiryWarningDays AS expiryWarningDays, IsStandard AS isStandard, MaxInactiveDays AS maxInactiveDays, "
        "MinCharsToChange AS minCharsToChange FROM CredentialPolicy ORDER BY pkid");
}

// The policy rules of a change: the row must exist, the credential must be
// long enough and must not repeat one of the row's last credentials.
int DatabaseCredentialProcedures::checkUpdate(dbl::Connector& c, const CredentialUpdate& update)
{
    // The left join returns the credential even when it has no policy, so an empty result can only
    // mean that the credential itself is missing.
    auto policy = c.prepareStatement("SELECT p.MinLength, p.PrevCredCount FROM Credential c "
                                     "LEFT JOIN CredentialPolicy p ON p.pkid = c.fkCredentialPolicy WHERE c.pkid = ?");
    policy->setString(1, update.credentialOID);
    dbl::XResultSetPtr rs = c.executeQuery(policy);
    if (!rs || !rs->next())
        return ImsUpdateCode::kNoCredential;
    // Length is taken from the entered text, not from a hash, whose length would say nothing about
    // it. With MinLength 8, seven bytes are refused and eight pass.
    if (static_cast<long long>(update.entered.size()) < rs->getLong("MinLength"))
        return ImsUpdateCode::kTooShort;
    // The number of newest history entries to compare. With 0 the history isn't compared at all;
    // with 5 and only two entries the loop ends when the rows run out.
    long long keep = rs->getLong("PrevCredCount");
    auto history = c.prepareStatement("SELECT HashText FROM CredentialHistory WHERE fkCredential = ? ORDER BY Seq DESC");
    history->setString(1, update.credentialOID);
    dbl::XResultSetPtr earlier = c.executeQuery(history);
    while (keep-- > 0 && earlier && earlier->next())
        if (earlier->getString("HashText") == update.newHash)
            return ImsUpdateCode::kInHistory;
    return ImsUpdateCode::kAccepted;
}

// Expects an update that checkUpdate has accepted and an open transaction, since the credential
// and its history entry are separate statements that must take effect together.
void DatabaseCredentialProcedures::applyUpdate(dbl::Connector& c, const CredentialUpdate& update)
{
    const long long now = mClock();
    // A new credential also ends a lock caused by failed logins. TimeOfLockout, the other lock,
    // isn't touched.
    auto change = c.prepareStatement("UPDATE Credential SET Credentials = ?, ImsInfo = ?, TimeLastChanged = ?, "
                                     "HackCount = 0, TimeHackedLockout = 0 WHERE pkid = ?");
    change->setSecretString(1, update.newStored);
    change->setInt(2, update.imsInfo);
    change->setLong(3, now);
    change->setString(4, update.credentialOID);
    c.executeUpdate(change);
    // Entries are numbered per credential starting at 1; checkUpdate relies on this number to find
    // the newest ones.
    auto seq = c.prepareStatement("SELECT COALESCE(MAX(Seq), 0) + 1 AS nextSeq FROM CredentialHistory WHERE fkCredential = ?");
    seq->setString(1, update.credentialOID);
    dbl::XResultSetPtr next = c.executeQuery(seq);
    const long long nextSeq = next && next->next() ? next->getLong("nextSeq") : 1;
    auto record = c.prepareStatement(
        "INSERT INTO CredentialHistory (pkid, fkCredential, HashText, TimeChanged, Seq, ChangedBy) VALUES (?, ?, ?, ?, ?, ?)");
    record->setString(1, newPkid());
    record->setString(2, update.credentialOID);
    // The history gets newHash, while the credential row gets newStored. checkUpdate compares
    // later values of newHash with this column, so both must be made in the same way.
    record->setSecretString(3, update.newHash);
    record->setLong(4, now);
    record->setLong(5, nextSeq);
    record->setString(6, update.callersID);
    c.executeUpdate(record);
}

dbl::XResultSetPtr DatabaseCredentialProcedures::updateCredential(dbl::Connector& c, const CredentialUpdate& update)
{
    // Opened before the check, so the check and both writes belong to one transaction; if a
    // statement throws, the destructor rolls back what was written.
    ProcedureTransaction transaction(c);
    const int code = checkUpdate(c, update);
    if (code == ImsUpdateCode::kAccepted)
        applyUpdate(c, update);
    // Also reached after a refusal, when nothing has been written and the commit merely ends the
    // transaction.
    transaction.commit();
    // A refusal by the policy comes back as a code in the row; exceptions are left for failures of
    // the database.
    return oneRow({"errorCode"}, {number(code)});
}

void DatabaseCredentialProcedures::updateFullCredential(dbl::Connector& c, const std::string& credentialOID,
                                                        const FullCredentialFlags& flags, const std::string& policyOID)
{
    // Columns of the flags in argument order; the two locks hold a time.
    struct Column {
        const char* name;
        bool isTime;
    };
    // The position in this table is the index into flags, so a reordering must change both, and
    // the flags[5] test below with them.
    static constexpr Column kColumns[] = {{"UserCantChange", false}, {"UserMustChange", false},
                                          {"DoesNotExpire", false},  {"IsInactive", false},
                                          {"TimeOfLockout", true},   {"TimeHackedLockout", true}};
    std::string sets;
    // Only fixed text and names from kColumns enter the statement; the values are bound as
    // parameters.
    const auto add = [&](const std::string& clause) { sets += (sets.empty() ? "" : ", ") + clause; };
    for (size_t i = 0; i < flags.size(); ++i)
        if (flags[i] != ImsFlag::kKeep)
            add(std::string(kColumns[i].name) + " = ?");
    // Lifting the lock without resetting the count would bring it back at the next failure: with
    // MaxHacks 3 and a count of 3, the next one makes 4 and locks again. The clause has no
    // placeholder, so the binding below doesn't count it.
    if (flags[5] == ImsFlag::kFalse)
        add("HackCount = 0");
    if (!policyOID.empty())
        add("fkCredentialPolicy = ?");
    // With all flags on kKeep and no policy there is nothing to set, and an UPDATE with an empty
    // SET list would be invalid SQL.
    if (sets.empty())
        return;
    auto stmt = c.prepareStatement("UPDATE Credential SET " + sets + " WHERE pkid = ?");
    // The second pass must visit the placeholders in the order the first one wrote them. If
    // UserCantChange, TimeOfLockout and a policy are set, they take 1, 2 and 3, and the
    // credential's id takes 4.
    int index = 1;
    const long long now = mClock();
    for (size_t i = 0; i < flags.size(); ++i) {
        if (flags[i] == ImsFlag::kKeep)
            continue;
        // For the two locks, true stores the moment of locking and false stores 0, which means not
        // locked.
        if (kColumns[i].isTime)
            stmt->setLong(index++, flags[i] == ImsFlag::kTrue ? now : 0);
        else
            stmt->setBoolean(index++, flags[i] == ImsFlag::kTrue);
    }
    if (!policyOID.empty())
        stmt->setString(index++, policyOID);
    stmt->setString(index, credentialOID);
    c.executeUpdate(stmt);
}

CredentialProcedures& defaultCredentialProcedures()
{
    // Built on first use with the system clock and shared by every caller that doesn't bring
    // procedures of its own.
    static DatabaseCredentialProcedures procedures;
    return procedures;
}
