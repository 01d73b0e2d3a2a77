// The library's shared helpers: escaping for filters and names, text
// conversion, its exceptions and the credential set.

#include "auth/Credentials.h"
#include "auth/authException.h"
#include "tests/auth/AuthTestSupport.h"

namespace {

// The program's root, trace and alarms exist before the first test.
class ProgramEnvironment : public ::testing::Environment {
public:
    void SetUp() override { authtest::program(); }
};
// Registration happens in the constant's initialiser, so it is done while the statics are set up,
// before main. GoogleTest then owns the environment and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ProgramEnvironment);

TEST(Escaping, FilterSpecialsBecomeHexPairsAndLongValuesAreRefused)
{
    authtest::program();
    // Each special character becomes a backslash and its code in two lower-case hex digits: an
    // opening bracket is 0x28, so it comes out as \28.
    const std::pair<std::string, std::string> cases[] = {
        {"plain.user", "plain.user"},
        {"a(b)*c\\d", "a\\28b\\29\\2ac\\5cd"},
        {"*", "\\2a"},
        {")(uid=*", "\\29\\28uid=\\2a"},
    };
    for (const auto& [in, expected] : cases) {
        std::string out;
        EXPECT_EQ(authenticationUtils::escapeLDAPSpecialCharsForFilter(in, out), 1);
        EXPECT_EQ(out, expected);
    }
    // The preset text shows whether a refused call touches its output. 1024 characters are still
    // accepted; 1025 give -1 and must leave "kept" in place.
    std::string out = "kept";
    EXPECT_EQ(authenticationUtils::escapeLDAPSpecialCharsForFilter(std::string(1024, 'a'), out), 1);
    out = "kept";
    EXPECT_EQ(authenticationUtils::escapeLDAPSpecialCharsForFilter(std::string(1025, 'a'), out), -1);
    EXPECT_EQ(out, "kept");
}

TEST(Escaping, NameSpecialsDependOnTheirPosition)
{
    // A # is escaped only in first place and a blank only at either end, while a comma or
    // semicolon needs no such place. A lone blank is first and last at once and still gets a
    // single backslash.
    const std::pair<std::string, std::string> cases[] = {
        {"#a#", "\\#a#"}, {" a ", "\\ a\\ "}, {"a,b", "a\\,b"}, {"a b", "a b"},
        {"", ""},         {"#", "\\#"},       {" ", "\\ "},     {"x;", "x\\;"},
    };
    for (const auto& [in, expected] : cases) {
        std::string out;
        EXPECT_EQ(authenticationUtils::escapeLDAPSpecialChars(in, out), 1);
        EXPECT_EQ(out, expected) << "[" << in << "]";
    }
    std::string out;
    EXPECT_EQ(authenticationUtils::escapeLDAPSpecialChars(std::string(1025, 'a'), out), -1);
}

TEST(TextConversion, TrimAndLatinToUtf8)
{
    char text[] = "  a\t";
    authenticationUtils::strtrim(text);
    EXPECT_STREQ(text, "a");
    char blanks[] = " \t ";
    authenticationUtils::strtrim(blanks);
    EXPECT_STREQ(blanks, "");
    // The conversion works in the caller's buffer and can lengthen the text: 0xE9 becomes the two
    // bytes 0xC3 0xA9, so two characters grow to three plus the terminator. The array needs that
    // spare room.
    char latin[8] = "\xE9x";
    authenticationUtils::convertLatinToUTF8(latin);
    EXPECT_STREQ(latin, "\xC3\xA9x");
    // Both helpers must simply return on a null pointer; there is no result to compare.
    authenticationUtils::convertLatinToUTF8(nullptr);
    authenticationUtils::strtrim(nullptr);
}

TEST(Exceptions, CodesAndMessagesFollowTheType)
{
    const struct {
        int type;
        int major;
        const char* message;
    } cases[] = {
        {IMSexceptionCodes::AUTHENTICATION, 501, "imsAuthenticationExceptions[code]"},
        {IMSexceptionCodes::AUTHORIZATION, 1001, "imsAuthorizationExceptions[code]"},
        {IMSexceptionCodes::AUDITING, 1501, "imsAuditingExceptions[code]"},
        {IMSexceptionCodes::APPLICATION, 5001, "imsApplicationExceptions[code]"},
        {IMSexceptionCodes::IMS_GENERAL_EXCEPTION, 1, "imsExceptions[code]"},
        {9, 1, "imsExceptions[code]"},
    };
    for (const auto& c : cases) {
        IMSexception e(1, static_cast<IMSexceptionCodes::Type>(c.type));
        EXPECT_EQ(e.majorExceptionCode_, c.major);
        EXPECT_STREQ(e.majorExceptionMsg_, c.message);
    }
    // The 2000 characters are cut to exactly kMaxMessage, and the code is kept with its sign.
    authException long_(-5005, std::string(2000, 'm').c_str());
    EXPECT_EQ(std::string(long_.getErrorMessage()).size(), authException::kMaxMessage);
    EXPECT_EQ(long_.getErrorCode(), -5005);
}

TEST(CredentialSet, LookupIsExactAndTheFirstSlotWins)
{
    // The set takes four entries, and a repeated name uses one up too: "extra" is refused as the
    // fifth, while "pin", added after both passwords, is still found.
    Credentials set;
    ASSERT_TRUE(set.add("userid", "u1", 2));
    ASSERT_TRUE(set.add("password", "p1", 2));
    ASSERT_TRUE(set.add("password", "p2", 2));
    ASSERT_TRUE(set.add("pin", "1234", 4));
    EXPECT_FALSE(set.add("extra", "x", 1));
    EXPECT_STREQ(set.getCredential("password"), "p1");
    EXPECT_EQ(set.getCredentialLength("pin"), 4);
    EXPECT_EQ(set.getCredentialLength("PIN"), 0);
    try {
        set.getCredential("Password");
        ADD_FAILURE() << "no exception";
    } catch (const IMSexception& e) {
        EXPECT_EQ(e.majorExceptionCode_, 501);
    }
}

}  // namespace

