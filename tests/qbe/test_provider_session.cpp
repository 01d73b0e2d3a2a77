// Provider session messages against frames packed by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "CtiInterface/CtiInterface_Provider.h"
#include "qbe/CQBEInterface.h"
#include "qbe/QbeSettings.h"
#include "tests/qbe/QbeHandFrames.h"

namespace {

// The default values describe a user name login at 16.0, the major version being in the upper 16
// bits. A test changes just the fields it is about, so a refusal can be put down to that change.
struct OpenFields {
    uint32_t version = 0x100000;
    // The last item sits at 148 and takes eight bytes, so the fixed part runs from 32 to 156,
    // which is 124 bytes.
    uint32_t fixed = 124;
    std::string provider = "prov";
    std::u16string login = u"alice";
    // Given apart from the login so that a test can state a count that disagrees with the text.
    // Six is one more than the five letters of "alice".
    uint32_t loginCount = 6;
    std::string password = "secret";
    std::vector<uint32_t> filter = {0xFFFFFFFF, 0, 0xFFFFFFFF, 1, 0xFFFFFFFF, 0xFFFFFFFF};
    std::string application = "app";
    std::string plugin = "plug";
    uint32_t lightWeight = 0xFFFFFFFF;
    std::string ticket;
    uint32_t authType = 0;
    uint32_t oldFetch = 0;
    std::string keyData = "KEY";
    std::string encrypted;
};

HandFrame openFrame(const OpenFields& o)
{
    HandFrame f(3, o.fixed, o.version);
    f.word(32, 4242);
    f.text(36, o.provider);
    // The parser takes neither the client version nor another checked field from this text; the
    // tests expect mClientVersion to equal the item at 36.
    f.text(44, "ignored");
    f.wide(52, o.login, o.loginCount);
    f.bytes(68, o.password);
    // Six words make the 24 bytes stated here. An empty filter writes no item, which the parser
    // refuses with 0x8CCC0057.
    if (!o.filter.empty()) f.words(76, o.filter, 24);
    f.text(88, o.application);
    f.word(96, 1);
    f.word(100, 2);
    f.word(104, 3);
    f.text(108, o.plugin);
    f.word(120, o.lightWeight);
    // The fields from 124 on belong to the longer form of the request and are written only when
    // the fixed part is stated long enough.
    if (o.fixed >= 104) {
        if (!o.ticket.empty()) f.text(124, o.ticket);
        f.word(132, o.authType);
        f.word(136, o.oldFetch);
        if (!o.keyData.empty()) f.bytes(140, o.keyData);
        if (!o.encrypted.empty()) f.bytes(148, o.encrypted);
    }
    return f;
}

// Parses in its constructor and keeps codec, area and result together. Members are initialised in
// the order they are declared, so result must stay last: its initialiser uses the other two. The
// frame is often a temporary that ends with the constructor, so checks read the area instead.
struct Parsed {
    CQBEInterface codec;
    QbeRequestArea area;
    uint32_t result;
    explicit Parsed(const HandFrame& f) : result(codec.Parse(f.data(), f.size(), area)) {}
    // Dereferences without a check, so call it only when the area holds an open request; as()
    // gives null for another type.
    const CCtiApiProviderOpenRequest& open() const { return *area.as<CCtiApiProviderOpenRequest>(); }
};

TEST(QbeProviderInit, ReadsTextsAndAdoptsTheClientVersion)
{
    HandFrame f(310, 36, 0x90000);
    f.word(32, 9);
    f.text(36, "provider");
    f.text(44, std::string(60, 'v'));
    f.text(52, "application");
    f.text(60, "plugin");
    Parsed p(f);
    ASSERT_EQ(p.result, 0u);
    const auto* r = p.area.as<CCtiApiProviderInitRequest>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mApiRequestID, 9u);
    EXPECT_STREQ(r->apiObjectName(), "ProviderInitRequest");
    EXPECT_STREQ(r->mProviderName.c_str(), "provider");
    // The 60 letters sent are cut to 50 and the request is still accepted.
    EXPECT_EQ(r->mQbeClientVersion.length(), 50u);
    EXPECT_STREQ(r->mApplicationName.c_str(), "application");
    EXPECT_STREQ(r->mPluginName.c_str(), "plugin");
    // The version comes from the frame's header and must reach the builder as well, since replies
    // are built for the same client.
    EXPECT_EQ(p.codec.clientProtocolVersion(), 0x90000u);
    EXPECT_EQ(p.codec.builder().clientProtocolVersion(), 0x90000u);
}

