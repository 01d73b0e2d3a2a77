/*
 * Handles the two layers of a login secret: RSA for the session key, AES-128-CBC for what travels
 * under it. The RSA side gets its key from privateKey or a certificate and sends the bytes through
 * rsaPass; the AES side frames its messages as vector then ciphertext and borrows cbcPass and the
 * padding helpers of DVNEncryption. Encrypting and decrypting methods empty their output first and
 * fill it only on success, so a false return leaves nothing to use. The one state kept between
 * calls is the last parsed private key, held behind a mutex in privateKey.
 */
#include "auth/DVNSessionEncryption.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "Sdl/runtime/PlexorRoot.h"
#include "auth/DVNEncryption.h"

namespace {

using Trace = authenticationUtils;

// These deleters let the functions below return early at any point without leaking a C handle.
// unique_ptr does not call a deleter for a null pointer, so a failed open or allocation can be
// stored directly.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CtxPtr = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;

// Takes the oldest entry off the calling thread's OpenSSL error queue, so a second call reports
// the next error, not the same one. The result is never null, which lets callers pass it straight
// to a %s format.
const char* lastError()
{
    const unsigned long code = ERR_get_error();
    const char* reason = code ? ERR_reason_error_string(code) : nullptr;
    return reason ? reason : "";
}

// Hands the node's pass phrase to the key reader; never prompts.
int passPhraseCallback(char* buffer, int size, int, void* user)
{
    const SecretText* phrase = static_cast<const SecretText*>(user);
    // A phrase longer than the reader's buffer is refused whole: with size 1024, 1024 bytes are
    // accepted and 1025 are not. Cutting it would offer a different phrase.
    if (!phrase || phrase->empty() || size <= 0 || phrase->size() > static_cast<size_t>(size))
        return 0;
    std::memcpy(buffer, phrase->c_str(), phrase->size());
    // The reader goes by this count, so the copied bytes carry no terminating zero.
    return static_cast<int>(phrase->size());
}

// One PKCS#1 v1.5 pass with the key; false on failure, with out empty.
bool rsaPass(EVP_PKEY* key, bool encrypt, const unsigned char* in, size_t length, std::vector<unsigned char>& out)
{
    out.clear();
    CtxPtr ctx(EVP_PKEY_CTX_new(key, nullptr));
    if (!ctx)
        return false;
    const int init = encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get());
    if (init != 1 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        return false;
    // size goes in as the room available and comes back as the bytes written. With a 2048-bit key
    // the room is 256 bytes: encryption fills all 256, while decrypting a wrapped 16-byte key
    // returns 16, and the resize below trims the rest.
    size_t size = static_cast<size_t>(EVP_PKEY_get_size(key));
    out.assign(size, 0);
    const int done = encrypt ? EVP_PKEY_encrypt(ctx.get(), out.data(), &size, in, length)
                             : EVP_PKEY_decrypt(ctx.get(), out.data(), &size, in, length);
    if (done != 1) {
        // Wiped before clear(), because clearing a vector leaves the old bytes in its storage.
        wipeSecret(out.data(), out.size());
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

// Accepts null, so callers can hand over the result of a failed read without testing it first.
// Keys of the separate RSA-PSS type have another base id and are refused.
bool isRsa(const EVP_PKEY* key) { return key && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA; }

}  // namespace

namespace {

// Largest key file, 1048576 bytes, whose parse is remembered between calls.
constexpr size_t kMaxKeyFileBytes = 1 << 20;

// The SHA-256 of the bytes; empty when it cannot be made.
std::string digestOf(const void* data, size_t length)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data, length, digest, &size, EVP_sha256(), nullptr) != 1) return std::string();
    return std::string(reinterpret_cast<const char*>(digest), size);
}

