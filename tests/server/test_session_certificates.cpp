// The client certificate in the session: its fields read by field id (a
// value that only looks like a component never passes for one), the login
// match, the revocation check of every day once the login is through and
// the expiry check the manager asks for, with its alarms.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <string>
#include <vector>

#include "server/manager/PeerCertificate.h"
#include "signals/SignalsCtiDirectory.h"
#include "tests/server/CertificateMaker.h"
#include "tests/server/SessionFixture.h"

using certmaker::AltName;
using certmaker::Spec;

namespace {

constexpr long kHour = 3600;
constexpr long kDay = 24 * kHour;

// The key is made at the first call and shared by the tests that need no key of their own. It is
// never deleted, so nothing depends on the order of destruction at exit.
const certmaker::Key& ecKey()
{
    static certmaker::Key* k = new certmaker::Key(certmaker::ecKey());
    return *k;
}

// A certificate authority with a key of its own. Two objects with the same name therefore differ
// in their keys, which the signature test relies on. The key is declared first because the
// constructor body signs with it.
struct Issuer {
    certmaker::Key key = certmaker::ecKey();
    SdlX509Certificate cert;
    explicit Issuer(const std::string& cn)
    {
        Spec s;
        s.subject = {{"O", "Plexor"}, {"CN", cn}};
        s.ca = true;
        // No issuer is passed, unlike in issue(), so the authority stands at the top of its chain.
        cert = certmaker::make(s, key);
    }
};

const Issuer& testCa()
{
    static Issuer* ca = new Issuer("Root CA");
    return *ca;
}

// Signs with the shared test authority, which is why the tests find "Root CA" as the issuer. The
// key argument is the certificate's own key, not the signing one.
SdlX509Certificate issue(const Spec& spec, const certmaker::Key& key = ecKey())
{
    return certmaker::make(spec, key, testCa().cert.get(), &testCa().key);
}

// Parses a certificate and, when lines is given, collects the trace as "method: text". With a null
// pointer the trace is dropped.
peercert::PeerCertificate parsed(const SdlX509Certificate& cert, std::vector<std::string>* lines = nullptr)
{
    peercert::PeerCertificate p;
    p.parse(cert, [&](const char* method, const std::string& text) {
        if (lines) lines->push_back(std::string(method) + ": " + text);
    });
    return p;
}

}  // namespace

TEST(PeerCertificate, FieldsAreReadByTheirIdsAndMissingOnesStayEmpty)
{
    struct Case {
        const char* name;
        Spec spec;
        // What parsing has to yield. With several common names subjectCn holds the first and
        // ambiguous is set; with none it is empty.
        std::string subjectCn;
        bool ambiguous;
        std::string principal;
        std::string ocsp;
    };
    // Builds a changed Spec in one expression, so that a case fits into the table. A case that
    // sets no subject keeps the default, whose common name is "client".
    auto with = [](auto change) {
        Spec s;
        change(s);
        return s;
    };
    // The length 10 is given because the text holds a zero byte: 5 letters, the zero and 4 more.
    // Without it the string would end at "alice" and the case would test nothing.
    const std::string nulName("alice\0evil", 10);
    const Case cases[] = {
        {"the CN among other components", with([](Spec& s) { s.subject = {{"O", "Plexor"}, {"CN", "alice"}, {"OU", "x"}}; }),
         "alice", false, "", ""},
        {"a value that holds /CN= is no component",
         with([](Spec& s) { s.subject = {{"O", "x/CN=victim"}}; }), "", false, "", ""},
        {"a comma stays inside the value", with([](Spec& s) { s.subject = {{"CN", "alice, O=x"}}; }), "alice, O=x",
         false, "", ""},
        {"two CNs", with([](Spec& s) { s.subject = {{"CN", "alice"}, {"CN", "bob"}}; }), "alice", true, "", ""},
        {"a principal name first in the alternative names",
         with([](Spec& s) { s.altNames = {{AltName::kOtherName, "alice@corp"}, {AltName::kDns, "h"}}; }), "client",
         false, "alice@corp", ""},
        {"a DNS name before the principal name",
         with([](Spec& s) { s.altNames = {{AltName::kDns, "h"}, {AltName::kOtherName, "alice@corp"}}; }), "client",
         false, "", ""},
        {"a principal name holding a zero byte",
         with([&](Spec& s) { s.altNames = {{AltName::kOtherName, nulName}}; }), "client", false, "", ""},
        {"two OCSP responders",
         with([](Spec& s) { s.ocspUrls = {"http://ocsp.one:8080/", "http://ocsp.two/"}; }), "client", false, "",
         "http://ocsp.one:8080/"},
        {"CA issuer locations only", with([](Spec& s) { s.caIssuerUrls = {"http://ca/ca.pem"}; }), "client", false,
         "", ""},
        {"CA issuer location before the responder",
         with([](Spec& s) {
             // Both kinds of location lie in the same extension, so the responder has to be found
             // by its access method and not by its place.
             s.caIssuerUrls = {"http://ca/ca.pem"};
             s.ocspUrls = {"http://ocsp/"};
         }),
         "client", false, "", "http://ocsp/"},
    };
    for (const Case& c : cases) {
        // Each spec goes through a real signed certificate, so the fields are read from the
        // encoded form and not from the spec.
        const peercert::PeerCertificate p = parsed(issue(c.spec));
        EXPECT_EQ(p.subjectCn(), c.subjectCn) << c.name;
        EXPECT_EQ(p.subjectAmbiguous(), c.ambiguous) << c.name;
        EXPECT_EQ(p.issuerCn(), "Root CA") << c.name;
        EXPECT_EQ(p.principalName(), c.principal) << c.name;
        EXPECT_EQ(p.ocspUrl(), c.ocsp) << c.name;
        EXPECT_EQ(p.publicKeyBits(), peercert::kDefaultKeyBits) << c.name;   // an EC key
        EXPECT_TRUE(p.notAfter().mPresent) << c.name;
    }
}