TEST(QbeProviderInit, AnItemOutsideKeepsTheDefaultsAndTheVersion)
{
    HandFrame f(310, 36, 0x90000);
    f.word(32, 9);
    f.text(36, "provider");
    // The variable part begins at 32 + 36 = 68, so an item at 40 points back into the fixed words.
    f.ref(52, 40, 4);   // inside the fixed part
    Parsed p(f);
    EXPECT_EQ(p.result, 0x8CCC0052u);
    const auto* r = p.area.as<CCtiApiProviderInitRequest>();
    ASSERT_NE(r, nullptr);
    // Even the id 9 is not kept here, unlike a refused open request, which does keep its id. The
    // version stays at 0x100000 rather than the frame's 0x90000.
    EXPECT_EQ(r->mApiRequestID, 0u);
    EXPECT_TRUE(r->mProviderName.isEmpty());
    EXPECT_EQ(p.codec.clientProtocolVersion(), 0x100000u);
}

TEST(QbeProviderOpen, UserNameLoginFillsEveryField)
{
    OpenFields o;
    o.ticket = "tkt";
    o.oldFetch = 0xFFFFFFFF;
    Parsed p(openFrame(o));
    ASSERT_EQ(p.result, 0u);
    const auto& r = p.open();
    EXPECT_EQ(r.mApiRequestID, 4242u);
    EXPECT_STREQ(r.mProviderName.c_str(), "prov");
    // Filled from the same item as the provider name, not from the "ignored" text at 44.
    EXPECT_STREQ(r.mClientVersion.c_str(), "prov");
    EXPECT_TRUE(r.mLoginId == L"alice");
    EXPECT_EQ(r.mPassword.length(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.mPassword.get()), 6), "secret");
    EXPECT_STREQ(r.mApplicationName.c_str(), "app");
    EXPECT_EQ(r.mWantServerHeartbeat, 1u);
    EXPECT_EQ(r.mCtiRequestTimer, 2u);
    EXPECT_EQ(r.mZQAssignedApplicationId, 3u);
    EXPECT_STREQ(r.mPluginName.c_str(), "plug");
    EXPECT_TRUE(r.mbLightWeightProviderOpen);
    EXPECT_TRUE(r.mbRequestOldDeviceLineFetch);
    // The frame does carry a ticket, but authentication type 0 is a password login, so the ticket
    // is dropped.
    EXPECT_TRUE(r.mSingleSignOnTicket.isEmpty());
    EXPECT_EQ(r.mAsymmetricEncryptedKeyData.length(), 3u);
    EXPECT_EQ(r.mAuthType, 0u);
    EXPECT_EQ(r.mApplicationPriority, 0u);
    const auto& fl = r.mProviderEventFilter;
    EXPECT_TRUE(fl.bDeviceRegistered);
    EXPECT_FALSE(fl.bDeviceUnRegistered);
    EXPECT_TRUE(fl.bDirectoryChangeNotify);
    EXPECT_FALSE(fl.bDeviceConfigurationChangedNotify);   // sent as 1
    EXPECT_TRUE(fl.bDeviceEMLoginStatusChangeNotify);
    EXPECT_TRUE(fl.bDeviceMultiMediaCapabilityChangedNotify);
    // Only six filter words were sent, so this seventh flag keeps its default, which is true.
    EXPECT_TRUE(fl.bAutoCallPickupEnabledNotify);
}