// The private key of the file, parsed once and again only when the file's
// bytes or the pass phrase differ from the last parse: the file is read at
// every call (one small file) and compared by digest, so a key replaced
// however soon is read anew. Null when the file cannot be read or holds no
// RSA key; the reason is traced.
KeyPtr privateKey(const std::string& path, const SecretText& passPhrase)
{
    // A single entry, so callers that alternate between two key files parse at every switch. While
    // key is set, the other three fields describe what it was parsed from; when key is null they
    // may be stale, and the test below then ignores them.
    struct Parsed {
        std::string path, fileDigest, phraseDigest;
        KeyPtr key;
    };
    static std::mutex guard;
    // Never destroyed: a login may still be checked while the process exits.
    static Parsed& parsed = *new Parsed();

    FilePtr file(std::fopen(path.c_str(), "r"));
    if (!file) {
        Trace::trace("Unable to open Private Key File (errno - %d)", errno);
        return nullptr;
    }
    // One byte more than the limit makes an oversized file visible: it yields 1048577 bytes, and
    // its digest is then left empty.
    std::vector<unsigned char> bytes(kMaxKeyFileBytes + 1);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    const std::string fileDigest = bytes.size() <= kMaxKeyFileBytes ? digestOf(bytes.data(), bytes.size()) : "";
    const std::string phraseDigest = digestOf(passPhrase.c_str(), passPhrase.size());
    // Reading and hashing are done before the lock is taken. From here to the return it must stay
    // held, or another thread could drop the cached key between the comparison and the extra
    // reference taken at the end.
    std::lock_guard<std::mutex> lock(guard);
    // An empty digest identifies nothing, so it forces a parse instead of matching another empty
    // one.
    if (fileDigest.empty() || parsed.path != path || parsed.fileDigest != fileDigest ||
        parsed.phraseDigest != phraseDigest || !parsed.key) {
        // Dropped before the new parse, so a failure leaves no key behind and the next call tries
        // again rather than returning the key of the earlier file.
        parsed.key.reset();
        std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())),
                                                      &BIO_free);
        KeyPtr key(in ? PEM_read_bio_PrivateKey(in.get(), nullptr, passPhraseCallback, const_cast<SecretText*>(&passPhrase))
                      : nullptr);
        // The memory BIO reads directly from this vector and holds no copy, so the wipe has to
        // wait until the PEM reader is done.
        wipeSecret(bytes.data(), bytes.size());
        if (!isRsa(key.get())) {
            Trace::trace("Failed reading RSA Private Key. ERR[%s]", lastError());
            return nullptr;
        }
        parsed.key = std::move(key);
        // Without a digest the path is stored empty as well, so this entry cannot match a later
        // call.
        parsed.path = fileDigest.empty() ? std::string() : path;
        parsed.fileDigest = fileDigest;
        parsed.phraseDigest = phraseDigest;
    } else {
        wipeSecret(bytes.data(), bytes.size());
    }
    // The cache and the caller each own one reference. A later call may replace the cached key
    // while this caller is still decrypting, and the key is freed only when the last reference
    // goes.
    EVP_PKEY_up_ref(parsed.key.get());
    return KeyPtr(parsed.key.get());
}

}  // namespace

bool DVNAsymmetricEncryption::AsymmetricDecryptText(const unsigned char* data, size_t dataLen, SecretText& decrypted,
                                                    const std::string& keyFilePath, const SecretText& passPhrase) const
{
    Trace::trace("DVNAsymmetricEncryption::DecryptText Enter");
    decrypted.assign("", 0);
    bool ok = false;
    if (KeyPtr key = privateKey(keyFilePath, passPhrase)) {
        std::vector<unsigned char> plain;
        ok = data && rsaPass(key.get(), false, data, dataLen, plain);
        if (ok)
            decrypted.assign(reinterpret_cast<const char*>(plain.data()), plain.size());
        else
            Trace::trace("Failed during decryption. ERR[%s]", lastError());
        // Runs on success and failure alike; by now SecretText holds its own copy of the plain
        // bytes.
        wipeSecret(plain.data(), plain.size());
    }
    // OpenSSL's error queue belongs to the thread and outlives the call. Left in place, entries
    // from this attempt would be reported by lastError for some later, unrelated failure.
    ERR_clear_error();
    Trace::trace("DVNAsymmetricEncryption::DecryptText Exit");
    return ok;
}

// The caller owns the returned key and must release it with EVP_PKEY_free, as the KeyPtr users
// below do. X509_get_pubkey hands out its own reference, which is why the certificate can be freed
// before the key is examined.
EVP_PKEY* DVNAsymmetricEncryption::getPublicKeyFromX509Certpath(const char* path)
{
    FilePtr file(path ? std::fopen(path, "rb") : nullptr);
    if (!file) {
        Trace::trace("Failed reading file[%s]. ERR[%s]", path ? path : "", std::strerror(errno));
        return nullptr;
    }
    X509* cert = d2i_X509_fp(file.get(), nullptr);
    if (!cert) {
        Trace::trace("Failed reading X.509 cert. ERR[%s]", lastError());
        return nullptr;
    }
    EVP_PKEY* key = X509_get_pubkey(cert);
    X509_free(cert);
    if (!key) {
        Trace::trace("Failed reading Public Key from X.509 cert. ERR[%s]", lastError());
    } else if (!isRsa(key)) {
        Trace::trace("NOT RSA Public Key. ERR[%s]", lastError());
        EVP_PKEY_free(key);
        key = nullptr;
    }
    return key;
}

