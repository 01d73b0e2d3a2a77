#pragma once
// A test program's certificate authority and its issue, in a
// private folder with the openssl command (argument vectors, no shell): a
// CA and a trust folder hashed for lookup, a server certificate for
// "localhost" and 127.0.0.1 whose key has a pass phrase, a client
// certificate, a revoked client certificate with the revocation list, a
// client certificate of a CA nobody trusts, and an SRP verifier file.
// Also the helpers that run the openssl tools: to completion, or as a
// child the test stops itself.

#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/Eventually.h"

namespace testcerts {

// Starts argv with stdout and stderr into outPath and, when wanted, a pipe
// as stdin; the process id, or -1.
pid_t spawn(const std::vector<std::string>& argv, const std::string& outPath, int* stdinWrite = nullptr);

// Waits at most ms for the child, running meanwhile between looks; its exit
// code, or -1 when it had to be killed.
int waitFor(pid_t pid, int ms, const std::function<void()>& meanwhile = {});

// Runs argv to completion (bounded); its exit code.
int run(const std::vector<std::string>& argv, const std::string& outPath, int ms = 30000);

std::string readFile(const std::string& path);

void writeFile(const std::string& path, const std::string& text);

// A child the test started and stops: killed and reaped at the latest on destruction.
class Child {
public:
    Child() = default;
    Child(const std::vector<std::string>& argv, const std::string& outPath, bool withStdin = false)
        : mOut(outPath)
    {
        mPid = spawn(argv, outPath, withStdin ? &mStdin : nullptr);
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return mPid > 0; }
    pid_t pid() const { return mPid; }
    bool send(const std::string& text) { return mStdin >= 0 && write(mStdin, text.data(), text.size()) == static_cast<ssize_t>(text.size()); }
    void closeStdin()
    {
        if (mStdin >= 0) close(mStdin);
        mStdin = -1;
    }
    std::string output() const { return readFile(mOut); }
    // Its exit code once it ended by itself within ms, else -1 (then killed);
    // meanwhile runs between looks (the runtime its peer needs).
    int wait(int ms, const std::function<void()>& meanwhile = {})
    {
        if (mPid <= 0) return -1;
        int rc = waitFor(mPid, ms, meanwhile);
        mPid = -1;
        closeStdin();
        return rc;
    }
    void stop()
    {
        closeStdin();
        if (mPid <= 0) return;
        kill(mPid, SIGTERM);
        if (waitFor(mPid, 2000) < 0) {
        }
        mPid = -1;
    }

private:
    pid_t mPid = -1;
    int mStdin = -1;
    std::string mOut;
};

// An `openssl ocsp` responder for the CA's index, signing with signerPem and
// signerKey, on a port of the system's choosing read from its "ACCEPT" line
// (0 when it never listened). It serves one connection at a time.
std::unique_ptr<Child> ocspResponder(const std::string& index, const std::string& caPem,
                                     const std::string& signerPem, const std::string& signerKey,
                                     const std::string& log, unsigned& port);

// An index line of an `openssl ocsp` responder: valid, or revoked.
std::string ocspIndexLine(const std::string& serialHex, bool revoked);

struct Certs {
    bool ok = false;
    std::string dir, log;
    std::string caPem, caKey, trustDir, crlPem, emptyTrustDir;
    std::string serverPem, serverDer, serverKey;
    const std::string phrase = "s3cret-Phrase-42";
    std::string clientPem, clientDer, clientKey;
    std::string revokedPem, revokedDer, revokedKey;
    std::string strangerPem, strangerKey;
    std::string srpVerifier;
    const std::string srpUser = "alice";
    const std::string srpPassword = "srp-Pass-7";
};

namespace detail {
bool ossl(Certs& c, std::vector<std::string> args);

bool issue(Certs& c, const std::string& name, const std::string& subject, const std::string& caPem,
           const std::string& caKey, const std::string& ext, bool withPhrase);

// Makes the whole issue in c.dir; c.ok tells whether every step worked.
void generate(Certs& c);

// The paths of an issue that lies in c.dir.
void name(Certs& c);

// RSA keys take seconds to make, and every test is a program of its own: the
// issue is made once per build folder, under a lock, and each program copies
// it into its private folder. It is made again once half its validity is gone.
bool copyShared(const std::string& buildDir, const std::string& into);

void make(Certs& c);

void removeTree(const std::string& dir);
}  // namespace detail

// Made on first use; the folder goes when the program ends.
const Certs& get();
// For a program that ends without its static destructors (_exit): the
// folder goes now, if it was made.
void removeNow();

// The test CA's client key certified again under the serials given (hex),
// each certificate naming an `openssl ocsp` responder that knows it as valid
// or revoked. The responder runs as long as the object. It signs its answers
// with the CA's own key, or with a P-256 key the CA certified for signing
// OCSP answers (a delegated responder: an RSA-2048 signature an answer is
// most of a responder's work, which a bench on few cores shares with the
// server it measures), or with a P-256 key the CA certified for something
// else, whose answers no client may take.
struct CertifiedByResponder {
    struct Serial {
        std::string hex;
        bool revoked;
    };
    enum class Signer { Authority, DelegatedP256, UnauthorizedP256 };
    CertifiedByResponder(const std::string& dir, const std::vector<Serial>& serials,
                         Signer signer = Signer::Authority);
    std::string pem(const std::string& serialHex) const { return mDir + "/client-" + serialHex + ".pem"; }
    std::string log() const { return readFile(mDir + "/openssl.log") + (mResponder ? mResponder->output() : ""); }
    // The responder's process, or -1.
    pid_t responderPid() const { return mResponder ? mResponder->pid() : -1; }

    bool ok = false;

private:
    std::string mDir;
    unsigned mPort = 0;
    std::unique_ptr<Child> mResponder;
};


}  // namespace testcerts