TEST(QbeProviderOpen, VersionDependentFields)
{
    // 11.0: no authentication type, always the old device-line fetch, no
    // login-status filter word.
    OpenFields old;
    old.version = 0xB0000;
    // The frame asks for type 2 and brings a ticket. At 11.0 both are ignored and the login counts
    // as a password login, so the password survives where type 2 would have dropped it. The key
    // data is not taken either.
    old.authType = 2;
    old.ticket = "tkt";
    Parsed p(openFrame(old));
    ASSERT_EQ(p.result, 0u);
    EXPECT_EQ(p.open().mAuthType, 0u);
    EXPECT_TRUE(p.open().mbRequestOldDeviceLineFetch);
    EXPECT_TRUE(p.open().mSingleSignOnTicket.isEmpty());
    EXPECT_EQ(p.open().mPassword.length(), 6u);
    EXPECT_EQ(p.open().mAsymmetricEncryptedKeyData.length(), 0u);
    EXPECT_FALSE(p.open().mProviderEventFilter.bDeviceEMLoginStatusChangeNotify);
    EXPECT_EQ(p.codec.clientProtocolVersion(), 0xB0000u);

    // Lightweight sent as 1 is false; the old-fetch word is read from 13.1.
    OpenFields o;
    // Flags are true only as 0xFFFFFFFF, so a 1 in either word reads as false.
    o.lightWeight = 1;
    o.oldFetch = 1;
    Parsed q(openFrame(o));
    ASSERT_EQ(q.result, 0u);
    EXPECT_FALSE(q.open().mbLightWeightProviderOpen);
    EXPECT_FALSE(q.open().mbRequestOldDeviceLineFetch);
}

TEST(QbeProviderOpen, SingleSignOnLoginsKeepTheTicketAndDropThePassword)
{
    OpenFields o;
    o.authType = 2;
    o.ticket = "cookie-ticket";
    // Sent with both types to show that type 2 ignores the encrypted data while type 3 keeps it,
    // along with the key data.
    o.encrypted = "ENC";
    Parsed p(openFrame(o));
    ASSERT_EQ(p.result, 0u);
    EXPECT_EQ(p.open().mAuthType, 2u);
    EXPECT_STREQ(p.open().mSingleSignOnTicket.c_str(), "cookie-ticket");
    EXPECT_EQ(p.open().mPassword.length(), 0u);
    EXPECT_EQ(p.open().mEncryptedSingleSignOnData.length(), 0u);

    o.authType = 3;
    Parsed q(openFrame(o));
    ASSERT_EQ(q.result, 0u);
    EXPECT_EQ(q.open().mEncryptedSingleSignOnData.length(), 3u);
    EXPECT_EQ(q.open().mAsymmetricEncryptedKeyData.length(), 3u);
    EXPECT_EQ(q.open().mPassword.length(), 0u);
}

// Most limits are tried on both sides. A login count of 129 gives 128 letters, while 130 is
// refused. A password of 128 bytes is refused at 14.0 but accepted at 15.0. A ticket is measured
// with its NUL: 8191 letters make 8192 and pass, 8192 make 8193 and fail, and at 13.0 the size is
// not checked.
TEST(QbeProviderOpen, RefusalsGiveTheirCodesAndLeaveTheDefaultRequest)
{
    struct Case {
        const char* what;
        void (*change)(OpenFields&);
        uint32_t expected;
    } cases[] = {
        {"login count 129", [](OpenFields& o) { o.login = std::u16string(140, u'x'); o.loginCount = 129; }, 0},
        {"login count 130", [](OpenFields& o) { o.loginCount = 130; }, 0x8CCC0054},
        {"password 128 at 14.0", [](OpenFields& o) { o.version = 0xE0000; o.password = std::string(128, 'p'); }, 0x8CCC0054},
        {"password 128 at 15.0", [](OpenFields& o) { o.version = 0xF0000; o.password = std::string(128, 'p'); }, 0},
        {"password 1024", [](OpenFields& o) { o.password = std::string(1024, 'p'); }, 0x8CCC0054},
        {"no filter", [](OpenFields& o) { o.filter.clear(); }, 0x8CCC0057},
        {"auth type 4", [](OpenFields& o) { o.authType = 4; }, 0x8CCC011A},
        {"ticket above token size", [](OpenFields& o) { o.authType = 1; o.ticket = std::string(8192, 't'); }, 0x8CCC0135},
        {"ticket at token size", [](OpenFields& o) { o.authType = 1; o.ticket = std::string(8191, 't'); }, 0},
        {"ticket size ignored at 13.0", [](OpenFields& o) { o.version = 0xD0000; o.authType = 1; o.ticket = std::string(9000, 't'); }, 0},
        {"key data 1025", [](OpenFields& o) { o.keyData = std::string(1025, 'k'); }, 0x8CCC001F},
        {"encrypted 12289", [](OpenFields& o) { o.authType = 3; o.ticket = "t"; o.encrypted = std::string(12289, 'e'); }, 0x8CCC001F},
    };
    for (const Case& c : cases) {
        // A new set of fields for each case keeps one case's change from leaking into the next.
        OpenFields o;
        c.change(o);
        Parsed p(openFrame(o));
        EXPECT_EQ(p.result, c.expected) << c.what;
        const auto* r = p.area.as<CCtiApiProviderOpenRequest>();
        ASSERT_NE(r, nullptr) << c.what;
        // The id is kept even on refusal, so the client can be told which request failed.
        EXPECT_EQ(r->mApiRequestID, 4242u) << c.what;
        if (c.expected == 0) {
            EXPECT_LE(r->mLoginId.length(), 128u);
        } else {
            EXPECT_TRUE(r->mProviderName.isEmpty()) << c.what;
            EXPECT_EQ(r->mPassword.length(), 0u) << c.what;
            // True is the default of this flag, so together with the empty name and password it
            // shows a request put back to its defaults, not one zeroed or half filled.
            EXPECT_TRUE(r->mProviderEventFilter.bAutoCallPickupEnabledNotify) << c.what;
        }
    }
}

