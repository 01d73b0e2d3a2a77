// Records bound to JSON text: the token-validation answers decoded from
// real bodies, members of unexpected kinds, missing and null members, the
// element tree, the trace lines and the encode direction.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auth/json/IMSJsonParser_Validate.h"

namespace {

std::vector<std::string> scopes(const IMSJsonParser_Validate_API_ResponseCfg& r)
{
    std::vector<std::string> v;
    for (const CJSONString& s : r.scope.elems) v.push_back(s.m);
    return v;
}

TEST(TokenRecords, ASuccessBodyInAnyOrderDecodesEveryMember)
{
    IMSJsonParser_Validate_API_ResponseCfg r;
    r.parseBuffer(r.mParser,
                  "{\"client_id\":\"jtapi\",\"user_id\":\"alice\",\"expires_in\":3599,"
                  "\"token_type\":\"Bearer\",\"scope\":[\"ucm:cti\",\"ucm:admin\"],\"other\":{\"x\":1}}",
                  "");
    EXPECT_EQ(r.user_id.m, "alice");
    EXPECT_EQ(r.token_type.m, "Bearer");
    EXPECT_EQ(r.client_id.m, "jtapi");
    EXPECT_EQ(r.expires_in.m, 3599);
    EXPECT_EQ(scopes(r), (std::vector<std::string>{"ucm:cti", "ucm:admin"}));
    for (const CJSONBaseCfg* m : std::vector<const CJSONBaseCfg*>{&r.user_id, &r.token_type, &r.client_id,
                                                                   &r.expires_in, &r.scope, &r})
        EXPECT_FALSE(m->mIsNull);
}

struct BodyCase {
    const char* what;
    const char* body;
    std::string userId;
    bool userNull;
    int32_t expiresIn;
    bool expiresNull;
    std::vector<std::string> scope;
    bool scopeNull;
};

TEST(TokenRecords, MembersMissingNullOrOfAnotherKind)
{
    const BodyCase cases[] = {
        {"not JSON", "<html>denied</html>", "", true, 0, true, {}, true},
        {"array at the top", "[{\"user_id\":\"a\"}]", "", true, 0, true, {}, true},
        {"null user and missing client", "{\"user_id\":null,\"expires_in\":1,\"scope\":[]}", "", true, 1, false, {},
         false},
        {"fraction", "{\"user_id\":\"u\",\"expires_in\":3599.9}", "u", false, 3599, false, {}, true},
        {"hexadecimal text", "{\"user_id\":\"u\",\"expires_in\":\"0x10\"}", "u", false, 16, false, {}, true},
        {"octal text", "{\"expires_in\":\"010\"}", "", true, 8, false, {}, true},
        {"exponent", "{\"expires_in\":3.6e3}", "", true, 3, false, {}, true},
        {"not a number", "{\"expires_in\":\"abc\"}", "", true, 0, false, {}, true},
        {"number as user", "{\"user_id\":3600}", "3600", false, 0, true, {}, true},
        {"object as user", "{\"user_id\":{\"a\":1}}", "", false, 0, true, {}, true},
        {"named literal as user", "{\"user_id\":true}", "true", false, 0, true, {}, true},
        {"scope as one string", "{\"scope\":\"a b\"}", "", true, 0, true, {}, false},
        {"scope with null and literal", "{\"scope\":[\"a\",null,true,5]}", "", true, 0, true, {"a", "", "", "5"},
         false},
        {"scope null", "{\"scope\":null}", "", true, 0, true, {}, true},
        {"repeated user: the later wins", "{\"user_id\":\"first\",\"user_id\":\"second\"}", "second", false, 0,
         true, {}, true},
        {"names match exactly", "{\"User_Id\":\"x\"}", "", true, 0, true, {}, true},
        {"body cut after a member", "{\"user_id\":\"alice\"", "", true, 0, true, {}, true},
    };
    for (const BodyCase& c : cases) {
        IMSJsonParser_Validate_API_ResponseCfg r;
        r.parseBuffer(r.mParser, c.body, "");
        EXPECT_EQ(r.user_id.m, c.userId) << c.what;
        EXPECT_EQ(r.user_id.mIsNull, c.userNull) << c.what;
        EXPECT_EQ(r.expires_in.m, c.expiresIn) << c.what;
        EXPECT_EQ(r.expires_in.mIsNull, c.expiresNull) << c.what;
        EXPECT_EQ(scopes(r), c.scope) << c.what;
        EXPECT_EQ(r.scope.mIsNull, c.scopeNull) << c.what;
    }
}

TEST(TokenRecords, ScopeEntriesKeepTheirOwnNullFlag)
{
    IMSJsonParser_Validate_API_ResponseCfg r;
    r.parseBuffer(r.mParser, "{\"scope\":[\"a\",null]}", "");
    ASSERT_EQ(r.scope.elems.size(), 2u);
    EXPECT_FALSE(r.scope.elems.front().mIsNull);
    EXPECT_TRUE(r.scope.elems.back().mIsNull);
}

TEST(TokenRecords, AnErrorBodyGivesItsDescription)
{
    const std::pair<const char*, std::string> cases[] = {
        {"{\"error\":\"invalid_token\",\"error_description\":\"Invalid access token \"}", "Invalid access token "},
        {"{\"error\":\"invalid_request\",\"error_description\":\"Missing access token\"}", "Missing access token"},
        {"{\"error\":\"invalid_request\"}", ""},
    };
    for (const auto& [body, description] : cases) {
        IMSJsonParser_Validate_API_Error_ResponseCfg r;
        r.parseBuffer(r.mParser, body, "");
        EXPECT_EQ(r.error_description.m, description) << body;
        EXPECT_EQ(r.error_description.mIsNull, description.empty()) << body;
        EXPECT_FALSE(r.error.m.empty());
    }
}

TEST(TokenRecords, ANamedElementDecodesFromThatTopLevelMember)
{
    IMSJsonParser_Validate_API_Error_ResponseCfg r;
    r.parseBuffer(r.mParser, "{\"inner\":{\"error\":\"e\"}}", "inner");
    EXPECT_EQ(r.error.m, "e");
    EXPECT_FALSE(r.mIsNull);
    IMSJsonParser_Validate_API_Error_ResponseCfg missing;
    missing.parseBuffer(missing.mParser, "{\"inner\":{\"error\":\"e\"}}", "outer");
    EXPECT_TRUE(missing.mIsNull);
    EXPECT_TRUE(missing.error.m.empty());
}

TEST(JsonBinding, TheElementTreeKeepsShapeNamesAndValues)
{
    CJSONTraceBuffer trace;
    CJSONParser parser(trace);
    ASSERT_TRUE(parser.tokenize("{\"a\":[\"x\",1.50,true],\"b\":{\"c\":null}}", "test", 0, 0));
    const CJSONElement& root = parser.m_Parent;
    EXPECT_EQ(root.m_Type, CJSONTagType_ObjectTag);
    ASSERT_EQ(root.m_Children.size(), 2u);
    const CJSONElement& a = *root.m_Children[0];
    EXPECT_EQ(a.m_Name, "a");
    EXPECT_EQ(a.m_Parent, &root);
    ASSERT_EQ(a.m_Children.size(), 3u);
    EXPECT_EQ(a.m_Children[0]->m_Value, "x");
    EXPECT_EQ(a.m_Children[1]->m_Value, "1.50");
    EXPECT_EQ(a.m_Children[1]->m_Type, CJSONTagType_NumberTag);
    EXPECT_EQ(a.m_Children[2]->m_Value, "");
    EXPECT_EQ(a.m_Children[2]->m_Type, CJSONTagType_TrueTag);
    const CJSONElement& c = *root.m_Children[1]->m_Children[0];
    EXPECT_EQ(c.m_Name, "c");
    EXPECT_EQ(c.m_Value, "null");
    EXPECT_FALSE(parser.tokenize("{", "test", 0, 0));
    EXPECT_EQ(parser.m_Parent.m_Type, CJSONTagType_UnknownTag);
    EXPECT_TRUE(parser.m_Parent.m_Children.empty());
}

TEST(JsonBinding, TraceLinesAreIndentedByNestingAndCutWhenLong)
{
    CJSONTraceBuffer trace;
    {
        CJSONTrace outer(trace, "outer");
        CJSONTrace inner(trace, "inner");
        inner.appTrace("text");
        inner.appTracef("%s", std::string(5000, 'x').c_str());
    }
    ASSERT_EQ(trace.mTrace.size(), 6u);
    EXPECT_EQ(trace.mTrace[0], "---> outer");
    EXPECT_EQ(trace.mTrace[1], "-------> inner");
    EXPECT_EQ(trace.mTrace[2], "            text");
    EXPECT_EQ(trace.mTrace[3], std::string(12, ' ') + std::string(CJSONTrace::kMaxFormatted, 'x'));
    EXPECT_EQ(trace.mTrace[4], "<------- inner");
    EXPECT_EQ(trace.mTrace[5], "<--- outer");
    EXPECT_EQ(trace.mLevel, 0);
}

TEST(JsonBinding, EncodeBuildsTheMembersInTheirOrder)
{
    IMSJsonParser_Validate_API_ResponseCfg r;
    r.parseBuffer(r.mParser, "{\"user_id\":\"alice\",\"expires_in\":60,\"scope\":[\"s\"]}", "");
    CJSONElement out;
    CJSONTraceBuffer trace;
    EXPECT_EQ(r.encode(&out, trace), 0);
    ASSERT_EQ(out.m_Children.size(), 5u);
    const char* names[] = {"scope", "token_type", "expires_in", "user_id", "client_id"};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(out.m_Children[i]->m_Name, names[i]);
    EXPECT_EQ(out.m_Children[0]->m_Type, CJSONTagType_ArrayTag);
    ASSERT_EQ(out.m_Children[0]->m_Children.size(), 1u);
    EXPECT_EQ(out.m_Children[0]->m_Children[0]->m_Value, "s");
    EXPECT_EQ(out.m_Children[2]->m_Type, CJSONTagType_NumberTag);
    EXPECT_EQ(out.m_Children[2]->m_Value, "60");
    EXPECT_EQ(out.m_Children[3]->m_Value, "alice");
    // A null member becomes a null child of its element.
    const CJSONElement& token = *out.m_Children[1];
    ASSERT_EQ(token.m_Children.size(), 1u);
    EXPECT_EQ(token.m_Children[0]->m_Type, CJSONTagType_NullTag);
    EXPECT_EQ(token.m_Children[0]->m_Value, "null");
}

}  // namespace
