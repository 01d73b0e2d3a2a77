#pragma once
// The protected login form a client sends: a fresh session key with the
// server's nonce after it, encrypted under the RSA key of the certificate
// the init response carries (PKCS#1 v1.5), and the password encrypted with
// that session key (AES-128-CBC, a random 16-byte vector in front, block
// padding).

#include <string>

namespace plexorclient {

struct SealedLogin {
    std::string keyData;    // the session key and nonce under the certificate
    std::string password;   // the password under the session key
};

// certificate: the server's certificate as DER bytes. False with the reason
// in error when the certificate holds no RSA key or a step failed.
bool sealLogin(const std::string& certificate, const std::string& nonce, const std::string& password,
               SealedLogin& out, std::string& error);
// The same with a session key of the caller's (16 bytes), for tests.
bool sealLoginWithKey(const std::string& sessionKey, const std::string& certificate, const std::string& nonce,
                      const std::string& password, SealedLogin& out, std::string& error);

}  // namespace plexorclient