// The bytes of an object, to look for what an earlier parse left.
bool holdsBytes(const CCtiApiProviderOpenRequest& r, const std::string& what)
{
    // Looks at the raw object, including bytes behind a terminator that c_str() would hide. It
    // sees only what is stored inside the object itself, and an empty search text would count as
    // found.
    const char* begin = reinterpret_cast<const char*>(&r);
    const char* end = begin + sizeof r;
    return std::search(begin, end, what.begin(), what.end()) != end;
}

TEST(QbeProviderOpen, ASecondParseInTheSameAreaKeepsNothingOfTheFirst)
{
    OpenFields first;
    first.authType = 3;
    first.provider = "first-provider-name";
    first.login = u"first-login";
    first.ticket = "first-ticket-secret";
    first.keyData = "first-key-secret";
    first.encrypted = "first-encrypted-secret";
    // The login in first is single sign-on, which drops the password, so a second starting frame
    // is needed to leave a password behind in the area.
    OpenFields firstPassword;
    firstPassword.password = "first-password-secret";

    struct Case {
        const char* what;
        void (*change)(OpenFields&);
        uint32_t expected;
    } cases[] = {
        {"user name login", [](OpenFields& o) { o.password = "pw"; o.keyData.clear(); }, 0},
        {"single sign-on login", [](OpenFields& o) { o.authType = 1; o.ticket = "t"; }, 0},
        {"refused", [](OpenFields& o) { o.authType = 4; }, 0x8CCC011A},
    };
    // Beginnings of the first frame's values, none of which occur in the second frame. The login
    // is missing because it is stored as wide characters, which a byte search for narrow text
    // would not match; the memcmp of mLoginId covers it.
    const std::string secrets[] = {"first-password", "first-ticket", "first-key", "first-encrypted", "first-provider"};
    for (const Case& c : cases) {
        for (const OpenFields* before : {&first, &firstPassword}) {
            CQBEInterface codec;
            QbeRequestArea area;
            HandFrame one = openFrame(*before);
            ASSERT_EQ(codec.Parse(one.data(), one.size(), area), 0u) << c.what;
            // Kept to prove below that the second parse reused the same storage; at another
            // address, finding no leftovers would prove nothing.
            const void* firstObject = area.object();

            OpenFields o;
            c.change(o);
            HandFrame two = openFrame(o);
            EXPECT_EQ(codec.Parse(two.data(), two.size(), area), c.expected) << c.what;
            // The same frame parsed into a new area is the reference for what the reused area
            // should hold.
            Parsed fresh(two);
            const auto* r = area.as<CCtiApiProviderOpenRequest>();
            ASSERT_NE(r, nullptr) << c.what;
            EXPECT_EQ(area.object(), firstObject) << c.what;
            EXPECT_TRUE(*r == fresh.open()) << c.what;
            for (const std::string& s : secrets) EXPECT_FALSE(holdsBytes(*r, s)) << c.what << ": " << s;
            // Byte for byte what a new area holds after the same frame.
            EXPECT_EQ(std::memcmp(r->mPassword.mData, fresh.open().mPassword.mData, sizeof r->mPassword.mData), 0);
            EXPECT_EQ(std::memcmp(r->mSingleSignOnTicket.mData, fresh.open().mSingleSignOnTicket.mData,
                                  sizeof r->mSingleSignOnTicket.mData),
                      0);
            EXPECT_EQ(std::memcmp(r->mProviderName.mData, fresh.open().mProviderName.mData, sizeof r->mProviderName.mData), 0);
            EXPECT_EQ(std::memcmp(r->mLoginId.mData, fresh.open().mLoginId.mData, sizeof r->mLoginId.mData), 0);
        }
    }
}