// The library's normal steps are written at the detailed level alone; its
// faults are written whenever the trace is on.
TEST(TraceLevels, StepsAtTheDetailedLevelFaultsAtEveryLevel)
{
    struct LevelTrace : authtest::RecordingTrace {
        bool detailed = false;
        bool willTrace(SDI_SystemBitType mask) override
        {
            // The & binds before the conditional, so only the second branch loses the detailed
            // bit. A mask carrying no other level bit then gives 0 and its text is not written.
            const SDI_SystemBitType levels = detailed ? SDI_LEVEL_ALL : SDI_LEVEL_ALL & ~SDI_LEVEL_DETAILED;
            return (systemMaskPart(mask) & levels) != 0;
        }
    };
    struct Case {
        bool detailed;
        std::vector<std::string> written;
    };
    const Case cases[] = {
        {false, {"fault 2"}},
        {true, {"step 1", "fault 2"}},
    };
    // Kept so that each round can put it back before deleting its own trace; otherwise the
    // singleton would be left pointing at a deleted object.
    SDIBase* const installed = SDIGOFSingleton<SDIBase>::instance();
    for (const Case& c : cases) {
        auto* trace = new LevelTrace();
        trace->setEnabled(true);
        trace->detailed = c.detailed;
        SDIGOFSingleton<SDIBase>::install(SDI_CIID_APP, trace);
        authenticationUtils::traceStep("step %d", 1);
        authenticationUtils::trace("fault %d", 2);
        EXPECT_EQ(trace->take(), c.written) << "detailed " << c.detailed;
        SDIGOFSingleton<SDIBase>::install(SDI_CIID_APP, installed);
        delete trace;
    }
}
