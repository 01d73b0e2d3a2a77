/*
 * Reads an X.509 certificate through OpenSSL into plain values that a session can trace and
 * compare. PeerCertificate::parse() clears the record, keeps the certificate and then runs one
 * step per topic; a step that finds nothing leaves its field as the reset left it. The free
 * functions work on a bare certificate or time: they check an issuer, build instance ids and
 * express the time left. A separate helper at the end turns dotted IPv4 text into a number.
 */
#include "server/manager/PeerCertificate.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace peercert {

namespace {

// Length of each half of a generated instance id, which is therefore 128 characters in all.
constexpr size_t kInstancePartChars = 64;
constexpr size_t kTimeTextBytes = 128;

// One deleter for the OpenSSL types owned here; the pointer type picks the overload. Plain byte
// buffers are included because OpenSSL allocates them during conversion, so they must go back
// through OPENSSL_free, not delete.
struct Freer {
    void operator()(GENERAL_NAMES* n) const { GENERAL_NAMES_free(n); }
    void operator()(AUTHORITY_INFO_ACCESS* a) const { AUTHORITY_INFO_ACCESS_free(a); }
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(BIO* b) const { BIO_free(b); }
    void operator()(ASN1_TIME* t) const { ASN1_TIME_free(t); }
    void operator()(unsigned char* p) const { OPENSSL_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Freer>;

// A string value in UTF-8; false when it cannot be converted or holds a
// zero byte, which would cut the text that others compare.
bool utf8Text(const ASN1_STRING* value, std::string& out)
{
    unsigned char* raw = nullptr;
    const int length = value ? ASN1_STRING_to_UTF8(&raw, value) : -1;
    if (length < 0) return false;
    // Takes the buffer over once the conversion has succeeded, so both returns below free it.
    Owned<unsigned char> held(raw);
    if (std::memchr(raw, 0, static_cast<size_t>(length)) != nullptr) return false;
    out.assign(reinterpret_cast<const char*>(raw), static_cast<size_t>(length));
    return true;
}

std::string oneLine(const X509_NAME* name)
{
    // X509_NAME_oneline cuts a longer name to fit the buffer and still terminates it.
    char text[1024];
    return name && X509_NAME_oneline(name, text, sizeof text) ? std::string(text) : std::string();
}

// The content octets of the serial as DER writes them.
std::vector<unsigned char> serialOctets(X509* cert)
{
    const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
    unsigned char* der = nullptr;
    const int derLength = serial ? i2d_ASN1_INTEGER(serial, &der) : -1;
    if (derLength <= 0) return {};
    Owned<unsigned char> held(der);
    // ASN1_get_object moves p past the tag and length, so der keeps the start for freeing. Serial
    // 128 is encoded as 02 02 00 80, and the result is 00 80.
    const unsigned char* p = der;
    long length = 0;
    int tag = 0, cls = 0;
    // Bit 0x80 in the result is OpenSSL's mark for a header that could not be read.
    if (ASN1_get_object(&p, &length, &tag, &cls, derLength) & 0x80 || tag != V_ASN1_INTEGER) return {};
    return std::vector<unsigned char>(p, p + length);
}

Owned<ASN1_TIME> asn1Time(const CtiCertTime& when)
{
    if (!when.mPresent) return nullptr;
    // timegm may normalise the fields it is given, so it works on a copy.
    std::tm utc = when.mUtc;
    return Owned<ASN1_TIME>(ASN1_TIME_set(nullptr, timegm(&utc)));
}

}  // namespace

CommonName commonName(const X509_NAME* name)
{
    CommonName cn;
    if (!name) return cn;
    for (int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1); at >= 0;
         at = X509_NAME_get_index_by_NID(name, NID_commonName, at)) {
        // Later CNs only raise the count; the text stays that of the first. A first CN that cannot
        // be converted still counts, with empty text.
        if (++cn.count > 1) continue;
        const ASN1_STRING* value = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at));
        if (!utf8Text(value, cn.text)) cn.text.clear();
    }
    return cn;
}

std::string issuerCommonName(X509* cert) { return cert ? commonName(X509_get_issuer_name(cert)).text : std::string(); }

bool issuedBy(X509* cert, X509* ca)
{
    // X509_check_issued takes the issuer first and compares names and extensions, not the
    // signature. The signature is checked below with the CA's key.
    if (!cert || !ca || X509_check_issued(ca, cert) != X509_V_OK) return false;
    EVP_PKEY* key = X509_get0_pubkey(ca);
    // X509_verify can also return a negative error, so only 1 counts as success.
    return key && X509_verify(cert, key) == 1;
}

SdlX509Certificate loadCertificate(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return SdlX509Certificate();
    // Reads just the first certificate in the file, which needs no passphrase callback.
    X509* cert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return SdlX509Certificate(cert);
}

