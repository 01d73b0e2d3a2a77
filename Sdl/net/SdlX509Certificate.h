#pragma once
// A counted handle of one X.509 certificate: a copy takes a further
// reference, destruction releases its own. Empty when there is none. The
// certificate itself never leaves the process.

#include <openssl/x509.h>

#include <string>
#include <utility>

class SdlX509Certificate {
public:
    SdlX509Certificate() = default;
    // Takes over the caller's reference.
    explicit SdlX509Certificate(X509* cert) : mCert(cert) {}
    SdlX509Certificate(const SdlX509Certificate& o) : mCert(o.mCert)
    {
        if (mCert) X509_up_ref(mCert);
    }
    SdlX509Certificate(SdlX509Certificate&& o) noexcept : mCert(std::exchange(o.mCert, nullptr)) {}
    SdlX509Certificate& operator=(SdlX509Certificate o) noexcept
    {
        std::swap(mCert, o.mCert);
        return *this;
    }
    ~SdlX509Certificate() { reset(); }

    // A handle with a reference of its own on a certificate someone else holds.
    static SdlX509Certificate shared(X509* cert)
    {
        if (cert) X509_up_ref(cert);
        return SdlX509Certificate(cert);
    }

    void reset()
    {
        if (mCert) X509_free(mCert);
        mCert = nullptr;
    }
    X509* get() const { return mCert; }
    bool isEmpty() const { return mCert == nullptr; }

    // The subject in the library's one-line form ("" when empty).
    std::string subjectName() const
    {
        if (!mCert) return std::string();
        char text[1024];
        return X509_NAME_oneline(X509_get_subject_name(mCert), text, sizeof text) ? std::string(text) : std::string();
    }

private:
    X509* mCert = nullptr;
};
