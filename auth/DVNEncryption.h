#pragma once
// Credential encryption: AES-CBC with a 16-byte random vector in front of the
// ciphertext, block padding always checked; SHA-1 and MD5 digests; hex forms.
// Keys (DVNEncryptionLibrary): the node's current key from the key file, the
// old keys kept after rotations, and the built-in key, which is read from a
// file under the installation root that only its owner may read. The key
// status file decides which apply. A key file that is missing, readable by
// others or malformed gives no key, so everything under it fails.

#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <vector>

#include "auth/authenticationUtils.h"

enum DVNENC_KEY_CONFIG {
    DVNENC_KEY_CONFIG_UNINITIALIZED = 0,
    DVNENC_KEY_CONFIG_ENABLED = 1,
    DVNENC_KEY_CONFIG_DISABLED = 2,
};

// Key bytes, wiped when they go. Empty means no key.
struct DVNKey {
    std::vector<unsigned char> bytes;
    bool builtIn = false;
    DVNKey() = default;
    DVNKey(const DVNKey&) = default;
    DVNKey& operator=(const DVNKey& other)
    {
        if (this != &other) {
            wipe();
            bytes = other.bytes;
            builtIn = other.builtIn;
        }
        return *this;
    }
    ~DVNKey() { wipe(); }
    void wipe() { wipeSecret(bytes.data(), bytes.size()); bytes.clear(); }
    bool empty() const { return bytes.empty(); }
};

class DVNEncryptionLibrary {
public:
    static constexpr size_t kKeySize = 32;
    static constexpr size_t kBuiltInKeyChars = 15;
    static constexpr size_t kMaxOldKeys = 32;

    static constexpr const char* kStatusFile = "/usr/local/platform/.security/dkey_status.txt";
    static constexpr const char* kKeyFile = "/usr/local/platform/.security/DVNEncryption/keys/dkey.txt";
    static constexpr const char* kOldKeyFile = "/usr/local/platform/.security/DVNEncryption/keys/oldkeys.txt";
    static constexpr const char* kBuiltInKeyFile = "/usr/local/platform/.security/DVNEncryption/keys/builtin.key";

    static DVNKey Key();
    static DVNKey staticKey();
    static DVNKey oldKey(int n);
    static int numOldKeys();
    static DVNENC_KEY_CONFIG dKeyConfigState();
    static bool dKeyConfigStateEquals(DVNENC_KEY_CONFIG state);

    // Writes a fresh random built-in key (owner-only) where none exists; for
    // a fresh installation with a fresh database only. False when a file is
    // there already or cannot be written.
    static bool createBuiltInKeyFile();
    // Forgets every key and the status, as at process start.
    static void reset();
};

// One CBC pass of the cipher without its own padding (the length is whole
// blocks); false on failure, with out empty.
bool cbcPass(const EVP_CIPHER* type, const unsigned char* key, bool encrypt, const unsigned char* iv,
             const unsigned char* in, size_t length, std::vector<unsigned char>& out);

// 64 hex digits to 32 bytes; false for a short text or a non-hex pair.
bool hexToBytes(const std::string& hex, std::vector<unsigned char>& out);
// True when the file cannot be examined or its modification time is not modTime (then updated).
bool fileModified(const std::string& path, long long& modTime);

class DVNEncryption {
public:
    static constexpr size_t kBlockSize = 16;

    DVNEncryption();

    void ResetKey();
    void SetKey(const DVNKey& key);
    bool hasKey() const { return !key.empty(); }

    bool EncryptText(const unsigned char* plain, size_t length, std::vector<unsigned char>& out);
    bool DecryptText(const unsigned char* data, size_t length, SecretText& out);
    int lastKeyUsed() const { return keyIndexUsed; }

    static bool HashTextSHA(const unsigned char* data, size_t length, std::vector<unsigned char>& digest);
    // The SHA-1 of a text as lower-case hex; empty when none can be made.
    static std::string HashTextSHAHex(const std::string& text);
    // Pairs of hex digits to bytes, a last single digit as one byte; false for a non-hex digit.
    static bool hexToPassword(const std::string& hex, std::vector<unsigned char>& out);
    static std::string passwordToHex(const unsigned char* bytes, size_t length);
    static std::string MD5_string(const unsigned char* data, size_t length);

    // Internal steps, callable for tests.
    static bool my_random(unsigned char out[kBlockSize]);
    static size_t AddPadData(std::vector<unsigned char>& buffer, size_t length, size_t blockSize);
    static bool invalidPadding(const unsigned char* buffer, size_t unpaddedLength, size_t length, size_t blockSize);

private:
    // One CBC pass without the cipher's own padding; false on failure.
    bool cipher(bool encrypt, const unsigned char* iv, const unsigned char* in, size_t length,
                std::vector<unsigned char>& out) const;
    bool decryptWith(const unsigned char* data, size_t length, SecretText& out) const;

    const EVP_CIPHER* cipher_type = nullptr;
    DVNKey key;
    int keyIndexUsed = -2;
};
