/*
 * Gives the demo user a generated password: setDemoPassword draws it, has sealPassword encrypt it,
 * writes the plain text to a file for its owner alone, and last puts the encrypted hex in the
 * database. The file comes before the database, so a failed write leaves the stored credential as
 * it was. Failures the steps detect come back as false with a reason. sealPassword touches no
 * database, so it serves for other users' passwords as well.
 */
#include "tools/initdb/DemoUser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/rand.h>

#include "Sdl/runtime/PlexorRoot.h"
#include "auth/DVNEncryption.h"
#include "auth/authenticationUtils.h"
#include "platform/Folders.h"
#include "platform/dbl/Connector.h"

namespace initdb {
namespace {
constexpr size_t kPasswordChars = 20;
constexpr mode_t kOwnerOnly = 0600;

// Letters and digits only, so the password can be typed and quoted anywhere.
std::string randomPassword()
{
    // I, O, l, 0 and 1 are left out, as they are easily misread. That leaves 24 + 25 + 8 = 57
    // characters; the size below takes off the closing NUL.
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    constexpr size_t kAlphabetSize = sizeof kAlphabet - 1;
    unsigned char random[kPasswordChars];
    if (RAND_bytes(random, sizeof random) != 1) return std::string();
    std::string text(kPasswordChars, '\0');
    for (size_t i = 0; i < kPasswordChars; ++i) text[i] = kAlphabet[random[i] % kAlphabetSize];
    wipeSecret(random, sizeof random);
    return text;
}

bool writeOnce(const std::string& path, const std::string& text)
{
    if (!platform::makeFolders(path.substr(0, path.rfind('/')))) return false;
    // O_EXCL refuses a file that exists, so a caller who wants a new one unlinks the old first.
    // The mode is given at creation, so there is no moment with wider permissions.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
    if (fd < 0) return false;
    const std::string line = text + "\n";
    const bool ok = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    std::string copy = line;
    wipeSecret(copy);
    if (!ok) unlink(path.c_str());
    return ok;
}

// The credential of the demo user that still holds no password.
int storeEncrypted(const std::string& connection, const std::string& hex)
{
    dbl::Connector c(connection, dbl::COMMIT_UNCOMMITTED_TRANSACTION);
    auto stmt = c.prepareStatement(
        "UPDATE Credential SET Credentials = ? WHERE Credentials = '' AND fkApplicationUser IN "
        "(SELECT pkid FROM ApplicationUser WHERE Name = ?)");
    stmt->setString(1, hex);
    stmt->setString(2, kDemoUser);
    const int rows = c.executeUpdate(stmt);
    c.commitTransaction();
    return rows;
}
}  // namespace

bool sealPassword(const std::string& password, std::string& hex, std::string& reason)
{
    const std::string keyFile = plexorPath(DVNEncryptionLibrary::kBuiltInKeyFile);
    struct stat st;
    if (stat(keyFile.c_str(), &st) != 0 && !DVNEncryptionLibrary::createBuiltInKeyFile()) {
        reason = "the credential key could not be made at " + keyFile;
        return false;
    }
    // Runs on each call, once the key file is in place and before crypt is made.
    DVNEncryptionLibrary::reset();
    DVNEncryption crypt;
    std::vector<unsigned char> sealed;
    if (!crypt.EncryptText(reinterpret_cast<const unsigned char*>(password.data()), password.size(), sealed)) {
        reason = "the password could not be encrypted";
        return false;
    }
    hex = DVNEncryption::passwordToHex(sealed.data(), sealed.size());
    wipeSecret(sealed.data(), sealed.size());
    return true;
}

bool setDemoPassword(const std::string& connection, std::string& reason)
{
    std::string password = randomPassword();
    if (password.empty()) {
        reason = "no random bytes";
        return false;
    }
    std::string hex;
    const bool encrypted = sealPassword(password, hex, reason);
    const std::string file = plexorPath(kDemoPasswordFile);
    bool ok = encrypted && writeOnce(file, password);
    wipeSecret(password);
    if (encrypted && !ok) reason = "the password file could not be written: " + file;
    // No row means no demo user, or one that already holds a password; the file just written would
    // then name a password that was never stored, so it is removed.
    if (ok && storeEncrypted(connection, hex) != 1) {
        unlink(file.c_str());
        reason = "the demo user's credential was not found";
        ok = false;
    }
    return ok;
}

}  // namespace initdb
