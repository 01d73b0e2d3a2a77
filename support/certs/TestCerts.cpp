// The test certificate authority's issue and the openssl helpers, compiled
// once for every test program that uses them.

#include "support/certs/TestCerts.h"

namespace testcerts {

// Starts the child with fork and exec, so a program that can't be executed still yields a valid
// process id and shows only later, as exit code 127. When the pipe can't be made, *stdinWrite is
// left as it was.
pid_t spawn(const std::vector<std::string>& argv, const std::string& outPath, int* stdinWrite)
{
    int in[2] = {-1, -1};
    if (stdinWrite && pipe(in) != 0) return -1;
    // Made before the fork: the child only calls what is safe after one.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        if (stdinWrite) {
            dup2(in[0], 0);
            // The child must not keep a write end of its own stdin, or it would never see end of
            // file after the parent closes the other one.
            close(in[1]);
        } else {
            // Without a pipe the child reads end of file at once instead of sharing the test's
            // stdin.
            int null = open("/dev/null", O_RDONLY);
            dup2(null, 0);
        }
        execvp(args[0], args.data());
        // Not exit: the forked copy would run the parent's exit handlers and static destructors,
        // among them the one that removes the certificate folder.
        _exit(127);
    }
    if (stdinWrite) {
        close(in[0]);
        if (pid < 0) {
            close(in[1]);
            in[1] = -1;
        }
        *stdinWrite = in[1];
    }
    return pid;
}

// Polls with WNOHANG so that meanwhile can run between looks. -1 stands for a timeout, a child
// ended by a signal and a failed waitpid alike. The child is reaped on return, so its id must not
// be signalled or waited for again.
int waitFor(pid_t pid, int ms, const std::function<void()>& meanwhile)
{
    int status = 0;
    pid_t r = 0;
    if (eventually(
            [&] {
                if (meanwhile) meanwhile();
                // 0 means still running and keeps the loop going; the child's id or an error (-1)
                // ends it, and the check of r below tells those two apart.
                return (r = waitpid(pid, &status, WNOHANG)) != 0;
            },
            ms))
        return r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    kill(pid, SIGKILL);
    // SIGKILL can't be caught, so this blocking wait ends, and it leaves no zombie behind.
    waitpid(pid, nullptr, 0);
    return -1;
}

