/*
 * Keeps the encryption keys read from files and uses them to encrypt, decrypt and hash stored
 * secrets. The key library caches the status, the current key and the old keys in one locked state
 * and rereads a key file when its modification time changes. An encryption object takes its own
 * copy of a key, picks the cipher from it, and writes a random IV in front of the padded CBC text.
 * Decryption starts with the object's key and, in the enabled state, falls back to the built-in
 * and old keys, then returns to the library's current key.
 */
#include "auth/DVNEncryption.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <mutex>

#include "auth/MD5.h"
#include "platform/Folders.h"
#include "Sdl/runtime/PlexorRoot.h"

namespace {

using Trace = authenticationUtils;

constexpr size_t kHexKeyChars = 2 * DVNEncryptionLibrary::kKeySize;
constexpr size_t kStatusLineMax = 127;
// Permission bits of group and others: mode 0640 leaves 040 and is refused, mode 0600 leaves 0 and
// passes.
constexpr mode_t kOthersBits = 077;

// The key library's process-wide state, read and written under its lock.
struct KeyState {
    std::mutex lock;
    DVNENC_KEY_CONFIG config = DVNENC_KEY_CONFIG_UNINITIALIZED;
    DVNKey current;
    // Modification time of the key file last seen by Key(); 0 stands for not yet seen.
    long long keyModTime = 0;
    std::vector<DVNKey> old;
    // -1 means the old keys have not been loaded, while 0 means they were loaded and there are
    // none.
    int numOld = -1;
    long long oldModTime = 0;
};

KeyState& state()
{
    // Built on first use, so code running during static initialization can already reach it.
    static KeyState s;
    return s;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Compares the first line exactly: "enable" turns the key files on, "optional" or a missing file
// leaves them off. Other text, even "enable" followed by a blank, gives the uninitialized state.
DVNENC_KEY_CONFIG readStatus()
{
    std::ifstream in(plexorPath(DVNEncryptionLibrary::kStatusFile));
    if (!in)
        return DVNENC_KEY_CONFIG_DISABLED;
    std::string line;
    std::getline(in, line);
    line = line.substr(0, kStatusLineMax);
    if (line == "enable") return DVNENC_KEY_CONFIG_ENABLED;
    if (line == "optional") return DVNENC_KEY_CONFIG_DISABLED;
    return DVNENC_KEY_CONFIG_UNINITIALIZED;
}

// Called with the lock held.
DVNENC_KEY_CONFIG knownState(KeyState& s)
{
    // A definite answer is kept until reset(), so a later edit of the status file has no effect
    // before that. An uninitialized answer is not kept, and the file is read again on the next
    // call.
    if (s.config == DVNENC_KEY_CONFIG_UNINITIALIZED)
        s.config = readStatus();
    return s.config;
}

// The built-in key's file: a regular file of its owner only (this process's
// user or root), holding the 15 printable characters and at most a line end.
bool readBuiltInKey(DVNKey& key)
{
    const std::string path = plexorPath(DVNEncryptionLibrary::kBuiltInKeyFile);
    // Opens first and checks afterwards on the descriptor, so that the file whose owner and mode
    // are tested is the one that is read. O_NOFOLLOW refuses a symbolic link as the last part of
    // the path.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        Trace::trace("DVNEncryptionLibrary::staticKey (built-in key file missing or unreadable)");
        return false;
    }
    struct stat st{};
    char text[64] = {};
    // Stays at -1 when a check fails, which makes the length 0 and leads to the refusal below.
    ssize_t got = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & kOthersBits) == 0 &&
        (st.st_uid == geteuid() || st.st_uid == 0))
        got = read(fd, text, sizeof text - 1);
    close(fd);
    size_t length = got > 0 ? static_cast<size_t>(got) : 0;
    // Drops one newline only. 15 characters and a newline come to 15, while a carriage return
    // before the newline leaves 16 and the key is refused.
    if (length > 0 && text[length - 1] == '\n')
        --length;
    bool ok = length == DVNEncryptionLibrary::kBuiltInKeyChars;
    for (size_t i = 0; ok && i < length; ++i)
        ok = std::isprint(static_cast<unsigned char>(text[i])) != 0;
    if (ok) {
        key.bytes.assign(text, text + length);
        key.bytes.push_back(0);   // as an AES-128 key: the characters and a zero byte
        key.builtIn = true;
    } else {
        Trace::trace("DVNEncryptionLibrary::staticKey (built-in key file refused: owner, mode or form)");
    }
    // Runs for accepted and refused files alike, so the characters do not stay on the stack.
    wipeSecret(text, sizeof text);
    return ok;
}