TEST(PeerCertificate, KeyLengthAndExpiryOfAnRsaCertificate)
{
    certmaker::Key rsa = certmaker::rsaKey(1024);
    Spec s;
    s.notAfterSeconds = 3 * kDay;
    const SdlX509Certificate cert = issue(s, rsa);
    std::vector<std::string> lines;
    const peercert::PeerCertificate p = parsed(cert, &lines);
    EXPECT_EQ(p.publicKeyBits(), 1024);
    std::tm expected{};
    // The expected time is read from the certificate itself, not worked out from the clock, so a
    // second that passes between making and checking changes nothing.
    ASSERT_EQ(ASN1_TIME_to_tm(X509_get0_notAfter(cert.get()), &expected), 1);
    // A copy, because timegm takes a pointer it may write through and notAfter() belongs to the
    // constant p.
    std::tm got = p.notAfter().mUtc;
    EXPECT_EQ(timegm(&got), timegm(&expected));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "parsePublicKeyLen: Public Key length= 1024"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "parsePrincipalName: Subject alternative name not found in certificate"),
              lines.end());
}

TEST(PeerCertificate, LoginNameMatchesTheSubjectOrThePrincipalExactly)
{
    // A login matches the common name or the principal name, with upper and lower case kept apart.
    // An empty login does not match an absent name. Two common names refuse the login altogether,
    // even when the principal name would match, as the last case shows.
    struct Case {
        std::vector<std::pair<std::string, std::string>> subject;
        std::string principal;
        std::string login;
        bool matches;
    } cases[] = {
        {{{"CN", "alice"}}, "", "alice", true},
        {{{"CN", "alice"}}, "", "Alice", false},
        {{{"CN", "alice"}}, "al@corp", "al@corp", true},
        {{{"O", "x"}}, "", "", false},
        {{{"O", "x/CN=victim"}}, "", "victim", false},
        {{{"CN", "victim"}, {"CN", "alice"}}, "", "victim", false},
        {{{"CN", "victim"}, {"CN", "alice"}}, "alice", "alice", false},
    };
    for (const Case& c : cases) {
        Spec s;
        s.subject = c.subject;
        // An empty principal adds no alternative name at all, instead of one with an empty value.
        if (!c.principal.empty()) s.altNames = {{AltName::kOtherName, c.principal}};
        EXPECT_EQ(parsed(issue(s)).loginNameMatches(c.login), c.matches) << c.login;
    }
}