// The id is what follows the first dash of the subject's CN, cut to maxChars: "proxy-node-7" gives
// "node-7". No dash, or any number of CNs other than one, gives an empty id.
std::string proxyInstanceId(X509* cert, size_t maxChars)
{
    if (!cert) return std::string();
    const CommonName cn = commonName(X509_get_subject_name(cert));
    if (cn.count != 1) return std::string();
    const size_t dash = cn.text.find('-');
    if (dash == std::string::npos) return std::string();
    return cn.text.substr(dash + 1, maxChars);
}

// Joins two 64-character halves, issuer then serial. Issuer "Root CA" becomes "RootXCA" followed
// by 57 zeros; serial octets 0A 1F become 60 zeros followed by "0A1F". An empty issuer CN or an
// unreadable serial gives no id.
std::string generatedInstanceId(X509* cert)
{
    std::string issuer = issuerCommonName(cert);
    if (issuer.empty()) return std::string();
    // Works byte by byte, so one multi-byte UTF-8 character can become several X. The cast matters
    // because isalnum is undefined for negative values.
    for (char& c : issuer)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = 'X';
    const std::vector<unsigned char> octets = serialOctets(cert);
    if (octets.empty()) return std::string();
    std::string serial;
    char hex[3];
    for (unsigned char o : octets) {
        std::snprintf(hex, sizeof hex, "%02X", o);
        serial += hex;
    }
    // The issuer is padded or cut on its right, while the serial is padded on its left, as a
    // number would be.
    issuer.resize(kInstancePartChars, '0');
    if (serial.size() < kInstancePartChars) serial.insert(0, kInstancePartChars - serial.size(), '0');
    return issuer + serial.substr(0, kInstancePartChars);
}

TimeLeft timeLeft(const CtiCertTime& notAfter, std::time_t now)
{
    TimeLeft left;
    constexpr long kSecondsPerHour = 3600;
    Owned<ASN1_TIME> until = asn1Time(notAfter);
    Owned<ASN1_TIME> from(ASN1_TIME_set(nullptr, now));
    int days = 0, seconds = 0;
    // A missing or failed time returns before known is set, so callers must look at known first.
    if (!until || !from || ASN1_TIME_diff(&days, &seconds, from.get(), until.get()) != 1) return left;
    left.known = true;
    // ASN1_TIME_diff gives both parts the same sign, so either being negative means past. The
    // exact moment of expiry already counts as expired.
    left.expired = days < 0 || seconds < 0 || (days == 0 && seconds == 0);
    left.days = days;
    // Seconds hold only what is left beyond whole days: 90000 seconds ahead is 1 day and 1 hour.
    // Minutes are dropped.
    left.hours = seconds / kSecondsPerHour;
    return left;
}

std::string timeText(const CtiCertTime& when)
{
    Owned<ASN1_TIME> time = asn1Time(when);
    Owned<BIO> out(BIO_new(BIO_s_mem()));
    if (!time || !out || ASN1_TIME_print(out.get(), time.get()) != 1) return std::string();
    char text[kTimeTextBytes] = {};
    // A memory BIO adds no terminator, so the string is built from the count read.
    const int n = BIO_read(out.get(), text, sizeof text - 1);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

// ---------------------------------------------------------------- the record

void PeerCertificate::parse(const SdlX509Certificate& cert, const TraceSink& trace)
{
    *this = PeerCertificate();
    mCert = cert;
    // The steps below use mCert.get() without testing it, and rely on this return.
    if (mCert.isEmpty()) return;
    parseNames(trace);
    parsePrincipalName(trace);
    parseOcspUrl(trace);
    parsePublicKeyLen(trace);
    mNotAfter = CtiCertTime::of(X509_get0_notAfter(mCert.get()));
}

void PeerCertificate::parseNames(const TraceSink& trace)
{
    // Lets one loop treat both names alike. The subject goes straight into the record because its
    // CN count matters later; of the issuer only the text is kept.
    struct Side {
        const X509_NAME* name;
        const char* what;
        CommonName* into;
    };
    CommonName issuer;
    const Side sides[] = {{X509_get_issuer_name(mCert.get()), "Issuer", &issuer},
                          {X509_get_subject_name(mCert.get()), "Subject", &mSubject}};
    for (const Side& s : sides) {
        const std::string line = oneLine(s.name);
        if (line.empty()) {
            trace("parseCN", std::string("No ") + s.what + " details in certificate");
            continue;
        }
        trace("parseCN", std::string(s.what) + " Name = " + line);
        *s.into = commonName(s.name);
        if (!s.into->present()) {
            trace("parseIssuerCN", std::string("No ") + s.what + " CN in certificate");
            continue;
        }
        // Several CNs are traced but not refused here; the login check deals with an ambiguous
        // subject.
        if (s.into->count > 1)
            trace("parseCN", std::string(s.what) + " has " + std::to_string(s.into->count) + " CNs");
        trace("parseCN", std::string(s.what) + " CN= " + s.into->text);
    }
    mIssuerCn = issuer.text;
}

void PeerCertificate::parsePrincipalName(const TraceSink& trace)
{
    Owned<GENERAL_NAMES> names(
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(mCert.get(), NID_subject_alt_name, nullptr, nullptr)));
    // X509_get_ext_d2i also returns null when the extension occurs twice or cannot be decoded.
    if (!names) {
        trace("parsePrincipalName", "Subject alternative name not found in certificate");
        return;
    }
    trace("parsePrincipalName", "Found  subject_alt_name");
    // Just the first alternative name is considered, and it must be an otherName.
    const GENERAL_NAME* first = sk_GENERAL_NAME_num(names.get()) > 0 ? sk_GENERAL_NAME_value(names.get(), 0) : nullptr;
    const ASN1_TYPE* value = first && first->type == GEN_OTHERNAME ? first->d.otherName->value : nullptr;
    // The type test must come before the conversion: asn1_string is the valid union member only
    // for string types.
    if (!value || (value->type != V_ASN1_UTF8STRING && value->type != V_ASN1_IA5STRING &&
                   value->type != V_ASN1_PRINTABLESTRING && value->type != V_ASN1_BMPSTRING)) {
        trace("parsePrincipalName", "Principal Name not found in certificate");
        return;
    }
    unsigned char* raw = nullptr;
    const int length = ASN1_STRING_to_UTF8(&raw, value->value.asn1_string);
    if (length < 0) {
        trace("parsePrincipalName", "Principal Name not found in certificate");
        return;
    }
    Owned<unsigned char> held(raw);
    // A value holding a zero byte is dropped quietly.
    if (std::memchr(raw, 0, static_cast<size_t>(length)) != nullptr) return;
    mPrincipalName.assign(reinterpret_cast<const char*>(raw), static_cast<size_t>(length));
    trace("parsePrincipalName", "Principal Name = " + mPrincipalName);
}