// Turns hex digits into the key's bytes; on failure the key is left wiped, so a caller can go by
// key.empty() as well as by the result.
bool readHexKeyLine(const std::string& line, DVNKey& key)
{
    std::vector<unsigned char> bytes;
    const bool ok = hexToBytes(line, bytes);
    key.bytes = bytes;
    wipeSecret(bytes.data(), bytes.size());
    if (!ok)
        key.wipe();
    return ok;
}

void loadOldKeys(KeyState& s)
{
    s.old.clear();
    // Set before the file is opened, so a missing file counts as loaded with no old keys.
    s.numOld = 0;
    std::ifstream in(plexorPath(DVNEncryptionLibrary::kOldKeyFile));
    if (!in)
        return;
    std::string line;
    // A malformed line uses up one of the kMaxOldKeys reads but gets no index: good, bad, good
    // yields keys 0 and 1. Characters after the hex key on a line are ignored.
    for (size_t n = 0; n < DVNEncryptionLibrary::kMaxOldKeys && std::getline(in, line); ++n) {
        DVNKey key;
        if (line.size() >= kHexKeyChars && readHexKeyLine(line.substr(0, kHexKeyChars), key))
            s.old.push_back(key);
        wipeSecret(line);
    }
    s.numOld = static_cast<int>(s.old.size());
}

// Called with the lock held, in the enabled state.
void refreshOldKeys(KeyState& s)
{
    if (s.numOld < 0 || fileModified(plexorPath(DVNEncryptionLibrary::kOldKeyFile), s.oldModTime))
        loadOldKeys(s);
}

}  // namespace

// Reads exactly kHexKeyChars digits and ignores what follows; a shorter text or a bad digit gives
// false and an empty result.
bool hexToBytes(const std::string& hex, std::vector<unsigned char>& out)
{
    out.clear();
    if (hex.size() < kHexKeyChars)
        return false;
    for (size_t i = 0; i < kHexKeyChars; i += 2) {
        const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            wipeSecret(out.data(), out.size());
            out.clear();
            return false;
        }
        // The first digit is the high half: "a7" gives 10 << 4 | 7 = 167.
        out.push_back(static_cast<unsigned char>(hi << 4 | lo));
    }
    return true;
}

// Compares the file's time with modTime and stores the new one. A file that can't be examined
// counts as modified and leaves modTime alone, which sends the caller on to its own open and
// failure handling.
bool fileModified(const std::string& path, long long& modTime)
{
    struct stat st{};
    if (stat(path.c_str(), &st) != 0)
        return true;
    // Tests for a different time, not a later one, so putting back an older file also triggers a
    // reload.
    if (st.st_mtime == modTime)
        return false;
    modTime = st.st_mtime;
    return true;
}

// Reads the file on each call and takes no lock, which lets Key() call it while holding the mutex.
// The key is empty when the file is refused.
DVNKey DVNEncryptionLibrary::staticKey()
{
    DVNKey key;
    readBuiltInKey(key);
    return key;
}

// Outside the enabled state the built-in key is the current key. The public methods that lock must
// not be called from here or from the helpers, since the mutex is not recursive.
DVNKey DVNEncryptionLibrary::Key()
{
    KeyState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (knownState(s) != DVNENC_KEY_CONFIG_ENABLED)
        return staticKey();
    const std::string path = plexorPath(kKeyFile);
    // The time is checked first so that it is recorded even when no key is held. An empty key
    // forces another read although the file is unchanged.
    if (!fileModified(path, s.keyModTime) && !s.current.empty())
        return s.current;
    // Wiped before the file is opened: a key file that has gone or is malformed then gives an
    // empty key, not the previous one.
    s.current.wipe();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Trace::trace("DVNEncryptionLibrary::Key (key file missing or unreadable)");
        return s.current;
    }
    char text[kHexKeyChars] = {};
    in.read(text, sizeof text);
    // The file may be shorter than the buffer; only the characters read are passed on, and a short
    // text fails the length test of hexToBytes.
    std::string hex(text, static_cast<size_t>(in.gcount()));
    if (!readHexKeyLine(hex, s.current))
        Trace::trace("DVNEncryptionLibrary::Key (key file malformed)");
    wipeSecret(hex);
    wipeSecret(text, sizeof text);
    return s.current;
}

