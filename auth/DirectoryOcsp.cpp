// The revocation check of a client certificate by its OCSP responder, over
// plain HTTP. The certificate must chain to the node's trust folder; its
// issuer is the one that chain names, and the responder is the one the
// certificate itself names. The connection and the answer have time limits:
// a responder that cannot be connected lets the caller go on, one that is
// connected and does not answer in time fails the check.

#include <dirent.h>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/http.h>
#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/DirectoryChecks.h"
#include "auth/OcspResponse.h"
#include "db/MmmanService.h"

namespace {

constexpr uint32_t kErrorMask = 0x100000;
constexpr uint32_t kStepMask = 0x400800;
constexpr long kLeewaySeconds = 5;
constexpr long kNoMaximumAge = -1;
constexpr size_t kMaxTrustFiles = 512;
constexpr off_t kMaxTrustFileBytes = 1 << 20;
constexpr int kMsPerSecond = 1000;

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using StorePtr = std::unique_ptr<X509_STORE, Freer<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Freer<X509_STORE_CTX, X509_STORE_CTX_free>>;
using CertPtr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;
using RequestPtr = std::unique_ptr<OCSP_REQUEST, Freer<OCSP_REQUEST, OCSP_REQUEST_free>>;
using ResponsePtr = std::unique_ptr<OCSP_RESPONSE, Freer<OCSP_RESPONSE, OCSP_RESPONSE_free>>;

void freeText(char* p) { OPENSSL_free(p); }
using TextPtr = std::unique_ptr<char, Freer<char, freeText>>;
void freeOcspList(STACK_OF(OPENSSL_STRING)* list) { X509_email_free(list); }

// The bytes of each regular file of the folder a store takes, in name order;
// false when the folder cannot be read.
bool trustFiles(const std::string& folder, std::vector<std::string>& out)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    std::vector<std::string> paths;
    while (dirent* entry = readdir(dir)) {
        const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + entry->d_name;
        struct stat st{};
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxTrustFileBytes) continue;
        if (paths.size() >= kMaxTrustFiles) break;
        paths.push_back(path);
    }
    closedir(dir);
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary);
        std::string bytes;
        char chunk[4096];
        while (in && bytes.size() <= static_cast<size_t>(kMaxTrustFileBytes)) {
            in.read(chunk, sizeof chunk);
            bytes.append(chunk, static_cast<size_t>(in.gcount()));
        }
        if (bytes.size() <= static_cast<size_t>(kMaxTrustFileBytes)) out.push_back(std::move(bytes));
    }
    return true;
}

// Every certificate of the files, in a store.
StorePtr buildStore(const std::vector<std::string>& files)
{
    StorePtr store(X509_STORE_new());
    if (!store) return nullptr;
    for (const std::string& file : files) {
        BioPtr in(BIO_new_mem_buf(file.data(), static_cast<int>(file.size())));
        while (in) {
            CertPtr cert(PEM_read_bio_X509_AUX(in.get(), nullptr, nullptr, nullptr));
            if (!cert) break;
            X509_STORE_add_cert(store.get(), cert.get());
        }
    }
    ERR_clear_error();
    return store;
}

// Every certificate of the trust folder's regular files, in a store. Parsing
// them costs more than the rest of a check, so the store is built once and
// again only when the folder's files say otherwise than they did: the files
// are read at every check (a few small files) and compared whole, which no
// change, however quick or small, escapes.
StorePtr trustStore(const std::string& folder)
{
    struct Built {
        std::string folder;
        std::vector<std::string> files;
        StorePtr store;
    };
    static std::mutex guard;
    // Never destroyed: a check may still run while the process exits.
    static Built& built = *new Built();
    std::vector<std::string> files;
    if (!trustFiles(folder, files)) {
        directoryTrace(kErrorMask, "setup_verify: Error loading CA certificate folder path");
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(guard);
    if (!built.store || built.folder != folder || built.files != files) {
        StorePtr fresh = buildStore(files);
        if (!fresh) return nullptr;
        built = Built{folder, std::move(files), std::move(fresh)};
    }
    X509_STORE_up_ref(built.store.get());
    return StorePtr(built.store.get());
}

// The issuer of a certificate that chains to the store; null when it does not.
CertPtr verifiedIssuer(X509_STORE* store, X509* cert)
{
    StoreCtxPtr ctx(X509_STORE_CTX_new());
    if (!ctx || X509_STORE_CTX_init(ctx.get(), store, cert, nullptr) != 1 || X509_verify_cert(ctx.get()) != 1) {
        directoryTrace(kErrorMask, "ocsp_check::Error peer certificate does not chain to the trust store");
        return nullptr;
    }
    STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ctx.get());
    if (sk_X509_num(chain) < 2) {
        directoryTrace(kErrorMask, "ocsp_check::Error Loading issuer Certificate - self-signed peer");
        return nullptr;
    }
    X509* issuer = sk_X509_value(chain, 1);
    X509_up_ref(issuer);
    directoryTrace(kStepMask, "ocsp_check::Loading issuer is success");
    return CertPtr(issuer);
}