// After each emplace, references to the earlier object name storage that has been reused, so open
// must not be read once close has been made.
TEST(QbeRequestArea, EachEmplaceGivesANewObjectInTheSameStorage)
{
    QbeRequestArea area;
    auto& open = area.emplace<CCtiApiProviderOpenRequest>();
    open.mPassword.set(reinterpret_cast<const unsigned char*>("pw"), 2);
    open.mApiRequestID = 7;
    auto& again = area.emplace<CCtiApiProviderOpenRequest>();
    EXPECT_EQ(&again, &open);
    EXPECT_TRUE(again == CCtiApiProviderOpenRequest());
    EXPECT_EQ(area.objectId(), CtiApiObjectID_ProviderOpenRequest);

    auto& close = area.emplace<CCtiApiProviderCloseRequest>();
    close.mApiRequestID = 9;
    EXPECT_EQ(area.objectId(), CtiApiObjectID_ProviderCloseRequest);
    EXPECT_EQ(area.as<CCtiApiProviderOpenRequest>(), nullptr);
    // Switching types and back must also give default values: neither the password set at the
    // start nor the id 9 may reappear.
    EXPECT_TRUE(area.emplace<CCtiApiProviderOpenRequest>() == CCtiApiProviderOpenRequest());
    EXPECT_TRUE(area.emplace<CCtiApiProviderCloseRequest>() == CCtiApiProviderCloseRequest());
}

TEST(QbeProviderOpen, ItemsOutsideTheVariablePartAreRefused)
{
    for (uint32_t refOff : {36u, 52u, 68u, 76u, 88u, 108u, 124u, 140u}) {
        OpenFields o;
        // Type 3 makes the parser read the ticket and key data as well, so a bad item at 124 or
        // 140 is noticed.
        o.authType = 3;
        o.ticket = "t";
        o.encrypted = "e";
        HandFrame f = openFrame(o);
        // The item starts two bytes before the end and claims three, so it runs over by one byte:
        // in a frame of 400 bytes it would cover 398 to 401.
        f.ref(refOff, static_cast<uint32_t>(f.size()) - 2, 3);
        Parsed p(f);
        EXPECT_EQ(p.result, 0x8CCC0052u) << refOff;
    }
}

TEST(QbeProviderOpen, OversizedFixedPartKeepsDefaultsWithThePluginName)
{
    OpenFields o;
    // One word more than the 124 bytes the request may have.
    o.fixed = 128;
    Parsed p(openFrame(o));
    EXPECT_EQ(p.result, 0x8CCC0055u);
    // The refusal still leaves the plugin name and the request id in the request, while the
    // provider name, which comes earlier in the frame, stays at its default.
    EXPECT_STREQ(p.open().mPluginName.c_str(), "plug");
    EXPECT_TRUE(p.open().mProviderName.isEmpty());
    EXPECT_EQ(p.open().mApiRequestID, 4242u);
}

TEST(QbeProviderOpen, AreaSmallerThanTheRequestIsRefusedUntouched)
{
    CQBEInterface codec;
    // The size has to be checked before the object is made in the area; the null object below
    // shows that nothing was constructed.
    QbeRequestArea small(1024);
    HandFrame f = openFrame(OpenFields{});
    EXPECT_EQ(codec.Parse(f.data(), f.size(), small), 0x8CCC0056u);
    EXPECT_EQ(small.object(), nullptr);
}