bool DVNAsymmetricEncryption::AsymmetricEncryptText(const unsigned char* data, size_t dataLen,
                                                    std::vector<unsigned char>& encrypted, const void* keyInput,
                                                    DVNENCRYPTION_KEY_INPUT_TYPE inputType) const
{
    Trace::trace("DVNAsymmetricEncryption::EncryptText Enter");
    encrypted.clear();
    if (!keyInput) {
        Trace::trace("Error: NULL value for keyInput");
        return false;
    }
    // Owns only a key loaded here from a certificate. A key object passed in by the caller is used
    // through the plain pointer and stays the caller's to free.
    KeyPtr owned;
    EVP_PKEY* key = nullptr;
    if (inputType == DVNENCRYPTION_PATH) {
        owned.reset(getPublicKeyFromX509Certpath(static_cast<const char*>(keyInput)));
        key = owned.get();
    } else if (inputType == DVNENCRYPTION_KEY) {
        key = const_cast<EVP_PKEY*>(static_cast<const EVP_PKEY*>(keyInput));
    } else {
        Trace::trace("unknown input type: %d", static_cast<int>(inputType));
        return false;
    }
    // Also catches the null key left by a certificate that could not be read, a case already
    // traced by the loader.
    if (!isRsa(key))
        return false;
    if (!rsaPass(key, true, data, dataLen, encrypted)) {
        Trace::trace("Failed during encryption. ERR[%s]", lastError());
        Trace::trace("Encrypt with RSA Public Key failed.");
        return false;
    }
    return true;
}

// Gives the length of one encrypted block, for instance 256 for a 2048-bit key. The path form
// reads the certificate again at each call.
int DVNAsymmetricEncryption::RSAEncryptBufferSize(const void* keyInput, DVNENCRYPTION_KEY_INPUT_TYPE inputType)
{
    if (inputType == DVNENCRYPTION_KEY) {
        const auto* key = static_cast<const EVP_PKEY*>(keyInput);
        return isRsa(key) ? EVP_PKEY_get_size(key) : -1;
    }
    if (inputType == DVNENCRYPTION_PATH && keyInput) {
        KeyPtr key(getPublicKeyFromX509Certpath(static_cast<const char*>(keyInput)));
        return key ? EVP_PKEY_get_size(key.get()) : -1;
    }
    return -1;
}

bool DVNAsymmetricEncryption::loadFile(const char* path, std::vector<unsigned char>& contents)
{
    contents.clear();
    const int fd = path ? open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        Trace::trace("Unable to open file %s for reading (errno - %d)", path ? path : "", errno);
        return false;
    }
    struct stat st{};
    bool ok = fstat(fd, &st) == 0;
    if (!ok)
        Trace::trace("fstat file - %s failed (errno - %d)", path, errno);
    if (ok) {
        contents.resize(static_cast<size_t>(st.st_size));
        // One read must deliver the full size fstat reported; a shorter count is a failure and
        // empties contents, so callers get the whole file or nothing. An empty file succeeds with
        // empty contents, since 0 bytes are expected and 0 are read.
        ok = read(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
        if (!ok) {
            Trace::trace("File %s read error", path);
            contents.clear();
        }
    }
    close(fd);
    if (ok)
        Trace::trace("DVNAsymmetricEncryption::loadFile - File loaded successfully");
    return ok;
}

bool DVNSymmetricEncryption::SymmetricDecryptText(const unsigned char* data, size_t dataLen, SecretText& decrypted,
                                                  const unsigned char* userKey) const
{
    Trace::trace("DVNSymmetricEncryption::DecryptText:enter");
    decrypted.assign("", 0);
    // The first rule broken decides the traced text, and cbcPass is reached only with whole
    // blocks. The shortest input accepted is 32 bytes, vector plus one block; 40 is refused
    // because 24 bytes of ciphertext are not a multiple of 16.
    const char* refusal = nullptr;
    if (!data)
        refusal = "DVNSymmetricEncryption::DecryptText (data to encrypt is null)";
    else if (dataLen == 0)
        refusal = "DVNSymmetricEncryption::DecryptText (data Length is zero)";
    else if (dataLen <= kBlockSize)
        refusal = "DVNSymmetricEncryption::DecryptText (data Length is less then BLOCK_SIZE)";
    else if ((dataLen - kBlockSize) % kBlockSize != 0 || !userKey)
        refusal = "DVNSymmetricEncryption::DecryptText - decryptedData memory is deallocated)";
    if (refusal) {
        Trace::trace("%s", refusal);
        Trace::trace("DVNSymmetricEncryption::DecryptText: error exit");
        return false;
    }
    std::vector<unsigned char> plain;
    bool ok = cbcPass(EVP_aes_128_cbc(), userKey, false, data, data + kBlockSize, dataLen - kBlockSize, plain) &&
              !plain.empty();
    // The last plain byte states how many padding bytes to remove: a 16-byte block ending in 3
    // leaves 13 bytes of text.
    const size_t pad = ok ? plain.back() : 0;
    // The size comparison must come first. A last byte of 200 in a 16-byte result would make the
    // unsigned subtraction wrap, and invalidPadding would be given a huge length.
    ok = ok && pad <= plain.size() && !DVNEncryption::invalidPadding(plain.data(), plain.size() - pad, plain.size(), kBlockSize);
    if (ok) {
        decrypted.assign(reinterpret_cast<const char*>(plain.data()), plain.size() - pad);
        Trace::trace("DVNSymmetricEncryption::DecryptText (Exit) : Success");
    } else {
        Trace::trace("DVNSymmetricEncryption::DecryptText - decryptedData memory is deallocated)");
    }
    wipeSecret(plain.data(), plain.size());
    return ok;
}

