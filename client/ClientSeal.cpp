/*
 * Seals a login in two layers: RSA under the certificate's public key covers the session key and
 * nonce, and AES under that session key covers the password. sealLogin draws a random key and
 * hands it to sealLoginWithKey, which runs rsaSeal, then aesSeal. The caller's SealedLogin is
 * complete only when the call returns true.
 */
#include "client/ClientSeal.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

namespace plexorclient {

namespace {

constexpr size_t kKeySize = 16, kBlockSize = 16;

// One deleter with an overload for each OpenSSL type, so that a unique_ptr frees its object on
// every early return.
struct Free {
    void operator()(X509* x) const { X509_free(x); }
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

void wipe(std::string& s)
{
    // The overwrite comes before clear, which alone would drop the length and leave the bytes in
    // memory.
    OPENSSL_cleanse(s.data(), s.size());
    s.clear();
}

bool rsaSeal(const std::string& certificate, const std::string& plain, std::string& out, std::string& error)
{
    const auto* der = reinterpret_cast<const unsigned char*>(certificate.data());
    std::unique_ptr<X509, Free> cert(d2i_X509(nullptr, &der, static_cast<long>(certificate.size())));
    if (!cert) {
        error = "the server's certificate in the init response cannot be read";
        return false;
    }
    std::unique_ptr<EVP_PKEY, Free> key(X509_get_pubkey(cert.get()));
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        error = "the server's certificate holds no RSA key";
        return false;
    }
    std::unique_ptr<EVP_PKEY_CTX, Free> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    // The size goes in as the room in out and comes back as the bytes written. The padding takes
    // at least 11 bytes: a 2048-bit key gives 256 bytes and takes at most 245, which leaves 229
    // for the nonce after a 16-byte session key.
    size_t size = static_cast<size_t>(EVP_PKEY_get_size(key.get()));
    out.assign(size, '\0');
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &size,
                         reinterpret_cast<const unsigned char*>(plain.data()), plain.size()) != 1) {
        error = "the session key could not be sealed under the server's certificate";
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

bool aesSeal(const std::string& key, const std::string& plain, std::string& out, std::string& error)
{
    unsigned char iv[kBlockSize];
    std::unique_ptr<EVP_CIPHER_CTX, Free> ctx(EVP_CIPHER_CTX_new());
    // Padding adds 1 to 16 bytes, so one spare block is enough: 5 bytes of password become 16, and
    // 16 become 32.
    std::vector<unsigned char> cipher(plain.size() + kBlockSize);
    int written = 0, last = 0;
    if (RAND_bytes(iv, sizeof iv) != 1 || !ctx ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), cipher.data(), &written, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), cipher.data() + written, &last) != 1) {
        error = "the password could not be sealed under the session key";
        return false;
    }
    out.assign(reinterpret_cast<const char*>(iv), sizeof iv);
    out.append(reinterpret_cast<const char*>(cipher.data()), static_cast<size_t>(written + last));
    return true;
}

}  // namespace

bool sealLoginWithKey(const std::string& sessionKey, const std::string& certificate, const std::string& nonce,
                      const std::string& password, SealedLogin& out, std::string& error)
{
    // The cipher is told no key length and reads 16 bytes, so a shorter key would be read past its
    // end.
    if (sessionKey.size() != kKeySize) {
        error = "a session key has 16 bytes";
        return false;
    }
    std::string blob = sessionKey + nonce;
    // The result is held so that the blob is wiped on failure too. When only aesSeal fails,
    // out.keyData is already filled.
    const bool ok = rsaSeal(certificate, blob, out.keyData, error) && aesSeal(sessionKey, password, out.password, error);
    wipe(blob);
    return ok;
}

bool sealLogin(const std::string& certificate, const std::string& nonce, const std::string& password,
               SealedLogin& out, std::string& error)
{
    // Letters and digits, as the server cuts what it decrypts at a zero byte.
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;
    // 256 % 62 is 8, so the limit is 248 and draws from 248 up are thrown away; kept, they would
    // make a to h likelier than the rest. A draw of 100 gives index 38, the letter M.
    constexpr unsigned kLimit = 256 - 256 % kAlphabetSize;
    std::string key;
    while (key.size() < kKeySize) {
        unsigned char draw = 0;
        if (RAND_bytes(&draw, 1) != 1) {
            error = "no randomness for a session key";
            return false;
        }
        if (draw < kLimit) key += kAlphabet[draw % kAlphabetSize];
    }
    const bool ok = sealLoginWithKey(key, certificate, nonce, password, out, error);
    wipe(key);
    return ok;
}

}  // namespace plexorclient
