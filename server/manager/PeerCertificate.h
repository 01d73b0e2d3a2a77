#pragma once
// What the server reads of a client's TLS certificate: names by their field
// ids (never by searching the one-line name text, where a value holding
// "/CN=" would pass for a component), the principal name, the OCSP
// responder, the key length and the expiry. The manager uses the name
// readers for the connection's instance id; a session keeps one record.

#include <openssl/x509.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "Sdl/net/SdlX509Certificate.h"
#include "signals/DbSignalRecords.h"

namespace peercert {

// The key length a certificate without an RSA key is taken to have.
constexpr int kDefaultKeyBits = 512;

// The common names of a distinguished name, read by field id.
struct CommonName {
    std::string text;    // the first CN in UTF-8; empty when there is none or it is unreadable
    int count = 0;       // CN components in the name
    bool present() const { return !text.empty(); }
};
CommonName commonName(const X509_NAME* name);

// The issuer's common name, as the manager and the session use it.
std::string issuerCommonName(X509* cert);

// True when cert is issued and signed by ca.
bool issuedBy(X509* cert, X509* ca);

// Reads a PEM certificate file; empty when it cannot be read.
SdlX509Certificate loadCertificate(const std::string& path);

// The instance id of a certificate issued through the cluster's proxy: the
// text after the first '-' of the subject's one CN, cut to maxChars; empty
// when there is no such text.
std::string proxyInstanceId(X509* cert, size_t maxChars);

// The instance id of any other certificate: the issuer CN with every
// character that is not a letter or digit as 'X', padded right with '0' or
// cut to 64, then the serial's DER content octets in upper-case hex, padded
// left with '0' or cut to 64. Empty without an issuer CN or serial.
std::string generatedInstanceId(X509* cert);

// Time left until a certificate time, by the library's difference in UTC.
struct TimeLeft {
    bool known = false;     // false when the time could not be read
    bool expired = false;   // the time is not after now
    long days = 0;          // whole days left
    long hours = 0;         // whole hours of the rest
};
TimeLeft timeLeft(const CtiCertTime& notAfter, std::time_t now);
// "Mon DD HH:MM:SS YYYY GMT", empty when absent.
std::string timeText(const CtiCertTime& when);

// Receives the parse's trace lines: the step's method name and the text.
typedef std::function<void(const char* method, const std::string& text)> TraceSink;

// One client certificate as a session keeps it.
class PeerCertificate {
public:
    // Reads every field; a field the certificate lacks stays empty (the
    // key length kDefaultKeyBits), with a trace line.
    void parse(const SdlX509Certificate& cert, const TraceSink& trace);

    const SdlX509Certificate& certificate() const { return mCert; }
    bool present() const { return !mCert.isEmpty(); }
    const std::string& subjectCn() const { return mSubject.text; }
    // More than one CN in the subject: the certificate names no one user.
    bool subjectAmbiguous() const { return mSubject.count > 1; }
    const std::string& issuerCn() const { return mIssuerCn; }
    const std::string& principalName() const { return mPrincipalName; }
    const std::string& ocspUrl() const { return mOcspUrl; }
    int publicKeyBits() const { return mPublicKeyBits; }
    const CtiCertTime& notAfter() const { return mNotAfter; }

    // The login name (UTF-8) equals the subject CN or, failing that, the
    // principal name, byte for byte. Never for an ambiguous subject, nor
    // when both are empty.
    bool loginNameMatches(const std::string& loginUtf8) const;

private:
    void parseNames(const TraceSink& trace);
    void parsePrincipalName(const TraceSink& trace);
    void parseOcspUrl(const TraceSink& trace);
    void parsePublicKeyLen(const TraceSink& trace);

    SdlX509Certificate mCert;
    CommonName mSubject;
    std::string mIssuerCn;
    std::string mPrincipalName;
    std::string mOcspUrl;
    int mPublicKeyBits = kDefaultKeyBits;
    CtiCertTime mNotAfter;
};

}  // namespace peercert

namespace session {
// The client's dotted IPv4 text as a 32-bit address whose bytes in memory
// are the octets in order; 0 for a text that is not four octets.
uint32_t convertDottedIpAddr(const std::string& text);
// The first revocation check's delay for one draw of a generator:
// 43,200,000 to 86,399,000 ms.
long firstRevocationCheckMs(unsigned draw);
}  // namespace session