// Takes its arguments unchecked: data must cover dataLen bytes and userKey 16. Output is the
// vector followed by the ciphertext, the layout SymmetricDecryptText splits again; 13 bytes of
// text pad to 16 and come out as 32.
bool DVNSymmetricEncryption::SymmetricEncryptWithKey(const unsigned char* data, size_t dataLen,
                                                     std::vector<unsigned char>& encrypted,
                                                     const unsigned char* userKey) const
{
    encrypted.clear();
    unsigned char iv[kBlockSize];
    std::vector<unsigned char> padded(data, data + dataLen), cipherText;
    const size_t paddedLength = DVNEncryption::AddPadData(padded, dataLen, kBlockSize);
    // A new vector for each call keeps equal texts under the same key from giving equal
    // ciphertext.
    const bool ok = DVNEncryption::my_random(iv) &&
                    cbcPass(EVP_aes_128_cbc(), userKey, true, iv, padded.data(), paddedLength, cipherText);
    wipeSecret(padded.data(), padded.size());
    if (ok) {
        encrypted.assign(iv, iv + kBlockSize);
        encrypted.insert(encrypted.end(), cipherText.begin(), cipherText.end());
    }
    Trace::trace("DVNEncryption::EncryptText (%s)", ok ? "Success" : "Failure");
    return ok;
}

bool DVNSymmetricEncryption::SymmetricEncryptText(const unsigned char* data, size_t dataLen,
                                                  std::vector<unsigned char>& encrypted, SecretText& userKey) const
{
    Trace::trace("DVNSymmetricEncryption::EncryptText:enter");
    encrypted.clear();
    userKey.assign("", 0);
    if (dataLen == 0 || !data) {
        Trace::trace(dataLen == 0 ? "DVNSymmetricEncryption::EncryptText (Length of data to encrypt is zero)"
                                  : "DVNSymmetricEncryption::EncryptText (data to encrypt is NULL)");
        return false;
    }
    unsigned char key[kKeySize];
    const bool ok = RAND_bytes(key, sizeof key) == 1 && SymmetricEncryptWithKey(data, dataLen, encrypted, key);
    // The key is handed out only together with a finished ciphertext; on failure userKey stays
    // empty, and the stack copy is wiped either way.
    if (ok)
        userKey.assign(reinterpret_cast<const char*>(key), sizeof key);
    wipeSecret(key, sizeof key);
    return ok;
}

// Writes exactly length characters and no terminating zero. When randomness fails partway, the
// buffer already holds the characters drawn so far, so its content counts only after true.
bool DVNSymmetricEncryption::generateKey(char* buffer, size_t length)
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;
    // Draws above the largest multiple of the alphabet's size are thrown
    // back, so every character is equally likely.
    constexpr unsigned kLimit = 256 - 256 % kAlphabetSize;
    for (size_t i = 0; i < length;) {
        unsigned char draw = 0;
        if (RAND_bytes(&draw, 1) != 1)
            return false;
        // With 62 characters the limit is 248, four full rounds. A draw of 247 gives index 61,
        // '9'; 62 gives index 0, 'a'; 250 is discarded and i stays put. Without the limit, 248 to
        // 255 would favour 'a' to 'h'.
        if (draw < kLimit)
            buffer[i++] = kAlphabet[draw % kAlphabetSize];
    }
    return true;
}

int readFIPSModeFile()
{
    const int fd = open(plexorPath("/usr/local/platform/conf/fips.cnf").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Preset to '0' so that an empty file, which leaves the buffer untouched, reads as off. Only
    // the first byte decides: "1" followed by a newline gives 1, while a leading letter gives -1.
    char buffer[2] = {'0', '\0'};
    while (read(fd, buffer, sizeof buffer) < 0 && errno == EINTR) {
    }
    close(fd);
    return buffer[0] == '1' ? 1 : buffer[0] == '0' ? 0 : -1;
}