// The first OCSP responder the certificate names; empty when none.
std::string responderOf(X509* cert)
{
    STACK_OF(OPENSSL_STRING)* list = X509_get1_ocsp(cert);
    std::string url = sk_OPENSSL_STRING_num(list) > 0 ? sk_OPENSSL_STRING_value(list, 0) : "";
    freeOcspList(list);
    return url;
}

struct Responder {
    TextPtr host, port, path;
};

bool parseResponder(const std::string& url, Responder& r)
{
    char *host = nullptr, *port = nullptr, *path = nullptr;
    int secure = 0;
    if (!OCSP_parse_url(url.c_str(), &host, &port, &path, &secure)) {
        directoryTrace(kErrorMask, "ocsp_check::Error parsing OCSP URL");
        return false;
    }
    r.host.reset(host);
    r.port.reset(port);
    r.path.reset(path);
    directoryTrace(kStepMask, "ocsp_check::Parsing URL is success");
    if (secure) {
        directoryTrace(kErrorMask, "ocsp_check,Secure ocsp urls are not supported");
        return false;
    }
    return r.host && *r.host;
}

// A connected socket to the responder within the limit, or -1.
int connectWithin(const Responder& r, int limitMs)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(r.host.get(), r.port.get(), &hints, &found) != 0) return -1;
    int connected = -1;
    for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        bool ok = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        if (!ok && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t length = sizeof error;
            ok = poll(&p, 1, limitMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
        if (ok) connected = fd;
        else close(fd);
    }
    freeaddrinfo(found);
    return connected;
}

// One POST of the request on the connected socket; the response's bytes,
// or none when none came within the limit.
std::optional<std::string> exchange(int fd, const Responder& r, OCSP_REQUEST* req, int limitMs)
{
    BIO* socketBio = BIO_new_socket(fd, BIO_CLOSE);
    if (!socketBio) {
        close(fd);
        return std::nullopt;
    }
    BioPtr bio(socketBio);
    // Blocking from here, each read and write bounded by the limit.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const timeval limit{limitMs / kMsPerSecond, (limitMs % kMsPerSecond) * kMsPerSecond};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    const int limitSeconds = (limitMs + kMsPerSecond - 1) / kMsPerSecond;
    BioPtr request(ASN1_item_i2d_mem_bio(ASN1_ITEM_rptr(OCSP_REQUEST), reinterpret_cast<const ASN1_VALUE*>(req)));
    if (!request) return std::nullopt;
    // The connected socket serves as the exchange's connection: the host
    // goes into the Host line only.
    BioPtr body(OSSL_HTTP_transfer(nullptr, r.host.get(), r.port.get(), r.path.get(), 0, nullptr, nullptr, socketBio,
                                   socketBio, nullptr, nullptr, 0, nullptr, "application/ocsp-request", request.get(),
                                   "application/ocsp-response", 1, 0, limitSeconds > 0 ? limitSeconds : 1, 0));
    if (!body) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    for (int got; (got = BIO_read(body.get(), chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<size_t>(got));
    return bytes;
}

OcspOutcome checkResult(OCSP_BASICRESP* basic, OCSP_CERTID* id)
{
    directoryTrace(kStepMask, "check_ocsp_result:  Entered print_ocsp summary ");
    int status = 0, reason = 0;
    ASN1_GENERALIZEDTIME *revoked = nullptr, *thisUpdate = nullptr, *nextUpdate = nullptr;
    if (!OCSP_resp_find_status(basic, id, &status, &reason, &revoked, &thisUpdate, &nextUpdate)) {
        directoryTrace(kErrorMask, "check_ocsp_result: ERROR: No Status found.");
        return OcspOutcome::Failed;
    }
    if (!OCSP_check_validity(thisUpdate, nextUpdate, kLeewaySeconds, kNoMaximumAge)) {
        directoryTrace(kStepMask, "check_ocsp_result: WARNING: Status times invalid.");
        return OcspOutcome::Failed;
    }
    directoryTrace(kStepMask, "check_ocsp_result: %s", OCSP_cert_status_str(status));
    if (status == V_OCSP_CERTSTATUS_GOOD) {
        directoryTrace(kStepMask, "check_ocsp_result:  The certificate is VAlID ");
        return OcspOutcome::Good;
    }
    directoryTrace(kStepMask, status == V_OCSP_CERTSTATUS_REVOKED ? "check_ocsp_result:  The certificate is REVOKED "
                                                                   : "check_ocsp_result:  Unknown error");
    return OcspOutcome::Failed;
}

// The response's verdict on the request: status, nonce, signer, times.
OcspOutcome judge(std::string_view der, OcspResponseCertificates& kept, OCSP_REQUEST* req, X509_STORE* store,
                  OCSP_CERTID* id)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    ResponsePtr response(d2i_OCSP_RESPONSE(nullptr, &p, static_cast<long>(der.size())));
    if (!response) {
        directoryTrace(kErrorMask, "ocsp_check::Error querying OCSP responsder");
        return OcspOutcome::Failed;
    }
    const int status = OCSP_response_status(response.get());
    if (status != OCSP_RESPONSE_STATUS_SUCCESSFUL) {
        directoryTrace(kStepMask, "ocsp_check:Responder Error: %s (%d)", OCSP_response_status_str(status), status);
        return OcspOutcome::Failed;
    }
    const OcspBasicResponse basic = kept.basicOf(der);
    if (!basic.basic()) {
        directoryTrace(kErrorMask, "ocsp_check::Error parsing response");
        return OcspOutcome::Failed;
    }
    // A responder that sends no nonce is accepted; one that sends another fails.
    if (OCSP_check_nonce(req, basic.basic()) == 0) {
        directoryTrace(kErrorMask, "ocsp_check::Error nonce of the response differs from the request's");
        return OcspOutcome::Failed;
    }
    if (OCSP_basic_verify(basic.basic(), basic.certs(), store, 0) <= 0) {
        directoryTrace(kErrorMask, "ocsp_check::Response Verify Failure");
        return OcspOutcome::Failed;
    }
    directoryTrace(kStepMask, "ocsp_check::Response verify OK");
    return checkResult(basic.basic(), id);
}

}  // namespace

