#pragma once
// TLS sockets as processes: the service "SdlSSLTCPService" makes one
// listener per listen request and one connector per connect request, owned
// by the requester. The listener builds one server context from its request
// (protocol floor, P-256 key exchange, certificates and keys unlocked by
// their pass phrase, ciphers, trust, revocation list, client certificates
// required, SRP) shared by every connection it accepts; the connector builds
// a client context per attempt (client certificates or an SRP login, trust
// folder, ciphers, host-name check) and hands it to its connection.

#include <map>

#include "Sdl/net/SdlConnectorBase.h"
#include "Sdl/net/SdlListenerBase.h"
#include "Sdl/net/SdlSocketProcessT.h"
#include "Sdl/net/tls/SdlSSLContext.h"
#include "Sdl/net/tls/SdlSSLTCPConnection.h"

typedef struct SRP_VBASE_st SRP_VBASE;
typedef struct SRP_user_pwd_st SRP_user_pwd;

// The source of passwords for SRP users without a stored verifier: fills
// the buffer and answers true, or answers false.
typedef bool (*SdlSRPTransientUserCallback)(const char* user, SdlStringBuffer* password);

class SdlSSLTCPListener : public SdlSocketProcessT<SdlSSLTCPListener, SdlListenerBase, "SdlSSLTCPListener"> {
public:
    SdlSSLTCPListener(const SdlProcessId& parent, const SdlProcessId& owner)
        : SdlSocketProcessT(myType(), parent, owner)
    {
    }
    ~SdlSSLTCPListener() override;
    void createConnection(int& fd, const ACE_INET_Addr& peer, const ACE_INET_Addr& local) override;
    void createConnection(int&, const ACE_INET_Addr&, const ACE_INET_Addr&, const char*, int) override {}

    void wfListenReq_SdlListenReq(SdlSignal& s);
    void wfCloseAck_SdlCloseAck(SdlSignal& s);

    bool InitContext(const SdlListenReq& req);
    static int verify_cb(int preverified, X509_STORE_CTX* store);
    bool LoadCertificateRevocationList(SSL_CTX* ctx, const char* path);
    // The pass-phrase callback; user data is the phrase buffer of the set-up in progress.
    static int GetServerPrivateKeyPhrase(char* buf, int size, int rwflag, void* userdata);

    // The SRP table, keyed by the listener's instance number.
    static bool CreateSRPRec(int key, const char* verifierFile, const char* seedKey,
                             SdlSRPTransientUserCallback callback);
    static void DeleteSRPRec(int key);
    // A copy of the user's verifier entry for the caller to free, or null.
    static SRP_user_pwd* GetSRPUser(int key, const char* user);
    static bool GetTransientUser(int key, const char* user, SdlStringBuffer* password);
    static bool hasSRPRec(int key);

    SdlSSLContext mSSLContext;

private:
    int srpKey() const { return static_cast<int>(processId().mSdlProcessInstance); }
    bool mHasSRPRec = false;
};

class SdlSSLTCPConnector : public SdlSocketProcessT<SdlSSLTCPConnector, SdlConnectorBase, "SdlSSLTCPConnector"> {
public:
    SdlSSLTCPConnector(const SdlProcessId& parent, const SdlProcessId& owner)
        : SdlSocketProcessT(myType(), parent, owner)
    {
    }
    void createConnection(const ACE_INET_Addr& peer, const ACE_INET_Addr& local) override;

private:
    bool clientContext(SdlSSLContext& ctx, SdlStringBuffer*& password);
};

using SdlSSLTCPService = SdlSocketServiceT<"SdlSSLTCPService", SdlSSLTCPListener, SdlSSLTCPConnector>;
