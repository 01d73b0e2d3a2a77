// Secrets placed in the login and provider-open signals never show in a
// dump or a byte form, while a local copy keeps them for the receiver.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "signals/SignalsCtiDirectory.h"
#include "signals/SignalsPlxr.h"
#include "tests/signals/SignalTestBytes.h"

namespace {
// The four texts differ from each other and from the login name, so a match in the output points
// to one particular slot.
const char kPassword[] = "Pa55-w0rd-KNOWN";
const char kTicket[] = "TICKET-SSO-KNOWN";
const char kKey[] = "KEYDATA-KNOWN";
const char kToken[] = "TOKEN-ENC-KNOWN";

// Works for any capacity N. The length comes from strlen, so the terminating zero is not stored.
template <unsigned N>
void put(CCtiApiSecretByteArray<N>& a, const char* s)
{
    a.set(reinterpret_cast<const unsigned char*>(s), static_cast<unsigned>(strlen(s)));
}

// The four secrets of a login request in their slots.
template <class Req>
void putSecrets(Req& req)
{
    // Both request classes use these four member names, which lets one template fill either. The
    // ticket is assigned as text, the others are byte arrays with a length.
    put(req.mPassword, kPassword);
    req.mSingleSignOnTicket = kTicket;
    put(req.mAsymmetricEncryptedKeyData, kKey);
    put(req.mEncryptedSingleSignOnData, kToken);
}

// Joins the stream dump, the buffer dump and the byte form, so that one search covers all three.
std::string everything(const SdlSignal& s)
{
    std::ostringstream out;
    s.dumpData(out);
    char area[4096];
    // The buffer writes into the local area, so its text is copied into the returned string before
    // the area goes away.
    SdlDumpDataBuffer b(area, sizeof area);
    s.dumpData(b);
    SdlByteWriter w;
    s.insert(w);
    return out.str() + "|" + std::string(b.text()) + "|" + w.bytes();
}

void expectNoSecret(const SdlSignal& s)
{
    std::string all = everything(s);
    // std::string::find searches past zero bytes, which the byte form is full of; a C string
    // search would stop at the first one.
    for (const char* secret : {kPassword, kTicket, kKey, kToken}) EXPECT_EQ(all.find(secret), std::string::npos) << secret;
}
}  // namespace

TEST(SignalSecrets, LoginCheckShowsNoPasswordTicketOrKey)
{
    CtiLoginCheckReq req;
    req.mLogin = L"alice";
    putSecrets(req);
    expectNoSecret(req);

    std::unique_ptr<SdlSignal> copy(req.createCopy());
    auto& c = static_cast<CtiLoginCheckReq&>(*copy);
    // Compared through the stored length, so the check does not depend on a terminating zero
    // behind the bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.mPassword.get()), c.mPassword.length()), kPassword);
    EXPECT_STREQ(c.mSingleSignOnTicket.c_str(), kTicket);
    expectNoSecret(c);

    // A byte form arriving with secrets in their slots does not fill them.
    SdlByteWriter w;
    req.insert(w);
    std::string bytes = w.bytes();
    // The password slot follows the 140-byte header and the 520-byte login text. The nine bytes
    // are a little-endian length of 5 and five characters.
    std::memcpy(&bytes[140 + 520], "\x05\0\0\0abcde", 9);
    CtiLoginCheckReq back;
    SdlByteReader in(bytes);
    // Filled secret slots are skipped, not refused: the signal still reads successfully and the
    // password stays empty.
    ASSERT_TRUE(back.extract(in));
    EXPECT_EQ(back.mPassword.length(), 0u);
    EXPECT_EQ(back.mLogin, req.mLogin);
}

TEST(SignalSecrets, ProviderOpenShowsNoPasswordTicketOrKey)
{
    CtiProviderOpenReq req;
    req.mLoginId = L"alice";
    putSecrets(req);
    expectNoSecret(req);
    std::unique_ptr<SdlSignal> copy(req.createCopy());
    expectNoSecret(*copy);
    EXPECT_EQ(static_cast<CtiProviderOpenReq&>(*copy).mPassword, req.mPassword);
}

TEST(SignalSecrets, CertificateHandleIsSharedByCopiesAndNeverTravels)
{
    X509* cert = X509_new();
    CtiLoginCheckReq req;
    req.mThirdPartyCert = SdlX509Certificate(cert);
    {
        // The inner scope destroys the copy before the original's handle is checked again.
        std::unique_ptr<SdlSignal> copy(req.createCopy());
        EXPECT_EQ(static_cast<CtiLoginCheckReq&>(*copy).mThirdPartyCert.get(), cert);
    }
    EXPECT_EQ(req.mThirdPartyCert.get(), cert);   // the copy released only its own reference
    SdlByteWriter w;
    req.insert(w);
    // The certificate slot is the last four bytes of the 31320-byte raw part, and it is zero even
    // though the handle is set.
    EXPECT_EQ(le32(w.bytes(), 140 + 31316), 0u);
    CtiLoginCheckReq back;
    SdlByteReader in(w.bytes());
    ASSERT_TRUE(back.extract(in));
    EXPECT_TRUE(back.mThirdPartyCert.isEmpty());
}
