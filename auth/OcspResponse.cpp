#include "auth/OcspResponse.h"

#include <openssl/asn1.h>
#include <openssl/err.h>

#include <optional>
#include <utility>

namespace {

// One element of DER: its whole bytes and its contents.
struct Element {
    std::string_view whole, contents;
    int tag = 0, xclass = 0;
    bool constructed = false;
};

// The element at the front of the bytes, which it leaves after it; none
// when they do not begin with a definite-length element.
std::optional<Element> take(std::string_view& bytes)
{
    const auto* start = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* p = start;
    long length = 0;
    int tag = 0, xclass = 0;
    const int flags = ASN1_get_object(&p, &length, &tag, &xclass, static_cast<long>(bytes.size()));
    // 0x80 is an error, 0x01 an indefinite length (never in DER).
    if ((flags & 0x80) || (flags & 0x01)) return std::nullopt;
    const size_t header = static_cast<size_t>(p - start);
    if (length < 0 || static_cast<size_t>(length) > bytes.size() - header) return std::nullopt;
    Element e;
    e.whole = bytes.substr(0, header + static_cast<size_t>(length));
    e.contents = bytes.substr(header, static_cast<size_t>(length));
    e.tag = tag;
    e.xclass = xclass;
    e.constructed = (flags & V_ASN1_CONSTRUCTED) != 0;
    bytes.remove_prefix(e.whole.size());
    return e;
}

bool isSequence(const std::optional<Element>& e)
{
    return e && e->constructed && e->xclass == V_ASN1_UNIVERSAL && e->tag == V_ASN1_SEQUENCE;
}

// id-pkix-ocsp-basic, as an encoded object identifier.
constexpr std::string_view kBasicType{"\x06\x09\x2b\x06\x01\x05\x05\x07\x30\x01\x01", 11};

// A basic response cut in two: its bytes without the certificates, and the
// certificates' bytes.
struct Cut {
    std::string withoutCerts;
    std::vector<std::string_view> certs;
};

// The cut of an answer's basic response; none where the bytes take any
// other shape than the plain one, for the whole decoding to judge.
std::optional<Cut> cut(std::string_view der)
{
    std::optional<Element> response = take(der);
    if (!isSequence(response)) return std::nullopt;
    std::string_view in = response->contents;
    std::optional<Element> status = take(in);
    std::optional<Element> tagged = take(in);
    if (!status || !tagged || !tagged->constructed || tagged->xclass != V_ASN1_CONTEXT_SPECIFIC || tagged->tag != 0 ||
        !in.empty())
        return std::nullopt;
    in = tagged->contents;
    std::optional<Element> bytes = take(in);
    if (!isSequence(bytes) || !in.empty()) return std::nullopt;
    in = bytes->contents;
    std::optional<Element> type = take(in);
    std::optional<Element> octets = take(in);
    if (!type || type->whole != kBasicType || !octets || octets->constructed || octets->tag != V_ASN1_OCTET_STRING ||
        !in.empty())
        return std::nullopt;
    in = octets->contents;
    std::optional<Element> basic = take(in);
    if (!isSequence(basic)) return std::nullopt;
    in = basic->contents;
    std::optional<Element> data = take(in), algorithm = take(in), signature = take(in);
    if (!data || !algorithm || !signature) return std::nullopt;
    Cut c;
    if (!in.empty()) {
        std::optional<Element> explicitCerts = take(in);
        if (!explicitCerts || !explicitCerts->constructed || explicitCerts->xclass != V_ASN1_CONTEXT_SPECIFIC ||
            explicitCerts->tag != 0 || !in.empty())
            return std::nullopt;
        std::string_view list = explicitCerts->contents;
        std::optional<Element> sequence = take(list);
        if (!isSequence(sequence) || !list.empty()) return std::nullopt;
        for (std::string_view certs = sequence->contents; !certs.empty();) {
            std::optional<Element> cert = take(certs);
            if (!isSequence(cert)) return std::nullopt;
            c.certs.push_back(cert->whole);
        }
    }
    const long length = static_cast<long>(data->whole.size() + algorithm->whole.size() + signature->whole.size());
    const int size = ASN1_object_size(1, length, V_ASN1_SEQUENCE);
    if (size <= 0) return std::nullopt;
    c.withoutCerts.resize(static_cast<size_t>(size));
    auto* out = reinterpret_cast<unsigned char*>(c.withoutCerts.data());
    ASN1_put_object(&out, 1, length, V_ASN1_SEQUENCE, V_ASN1_UNIVERSAL);
    const size_t header = static_cast<size_t>(out - reinterpret_cast<unsigned char*>(c.withoutCerts.data()));
    c.withoutCerts.resize(header);
    c.withoutCerts.append(data->whole).append(algorithm->whole).append(signature->whole);
    return c;
}

// The whole decoding, certificates and all.
OcspBasicResponse decodedWhole(std::string_view der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    OCSP_RESPONSE* response = d2i_OCSP_RESPONSE(nullptr, &p, static_cast<long>(der.size()));
    OCSP_BASICRESP* basic = response ? OCSP_response_get1_basic(response) : nullptr;
    OCSP_RESPONSE_free(response);
    return OcspBasicResponse(basic, nullptr);
}

}  // namespace

OcspBasicResponse::OcspBasicResponse(OcspBasicResponse&& other) noexcept
    : mBasic(std::exchange(other.mBasic, nullptr)), mCerts(std::exchange(other.mCerts, nullptr))
{
}

OcspBasicResponse& OcspBasicResponse::operator=(OcspBasicResponse&& other) noexcept
{
    std::swap(mBasic, other.mBasic);
    std::swap(mCerts, other.mCerts);
    return *this;
}

OcspBasicResponse::~OcspBasicResponse()
{
    OCSP_BASICRESP_free(mBasic);
    sk_X509_pop_free(mCerts, X509_free);
}

X509* OcspResponseCertificates::certificateOf(std::string_view der)
{
    for (const auto& [bytes, cert] : mKept)
        if (bytes == der) {
            X509_up_ref(cert.get());
            return cert.get();
        }
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509, XFree> cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    ++mDecoded;
    if (!cert || p != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) return nullptr;
    if (mKept.size() >= kMaxKept) mKept.erase(mKept.begin());
    X509_up_ref(cert.get());
    X509* given = cert.get();
    mKept.emplace_back(std::string(der), std::move(cert));
    return given;
}

OcspBasicResponse OcspResponseCertificates::basicOf(std::string_view der)
{
    std::optional<Cut> c = cut(der);
    if (!c) return decodedWhole(der);
    const auto* p = reinterpret_cast<const unsigned char*>(c->withoutCerts.data());
    OCSP_BASICRESP* basic = d2i_OCSP_BASICRESP(nullptr, &p, static_cast<long>(c->withoutCerts.size()));
    STACK_OF(X509)* certs = basic ? sk_X509_new_null() : nullptr;
    OcspBasicResponse result(basic, certs);
    if (!certs) return decodedWhole(der);
    for (std::string_view bytes : c->certs) {
        X509* cert = certificateOf(bytes);
        if (!cert || !sk_X509_push(certs, cert)) {
            X509_free(cert);
            ERR_clear_error();
            return decodedWhole(der);
        }
    }
    return result;
}
