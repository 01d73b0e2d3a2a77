// MD5, SHA-1 and the credential encryption against published vectors; the
// hex forms; round trips, wrong keys and bad padding; the key files.

#include <algorithm>
#include <cstring>
#include <functional>

#include <openssl/evp.h>

#include "auth/MD5.h"
#include "tests/auth/AuthTestSupport.h"

namespace {

using authtest::toHex;

std::vector<unsigned char> fromHex(const std::string& hex)
{
    std::vector<unsigned char> out;
    EXPECT_TRUE(DVNEncryption::hexToPassword(hex, out));
    return out;
}

std::string md5Of(const std::string& text)
{
    MD5 d;
    d.update(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    d.finalize();
    return d.hex_digest();
}

const std::string kRfc1321Suite[][2] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Md5, ReproducesTheRfcSuiteWholeAndInPieces)
{
    for (const auto& [input, expected] : kRfc1321Suite) {
        EXPECT_EQ(md5Of(input), expected) << input;
        EXPECT_EQ(DVNEncryption::MD5_string(reinterpret_cast<const unsigned char*>(input.data()), input.size()), expected);
    }
    const std::string text(200, 'x');
    for (size_t piece : {1u, 63u, 64u, 65u}) {
        MD5 d;
        for (size_t at = 0; at < text.size(); at += piece)
            d.update(reinterpret_cast<const unsigned char*>(text.data()) + at, std::min(piece, text.size() - at));
        d.finalize();
        EXPECT_EQ(d.hex_digest(), md5Of(text)) << piece;
    }
}

TEST(Md5, MisuseChangesNothingAndRawDigestCopiesZeroBytes)
{
    MD5 d;
    EXPECT_EQ(d.hex_digest(), "");
    EXPECT_EQ(d.raw_digest(), nullptr);
    d.update(reinterpret_cast<const unsigned char*>("abc"), 3);
    d.finalize();
    d.finalize();
    d.update(reinterpret_cast<const unsigned char*>("zzz"), 3);
    EXPECT_EQ(d.hex_digest(), "900150983cd24fb0d6963f7d28e17f72");
    // The digest of "" holds a zero byte in the middle (..00b204..).
    MD5 empty;
    empty.finalize();
    unsigned char raw[MD5::kDigestSize];
    ASSERT_TRUE(empty.raw_digest(raw));
    EXPECT_EQ(toHex(std::vector<unsigned char>(raw, raw + MD5::kDigestSize)), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Sha1, MatchesThePublishedVectorsAndRefusesEmptyInput)
{
    EXPECT_EQ(authtest::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(authtest::sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    std::vector<unsigned char> digest;
    EXPECT_FALSE(DVNEncryption::HashTextSHA(reinterpret_cast<const unsigned char*>(""), 0, digest));
    EXPECT_TRUE(digest.empty());
}

TEST(HexForms, OddLengthsNonHexAndBothDirections)
{
    std::vector<unsigned char> out;
    ASSERT_TRUE(DVNEncryption::hexToPassword("abc", out));
    EXPECT_EQ(out, (std::vector<unsigned char>{0xAB, 0x0C}));
    ASSERT_TRUE(DVNEncryption::hexToPassword("a", out));
    EXPECT_EQ(out, (std::vector<unsigned char>{0x0A}));
    EXPECT_FALSE(DVNEncryption::hexToPassword("0g", out));
    const unsigned char bytes[] = {0x00, 0xFF};
    EXPECT_EQ(DVNEncryption::passwordToHex(bytes, 2), "00ff");
    EXPECT_EQ(DVNEncryption::passwordToHex(bytes, 0), "");
    std::vector<unsigned char> key;
    EXPECT_TRUE(hexToBytes(std::string(64, 'f'), key));
    EXPECT_EQ(key.size(), 32u);
    EXPECT_FALSE(hexToBytes(std::string(62, 'f') + "zz", key));
    EXPECT_FALSE(hexToBytes(std::string(63, 'f'), key));
}

TEST(Padding, OnlyWholeRunsOfTheRightValueAreValid)
{
    struct Case {
        std::vector<unsigned char> block;
        size_t unpadded;
        bool invalid;
    };
    std::vector<unsigned char> full(16, 16), three(16, 'x'), wrongValue(16, 'x'), broken(16, 'x');
    std::fill(three.begin() + 13, three.end(), 3);
    std::fill(wrongValue.begin() + 13, wrongValue.end(), 4);
    std::fill(broken.begin() + 13, broken.end(), 3);
    broken[14] = 9;
    const Case cases[] = {{full, 0, false}, {three, 13, false}, {wrongValue, 13, true}, {broken, 13, true},
                          {three, 16, true}, {three, 12, true}};
    for (const Case& c : cases)
        EXPECT_EQ(DVNEncryption::invalidPadding(c.block.data(), c.unpadded, c.block.size(), 16), c.invalid)
            << c.unpadded;
}

class Encryption : public ::testing::Test {
protected:
    void SetUp() override { authtest::resetKeys(); }

    static std::vector<unsigned char> encrypt(const std::string& plain)
    {
        DVNEncryption crypt;
        std::vector<unsigned char> out;
        EXPECT_TRUE(crypt.EncryptText(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), out));
        return out;
    }
    static bool decrypt(const std::vector<unsigned char>& data, std::string& plain, int* keyUsed = nullptr)
    {
        DVNEncryption crypt;
        SecretText out;
        const bool ok = crypt.DecryptText(data.data(), data.size(), out);
        plain = out.str();
        if (keyUsed)
            *keyUsed = crypt.lastKeyUsed();
        return ok;
    }
    static void enable(const std::string& currentHex, const std::string& oldKeys = "")
    {
        authtest::writeFile(DVNEncryptionLibrary::kStatusFile, "enable\n");
        authtest::writeFile(DVNEncryptionLibrary::kKeyFile, currentHex);
        if (oldKeys.empty())
            authtest::removeFile(DVNEncryptionLibrary::kOldKeyFile);
        else
            authtest::writeFile(DVNEncryptionLibrary::kOldKeyFile, oldKeys);
        DVNEncryptionLibrary::reset();
    }
};

const std::string kKeyA = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const std::string kKeyB = std::string(64, '1');
const std::string kKeyC = std::string(64, '2');

TEST_F(Encryption, SizesFollowTheBlockPaddingAndRoundTripsHold)
{
    for (const std::string& text : {std::string(), std::string("x"), std::string(15, 'p'), std::string(16, 'q'),
                                    std::string(33, 'r')}) {
        const std::vector<unsigned char> out = encrypt(text);
        EXPECT_EQ(out.size(), 16 + (text.size() / 16) * 16 + 16) << text.size();
        std::string back;
        ASSERT_TRUE(decrypt(out, back));
        EXPECT_EQ(back, text);
    }
    EXPECT_NE(encrypt("same"), encrypt("same"));   // a fresh vector every time
}

TEST_F(Encryption, Aes256CbcMatchesTheNistVectorUnderTheKeyFile)
{
    enable(kKeyA);
    // SP 800-38A F.2.5, first block; the padding block is the next CBC step.
    const std::vector<unsigned char> key = fromHex(kKeyA), iv = fromHex("000102030405060708090a0b0c0d0e0f");
    const std::vector<unsigned char> c1 = fromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd6");
    std::vector<unsigned char> padIn(16), padOut(32);
    for (size_t i = 0; i < 16; ++i)
        padIn[i] = static_cast<unsigned char>(c1[i] ^ 0x10);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, padOut.data(), &n, padIn.data(), 16);
    EVP_CIPHER_CTX_free(ctx);
    std::vector<unsigned char> data(iv);
    data.insert(data.end(), c1.begin(), c1.end());
    data.insert(data.end(), padOut.begin(), padOut.begin() + 16);
    std::string plain;
    int used = 0;
    ASSERT_TRUE(decrypt(data, plain, &used));
    EXPECT_EQ(toHex(std::vector<unsigned char>(plain.begin(), plain.end())), "6bc1bee22e409f96e93d7e117393172a");
    EXPECT_EQ(used, -2);
}

// The stored form of a text under the built-in key with a vector of zeros,
// so that what a wrong key makes of it is the same at every run.
std::vector<unsigned char> fixedUnderBuiltIn(const std::string& plain)
{
    std::vector<unsigned char> key(authtest::kBuiltInKey, authtest::kBuiltInKey + 15), padded(plain.begin(), plain.end());
    key.push_back(0);
    DVNEncryption::AddPadData(padded, plain.size(), 16);
    std::vector<unsigned char> out(16, 0), body(padded.size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_cbc(), nullptr, key.data(), out.data());
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, body.data(), &n, padded.data(), static_cast<int>(padded.size()));
    EVP_CIPHER_CTX_free(ctx);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

TEST_F(Encryption, AWrongKeyOrBrokenPaddingIsRefusedWithTheBuiltInKeyAlone)
{
    const std::vector<unsigned char> good = fixedUnderBuiltIn("a secret of some length");
    std::string check;
    ASSERT_TRUE(decrypt(good, check));
    EXPECT_EQ(check, "a secret of some length");
    authtest::writeFile(DVNEncryptionLibrary::kBuiltInKeyFile, "Other-Builtin-8\n");
    std::string plain = "unchanged";
    int used = 0;
    EXPECT_FALSE(decrypt(good, plain, &used));   // without the padding check this "succeeded" with garbage
    EXPECT_EQ(plain, "");
    EXPECT_EQ(used, -3);
    authtest::writeFile(DVNEncryptionLibrary::kBuiltInKeyFile, std::string(authtest::kBuiltInKey) + "\n");
    std::vector<unsigned char> cut(good.begin(), good.end() - 1), tampered(good);
    tampered[tampered.size() - 17] ^= 0x01;   // flips the last plaintext byte, the padding
    for (const auto& bad : {cut, tampered, std::vector<unsigned char>(good.begin(), good.begin() + 16)})
        EXPECT_FALSE(decrypt(bad, plain));
}

// One CBC block under a key of 16 or 32 bytes, without the cipher's padding.
std::vector<unsigned char> cbcBlock(const std::vector<unsigned char>& key, const unsigned char* iv,
                                    const unsigned char* in, bool encrypt)
{
    std::vector<unsigned char> out(32);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    EVP_CipherInit_ex(ctx, key.size() == 16 ? EVP_aes_128_cbc() : EVP_aes_256_cbc(), nullptr, key.data(), iv,
                      encrypt ? 1 : 0);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, out.data(), &n, in, 16);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(16);
    return out;
}

bool paddingPasses(const std::vector<unsigned char>& block)
{
    const unsigned pad = block.back();
    return pad >= 1 && pad <= 16 && std::all_of(block.end() - pad, block.end(), [&](unsigned char b) { return b == pad; });
}

// What the other keys make of one stored block: old key A, the current key C
// and the built-in key.
struct WrongKeys {
    std::vector<unsigned char> byA, byC, byBuiltIn;
};

// "bee secret" under old key B with the first vector, counting up from
// zero, whose other keys' readings the rule accepts: the same stored form at
// every run.
std::vector<unsigned char> beeSecretUnderB(const std::function<bool(const WrongKeys&)>& rule)
{
    const std::vector<unsigned char> a = fromHex(kKeyA), b = fromHex(kKeyB), c = fromHex(kKeyC);
    std::vector<unsigned char> builtIn(authtest::kBuiltInKey, authtest::kBuiltInKey + 15);
    builtIn.push_back(0);
    std::vector<unsigned char> block(16);
    const std::string plain = "bee secret";
    std::copy(plain.begin(), plain.end(), block.begin());
    DVNEncryption::AddPadData(block, plain.size(), 16);
    for (uint32_t n = 0; n < (1u << 20); ++n) {
        unsigned char iv[16] = {};
        std::memcpy(iv, &n, sizeof n);
        const std::vector<unsigned char> sealed = cbcBlock(b, iv, block.data(), true);
        const WrongKeys wrong{cbcBlock(a, iv, sealed.data(), false), cbcBlock(c, iv, sealed.data(), false),
                              cbcBlock(builtIn, iv, sealed.data(), false)};
        if (!rule(wrong))
            continue;
        std::vector<unsigned char> out(iv, iv + 16);
        out.insert(out.end(), sealed.begin(), sealed.end());
        return out;
    }
    ADD_FAILURE() << "no vector found";
    return {};
}

// Every other key fails the padding test.
bool onlyBPasses(const WrongKeys& w)
{
    return !paddingPasses(w.byA) && !paddingPasses(w.byC) && !paddingPasses(w.byBuiltIn);
}

// Old key A, tried before B, passes the padding test with a control
// character among its bytes, and the others fail it: the stored form the
// padding test alone misreads.
bool misreadByA(const WrongKeys& w)
{
    return paddingPasses(w.byA) &&
           std::any_of(w.byA.begin(), w.byA.end() - w.byA.back(), [](unsigned char ch) { return ch < 0x20 || ch == 0x7F; }) &&
           !paddingPasses(w.byC) && !paddingPasses(w.byBuiltIn);
}

TEST_F(Encryption, FallBackFindsTheBuiltInAndOldKeysInOrder)
{
    const std::vector<unsigned char> underBuiltIn = encrypt("old secret");
    enable(kKeyB);
    const std::vector<unsigned char> underB = encrypt("bee secret");
    enable(kKeyC, kKeyA + "\n" + "short line\n" + kKeyB + "\n");
    std::string plain;
    int used = 0;
    ASSERT_TRUE(decrypt(underBuiltIn, plain, &used));
    EXPECT_EQ(plain, "old secret");
    EXPECT_EQ(used, -1);
    ASSERT_TRUE(decrypt(underB, plain, &used));
    EXPECT_EQ(plain, "bee secret");
    EXPECT_EQ(used, 1);   // the short line counts as a line but gives no key
    // Under the current key alone it is no secret; a stored form the other
    // keys fail, so that no wrong key's padding passes by chance.
    enable(kKeyC);
    EXPECT_FALSE(decrypt(underB, plain, &used) && plain == "bee secret");
    EXPECT_FALSE(decrypt(beeSecretUnderB(onlyBPasses), plain, &used));
    EXPECT_EQ(used, -3);
}

TEST_F(Encryption, AKeyWhosePaddingPassesByChanceGivesWayToALaterKeyThatGivesText)
{
    const std::vector<unsigned char> stored = beeSecretUnderB(misreadByA);
    ASSERT_FALSE(stored.empty());
    struct Case {
        const char* what;
        std::string oldKeys;
        bool decrypts;
        int used;
    };
    const Case cases[] = {
        {"the key that gives text wins", kKeyA + "\n" + kKeyB + "\n", true, 1},
        {"with no such key the first that passes stands", kKeyA + "\n", true, 0},
        {"no key passes", kKeyC + "\n", false, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enable(kKeyC, c.oldKeys);
        std::string plain;
        int used = 0;
        EXPECT_EQ(decrypt(stored, plain, &used), c.decrypts);
        EXPECT_EQ(used, c.used);
        if (c.used == 1) {
            EXPECT_EQ(plain, "bee secret");
        } else {
            EXPECT_NE(plain, "bee secret");
        }
    }
}

TEST_F(Encryption, KeyFilesThatAreMissingOpenToOthersOrMalformedGiveNoKey)
{
    struct Case {
        const char* what;
        const char* file;
        std::string content;
        mode_t mode;
    };
    const Case cases[] = {
        {"built-in key readable by others", DVNEncryptionLibrary::kBuiltInKeyFile, "Test-Built-In-7\n", 0644},
        {"built-in key too short", DVNEncryptionLibrary::kBuiltInKeyFile, "short\n", 0600},
        {"built-in key not printable", DVNEncryptionLibrary::kBuiltInKeyFile, "Test-Built-In\t7\n", 0600},
        {"key file with a non-hex pair", DVNEncryptionLibrary::kKeyFile, std::string(62, 'a') + "zz", 0600},
        {"key file too short", DVNEncryptionLibrary::kKeyFile, std::string(40, 'a'), 0600},
    };
    for (const Case& c : cases) {
        authtest::resetKeys();
        if (std::string(c.file) == DVNEncryptionLibrary::kKeyFile)
            authtest::writeFile(DVNEncryptionLibrary::kStatusFile, "enable\n");
        authtest::writeFile(c.file, c.content, c.mode);
        DVNEncryptionLibrary::reset();
        DVNEncryption crypt;
        std::vector<unsigned char> out;
        EXPECT_FALSE(crypt.hasKey()) << c.what;
        EXPECT_FALSE(crypt.EncryptText(reinterpret_cast<const unsigned char*>("x"), 1, out)) << c.what;
    }
    authtest::resetKeys();
    authtest::removeFile(DVNEncryptionLibrary::kBuiltInKeyFile);
    EXPECT_FALSE(DVNEncryption().hasKey());
    ASSERT_TRUE(DVNEncryptionLibrary::createBuiltInKeyFile());
    EXPECT_FALSE(DVNEncryptionLibrary::createBuiltInKeyFile());   // never replaces one
    EXPECT_TRUE(DVNEncryption().hasKey());
}

TEST_F(Encryption, StatusFileDecidesTheKeyAndAnUnknownLineIsReadAgain)
{
    authtest::writeFile(DVNEncryptionLibrary::kStatusFile, "maybe\n");
    DVNEncryptionLibrary::reset();
    EXPECT_EQ(DVNEncryptionLibrary::dKeyConfigState(), DVNENC_KEY_CONFIG_UNINITIALIZED);
    EXPECT_TRUE(DVNEncryptionLibrary::Key().builtIn);
    authtest::writeFile(DVNEncryptionLibrary::kKeyFile, kKeyA);
    authtest::writeFile(DVNEncryptionLibrary::kStatusFile, "enable\n");
    EXPECT_EQ(DVNEncryptionLibrary::dKeyConfigState(), DVNENC_KEY_CONFIG_ENABLED);
    EXPECT_EQ(toHex(DVNEncryptionLibrary::Key().bytes), kKeyA);
    authtest::writeFile(DVNEncryptionLibrary::kStatusFile, "optional\n");
    EXPECT_EQ(DVNEncryptionLibrary::dKeyConfigState(), DVNENC_KEY_CONFIG_ENABLED);   // kept once known
}

TEST_F(Encryption, TracesNeverHoldThePlainText)
{
    authtest::program().trace->take();
    const std::string secret = "Very-Secret-Plain-Text";
    std::string back;
    ASSERT_TRUE(decrypt(encrypt(secret), back));
    for (const std::string& line : authtest::program().trace->take())
        EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

}  // namespace
