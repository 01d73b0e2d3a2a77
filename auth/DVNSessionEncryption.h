#pragma once
// The secrets a client sends at login: its session key, encrypted with the
// server's RSA public key (PKCS#1 v1.5), and the password or token,
// encrypted with that key (AES-128-CBC, a 16-byte vector in front, block
// padding). The server only decrypts; the encrypting halves are the client's
// counterpart, for the test client. Decrypted bytes live in SecretText and
// are wiped when it goes.

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "auth/authenticationUtils.h"

enum DVNENCRYPTION_KEY_INPUT_TYPE {
    DVNENCRYPTION_PATH = 0,   // the path of an X.509 certificate in DER form
    DVNENCRYPTION_KEY = 1,    // an RSA key object
};

class DVNAsymmetricEncryption {
public:
    // Decrypts with the PEM private key of the file, parsed again only when
    // the file or the pass phrase changed; passPhrase opens an encrypted key
    // file (empty: the file must be plain; nothing prompts).
    bool AsymmetricDecryptText(const unsigned char* data, size_t dataLen, SecretText& decrypted,
                               const std::string& keyFilePath, const SecretText& passPhrase = SecretText()) const;

    // Counterpart: keyInput is a certificate path (DVNENCRYPTION_PATH) or an
    // EVP_PKEY* holding an RSA key (DVNENCRYPTION_KEY).
    bool AsymmetricEncryptText(const unsigned char* data, size_t dataLen, std::vector<unsigned char>& encrypted,
                               const void* keyInput, DVNENCRYPTION_KEY_INPUT_TYPE inputType) const;
    // The RSA public key of a DER certificate file; null when there is none.
    static EVP_PKEY* getPublicKeyFromX509Certpath(const char* path);
    // The RSA output size of the key, or -1.
    static int RSAEncryptBufferSize(const void* keyInput, DVNENCRYPTION_KEY_INPUT_TYPE inputType);
    static bool loadFile(const char* path, std::vector<unsigned char>& contents);
};

class DVNSymmetricEncryption {
public:
    static constexpr size_t kBlockSize = 16;
    static constexpr size_t kKeySize = 16;

    // The key is kKeySize bytes. The plain text may hold zero bytes; callers
    // that want a text cut it at the first.
    bool SymmetricDecryptText(const unsigned char* data, size_t dataLen, SecretText& decrypted,
                              const unsigned char* userKey) const;
    // Counterpart: a fresh random 16-byte key, returned in userKey.
    bool SymmetricEncryptText(const unsigned char* data, size_t dataLen, std::vector<unsigned char>& encrypted,
                              SecretText& userKey) const;
    // Counterpart with a key of the caller's (kKeySize bytes).
    bool SymmetricEncryptWithKey(const unsigned char* data, size_t dataLen, std::vector<unsigned char>& encrypted,
                                 const unsigned char* userKey) const;

    // length characters drawn uniformly from a-z, A-Z, 0-9; false without randomness.
    static bool generateKey(char* buffer, size_t length);
};

// The platform's FIPS-mode file: 1 on, 0 off (also when empty), -1 unknown or missing.
int readFIPSModeFile();