// Gives 127 when the program isn't found, and -1 when it couldn't be started, was killed by a
// signal or ran out of time. outPath is truncated by each run, so a log shared by several commands
// holds only the output of the last.
int run(const std::vector<std::string>& argv, const std::string& outPath, int ms)
{
    pid_t pid = spawn(argv, outPath);
    return pid < 0 ? -1 : waitFor(pid, ms);
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

// Port 0 lets the system choose, so the real number has to be read back from the child's log while
// it starts up. The child is returned even when no port was found; callers tell by port being 0.
std::unique_ptr<Child> ocspResponder(const std::string& index, const std::string& caPem,
                                     const std::string& signerPem, const std::string& signerKey,
                                     const std::string& log, unsigned& port)
{
    auto child = std::make_unique<Child>(std::vector<std::string>{"openssl", "ocsp", "-index", index, "-port", "0",
                                                                  "-rsigner", signerPem, "-rkey", signerKey, "-CA",
                                                                  caPem, "-ignore_err"},
                                         log);
    port = 0;
    eventually([&] {
        const std::string out = child->output();
        const size_t at = out.find("ACCEPT [::]:");
        if (at == std::string::npos) return false;
        // The marker is 12 characters long and stoul stops at the first non-digit, so "ACCEPT
        // [::]:40123" gives 40123.
        port = static_cast<unsigned>(std::stoul(out.substr(at + 12)));
        return port != 0;
    });
    return child;
}

// Six tab-separated fields: state, expiry, revocation time, serial, file name and subject. A valid
// entry leaves the third empty but keeps its tab, since openssl goes by position.
std::string ocspIndexLine(const std::string& serialHex, bool revoked)
{
    return std::string(revoked ? "R" : "V") + "\t301231235959Z\t" + (revoked ? "240101000000Z" : "") + "\t" +
           serialHex + "\tunknown\t/CN=x\n";
}

namespace detail {

// Needs c.log set beforehand, as the command's output goes there. Only exit code 0 counts as
// success.
bool ossl(Certs& c, std::vector<std::string> args)
{
    args.insert(args.begin(), "openssl");
    return run(args, c.log) == 0;
}

// Makes a key and request, has the CA sign it, then converts the result to DER, stopping at the
// first failure. For "client" this leaves client.key, client.csr, client.pem and client.der, names
// that name() relies on. The request stays because CertifiedByResponder signs client.csr again.
bool issue(Certs& c, const std::string& name, const std::string& subject, const std::string& caPem,
           const std::string& caKey, const std::string& ext, bool withPhrase)
{
    std::string key = c.dir + "/" + name + ".key", csr = c.dir + "/" + name + ".csr";
    std::vector<std::string> req = {"req", "-newkey", "rsa:2048", "-keyout", key, "-out", csr, "-subj", subject};
    if (withPhrase) {
        req.push_back("-passout");
        req.push_back("pass:" + c.phrase);
    } else {
        // Without -nodes or a pass phrase openssl would ask for one.
        req.push_back("-nodes");
    }
    std::string pem = c.dir + "/" + name + ".pem";
    return ossl(c, req) &&
           ossl(c, {"x509", "-req", "-in", csr, "-CA", caPem, "-CAkey", caKey, "-CAcreateserial", "-out", pem,
                    "-days", "2", "-extfile", ext}) &&
           ossl(c, {"x509", "-in", pem, "-outform", "DER", "-out", c.dir + "/" + name + ".der"});
}

// Needs c.dir to exist, and sets only the log and CA paths; name() fills in the rest.
void generate(Certs& c)
{
    c.log = c.dir + "/openssl.log";
    const std::string d = c.dir;
    c.caPem = d + "/ca.pem";
    c.caKey = d + "/ca.key";
    writeFile(d + "/server.ext", "subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    writeFile(d + "/client.ext", "extendedKeyUsage=clientAuth\n");
    writeFile(d + "/index.txt", "");
    writeFile(d + "/crlnumber", "1000\n");
    // The paths in here are absolute, so a copied folder still points at the one it was made in.
    // Commands that use ca.cnf therefore belong in this function, before any copying.
    writeFile(d + "/ca.cnf", "[ca]\ndefault_ca = test\n[test]\ndatabase = " + d + "/index.txt\ncrlnumber = " + d +
                                 "/crlnumber\ndefault_md = sha256\ndefault_crl_days = 2\n");
    // The order matters: both CAs come before what they sign, and the revocation is entered in
    // index.txt before the list is generated from it. The chain stops at the first failure.
    bool ok = ossl(c, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", c.caKey, "-out", c.caPem, "-days",
                       "2", "-subj", "/CN=Plexor Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                       "keyUsage=keyCertSign,cRLSign"}) &&
              ossl(c, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/other-ca.key", "-out",
                       d + "/other-ca.pem", "-days", "2", "-subj", "/CN=Untrusted CA"}) &&
              issue(c, "server", "/CN=localhost", c.caPem, c.caKey, d + "/server.ext", true) &&
              issue(c, "client", "/O=Plexor/CN=plexor-client", c.caPem, c.caKey, d + "/client.ext", false) &&
              issue(c, "revoked", "/O=Plexor/CN=revoked-client", c.caPem, c.caKey, d + "/client.ext", false) &&
              issue(c, "stranger", "/CN=stranger", d + "/other-ca.pem", d + "/other-ca.key", d + "/client.ext",
                    false) &&
              ossl(c, {"ca", "-config", d + "/ca.cnf", "-revoke", d + "/revoked.pem", "-keyfile", c.caKey, "-cert",
                       c.caPem}) &&
              ossl(c, {"ca", "-config", d + "/ca.cnf", "-gencrl", "-keyfile", c.caKey, "-cert", c.caPem, "-out",
                       d + "/crl.pem"});
    ok = ok && mkdir((d + "/trust").c_str(), 0700) == 0 && mkdir((d + "/empty-trust").c_str(), 0700) == 0;
    // The CA must lie in the folder before rehash, which makes the hash-named links OpenSSL looks
    // it up by. empty-trust stays without any CA.
    writeFile(d + "/trust/ca.pem", readFile(c.caPem));
    ok = ok && ossl(c, {"rehash", d + "/trust"});
    writeFile(d + "/verifier.srp", "");
    ok = ok && ossl(c, {"srp", "-srpvfile", d + "/verifier.srp", "-add", "-passout", "pass:" + c.srpPassword,
                        c.srpUser});
    c.ok = ok;
}

// Only builds strings and checks no file, so the paths are filled in even when the issue failed.
// They must match the file names used by generate() and issue().
void name(Certs& c)
{
    const std::string d = c.dir;
    c.log = d + "/openssl.log";
    c.caPem = d + "/ca.pem";
    c.caKey = d + "/ca.key";
    c.trustDir = d + "/trust";
    c.emptyTrustDir = d + "/empty-trust";
    c.srpVerifier = d + "/verifier.srp";
    c.crlPem = d + "/crl.pem";
    c.serverPem = d + "/server.pem";
    c.serverDer = d + "/server.der";
    c.serverKey = d + "/server.key";
    c.clientPem = d + "/client.pem";
    c.clientDer = d + "/client.der";
    c.clientKey = d + "/client.key";
    c.revokedPem = d + "/revoked.pem";
    c.revokedDer = d + "/revoked.der";
    c.revokedKey = d + "/revoked.key";
    c.strangerPem = d + "/stranger.pem";
    c.strangerKey = d + "/stranger.key";
}

// False means the caller has to make its own issue: the lock failed, generation failed or a copy
// failed.
bool copyShared(const std::string& buildDir, const std::string& into)
{
    const std::string shared = buildDir + "/test-certs", stamp = shared + "/made";
    // The lock file lies beside the shared folder because that folder is deleted and replaced
    // under the lock. O_CLOEXEC matters since a flock belongs to the open file: a command that
    // inherited it could keep the lock held.
    const int lock = open((shared + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        if (lock >= 0) close(lock);
        return false;
    }
    struct stat made {};
    // The certificates run for 2 days, so one taken from an issue just under 12 hours old has
    // about 36 hours left.
    bool fresh = stat(stamp.c_str(), &made) == 0 && std::time(nullptr) - made.st_mtime < 12 * 3600;
    if (!fresh) {
        Certs fromScratch;
        char tmpl[] = "/tmp/plexor-certs-XXXXXX";
        if (mkdtemp(tmpl)) {
            fromScratch.dir = tmpl;
            generate(fromScratch);
            // The old folder has to go first, or cp would put the new one inside it.
            run({"rm", "-rf", "--", shared}, "/dev/null");
            fresh = fromScratch.ok && run({"cp", "-a", "--", fromScratch.dir, shared}, "/dev/null") == 0;
            // Written last, so an issue whose copying was cut short has no stamp and is made
            // again.
            if (fresh) writeFile(stamp, "");
            removeTree(fromScratch.dir);
        }
    }
    // The "/." copies the contents into the existing folder instead of nesting test-certs in it.
    // This happens under the lock, so no other program replaces the issue halfway.
    const bool copied = fresh && run({"cp", "-a", "--", shared + "/.", into}, "/dev/null") == 0;
    close(lock);
    return copied;
}

// Without a build folder, or when sharing fails, the issue is made in the private folder itself.
// If that folder can't be made, ok stays false and every path stays empty.
void make(Certs& c)
{
    char tmpl[] = "/tmp/plexor-certs-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    c.dir = tmpl;
    const char* build = std::getenv("PLEXOR_TEST_BUILD_DIR");
    if (build && *build && copyShared(build, c.dir)) {
        c.ok = true;
    } else {
        generate(c);
    }
    name(c);
}

void removeTree(const std::string& dir)
{
    // Only folders with the prefix used by make() and copyShared() are deleted. An empty string,
    // as left by a failed mkdtemp or an earlier removal, does nothing.
    if (dir.rfind("/tmp/plexor-certs-", 0) != 0) return;
    run({"rm", "-rf", "--", dir}, "/dev/null");
}

}  // namespace detail

namespace {
// The folder get() made, while it is there.
struct Remover {
    std::string dir;
    void now()
    {
        detail::removeTree(dir);
        // Makes a second call harmless, so removeNow() can be followed by the destructor.
        dir.clear();
    }
    ~Remover() { now(); }
};
Remover& remover()
{
    static Remover r;
    return r;
}
}  // namespace

const Certs& get()
{
    // Never deleted, so the reference stays valid in other static destructors, though the folder
    // may be gone by then. A failed issue is not tried again; callers check ok.
    static Certs* c = [] {
        Certs* made = new Certs();
        detail::make(*made);
        remover().dir = made->dir;
        return made;
    }();
    return *c;
}

void removeNow() { remover().now(); }

// The steps depend on each other: the responder needs its index and signer, and the client
// certificates need its port, because each carries the responder's address. dir must already exist
// and is not removed here.
CertifiedByResponder::CertifiedByResponder(const std::string& dir, const std::vector<Serial>& serials, Signer signer)
    : mDir(dir)
{
    const Certs& c = get();
    std::string index;
    for (const Serial& s : serials) index += ocspIndexLine(s.hex, s.revoked);
    writeFile(mDir + "/index.txt", index);
    // Every index line has the same subject, which openssl would otherwise reject as a duplicate.
    writeFile(mDir + "/index.txt.attr", "unique_subject = no\n");
    std::string signerPem = c.caPem, signerKey = c.caKey;
    bool signerMade = true;
    if (signer != Signer::Authority) {
        signerPem = mDir + "/responder.pem";
        signerKey = mDir + "/responder.key";
        // Only the extended key usage separates the two P-256 signers: OCSPSigning permits signing
        // answers, clientAuth does not.
        writeFile(mDir + "/responder.ext", std::string("extendedKeyUsage=") +
                                               (signer == Signer::DelegatedP256 ? "OCSPSigning" : "clientAuth") +
                                               "\nkeyUsage=critical,digitalSignature\n");
        const std::string request = mDir + "/responder.csr", log = mDir + "/openssl.log";
        signerMade = run({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                          "-keyout", signerKey, "-out", request, "-subj", "/CN=Plexor Test OCSP Responder"},
                         log) == 0 &&
                     run({"openssl", "x509", "-req", "-in", request, "-CA", c.caPem, "-CAkey", c.caKey, "-set_serial",
                          "0x7e570c5b", "-days", "2", "-extfile", mDir + "/responder.ext", "-out", signerPem},
                         log) == 0;
    }
    if (signerMade)
        mResponder = ocspResponder(mDir + "/index.txt", c.caPem, signerPem, signerKey, mDir + "/responder.log", mPort);
    // The port stays 0 when the signer could not be made or the responder never listened; the loop
    // below then runs no commands.
    ok = mPort != 0;
    writeFile(mDir + "/client.ext", "extendedKeyUsage=clientAuth\nauthorityInfoAccess=OCSP;URI:http://127.0.0.1:" +
                                        std::to_string(mPort) + "/\n");
    // All certificates share the key of client.csr and differ by serial: "1001" becomes serial
    // 0x1001 in client-1001.pem.
    for (const Serial& s : serials)
        ok = ok && run({"openssl", "x509", "-req", "-in", c.dir + "/client.csr", "-CA", c.caPem, "-CAkey", c.caKey,
                        "-set_serial", "0x" + s.hex, "-days", "2", "-extfile", mDir + "/client.ext", "-out",
                        pem(s.hex)},
                       mDir + "/openssl.log") == 0;
}

}  // namespace testcerts
