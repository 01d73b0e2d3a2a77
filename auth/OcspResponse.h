#pragma once
// The basic response of an OCSP answer, with the certificates it carries
// decoded once per distinct certificate: a responder sends the same signer
// with every answer, and decoding a certificate's key costs more than the
// rest of the answer. A certificate is known by its exact bytes, so one that
// changes in any way is decoded anew; what the verification sees is what
// decoding the whole answer would give.

#include <openssl/ocsp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A basic response and the certificates it carried, to be given to the
// verification beside it (with no flags they count as the response's own).
class OcspBasicResponse {
public:
    OcspBasicResponse() = default;
    OcspBasicResponse(OCSP_BASICRESP* basic, STACK_OF(X509)* certs) : mBasic(basic), mCerts(certs) {}
    OcspBasicResponse(OcspBasicResponse&& other) noexcept;
    OcspBasicResponse& operator=(OcspBasicResponse&& other) noexcept;
    OcspBasicResponse(const OcspBasicResponse&) = delete;
    OcspBasicResponse& operator=(const OcspBasicResponse&) = delete;
    ~OcspBasicResponse();

    OCSP_BASICRESP* basic() const { return mBasic; }
    // Null when the certificates stayed in the basic response.
    STACK_OF(X509)* certs() const { return mCerts; }

private:
    OCSP_BASICRESP* mBasic = nullptr;
    STACK_OF(X509)* mCerts = nullptr;
};

class OcspResponseCertificates {
public:
    static constexpr size_t kMaxKept = 8;

    // The basic response of an answer's bytes (an OCSP response whose
    // status the caller has read); empty when it holds none.
    OcspBasicResponse basicOf(std::string_view der);

    // How many certificates have been decoded since this was made.
    size_t decoded() const { return mDecoded; }

private:
    struct XFree {
        void operator()(X509* x) const { X509_free(x); }
    };
    // The decoded certificate of the bytes, with a reference for the
    // caller; null when they are not one certificate.
    X509* certificateOf(std::string_view der);

    std::vector<std::pair<std::string, std::unique_ptr<X509, XFree>>> mKept;
    size_t mDecoded = 0;
};