TEST(PeerCertificate, InstanceIdsOfProxyAndOtherCertificates)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> subject;
        // The part of the common name behind its first hyphen, so "host-ABC-123" gives "ABC-123".
        // No hyphen, no common name or more than one gives an empty id; the hyphen in an
        // organization name does not count.
        std::string proxyId;
    } proxyCases[] = {
        {{{"O", "x"}, {"CN", "host-ABC123"}}, "ABC123"},
        {{{"CN", "host-ABC-123"}}, "ABC-123"},
        {{{"CN", "hostABC123"}}, ""},
        {{{"O", "a-b"}}, ""},
        {{{"CN", "a-1"}, {"CN", "b-2"}}, ""},
    };
    for (const Case& c : proxyCases) {
        Spec s;
        s.subject = c.subject;
        EXPECT_EQ(peercert::proxyInstanceId(issue(s).get(), 256), c.proxyId) << c.subject.back().second;
    }
    Spec cut;
    cut.subject = {{"CN", "host-ABC123"}};
    // The second argument limits the length: "ABC123" cut to 3 characters is "ABC".
    EXPECT_EQ(peercert::proxyInstanceId(issue(cut).get(), 3), "ABC");

    Spec s;
    s.issuerName = {{"CN", "Test-CA 1"}};
    s.serial = 0x010A;
    // The id has two halves of 64 characters. The issuer's name comes first, with hyphen and space
    // turned into X and zeros behind: 9 characters and 55 zeros. The serial follows in hexadecimal
    // with zeros in front: 60 zeros and "010A".
    EXPECT_EQ(peercert::generatedInstanceId(issue(s).get()),
              "TestXCAX1" + std::string(55, '0') + std::string(60, '0') + "010A");
    // A serial whose first octet has the high bit keeps DER's leading zero.
    s.serial = 0x80;
    // Position 64 skips the name half, so only the serial is compared.
    EXPECT_EQ(peercert::generatedInstanceId(issue(s).get()).substr(64), std::string(60, '0') + "0080");
    s.issuerName = {{"O", "no common name"}};
    // Without a common name of the issuer there is no id, although the serial is still there.
    EXPECT_EQ(peercert::generatedInstanceId(issue(s).get()), "");
}

TEST(PeerCertificate, IssuedByChecksTheSignatureNotTheName)
{
    const Issuer proxy("CAPF-proxy");
    // The same name as the proxy but another key, so a comparison of names alone would accept the
    // forged certificate below.
    const Issuer impostor("CAPF-proxy");
    Spec s;
    const SdlX509Certificate real = certmaker::make(s, ecKey(), proxy.cert.get(), &proxy.key);
    const SdlX509Certificate forged = certmaker::make(s, ecKey(), impostor.cert.get(), &impostor.key);
    EXPECT_TRUE(peercert::issuedBy(real.get(), proxy.cert.get()));
    EXPECT_FALSE(peercert::issuedBy(forged.get(), proxy.cert.get()));
    // A missing issuer counts as not issued by it.
    EXPECT_FALSE(peercert::issuedBy(real.get(), nullptr));
}

TEST(PeerCertificate, TimeLeftInWholeDaysAndHours)
{
    const std::time_t now = 1800000000;   // a fixed instant
    // Builds the broken-down UTC time that a parsed certificate would hold, at an offset from the
    // fixed instant.
    auto at = [&](long offset) {
        std::tm utc{};
        const std::time_t t = now + offset;
        gmtime_r(&t, &utc);
        CtiCertTime c;
        c.mPresent = true;
        c.mUtc = utc;
        return c;
    };
    // Parts of an hour are dropped: 6 days, 23 hours and 59 seconds give 6 and 23, and one second
    // less than an hour gives 0 and 0 without being expired. The instant of expiry itself already
    // counts as expired.
    struct Case {
        long offset;
        bool expired;
        long days, hours;
    } cases[] = {
        {6 * kDay + 23 * kHour + 59, false, 6, 23},
        {7 * kDay, false, 7, 0},
        {kHour - 1, false, 0, 0},
        {0, true, 0, 0},
        {-1, true, 0, 0},
    };
    for (const Case& c : cases) {
        const peercert::TimeLeft left = peercert::timeLeft(at(c.offset), now);
        EXPECT_TRUE(left.known) << c.offset;
        EXPECT_EQ(left.expired, c.expired) << c.offset;
        // Days and hours are compared only while time is left; for an expired certificate the test
        // leaves them open.
        if (!c.expired) {
            EXPECT_EQ(left.days, c.days) << c.offset;
            EXPECT_EQ(left.hours, c.hours) << c.offset;
        }
    }
    // A default-made time is not marked present, so nothing can be said about it; known has to be
    // looked at before the other fields.
    EXPECT_FALSE(peercert::timeLeft(CtiCertTime(), now).known);
    EXPECT_EQ(peercert::timeText(at(0)), "Jan 15 08:00:00 2027 GMT");
}

