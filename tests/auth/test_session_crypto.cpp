// The session key and the secrets under it: RSA decryption with the node's
// key (plain or with its pass phrase), AES-128-CBC with the vector in front
// and checked padding, the counterpart that encrypts, and the FIPS file.

#include <openssl/evp.h>

#include <cstdio>
#include <fstream>

#include "auth/DVNEncryption.h"
#include "auth/DVNSessionEncryption.h"
#include "tests/auth/AuthTestSupport.h"
#include "support/certs/TestCerts.h"

namespace {

using authtest::program;

// The length comes from the string and not from a terminator, so a zero byte inside the text is
// kept. The padding cases below count on that.
std::vector<unsigned char> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Sixteen single characters without a terminator: the key is handed over as a bare pointer, and
// its length is understood to be kKeySize.
const unsigned char kKey[DVNSymmetricEncryption::kKeySize] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                              '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

// The vector and the blocks, encrypted without any padding of ours.
std::vector<unsigned char> rawCipher(const std::vector<unsigned char>& plain)
{
    const unsigned char iv[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    std::vector<unsigned char> out;
    // Nothing fills up the last block here, so the caller passes a multiple of 16 bytes with the
    // padding bytes already written at the end. This is what lets a test encrypt padding that is
    // wrong.
    EXPECT_TRUE(cbcPass(EVP_aes_128_cbc(), kKey, true, iv, plain.data(), plain.size(), out));
    // The decryption expects the vector as the first 16 bytes, so one block of plain text becomes
    // 32 bytes of input.
    out.insert(out.begin(), iv, iv + 16);
    return out;
}

// Encrypts with the public key from the node's certificate, then decrypts with several key files,
// pass phrases and lengths. Each failing row changes one thing against the first row or uses
// another key, and the trace text tells at which stage it failed.
TEST(SessionKeyRsa, TheNodesKeyRecoversWhatItsCertificateEncrypted)
{
    program();
    const testcerts::Certs& certs = testcerts::get();
    ASSERT_TRUE(certs.ok);
    DVNAsymmetricEncryption rsa;
    const std::vector<unsigned char> blob = bytesOf("0123456789abcdefNONCE-1234");
    std::vector<unsigned char> encrypted;
    ASSERT_TRUE(rsa.AsymmetricEncryptText(blob.data(), blob.size(), encrypted, certs.serverDer.c_str(), DVNENCRYPTION_PATH));
    // An RSA result is as long as the modulus whatever the length of the text, so these 26 bytes
    // already fill the announced size. The cast is there because the size is a signed int, with -1
    // for failure.
    EXPECT_EQ(static_cast<int>(encrypted.size()), DVNAsymmetricEncryption::RSAEncryptBufferSize(certs.serverDer.c_str(), DVNENCRYPTION_PATH));

    const SecretText phrase(certs.phrase);
    // The client's key needs no pass phrase, so it gets past reading and fails in the decryption,
    // as it is not the partner of the certificate. A missing or wrong phrase on the node's key
    // fails earlier, while the key is read. Errno 2 is the missing file.
    const struct {
        const char* name;
        size_t length;
        std::string keyFile;
        SecretText phrase;
        bool ok;
        const char* trace;
    } cases[] = {
        {"with the pass phrase", encrypted.size(), certs.serverKey, phrase, true, "DecryptText Exit"},
        {"without the pass phrase", encrypted.size(), certs.serverKey, SecretText(), false, "Failed reading RSA Private Key"},
        {"with a wrong pass phrase", encrypted.size(), certs.serverKey, SecretText("wrong"), false, "Failed reading RSA Private Key"},
        {"a plain key file", encrypted.size(), certs.clientKey, SecretText(), false, "Failed during decryption. ERR["},
        {"one byte short", encrypted.size() - 1, certs.serverKey, phrase, false, "Failed during decryption. ERR["},
        {"no key file", encrypted.size(), certs.dir + "/missing.pem", phrase, false, "Unable to open Private Key File (errno - 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the lines of the previous case; otherwise its trace text could satisfy the check
        // of this one.
        program().trace->take();
        // Starts filled, so the check for an empty result shows that a failed call clears the
        // output and does not just leave it alone.
        SecretText out("left over");
        EXPECT_EQ(rsa.AsymmetricDecryptText(encrypted.data(), c.length, out, c.keyFile, c.phrase), c.ok);
        EXPECT_EQ(out.str(), c.ok ? std::string(blob.begin(), blob.end()) : std::string());
        EXPECT_TRUE(program().trace->contains(c.trace));
        // Holds for successes and failures alike: the pass phrase must not reach the trace.
        EXPECT_FALSE(program().trace->contains(certs.phrase));
    }
}

// The key is read as the file holds it at each call: a key file rewritten
// under the same name decrypts with its new key from the next call on.
TEST(SessionKeyRsa, AKeyFileRewrittenInPlaceIsUsedAtTheNextCall)
{
    program();
    const testcerts::Certs& certs = testcerts::get();
    ASSERT_TRUE(certs.ok);
    DVNAsymmetricEncryption rsa;
    const std::vector<unsigned char> blob = bytesOf("0123456789abcdefNONCE-5678");
    std::vector<unsigned char> encrypted;
    ASSERT_TRUE(rsa.AsymmetricEncryptText(blob.data(), blob.size(), encrypted, certs.serverDer.c_str(), DVNENCRYPTION_PATH));
    // A file of its own, so that overwriting it leaves the node's and the client's real key files
    // as they are.
    const std::string keyFile = certs.dir + "/rewritten-key.pem";
    // An ASSERT in a lambda returns from the lambda only. A failed load is reported, but the steps
    // go on with the old file content.
    const auto copy = [&](const std::string& from) {
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(DVNAsymmetricEncryption::loadFile(from.c_str(), bytes));
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before the next decryption opens it.
        std::ofstream(keyFile, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                          static_cast<std::streamsize>(bytes.size()));
    };
    const SecretText phrase(certs.phrase);
    // The order matters, as each step starts from the file the one before left. The wrong phrase
    // comes right after two successes with the same file, so a key kept from an earlier call would
    // show up as a success there.
    const struct {
        const char* name;
        std::string from;   // copied over the key file first; empty: left as it is
        SecretText phrase;
        bool ok;
    } steps[] = {
        {"the node's key", certs.serverKey, phrase, true},
        {"the same file again", "", phrase, true},
        {"the same file with another pass phrase", "", SecretText("wrong"), false},
        {"another key written over it", certs.clientKey, SecretText(), false},
        {"the node's key written back", certs.serverKey, phrase, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (!step.from.empty()) copy(step.from);
        SecretText out;
        EXPECT_EQ(rsa.AsymmetricDecryptText(encrypted.data(), encrypted.size(), out, keyFile, step.phrase), step.ok);
        EXPECT_EQ(out.str(), step.ok ? std::string(blob.begin(), blob.end()) : std::string());
    }
    std::remove(keyFile.c_str());
}

// Covers a null input, a file that does not exist and an input type outside the known ones; each
// is answered with false, and the size query with -1.
TEST(SessionKeyRsa, TheCounterpartRefusesWhatIsNoRsaKey)
{
    program();
    DVNAsymmetricEncryption rsa;
    const std::vector<unsigned char> data = bytesOf("x");
    std::vector<unsigned char> out;
    EXPECT_FALSE(rsa.AsymmetricEncryptText(data.data(), data.size(), out, nullptr, DVNENCRYPTION_PATH));
    EXPECT_FALSE(rsa.AsymmetricEncryptText(data.data(), data.size(), out, "/nonexistent.der", DVNENCRYPTION_PATH));
    EXPECT_FALSE(rsa.AsymmetricEncryptText(data.data(), data.size(), out, "x", static_cast<DVNENCRYPTION_KEY_INPUT_TYPE>(7)));
    EXPECT_TRUE(program().trace->contains("unknown input type: 7"));
    EXPECT_EQ(DVNAsymmetricEncryption::RSAEncryptBufferSize(nullptr, DVNENCRYPTION_KEY), -1);
}

TEST(SessionKeyAes, DecryptsWholeBlocksWithValidPaddingOnly)
{
    program();
    // The last byte n must lie between 1 and 16, and the last n bytes must all equal n. The ending
    // 02 03 03 claims three bytes of 3 but finds a 2 among them. Forty bytes leave 24 after the
    // vector, which is one block and a half.
    const struct {
        const char* name;
        std::vector<unsigned char> input;
        bool ok;
        std::string plain;
        const char* trace;
    } cases[] = {
        {"one padded block", rawCipher(bytesOf(std::string("fifteen-chars!!") + '\x01')), true, "fifteen-chars!!", "(Exit) : Success"},
        {"a full padding block", rawCipher(bytesOf(std::string(16, 'p') + std::string(16, '\x10'))), true, std::string(16, 'p'), "(Exit) : Success"},
        {"padding byte 0", rawCipher(bytesOf(std::string(15, 'p') + '\x00')), false, "", "decryptedData memory is deallocated"},
        {"padding byte 17", rawCipher(bytesOf(std::string(15, 'p') + '\x11')), false, "", "decryptedData memory is deallocated"},
        {"padding bytes differ", rawCipher(bytesOf(std::string(13, 'p') + "\x02\x03\x03")), false, "", "decryptedData memory is deallocated"},
        {"vector only", std::vector<unsigned char>(16, 1), false, "", "(data Length is less then BLOCK_SIZE)"},
        {"no data", {}, false, "", "(data to encrypt is null)"},
        {"a partial block", std::vector<unsigned char>(40, 1), false, "", "decryptedData memory is deallocated"},
    };
    DVNSymmetricEncryption aes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program().trace->take();
        SecretText out("left over");
        EXPECT_EQ(aes.SymmetricDecryptText(c.input.data(), c.input.size(), out, kKey), c.ok);
        EXPECT_EQ(out.str(), c.plain);
        EXPECT_TRUE(program().trace->contains(c.trace));
    }
}

// Each encryption draws its own key and hands it back, so two calls on the same text must give
// different keys, and the first key must open the first result.
TEST(SessionKeyAes, TheCounterpartDrawsASixteenByteKeyAndRoundTrips)
{
    program();
    DVNSymmetricEncryption aes;
    const std::vector<unsigned char> plain = bytesOf(std::string(16, 'q'));
    std::vector<unsigned char> encrypted;
    SecretText key, other;
    ASSERT_TRUE(aes.SymmetricEncryptText(plain.data(), plain.size(), encrypted, key));
    EXPECT_EQ(encrypted.size(), 48u);   // vector, the text's block, a full padding block
    EXPECT_EQ(key.size(), DVNSymmetricEncryption::kKeySize);
    std::vector<unsigned char> again;
    ASSERT_TRUE(aes.SymmetricEncryptText(plain.data(), plain.size(), again, other));
    EXPECT_NE(key.str(), other.str());
    SecretText back;
    ASSERT_TRUE(aes.SymmetricDecryptText(encrypted.data(), encrypted.size(), back,
                                         reinterpret_cast<const unsigned char*>(key.c_str())));
    EXPECT_EQ(back.str(), std::string(16, 'q'));
    // A valid pointer with length zero is refused too.
    EXPECT_FALSE(aes.SymmetricEncryptText(plain.data(), 0, encrypted, key));
}

TEST(SessionKeyAes, GeneratedKeysUseTheAlphanumericCharactersOnly)
{
    // Asks for 255 characters, so that one outside the set has many chances to appear. The last
    // byte, index 255, must still be zero afterwards.
    char key[256] = {};
    ASSERT_TRUE(DVNSymmetricEncryption::generateKey(key, sizeof key - 1));
    // The cast is needed because isalnum is undefined for negative char values.
    for (size_t i = 0; i + 1 < sizeof key; ++i) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(key[i]))) << i;
    EXPECT_EQ(key[sizeof key - 1], '\0');
}

TEST(FipsModeFile, TheFirstByteDecides)
{
    program();
    constexpr const char* kFile = "/usr/local/platform/conf/fips.cnf";
    // "10" gives 1 because what follows the first byte is ignored. An empty file means 0, while a
    // missing one or another first byte means -1. The missing file comes last, so the test leaves
    // no file behind.
    const struct {
        const char* content;   // null: no file
        int mode;
    } cases[] = {{"1\n", 1}, {"0", 0}, {"", 0}, {"x", -1}, {"10", 1}, {nullptr, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(missing)");
        if (c.content)
            authtest::writeFile(kFile, c.content);
        else
            authtest::removeFile(kFile);
        EXPECT_EQ(readFIPSModeFile(), c.mode);
    }
}

}  // namespace
