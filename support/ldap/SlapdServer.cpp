/*
 * Runs one private slapd on loopback for the whole program, started at first use and stopped at
 * exit. Starting it writes a configuration, a schema and directory data into a temporary folder,
 * loads the data with slapadd, then launches slapd and polls until both its ports accept
 * connections. The certificate authority and server key come from the shared test certificates. A
 * failed start is remembered and thrown again on each call, without another attempt.
 */
#include "support/ldap/SlapdServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/certs/TestCerts.h"
#include "support/net/HeldPort.h"

namespace plexor::test {
namespace {

constexpr int kStartSeconds = 30;
constexpr int kCommandMs = 60000;
constexpr const char* kSchemaDir = "/etc/ldap/schema";

// The attribute a directory of the other kind holds user principal names in.
constexpr const char* kUpnSchema =
    "attributetype ( 1.3.6.1.4.1.55555.1.1 NAME 'userPrincipalName' EQUALITY caseIgnoreMatch\n"
    "  SUBSTR caseIgnoreSubstringsMatch SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )\n"
    "objectclass ( 1.3.6.1.4.1.55555.2.1 NAME 'upnUser' SUP top AUXILIARY MAY userPrincipalName )\n";

// One LDIF entry, ended by the blank line. upnUser is needed because inetOrgPerson does not allow
// userPrincipalName. Values go in unescaped, so they must be plain LDIF text, and cn must need no
// escaping in a DN.
std::string userEntry(const SlapdServer& s, const char* cn, const SlapdServer::User& u)
{
    return "dn: cn=" + std::string(cn) + "," + s.peopleDN +
           "\nobjectClass: inetOrgPerson\nobjectClass: upnUser\ncn: " + cn + "\nsn: " + cn + "\nuid: " + u.uid +
           "\nuserPrincipalName: " + u.upn + "\nuserPassword: " + u.password + "\n\n";
}

// Parents stand before their children so that slapadd finds them loaded. The literal names here
// must agree with the DNs in SlapdServer: an entry has to contain its own naming attribute, so
// baseDN must begin with dc=plexor.
std::string directoryData(const SlapdServer& s)
{
    return "dn: " + s.baseDN + "\nobjectClass: dcObject\nobjectClass: organization\no: Plexor\ndc: plexor\n\n" +
           "dn: " + s.peopleDN + "\nobjectClass: organizationalUnit\nou: people\n\n" + "dn: " + s.managerDN +
           "\nobjectClass: person\ncn: manager\nsn: manager\nuserPassword: " + s.managerPassword + "\n\n" +
           userEntry(s, "alice", SlapdServer::kAlice) + userEntry(s, "bob", SlapdServer::kBob) +
           userEntry(s, "tricky", SlapdServer::kTricky);
}

// Lines after "database" belong to that database, so the module and TLS settings come before it.
// The first matching access rule decides: a password can be used to bind and read by its owner but
// is hidden from others, while everything else is readable by anyone.
std::string configText(const SlapdServer& s, const std::string& key, const testcerts::Certs& certs)
{
    const std::string d = s.folder;
    return std::string("include ") + kSchemaDir + "/core.schema\ninclude " + kSchemaDir + "/cosine.schema\ninclude " +
           kSchemaDir + "/inetorgperson.schema\ninclude " + d + "/upn.schema\n" + "pidfile " + d + "/slapd.pid\n" +
           "modulepath /usr/lib/ldap\nmoduleload back_mdb\n" + "TLSCACertificateFile " + certs.caPem + "\n" +
           "TLSCertificateFile " + certs.serverPem + "\nTLSCertificateKeyFile " + key + "\n" +
           "database mdb\nmaxsize 10485760\nsuffix \"" + s.baseDN + "\"\nrootdn \"cn=root," + s.baseDN + "\"\n" +
           "directory " + d + "/db\n" +
           "access to attrs=userPassword by anonymous auth by self read by * none\naccess to * by * read\n";
}

// A port that is bound but not listening refuses the connection, so true means a server is really
// there. A failed socket() makes connect fail too and gives false.
bool accepting(unsigned port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// slapd in the foreground, ended by the kernel if this program dies first.
pid_t startServer(const std::vector<std::string>& argv, const std::string& logPath)
{
    // Made before the fork: the child only calls what is safe after one.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Taken before the fork so the child can tell whether its parent is still the same process.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The setting survives exec. Linux sends the signal when the thread that forked ends, not
        // only the process, so the first call of slapd() belongs on a thread that outlives the
        // server's use.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no signal would come; the changed parent id
        // shows that.
        if (getppid() != parent)
            _exit(1);
        const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

struct Running {
    SlapdServer server;
    // Held until slapd binds them (it sets SO_REUSEADDR), so no other socket takes them.
    HeldPort ldapHold, ldapsHold;
    pid_t pid = -1;
    std::string failure;

    // Exceptions from start() stop here so that construction completes. Otherwise the destructor
    // would not run, leaving the folder and perhaps slapd behind, and the static in slapd() would
    // be built anew at each call.
    Running()
    {
        try {
            start();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }
    // slapd gets 5 seconds to end after SIGTERM, then waitFor kills it. It must be gone before its
    // database folder is deleted. The folder name is empty if start() failed before making it.
    ~Running()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            if (testcerts::waitFor(pid, 5000) < 0) {
            }
        }
        if (server.folder.rfind("/tmp/plexor-slapd-", 0) == 0)
            testcerts::run({"rm", "-rf", "--", server.folder}, "/dev/null");
    }

    void start()
    {
        const testcerts::Certs& certs = testcerts::get();
        if (!certs.ok)
            throw std::runtime_error("test certificates could not be made");
        char tmpl[] = "/tmp/plexor-slapd-XXXXXX";
        if (!mkdtemp(tmpl))
            throw std::runtime_error("no temporary folder for slapd");
        server.folder = tmpl;
        server.caPem = certs.caPem;
        const std::string d = server.folder;
        const std::string key = d + "/server-plain.key";
        // slapd can't use a key with a pass phrase, so it gets a decrypted copy in the private
        // folder.
        if (testcerts::run({"openssl", "pkey", "-in", certs.serverKey, "-passin", "pass:" + certs.phrase, "-out", key},
                           d + "/openssl.log") != 0)
            throw std::runtime_error("server key could not be opened");
        chmod(key.c_str(), 0600);
        mkdir((d + "/db").c_str(), 0700);
        testcerts::writeFile(d + "/upn.schema", kUpnSchema);
        testcerts::writeFile(d + "/slapd.conf", configText(server, key, certs));
        testcerts::writeFile(d + "/data.ldif", directoryData(server));
        // slapadd writes the database files directly, so it has to run while no slapd uses them
        // and after the db folder exists.
        if (testcerts::run({"/usr/sbin/slapadd", "-f", d + "/slapd.conf", "-l", d + "/data.ldif"}, d + "/slapadd.log",
                           kCommandMs) != 0)
            throw std::runtime_error("slapadd failed: " + testcerts::readFile(d + "/slapadd.log"));
        server.ldapPort = ldapHold.number();
        server.ldapsPort = ldapsHold.number();
        const std::string urls = "ldap://127.0.0.1:" + std::to_string(server.ldapPort) + "/ ldaps://127.0.0.1:" +
                                 std::to_string(server.ldapsPort) + "/";
        // "-d" keeps slapd in the foreground, so pid is the server itself and not a parent that
        // exits after detaching.
        pid = startServer({"/usr/sbin/slapd", "-d", "0", "-f", d + "/slapd.conf", "-h", urls}, d + "/slapd.log");
        if (pid <= 0)
            throw std::runtime_error("slapd could not be started");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
        while (!(accepting(server.ldapPort) && accepting(server.ldapsPort))) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                // The child is already reaped; clearing pid keeps the destructor from signalling
                // an id the system may have given to another process.
                pid = -1;
                throw std::runtime_error("slapd ended: " + testcerts::readFile(d + "/slapd.log"));
            }
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("slapd did not listen in time");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

}  // namespace

const SlapdServer& slapd()
{
    // start() calls testcerts::get() before this object is complete, so at exit slapd is stopped
    // before the certificate folder is removed.
    static Running running;
    if (!running.failure.empty())
        throw std::runtime_error(running.failure);
    return running.server;
}

}  // namespace plexor::test