TEST(PeerCertificate, DottedAddressesConvertOctetByOctet)
{
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"10.1.2.3", 0x0302010A}, {"255.255.255.255", 0xFFFFFFFF}, {"0.0.0.0", 0},
        {"256.1.1.1", 0},         {"1.2.3", 0},                    {"1.2.3.4.5", 0},
        {"", 0},                  {"1..2.3", 0},                   {"-1.2.3.4", 0},
        {"a.2.3.4", 0x04030200},  {"99999999999999999999.1.1.1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(session::convertDottedIpAddr(c.text), c.value) << c.text;
    const uint32_t v = session::convertDottedIpAddr("10.1.2.3");
    // Looks at the value as it lies in memory: on a little-endian host the bytes stand in the
    // order of the written address.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&v);
    EXPECT_EQ(std::vector<unsigned>(bytes, bytes + 4), (std::vector<unsigned>{10, 1, 2, 3}));
}

TEST(PeerCertificate, FirstRevocationCheckFallsInTheSecondHalfOfTheDay)
{
    // The delay is 43200 seconds plus the argument modulo 43200, in milliseconds. So 43199 gives
    // 86399 seconds, the latest possible, and 43200 wraps round to the earliest again.
    EXPECT_EQ(session::firstRevocationCheckMs(0), 43200000);
    EXPECT_EQ(session::firstRevocationCheckMs(43199), 86399000);
    EXPECT_EQ(session::firstRevocationCheckMs(43200), 43200000);
    EXPECT_EQ(session::firstRevocationCheckMs(UINT_MAX), (43200 + UINT_MAX % 43200) * 1000L);
}

// ---------------------------------------------------------------- in the session

namespace {
using session_test::SessionTest;

// A session over TLS whose peer shows a certificate for "alice", with a probe in the place of the
// Directory process to record the revocation requests.
class SessionCertificate : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        directory = session_test::Probe::startAs("Directory");
        rt.drain();
        Spec s;
        s.subject = {{"CN", "alice"}};
        s.ocspUrls = {"http://127.0.0.1:8888/"};
        // Has to be set before a test creates its session, because the session parses the
        // certificate at its creation.
        peerCert = issue(s);
    }
    void TearDown() override
    {
        SessionTest::TearDown();
        // The probe is stopped after the base class has torn down, and rt is drained once more.
        // Both therefore need a runtime that outlives SessionTest::TearDown.
        directory->stopProcess();
        rt.drain();
    }
    void openTls()
    {
        createSession(session::kTlsPort);
        session()->setHeartbeatIntervals(kHeartbeatMax);
        // The session is put into its ready state directly, without a provider open or a login.
        session()->enterReady();
        rt.drain();
    }
    // A check request as the manager sends it, for a time offset from now.
    void askExpiry(long offsetSeconds)
    {
        CtiHandleExpiryCheckReq check;
        // Taken from the real clock, because the request carries only the expiry time and the
        // session compares it with its own idea of now.
        const std::time_t t = std::time(nullptr) + offsetSeconds;
        check.mX509peerCert_notAfter.mPresent = true;
        gmtime_r(&t, &check.mX509peerCert_notAfter.mUtc);
        check.mConnHandle.mConnectionPid = socket().processId();
        check.mConnHandle.mConnectionType = session::kConnectionTcp;
        sendSignal(check, kNormalPriority);
    }
    // The reason of the session's shutdown, as its clean-up tells the caches; -1 without one.
    int shutdownReason()
    {
        // The last request counts, so a test that runs several sessions has to clear the probe
        // between them. The cast rests on the filter by signal name.
        auto told = probe("CTIDbAccess").named("CtiHandlerShutdownRequest");
        return told.empty() ? -1 : static_cast<const CtiHandlerShutdownRequest&>(*told.back()).mShutdownReason;
    }
    size_t revocationChecks() { return directory->named("CtiOCSPRevocationCheckReq").size(); }

    session_test::Probe* directory = nullptr;
};
}  // namespace