TEST(QbeProviderOpen, ClientsOlderThanFiveAreParsedAndRefused)
{
    OpenFields o;
    // This is 4.0. The open request is filled in although the result is a refusal, so the caller
    // can still see who tried to connect.
    o.version = 0x40000;
    Parsed p(openFrame(o));
    EXPECT_EQ(p.result, 0x8CCC0053u);
    EXPECT_STREQ(p.open().mProviderName.c_str(), "prov");
    EXPECT_EQ(p.open().mAuthType, 0u);
    // Any other request from such a client is refused unread.
    HandFrame close(9, 4, 0x40000);
    // A new area, because the one in p already holds the open request and could not show that the
    // close was left unread.
    QbeRequestArea area;
    EXPECT_EQ(p.codec.Parse(close.data(), close.size(), area), 0x8CCC0053u);
    EXPECT_EQ(area.object(), nullptr);
}

TEST(QbeProviderOpen, ConfiguredTokenSizeIsHonoured)
{
    struct Small : QbeSettings {
        uint32_t getCtiSSOTokenSize() const override { return 10; }
    } small;
    QbeSettingsStore::set(&small);
    OpenFields o;
    o.authType = 1;
    o.ticket = std::string(10, 't');   // size 11 with its NUL
    Parsed p(openFrame(o));
    // The store holds a pointer to a local object, so it has to be cleared before the test ends.
    // The parse has already run in the constructor above, with the limit of 10 in force.
    QbeSettingsStore::set(nullptr);
    EXPECT_EQ(p.result, 0x8CCC0135u);
}

TEST(QbeProviderClose, ParsesTheRequestId)
{
    HandFrame f(9, 4);
    f.word(32, 77);
    Parsed p(f);
    ASSERT_EQ(p.result, 0u);
    const auto* r = p.area.as<CCtiApiProviderCloseRequest>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mApiRequestID, 77u);
    EXPECT_EQ(r->mApiObjectType, CtiApiObjectType_Request);
    EXPECT_STREQ(r->apiObjectName(), "ProviderCloseRequest");
}

TEST(QbeProviderSession, AVersionSetAtOpenHoldsForTheSession)
{
    OpenFields o;
    o.version = 0x90000;
    Parsed p(openFrame(o));
    ASSERT_EQ(p.result, 0u);
    // The close frame states 16.0 in its header, but the 9.0 taken from the open stays in force
    // for both parser and builder.
    HandFrame close(9, 4, 0x100000);
    QbeRequestArea area;
    ASSERT_EQ(p.codec.Parse(close.data(), close.size(), area), 0u);
    EXPECT_EQ(p.codec.parser().clientProtocolVersion(), 0x90000u);
    EXPECT_EQ(p.codec.builder().clientProtocolVersion(), 0x90000u);
}

TEST(QbeProviderSession, FailureResponseToAFailedParseCarriesTheFramesRequestId)
{
    OpenFields o;
    o.loginCount = 999;
    HandFrame f = openFrame(o);
    CQBEInterface codec;
    QbeRequestArea area;
    uint32_t result = codec.Parse(f.data(), f.size(), area);
    ASSERT_EQ(result, 0x8CCC0054u);
    CCtiInterfaceMsgBuffer out;
    // The id is taken from the raw frame, so a reply can be built without a parsed request.
    ASSERT_EQ(codec.BuildFailureResponse(&out, f.data(), f.size(), result, "bad login"), 0u);
    EXPECT_EQ(wordAt(out, 16), 0u);
    EXPECT_EQ(wordAt(out, 24), 16u);
    EXPECT_EQ(wordAt(out, 32), 4242u);
    EXPECT_EQ(wordAt(out, 36), 0x8CCC0054u);
    EXPECT_EQ(wordAt(out, 40), 48u);
    EXPECT_EQ(textAt(out, 40), std::string("bad login", 10));
    // The fixed part of 16 bytes ends at 48, where the text starts; nine letters and the NUL make
    // 10 bytes, so 48 + 10 = 58.
    EXPECT_EQ(out.mMsgSize, 58u);
    // A heartbeat frame holds no request id.
    HandFrame hb(120, 4);
    // With a stated size of 32 the frame ends just before the word where an id would be, so the
    // reply carries 0.
    ASSERT_EQ(codec.BuildFailureResponse(&out, hb.data(), 32, 0x8CCC0055), 0u);
    EXPECT_EQ(wordAt(out, 32), 0u);
}

}  // namespace