// An index out of range gives an empty key. The list may be reloaded between numOldKeys() and this
// call, so callers must be ready for an empty key even at an index below the count.
DVNKey DVNEncryptionLibrary::oldKey(int n)
{
    KeyState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (knownState(s) != DVNENC_KEY_CONFIG_ENABLED)
        return DVNKey();
    refreshOldKeys(s);
    return n >= 0 && n < s.numOld ? s.old[static_cast<size_t>(n)] : DVNKey();
}

// Gives 0 outside the enabled state without looking at the old-key file.
int DVNEncryptionLibrary::numOldKeys()
{
    KeyState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (knownState(s) != DVNENC_KEY_CONFIG_ENABLED)
        return 0;
    refreshOldKeys(s);
    return s.numOld;
}

DVNENC_KEY_CONFIG DVNEncryptionLibrary::dKeyConfigState()
{
    KeyState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return knownState(s);
}

bool DVNEncryptionLibrary::dKeyConfigStateEquals(DVNENC_KEY_CONFIG wanted) { return dKeyConfigState() == wanted; }

// Creates the file in the form that readBuiltInKey accepts: owner-only mode, 15 characters and a
// newline.
bool DVNEncryptionLibrary::createBuiltInKeyFile()
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr size_t kAlphabetSize = sizeof kAlphabet - 1;
    const std::string path = plexorPath(kBuiltInKeyFile);
    if (!platform::makeFolders(path.substr(0, path.rfind('/'))))
        return false;
    // O_EXCL makes an existing file a failure, so a key already in use is not overwritten.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    unsigned char random[kBuiltInKeyChars];
    char text[kBuiltInKeyChars + 1];
    bool ok = RAND_bytes(random, sizeof random) == 1;
    for (size_t i = 0; i < kBuiltInKeyChars; ++i)
        text[i] = kAlphabet[random[i] % kAlphabetSize];
    text[kBuiltInKeyChars] = '\n';
    ok = ok && write(fd, text, sizeof text) == static_cast<ssize_t>(sizeof text);
    close(fd);
    wipeSecret(random, sizeof random);
    wipeSecret(text, sizeof text);
    // Removes a partly written file, which would otherwise be refused as a key and also block the
    // next attempt through O_EXCL.
    if (!ok)
        unlink(path.c_str());
    return ok;
}

// Returns the library to its unread state, so the next call reads the status and key files again.
// Encryption objects that already exist keep their copy of the key until ResetKey().
void DVNEncryptionLibrary::reset()
{
    KeyState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.config = DVNENC_KEY_CONFIG_UNINITIALIZED;
    s.current.wipe();
    s.keyModTime = 0;
    s.old.clear();
    s.numOld = -1;
    s.oldModTime = 0;
}

DVNEncryption::DVNEncryption() { ResetKey(); }

void DVNEncryption::ResetKey() { SetKey(DVNEncryptionLibrary::Key()); }

void DVNEncryption::SetKey(const DVNKey& newKey)
{
    key = newKey;
    // An empty key leaves no cipher selected; EncryptText and DecryptText test for it before they
    // reach the cipher.
    if (key.empty()) {
        cipher_type = nullptr;
        return;
    }
    const DVNKey builtIn = DVNEncryptionLibrary::staticKey();
    // Decided by comparing bytes with the built-in key's file, whatever flag the caller's key
    // carries. The flag selects the cipher: AES-128 for the 16 bytes of the built-in key, AES-256
    // for the longer keys of the key files.
    key.builtIn = !builtIn.empty() && builtIn.bytes == key.bytes;
    cipher_type = key.builtIn ? EVP_aes_128_cbc() : EVP_aes_256_cbc();
}