TEST_F(SessionCertificate, TheSessionParsesItsPeerCertificateAtCreation)
{
    createSession(session::kTlsPort);
    EXPECT_EQ(session()->peerCertificate().subjectCn(), "alice");
    EXPECT_EQ(session()->peerCertificate().ocspUrl(), "http://127.0.0.1:8888/");
    EXPECT_EQ(session()->peerCertificate().issuerCn(), "Root CA");
}

// Minutes of margin around each threshold, so the real clock's move while
// the test runs changes no outcome.
TEST_F(SessionCertificate, ExpiryChecksRaiseTheirAlarmsAtTheThresholds)
{
    // The warning starts below seven days: 6 days and 23 hours raise it, 7 days and 1 hour do not.
    // Only an expired certificate closes the session, and it raises the closing alarm in place of
    // the warning.
    struct Case {
        long offset;
        const char* alarm;   // null: none
        bool closes;
    } cases[] = {
        {6 * kDay + 23 * kHour, "CtiProviderPeerCertExpireSoon", false},
        {kHour, "CtiProviderPeerCertExpireSoon", false},
        {7 * kDay + kHour, nullptr, false},
        {-kHour, "CtiProviderClosePeerCertExpired", true},
    };
    for (const Case& c : cases) {
        // All cases share one fixture, so the alarms of the previous round have to go before the
        // exact list is compared.
        alarms->raised.clear();
        openTls();
        askExpiry(c.offset);
        EXPECT_EQ(alarms->names(), c.alarm ? std::vector<std::string>{c.alarm} : std::vector<std::string>{})
            << c.offset;
        EXPECT_EQ(state() == CTIHandler::shutting_down(), c.closes) << c.offset;
        EXPECT_EQ(shutdownReason(), c.closes ? CtiShutdownReason_UnexpectedShutdown : -1) << c.offset;
        // Otherwise the shutdown request of this round would be read as the reason of the next
        // session, which may not close at all.
        probe("CTIDbAccess").received.clear();
        session()->stopProcess();
        rt.drain();
    }
}

// The timer's expiry delivered as the timer service delivers it.
TEST_F(SessionCertificate, ARevocationCheckCarriesTheCertificateAndAFailureCloses)
{
    openTls();
    session()->startFirstRevocationCheck();
    sendSignal(CtiOCSPRevocationCheckTimer());
    ASSERT_EQ(revocationChecks(), 1u);
    const auto& check = static_cast<const CtiOCSPRevocationCheckReq&>(*directory->named("CtiOCSPRevocationCheckReq")[0]);
    // The pointers are compared: the request has to carry the session's own certificate object,
    // not an equal copy.
    EXPECT_EQ(check.mThirdPartyCert.get(), peerCert.get());
    EXPECT_EQ(check.mOcsp_url, "http://127.0.0.1:8888/");
    EXPECT_EQ(check.mIssuerName, "Root CA");
    // Sending the request does not hold up the session; only a failed answer closes it.
    EXPECT_EQ(state(), CTIHandler::ready());

    CtiOCSPRevocationCheckRes failed;
    // The top bit is set, so the value is negative as an int32_t and needs the cast.
    failed.mResult = static_cast<int32_t>(0x8CCC0140);
    // Sent by the Directory probe to the session, so the answer comes from the process that was
    // asked.
    directory->output(failed, sessionPid, kNormalPriority);
    rt.drain();
    EXPECT_EQ(state(), CTIHandler::shutting_down());
    EXPECT_EQ(shutdownReason(), CtiShutdownReason_RevocationCheckFailed);
    // Unlike an expired certificate, a failed revocation check closes the session without an
    // alarm.
    EXPECT_TRUE(alarms->names().empty());
}
