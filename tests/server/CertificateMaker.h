/*
 * Turns a Spec of plain strings and numbers into a signed X.509 certificate, held by an
 * SdlX509Certificate. make() fills in the fields, has the detail helpers add the extensions that
 * have entries, and signs last, because the signature covers everything set before it. Keys from
 * rsaKey() or ecKey() are only borrowed, so one key can serve several certificates and must
 * outlive just the call. writePem() stores a finished certificate in a file.
 */
#pragma once
// Client certificates made in memory with OpenSSL for the tests: subject
// components in order, subject-alternative-name and authority-information-
// access entries, the key type, the serial and the not-after time, signed
// by a given issuer or by themselves.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "Sdl/net/SdlX509Certificate.h"

namespace certmaker {

// Sole owner of an EVP_PKEY. Copying is deleted because two owners would free the key twice; a
// moved-from Key holds null, which EVP_PKEY_free accepts.
struct Key {
    EVP_PKEY* pkey = nullptr;
    Key() = default;
    explicit Key(EVP_PKEY* k) : pkey(k) {}
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    Key(Key&& o) noexcept : pkey(std::exchange(o.pkey, nullptr)) {}
    ~Key() { EVP_PKEY_free(pkey); }
};

// The key size travels through variadic arguments, where OpenSSL reads a size_t for RSA, so the
// cast is required.
inline Key rsaKey(unsigned bits) { return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits))); }
inline Key ecKey() { return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")); }

// One subject-alternative-name entry: an otherName with a UTF-8 value
// (bytes as given, a zero byte included), or a DNS name.
struct AltName {
    enum Kind { kOtherName, kDns } kind;
    std::string value;
};

struct Spec {
    std::vector<std::pair<std::string, std::string>> subject = {{"CN", "client"}};
    std::vector<std::pair<std::string, std::string>> issuerName;   // empty: the issuer certificate's subject
    std::vector<AltName> altNames;
    std::vector<std::string> ocspUrls;
    std::vector<std::string> caIssuerUrls;
    long serial = 1;
    // The default is 172800 seconds. With -60 the certificate expired a minute ago; below -3600 it
    // would end before its own start.
    long notAfterSeconds = 2 * 24 * 3600;   // from now
    bool ca = false;
};

namespace detail {
inline X509_NAME* name(const std::vector<std::pair<std::string, std::string>>& parts)
{
    X509_NAME* n = X509_NAME_new();
    // The arguments -1 and 0 append each part as a new component, which keeps the given order. The
    // caller frees the returned name.
    for (const auto& [key, value] : parts)
        X509_NAME_add_entry_by_txt(n, key.c_str(), MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.data()),
                                   static_cast<int>(value.size()), -1, 0);
    return n;
}

inline void addAltNames(X509* cert, const std::vector<AltName>& names)
{
    // Without entries the extension is left out altogether instead of being added empty.
    if (names.empty()) return;
    GENERAL_NAMES* list = sk_GENERAL_NAME_new_null();
    for (const AltName& a : names) {
        GENERAL_NAME* g = GENERAL_NAME_new();
        ASN1_STRING* text = ASN1_STRING_type_new(a.kind == AltName::kDns ? V_ASN1_IA5STRING : V_ASN1_UTF8STRING);
        // The explicit length keeps a zero byte inside the value; a C string would end there.
        ASN1_STRING_set(text, a.value.data(), static_cast<int>(a.value.size()));
        if (a.kind == AltName::kDns) {
            // The set0 calls hand over ownership: text goes to the entry and the entry to the
            // list, so freeing the list frees them all.
            GENERAL_NAME_set0_value(g, GEN_DNS, text);
        } else {
            ASN1_TYPE* value = ASN1_TYPE_new();
            ASN1_TYPE_set(value, V_ASN1_UTF8STRING, text);
            // The user principal name's type id.
            GENERAL_NAME_set0_othername(g, OBJ_txt2obj("1.3.6.1.4.1.311.20.2.3", 1), value);
        }
        sk_GENERAL_NAME_push(list, g);
    }
    // The list is encoded into the certificate, not taken over, so it is still freed here. The 0
    // marks the extension as not critical.
    X509_add1_ext_i2d(cert, NID_subject_alt_name, list, 0, X509V3_ADD_DEFAULT);
    GENERAL_NAMES_free(list);
}

inline void addAccess(X509* cert, const std::vector<std::string>& ocsp, const std::vector<std::string>& caIssuers)
{
    if (ocsp.empty() && caIssuers.empty()) return;
    AUTHORITY_INFO_ACCESS* access = sk_ACCESS_DESCRIPTION_new_null();
    auto add = [&](int method, const std::string& url) {
        ACCESS_DESCRIPTION* d = ACCESS_DESCRIPTION_new();
        d->method = OBJ_nid2obj(method);
        ASN1_IA5STRING* text = ASN1_IA5STRING_new();
        ASN1_STRING_set(text, url.data(), static_cast<int>(url.size()));
        GENERAL_NAME_set0_value(d->location, GEN_URI, text);
        sk_ACCESS_DESCRIPTION_push(access, d);
    };
    // CA issuer entries precede the OCSP ones in the extension, whatever order the Spec was filled
    // in.
    for (const std::string& u : caIssuers) add(NID_ad_ca_issuers, u);
    for (const std::string& u : ocsp) add(NID_ad_OCSP, u);
    X509_add1_ext_i2d(cert, NID_info_access, access, 0, X509V3_ADD_DEFAULT);
    AUTHORITY_INFO_ACCESS_free(access);
}
}  // namespace detail

// Signed by issuerKey; issuer null makes it self-signed.
inline SdlX509Certificate make(const Spec& spec, const Key& key, X509* issuer = nullptr, const Key* issuerKey = nullptr)
{
    X509* cert = X509_new();
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), spec.serial);
    // Starting an hour back makes the certificate valid at once, even by a clock slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), spec.notAfterSeconds);
    X509_NAME* subject = detail::name(spec.subject);
    X509_set_subject_name(cert, subject);
    X509_NAME_free(subject);
    if (!spec.issuerName.empty()) {
        X509_NAME* n = detail::name(spec.issuerName);
        X509_set_issuer_name(cert, n);
        X509_NAME_free(n);
    } else {
        // Without an issuer the name is read back from the certificate itself, so the subject must
        // be set before this.
        X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : X509_get_subject_name(cert));
    }
    X509_set_pubkey(cert, key.pkey);
    if (spec.ca) {
        BASIC_CONSTRAINTS* bc = BASIC_CONSTRAINTS_new();
        bc->ca = 1;
        X509_add1_ext_i2d(cert, NID_basic_constraints, bc, 1, X509V3_ADD_DEFAULT);
        BASIC_CONSTRAINTS_free(bc);
    }
    detail::addAltNames(cert, spec.altNames);
    detail::addAccess(cert, spec.ocspUrls, spec.caIssuerUrls);
    // Name and key are chosen separately: an issuer without issuerKey gives the issuer's name over
    // a signature by the certificate's own key.
    X509_sign(cert, issuerKey ? issuerKey->pkey : key.pkey, EVP_sha256());
    return SdlX509Certificate(cert);
}

inline bool writePem(const SdlX509Certificate& cert, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = PEM_write_X509(f, cert.get()) == 1;
    std::fclose(f);
    return ok;
}

}  // namespace certmaker