OcspOutcome OcspChecker::check(X509* cert, const std::string& url, const std::string& issuerName)
{
    if (issuerName.empty()) return OcspOutcome::Failed;
    const OcspOutcome outcome = [&] {
        const std::string folder = MmmanService::getCertificateFolderPath();
        directoryTrace(kErrorMask, "ocsp_check:: The CA folder is %s", folder.c_str());
        if (!cert) {
            directoryTrace(kErrorMask, "ocsp_check::Error No peer certificate");
            return OcspOutcome::Failed;
        }
        StorePtr store = trustStore(folder);
        CertPtr issuer = store ? verifiedIssuer(store.get(), cert) : nullptr;
        if (!issuer) return OcspOutcome::Failed;
        const std::string responder = responderOf(cert);
        if (responder.empty()) {
            directoryTrace(kErrorMask, "ocsp_check::Error - No ocsp URL");
            return OcspOutcome::Failed;
        }
        if (!url.empty() && url != responder)
            directoryTrace(kErrorMask, "ocsp_check:: responder of the request is not the certificate's; %s is used",
                           responder.c_str());
        Responder r;
        if (!parseResponder(responder, r)) return OcspOutcome::Failed;
        RequestPtr req(OCSP_REQUEST_new());
        OCSP_CERTID* id = req ? OCSP_cert_to_id(nullptr, cert, issuer.get()) : nullptr;
        const bool added = id && OCSP_request_add0_id(req.get(), id);   // the request owns the id now
        if (!added && id) OCSP_CERTID_free(id);
        if (!added || !OCSP_request_add1_nonce(req.get(), nullptr, -1)) {
            directoryTrace(kErrorMask, "ocsp_check::Error while adding peer and issuer certificates");
            return OcspOutcome::Failed;
        }
        directoryTrace(kStepMask, "ocsp_check:: Adding cert is success");
        const int fd = connectWithin(r, mLimits.connectMs);
        if (fd < 0) {
            directoryTrace(kErrorMask, "ocsp_check::Error connecting BIO");
            return OcspOutcome::Unreachable;
        }
        const std::optional<std::string> response = exchange(fd, r, req.get(), mLimits.readMs);
        if (!response) {
            directoryTrace(kErrorMask, "ocsp_check::Error querying OCSP responsder");
            return OcspOutcome::Failed;
        }
        return judge(*response, mResponderCertificates, req.get(), store.get(), id);
    }();
    ERR_clear_error();
    directoryTrace(kStepMask, "ocsp_check::free ocsp check data");
    return outcome;
}