// Runs one whole CBC encryption or decryption. OpenSSL's own padding is switched off because this
// class adds and checks its own, so the length must be whole blocks or the final step fails.
bool cbcPass(const EVP_CIPHER* type, const unsigned char* key, bool encrypt, const unsigned char* iv,
             const unsigned char* in, size_t length, std::vector<unsigned char>& out)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    out.clear();
    if (!ctx)
        return false;
    // One spare block, since OpenSSL may write up to a block more than the input length in an
    // update; the resize below cuts the result to what was written.
    out.assign(length + DVNEncryption::kBlockSize, 0);
    int written = 0, last = 0;
    const bool ok = EVP_CipherInit_ex(ctx, type, nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
                    EVP_CipherUpdate(ctx, out.data(), &written, in, static_cast<int>(length)) == 1 &&
                    EVP_CipherFinal_ex(ctx, out.data() + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // A failed pass may have left part of the plain text in the buffer, so it is wiped before
    // being dropped.
    if (!ok)
        wipeSecret(out.data(), out.size());
    out.resize(ok ? static_cast<size_t>(written + last) : 0);
    return ok;
}

bool DVNEncryption::cipher(bool encrypt, const unsigned char* iv, const unsigned char* in, size_t length,
                           std::vector<unsigned char>& out) const
{
    return cbcPass(cipher_type, key.bytes.data(), encrypt, iv, in, length, out);
}

size_t DVNEncryption::AddPadData(std::vector<unsigned char>& buffer, size_t length, size_t blockSize)
{
    // Adds from one byte to a full block, each byte holding the count. With 16-byte blocks, 20
    // bytes get 16 - 4 = 12 bytes of value 12, and 16 bytes get a whole block of 16, so the
    // padding can be told from data.
    const size_t pad = blockSize - length % blockSize;
    buffer.resize(length + pad);
    std::memset(buffer.data() + length, static_cast<int>(pad), pad);
    return length + pad;
}

// Recomputes the padding that AddPadData would have made and compares it. For 20 of 32 bytes it
// expects 12 bytes of value 12; an unpadded length above the total is invalid as well.
bool DVNEncryption::invalidPadding(const unsigned char* buffer, size_t unpaddedLength, size_t length, size_t blockSize)
{
    if (unpaddedLength > length)
        return true;
    const size_t pad = length - unpaddedLength;
    if (pad < 1 || pad > blockSize || pad != blockSize - unpaddedLength % blockSize)
        return true;
    for (size_t i = unpaddedLength; i < length; ++i)
        if (buffer[i] != pad)
            return true;
    return false;
}

bool DVNEncryption::my_random(unsigned char out[kBlockSize]) { return RAND_bytes(out, kBlockSize) == 1; }

// The result is the IV followed by the cipher text: with 16-byte blocks, 5 characters are padded
// to 16 and give 32 bytes. An empty text is allowed and also gives 32.
bool DVNEncryption::EncryptText(const unsigned char* plain, size_t length, std::vector<unsigned char>& out)
{
    Trace::trace("DVNEncryption::EncryptText:enter");
    out.clear();
    if (!plain && length) {
        Trace::trace("DVNEncryption::EncryptText (data to encrypt is NULL)");
        return false;
    }
    if (key.empty()) {
        Trace::trace("DVNEncryption::EncryptText (CRITICAL ERROR: NULL key for encryption)");
        return false;
    }
    unsigned char iv[kBlockSize];
    std::vector<unsigned char> padded(plain, plain + length), encrypted;
    const size_t paddedLength = AddPadData(padded, length, kBlockSize);
    // A fresh IV for each call makes equal texts encrypt differently; without random bytes nothing
    // is encrypted and the output stays empty.
    const bool ok = my_random(iv) && cipher(true, iv, padded.data(), paddedLength, encrypted);
    wipeSecret(padded.data(), padded.size());
    if (ok) {
        out.assign(iv, iv + kBlockSize);
        out.insert(out.end(), encrypted.begin(), encrypted.end());
    }
    Trace::trace("DVNEncryption::EncryptText (%s)", ok ? "Success" : "Failure");
    return ok;
}

namespace {
// Whether decrypted bytes read as a stored secret does: UTF-8 text without
// control characters. What a wrong key makes of a text seldom does.
bool readsAsText(const SecretText& text)
{
    const std::string& t = text.str();
    for (size_t i = 0; i < t.size();) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        // Control characters include tab and line feed, so a secret holding one does not read as
        // text. An empty text does.
        if (c < 0x20 || c == 0x7F)
            return false;
        // Number of continuation bytes announced by the lead byte: 0xC3 gives 1 and 0xE2 gives 2.
        // A stray continuation byte such as 0x80 gives 4, the mark for an invalid lead.
        const size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
        // Also refuses 0xC0 and 0xC1, which could only begin overlong forms, and a sequence cut
        // off by the end of the text.
        if (extra == 4 || (extra == 1 && c < 0xC2) || i + extra >= t.size())
            return false;
        for (size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}
}  // namespace

// One decryption with the selected key; false for a cipher failure or bad padding.
bool DVNEncryption::decryptWith(const unsigned char* data, size_t length, SecretText& out) const
{
    if (key.empty())
        return false;
    std::vector<unsigned char> plain;
    // The first block of the data is the IV. The length must exceed one block, which DecryptText
    // checks beforehand, or the subtraction would wrap.
    bool ok = cipher(false, data, data + kBlockSize, length - kBlockSize, plain) && !plain.empty();
    if (ok) {
        const size_t pad = plain.back();
        // The last byte tells how much padding to remove: 12 at the end of 32 bytes leaves 20. A
        // value larger than the text becomes size + 1, which invalidPadding rejects, instead of
        // wrapping below zero.
        const size_t unpadded = pad <= plain.size() ? plain.size() - pad : plain.size() + 1;
        ok = !invalidPadding(plain.data(), unpadded, plain.size(), kBlockSize);
        if (ok)
            out.assign(reinterpret_cast<const char*>(plain.data()), unpadded);
    }
    wipeSecret(plain.data(), plain.size());
    return ok;
}

bool DVNEncryption::DecryptText(const unsigned char* data, size_t length, SecretText& out)
{
    Trace::traceStep("DVNEncryption::DecryptText:enter");
    out.assign("", 0);
    // The shortest accepted input is the IV and one block. With 16-byte blocks 32 passes, while 40
    // is refused because 24 is not a multiple of 16. A refusal leaves keyIndexUsed as it was.
    const char* refusal = nullptr;
    if (!data)
        refusal = "DVNENC::ERROR::DecryptText (data to dencrypt is null)";
    else if (length == 0)
        refusal = "DVNENC::ERROR::DecryptText (data Length is zero)";
    else if (length <= kBlockSize)
        refusal = "DVNENC::ERROR::DecryptText (data Length is less then BLOCK_SIZE)";
    else if ((length - kBlockSize) % kBlockSize != 0)
        refusal = "DVNENC::ERROR::DecryptText (data Length is not whole blocks)";
    else if (key.empty())
        refusal = "DVNENC::ERROR::DecryptText (CRITICAL ERROR: NULL key for decryption)";
    if (refusal) {
        Trace::trace("%s", refusal);
        Trace::trace("DVNENC::ERROR::DecryptText: error exit");
        return false;
    }
    // Key indexes: -2 is the object's own key, -1 the built-in key, 0 and up the old keys, and -3
    // means that no key worked.
    keyIndexUsed = -2;
    bool ok = decryptWith(data, length, out);
    const bool enabled = DVNEncryptionLibrary::dKeyConfigStateEquals(DVNENC_KEY_CONFIG_ENABLED);
    // A wrong key passes the padding test about once in 256 texts, with
    // bytes that are not text: such a result is kept only while no later
    // key gives text that passes it too.
    if (enabled && (!ok || !readsAsText(out))) {
        SecretText first(out);
        // Remembers the first result that passed the padding test without reading as text; -3
        // means there is none so far.
        int firstIndex = ok ? -2 : -3;
        bool found = false;
        const int oldCount = DVNEncryptionLibrary::numOldKeys();
        // Tries the built-in key first, then the old keys in file order, and stops at the first
        // that gives text.
        for (int index = -1; !found && index < oldCount; ++index) {
            Trace::trace("DVNENC::INFO::DecryptText In Fall-back mechanism. KeyIndex[%d]", index);
            SetKey(index < 0 ? DVNEncryptionLibrary::staticKey() : DVNEncryptionLibrary::oldKey(index));
            if (!decryptWith(data, length, out))
                continue;
            if (readsAsText(out)) {
                found = true;
                keyIndexUsed = index;
            } else if (firstIndex == -3) {
                first = out;
                firstIndex = index;
            }
        }
        ok = found || firstIndex != -3;
        // No key gave text, so the earliest result with valid padding is returned. If the object's
        // own key gave it, the index is -2 and a binary secret still decrypts.
        if (!found && ok) {
            out = first;
            keyIndexUsed = firstIndex;
        }
        if (!ok) {
            Trace::trace("DVNENC::ERROR::DecryptText (Error: decryption failed with both current and old keys)");
            keyIndexUsed = -3;
        }
        const int used = keyIndexUsed;
        // The loop has changed the object's key and cipher, so the current key is selected again;
        // otherwise the next encryption would use the last key tried. A key set earlier through
        // SetKey is replaced as well.
        ResetKey();
        keyIndexUsed = used;
    } else if (!ok) {
        keyIndexUsed = -3;
    }
    if (!ok) {
        out.assign("", 0);
        Trace::trace("DVNEncryption::DecryptText - decryptedData memory is deallocated)");
    }
    if (ok)
        Trace::traceStep("DVNEncryption::DecryptText (Exit) (Success))");
    else
        Trace::trace("DVNEncryption::DecryptText (Exit) (Failure))");
    return ok;
}

// Gives the 20 bytes of a SHA-1 digest. Empty input counts as an error here, although SHA-1 itself
// defines a digest for it.
bool DVNEncryption::HashTextSHA(const unsigned char* data, size_t length, std::vector<unsigned char>& digest)
{
    Trace::trace("DVNEncryption::HashTextSHA():enter");
    digest.clear();
    if (length == 0 || !data) {
        Trace::trace(length == 0 ? "DVNEncryption::HashTextSHA (data length is zero or less)"
                                 : "DVNEncryption::HashTextSHA (data is null)");
        Trace::trace("DVNEncryption::HashTextSHA: error exit");
        return false;
    }
    digest.resize(SHA_DIGEST_LENGTH);
    unsigned int size = 0;
    const bool ok = EVP_Digest(data, length, digest.data(), &size, EVP_sha1(), nullptr) == 1;
    if (!ok)
        digest.clear();
    Trace::trace("DVNEncryption::HashTextSHA (%s)",
                 ok ? "Digested the message successfully." : "Unable to digest the message");
    return ok;
}

// Gives 40 lowercase hex characters, or an empty string on failure, which includes an empty text.
std::string DVNEncryption::HashTextSHAHex(const std::string& text)
{
    std::vector<unsigned char> digest;
    if (!HashTextSHA(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest))
        return std::string();
    std::string hex = passwordToHex(digest.data(), digest.size());
    wipeSecret(digest.data(), digest.size());
    return hex;
}

// Takes hex of varying length, unlike hexToBytes: "4a7" gives the bytes 0x4a and 0x07. An empty
// text succeeds with no bytes, while a bad digit wipes what was decoded and gives false.
bool DVNEncryption::hexToPassword(const std::string& hex, std::vector<unsigned char>& out)
{
    out.clear();
    out.reserve(hex.size() / 2 + 1);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        // The 0 for a missing second digit only gets a lone last digit past the test below.
        const int lo = i + 1 < hex.size() ? hexValue(hex[i + 1]) : 0;
        if (hi < 0 || lo < 0) {
            wipeSecret(out.data(), out.size());
            out.clear();
            return false;
        }
        // A last single digit is one byte of its own value.
        out.push_back(static_cast<unsigned char>(i + 1 < hex.size() ? (hi << 4 | lo) : hi));
    }
    return true;
}

// Writes two lowercase digits per byte and keeps leading zeros, so 10 becomes "0a". Code comparing
// digests as text depends on this fixed form.
std::string DVNEncryption::passwordToHex(const unsigned char* bytes, size_t length)
{
    static const char* const kHex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * length);
    for (size_t i = 0; i < length; ++i) {
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0F]);
    }
    return out;
}

// Hashes the data in a single update; an empty result is traced and handed on, so the caller has
// to test for it.
std::string DVNEncryption::MD5_string(const unsigned char* data, size_t length)
{
    MD5 digest;
    digest.update(data, length);
    digest.finalize();
    std::string text = digest.hex_digest();
    if (text.empty())
        Trace::trace("Memory allocation failure");
    else
        Trace::trace("returning %s", text.c_str());
    return text;
}