void PeerCertificate::parseOcspUrl(const TraceSink& trace)
{
    std::string found;
    // Goes on to a further access extension while no address has been found; the break below
    // leaves only the inner loop.
    for (int at = X509_get_ext_by_NID(mCert.get(), NID_info_access, -1); at >= 0 && found.empty();
         at = X509_get_ext_by_NID(mCert.get(), NID_info_access, at)) {
        X509_EXTENSION* ext = X509_get_ext(mCert.get(), at);
        Owned<AUTHORITY_INFO_ACCESS> access(static_cast<AUTHORITY_INFO_ACCESS*>(X509V3_EXT_d2i(ext)));
        if (!access) {
            trace("parseOcspUrl", "Extension string is NULL");
            return;
        }
        for (int i = 0; i < sk_ACCESS_DESCRIPTION_num(access.get()); ++i) {
            const ACCESS_DESCRIPTION* d = sk_ACCESS_DESCRIPTION_value(access.get(), i);
            if (OBJ_obj2nid(d->method) != NID_ad_OCSP || d->location->type != GEN_URI) continue;
            // On failure utf8Text leaves found untouched, so the search continues with the next
            // entry.
            if (!utf8Text(d->location->d.uniformResourceIdentifier, found)) continue;
            trace("parseOcspUrl", "OSCP URI: " + found);
            break;
        }
    }
    mOcspUrl = found;
}

void PeerCertificate::parsePublicKeyLen(const TraceSink& trace)
{
    // X509_get_pubkey adds a reference that must be freed, unlike the borrowed key in issuedBy.
    Owned<EVP_PKEY> key(X509_get_pubkey(mCert.get()));
    if (!key) {
        trace("parsePublicKeyLen", "Public key is not present");
    } else if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        trace("parsePublicKeyLen", "Public key of type EVP_PKEY_RSA is not present");
    } else {
        // Set for RSA keys only; other key types leave the reset value.
        mPublicKeyBits = EVP_PKEY_get_bits(key.get());
        trace("parsePublicKeyLen", "Public Key length= " + std::to_string(mPublicKeyBits));
    }
}

// Compares exact UTF-8 bytes, including case. An ambiguous subject refuses the login even where
// the principal name would match.
bool PeerCertificate::loginNameMatches(const std::string& loginUtf8) const
{
    if (subjectAmbiguous()) return false;
    if (mSubject.text.empty() && mPrincipalName.empty()) return false;
    return loginUtf8 == mSubject.text || (!mPrincipalName.empty() && loginUtf8 == mPrincipalName);
}

}  // namespace peercert

namespace session {

uint32_t convertDottedIpAddr(const std::string& text)
{
    constexpr size_t kOctets = 4;
    constexpr long kOctetMax = 255;
    constexpr unsigned kBitsPerOctet = 8;
    // Starting with one part makes the count one more than the dots. "1..2.3" therefore has four
    // parts, and its empty second one is refused below.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    if (parts.size() != kOctets) return 0;
    uint32_t address = 0;
    for (size_t i = 0; i < kOctets; ++i) {
        if (parts[i].empty()) return 0;
        // strtol sets errno on overflow but never clears it, so an old ERANGE would reject a good
        // octet.
        errno = 0;
        const long value = std::strtol(parts[i].c_str(), nullptr, 10);
        if (value < 0 || value > kOctetMax || errno == ERANGE) return 0;
        address |= static_cast<uint32_t>(value) << (kBitsPerOctet * i);
    }
    return address;
}

}  // namespace session
