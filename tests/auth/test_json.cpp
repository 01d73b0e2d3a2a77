// The JSON library: what the parser accepts and builds, the node
// operations, and the printer's text, bounds and links.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "auth/json/cJSON.h"
#include "support/runtime/SdlTestRuntime.h"

namespace {

// Owns a parsed or built tree and deletes it at the end of the scope, also when an ASSERT returns
// early. Copying is disabled because two owners would delete the same nodes twice. The root may be
// null, which is what a failed parse leaves.
struct Tree {
    cJSON* root = nullptr;
    explicit Tree(cJSON* r) : root(r) {}
    ~Tree() { cJSON_Delete(&root); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
};

// Takes the buffer size from the library's own bound, so each use also tests that the bound is
// large enough. A result of 0 can only mean failure, since the shortest JSON text has one
// character.
std::string compact(const cJSON* item)
{
    std::vector<char> buffer(static_cast<size_t>(cJSON_Encode_Length(item)));
    const int32_t n = cJSON_Encode(item, buffer.data(), static_cast<int32_t>(buffer.size()));
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : "<print failed>";
}

// The indented counterpart of compact(). The bound must come from the Print pair, because
// indentation makes the text longer than the encoded form.
std::string formatted(const cJSON* item)
{
    std::vector<char> buffer(static_cast<size_t>(cJSON_Print_Length(item)));
    const int32_t n = cJSON_Print(item, buffer.data(), static_cast<int32_t>(buffer.size()));
    return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : "<print failed>";
}

// Puts depth brackets on each side of the inner text: nested(2, "1") gives "[[1]]".
std::string nested(int depth, const std::string& inner = "")
{
    return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

// One input with its parser flags and the compact print expected. An empty print stands for a
// failed parse, which cannot be confused with a success, because no value prints as nothing.
struct ParseCase {
    const char* what;
    std::string text;
    // As -1 is taken, the negative length case in the table uses -5.
    int32_t length;       // -1: the text's own length
    int allowDuplicates;
    int caseFlag;
    std::string printed;  // compact print of the result; empty: the parse fails
};

TEST(JsonParser, EdgeCasesParseOrFailAsTheTableSays)
{
    // Strings are compared in printed form, where a byte above 0x7F becomes an escape of its own.
    // U+00E9 is stored as the UTF-8 bytes C3 and A9 and so prints as two escapes, not as the one
    // it was read from. A replaced duplicate keeps the place of the first member: a, b, a gives a
    // with the value 2, then b. With the case flag the later spelling of the name wins as well.
    const ParseCase cases[] = {
        {"spaces around separators", "[ 1 , 2 ]", -1, 0, 0, "[1,2]"},
        {"empty object", "{}", -1, 0, 0, "{}"},
        {"empty object with a blank", "{ }", -1, 0, 0, "{}"},
        {"empty array", "[]", -1, 0, 0, "[]"},
        {"comma after the last member", "{\"a\":1,}", -1, 0, 0, ""},
        {"comma after the last element", "[1,]", -1, 0, 0, ""},
        {"duplicates kept", "{\"a\":1,\"a\":2}", -1, 1, 0, "{\"a\":1,\"a\":2}"},
        {"duplicates replaced in place", "{\"a\":1,\"b\":0,\"a\":2}", -1, 0, 0, "{\"a\":2,\"b\":0}"},
        {"duplicates by case", "{\"A\":1,\"a\":2}", -1, 0, 1, "{\"a\":2}"},
        {"names differing by case without the flag", "{\"A\":1,\"a\":2}", -1, 0, 0, "{\"A\":1,\"a\":2}"},
        {"two-byte escape", "\"\\u00e9\"", -1, 0, 0, "\"\\u00C3\\u00A9\""},
        {"surrogate pair", "\"\\ud83d\\ude00\"", -1, 0, 0, "\"\\u00F0\\u009F\\u0098\\u0080\""},
        {"escaped zero", "\"\\u0000\"", -1, 0, 0, ""},
        {"lone low surrogate", "\"\\udc00\"", -1, 0, 0, ""},
        {"lone high surrogate", "\"\\ud83d\"", -1, 0, 0, ""},
        {"high surrogate before a plain escape", "\"\\ud83d\\u0041\"", -1, 0, 0, ""},
        {"bad hex digit", "\"\\u12g4\"", -1, 0, 0, ""},
        {"unknown escape", "\"\\q\"", -1, 0, 0, "\"q\""},
        {"escapes", "\"\\b\\f\\n\\r\\t\\/\\\\\\\"\"", -1, 0, 0, "\"\\b\\f\\n\\r\\t/\\\\\\\"\""},
        {"raw newline kept", "\"a\nb\"", -1, 0, 0, "\"a\\nb\""},
        {"string not closed", "\"abc", -1, 0, 0, ""},
        {"backslash at the end", "\"abc\\", -1, 0, 0, ""},
        {"escaped quote does not close", "\"a\\\"", -1, 0, 0, ""},
        {"hexadecimal number", "0x1F", -1, 0, 0, ""},
        {"negative hexadecimal number", "-0x1F", -1, 0, 0, ""},
        {"leading zero", "01", -1, 0, 0, "1"},
        {"minus alone", "-", -1, 0, 0, ""},
        {"minus infinity", "-inf", -1, 0, 0, ""},
        {"exponent", "[1e2,-2.5E-1]", -1, 0, 0, "[100,-0.25]"},
        {"literals", "[true,false,null]", -1, 0, 0, "[true,false,null]"},
        {"literal cut by the length", "nul", 3, 0, 0, ""},
        {"null followed by a letter", "nullx", -1, 0, 0, ""},
        {"null followed by a letter in an array", "[nullx]", -1, 0, 0, ""},
        {"unknown word", "nope", -1, 0, 0, ""},
        {"trailing whitespace", "{\"a\":1} \n\t ", -1, 0, 0, "{\"a\":1}"},
        {"second value after the first", "1 2", -1, 0, 0, ""},
        {"trailing bytes", "{}x", -1, 0, 0, ""},
        {"object cut right after a member", "{\"a\":1}", 6, 0, 0, ""},
        {"array cut right after an element", "[1,2]", 4, 0, 0, ""},
        {"object cut after the colon", "{\"a\":", -1, 0, 0, ""},
        {"member without a colon", "{\"a\" 1}", -1, 0, 0, ""},
        {"member name not a string", "{a:1}", -1, 0, 0, ""},
        {"length shorter than the text", "[1,2]xyz", 5, 0, 0, "[1,2]"},
        {"only whitespace", "   ", -1, 0, 0, ""},
        {"nesting at the bound", nested(kCJSONMaxDepth), -1, 0, 0, nested(kCJSONMaxDepth)},
        {"nesting one past the bound", nested(kCJSONMaxDepth + 1), -1, 0, 0, ""},
        {"zero length", "1", 0, 0, 0, ""},
        {"negative length", "1", -5, 0, 0, ""},
    };
    for (const ParseCase& c : cases) {
        const int32_t length = c.length == -1 ? static_cast<int32_t>(c.text.size()) : c.length;
        // The length decides where the input ends, not the terminator: "[1,2]xyz" with length 5
        // parses, and "[1,2]" with length 4 does not.
        Tree t(cJSON_Decode(c.text.c_str(), length, c.allowDuplicates, c.caseFlag));
        const std::string& expected = c.printed;
        if (expected.empty()) {
            EXPECT_EQ(t.root, nullptr) << c.what;
        } else {
            // A failed parse gets a text of its own, so the message shows it and compact() is not
            // called on null.
            EXPECT_EQ(t.root ? compact(t.root) : "<parse failed>", expected) << c.what;
        }
    }
}

// Checks the forms a number node offers: the text as read, the double, the integer and the print.
// The integer drops the fraction towards zero, so -1.9 gives -1, and stops at the int32 limits, so
// 1e10 gives 2147483647. The print has up to 20 significant digits, which is why 1.9 comes out as
// 1.8999999999999999112.
TEST(JsonParser, NumbersKeepTheirInputTextDoubleAndTruncatedInteger)
{
    struct Case {
        const char* text;
        double d;
        int32_t i;
        const char* printed;
    };
    const Case cases[] = {
        {"1.9", 1.9, 1, "1.8999999999999999112"},
        {"-1.9", -1.9, -1, "-1.8999999999999999112"},
        {"0.1", 0.1, 0, "0.10000000000000000555"},
        {"01", 1, 1, "1"},
        {"1e10", 1e10, 2147483647, "10000000000"},
        {"-1e10", -1e10, -2147483647 - 1, "-10000000000"},
    };
    for (const Case& c : cases) {
        Tree t(cJSON_Decode(c.text, static_cast<int32_t>(std::strlen(c.text)), 0, 0));
        ASSERT_NE(t.root, nullptr) << c.text;
        EXPECT_EQ(cJSON_GetType(t.root), CJSON_Number);
        EXPECT_DOUBLE_EQ(cJSON_GetDouble(t.root), c.d) << c.text;
        EXPECT_EQ(cJSON_GetInt(t.root), c.i) << c.text;
        int32_t n = 0;
        // The text is kept as it was written: "01" stays "01" here although it prints as "1".
        EXPECT_STREQ(cJSON_GetIntString(t.root, &n), c.text);
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.text)));
        EXPECT_EQ(compact(t.root), c.printed) << c.text;
    }
}

// Lengths count bytes after decoding, not characters. The name is k, two bytes for U+00E9 and y,
// which makes 4; the value is a, A and a surrogate pair joined to four bytes, which makes 6.
TEST(JsonParser, DecodedStringsKeepTheirBytesAndLength)
{
    const char text[] = "{\"k\\u00e9y\":\"a\\u0041\\ud83d\\ude00\"}";
    // sizeof counts the terminating zero of the array, which is not part of the JSON text.
    Tree t(cJSON_Decode(text, sizeof text - 1, 0, 0));
    ASSERT_NE(t.root, nullptr);
    cJSON* member = cJSON_GetHeadChild(t.root);
    int32_t nameN = 0, valueN = 0;
    EXPECT_EQ(std::string(cJSON_GetName(member, &nameN)), "k\xC3\xA9y");
    EXPECT_EQ(nameN, 4);
    EXPECT_EQ(std::string(cJSON_GetString(member, &valueN)), "aA\xF0\x9F\x98\x80");
    EXPECT_EQ(valueN, 6);
    // Ignoring case matters for K and Y only; the two bytes between them are the same in both
    // spellings.
    EXPECT_EQ(cJSON_GetObjectItem(t.root, "K\xC3\xA9Y", 4, 1), member);
    EXPECT_EQ(cJSON_GetObjectItem(t.root, "K\xC3\xA9Y", 4, 0), nullptr);
}

TEST(JsonNodes, LinksParentsAndRootsStayConsistent)
{
    const char text[] = "{\"a\":{\"b\":[1,2,3]},\"c\":true}";
    Tree t(cJSON_Decode(text, sizeof text - 1, 0, 0));
    ASSERT_NE(t.root, nullptr);
    cJSON* a = cJSON_GetObjectItem(t.root, "a", 1, 0);
    cJSON* b = cJSON_GetObjectItem(a, "b", 1, 0);
    EXPECT_EQ(cJSON_GetRoot(b), t.root);
    // The root has no root above it and gives null, not itself, so a caller has to test for that.
    EXPECT_EQ(cJSON_GetRoot(t.root), nullptr);
    EXPECT_TRUE(cJSON_IsRoot(t.root));
    EXPECT_FALSE(cJSON_IsRoot(a));
    EXPECT_EQ(cJSON_GetArraySize(b), 3);
    EXPECT_EQ(cJSON_GetObjectSize(t.root), 2);
    EXPECT_EQ(cJSON_GetInt(cJSON_GetArrayItem(b, 2)), 3);
    EXPECT_EQ(cJSON_GetArrayItem(b, 3), nullptr);

    // The removed node belongs to the caller until it is linked again, which the replace below
    // does. From then on the tree releases it.
    cJSON* two = cJSON_RemoveItemFromArray(b, 1);
    ASSERT_NE(two, nullptr);
    EXPECT_FALSE(cJSON_HasParent(two));
    // A next link left behind would let a later delete or print run on into the old array.
    EXPECT_EQ(cJSON_GetNextItem(two), nullptr);
    EXPECT_EQ(compact(b), "[1,3]");
    EXPECT_EQ(cJSON_ReplaceItemInArray(b, 0, two), 1);
    EXPECT_EQ(compact(t.root), "{\"a\":{\"b\":[2,3]},\"c\":true}");
    // A node still linked is refused, so no chain is shared between two containers.
    EXPECT_EQ(cJSON_ReplaceItemInArray(b, 1, cJSON_GetHeadChild(b)), 0);
    EXPECT_EQ(cJSON_DeleteItemFromObject(t.root, "a", 1, 0), 1);
    EXPECT_EQ(compact(t.root), "{\"c\":true}");
    // The member is already gone, so the second delete reports 0 and leaves the tree alone.
    EXPECT_EQ(cJSON_DeleteItemFromObject(t.root, "a", 1, 0), 0);
}

TEST(JsonNodes, BuildingCopyingAndComparing)
{
    Tree t(cJSON_CreateObject());
    // The value is three bytes, x, a quote and y; the backslash exists only in the source text and
    // in the print.
    EXPECT_EQ(cJSON_AddStringToObject(t.root, "s", 1, "x\"y", 3), 1);
    EXPECT_EQ(cJSON_AddNumberToObject(t.root, "n", 1, 2.5), 1);
    // Any nonzero number counts as true, and the 7 itself is not kept.
    EXPECT_EQ(cJSON_AddBoolToObject(t.root, "b", 1, 7), 1);
    EXPECT_EQ(cJSON_AddNullToObject(t.root, "z", 1), 1);
    // A member without a name is refused, and the print below shows that nothing was added.
    EXPECT_EQ(cJSON_AddTrueToObject(t.root, "", 0), 0);
    EXPECT_EQ(cJSON_AddItemToObject(t.root, "i", 1, cJSON_CreateInt(7)), 1);
    cJSON* array = cJSON_CreateArray();
    EXPECT_EQ(cJSON_AddItemToArray(array, cJSON_CreateFalse()), 1);
    // An array inside itself would make printing and deleting run without end.
    EXPECT_EQ(cJSON_AddItemToArray(array, array), 0);
    // Until this line the array has no owner; from here on it is released with the tree.
    EXPECT_EQ(cJSON_AddItemToObject(t.root, "a", 1, array), 1);
    EXPECT_EQ(compact(t.root), "{\"s\":\"x\\\"y\",\"n\":2.5,\"b\":true,\"z\":null,\"i\":7,\"a\":[false]}");

    Tree copy(cJSON_Copy(t.root));
    ASSERT_NE(copy.root, nullptr);
    EXPECT_EQ(compact(copy.root), compact(t.root));
    EXPECT_TRUE(cJSON_Equal(t.root, copy.root, 0));
    // Changes the copy alone. The comparison that follows would still be true if both trees shared
    // their nodes.
    cJSON_ReplaceItemInObject(copy.root, "n", 1, cJSON_CreateDouble(3), 0);
    EXPECT_FALSE(cJSON_Equal(t.root, copy.root, 0));
    EXPECT_EQ(compact(copy.root), "{\"s\":\"x\\\"y\",\"n\":3,\"b\":true,\"z\":null,\"i\":7,\"a\":[false]}");
    // Null with length 0 counts as an empty string, equal to one made from "".
    Tree empty(cJSON_CreateString(nullptr, 0));
    Tree other(cJSON_CreateString("", 0));
    EXPECT_TRUE(cJSON_Equal(empty.root, other.root, 0));
    EXPECT_EQ(compact(empty.root), "\"\"");
}

TEST(JsonNodes, DeleteReleasesTheFollowingSiblingsToo)
{
    // Under the leak checker: a chain of three released from its first node.
    cJSON* first = cJSON_CreateTrue();
    cJSON* array = cJSON_CreateArray();
    cJSON_AddItemToArray(array, first);
    cJSON_AddItemToArray(array, cJSON_CreateString("x", 1));
    cJSON_AddItemToArray(array, cJSON_CreateInt(1));
    // Cuts the array off from its elements by hand but leaves the links between the elements
    // alone. Without this both deletes would reach the same three nodes and release them twice.
    array->head = array->tail = nullptr;
    array->N = 0;
    // Starts at the first node and has to follow the next links to the other two, as nothing else
    // points to them any more.
    cJSON_Delete(&first);
    EXPECT_EQ(first, nullptr);
    cJSON_Delete(&array);
}

TEST(JsonPrinter, FormattedAndCompactForms)
{
    const char text[] = "{\"a\":\"b\",\"c\":[1,true]}";
    Tree t(cJSON_Decode(text, sizeof text - 1, 0, 0));
    ASSERT_NE(t.root, nullptr);
    // Four blanks for each level, a blank after the colon, and no newline after the closing brace.
    EXPECT_EQ(formatted(t.root), "{\n    \"a\": \"b\",\n    \"c\": [\n        1,\n        true\n    ]\n}");
    EXPECT_EQ(compact(t.root), "{\"a\":\"b\",\"c\":[1,true]}");
    // A single literal has nothing to indent, so both forms must be the bare word.
    for (const char* word : {"true", "false", "null"}) {
        Tree w(cJSON_Decode(word, static_cast<int32_t>(std::strlen(word)), 0, 0));
        EXPECT_EQ(formatted(w.root), word);
        EXPECT_EQ(compact(w.root), word);
    }
}

TEST(JsonPrinter, EscapesEveryByteAsTheTableSays)
{
    // The length of 9 is given for the first part, q to the carriage return. The string ends in
    // bytes that need different treatment: control characters, a slash, 0x7F and a two-byte UTF-8
    // character.
    const std::string raw = std::string("q\"b\\\b\t\n\f\r", 9) + std::string(1, '\x01') + "\x1f/\x7f\xc3\xa9";
    Tree t(cJSON_CreateString(raw.data(), static_cast<int32_t>(raw.size())));
    // Bytes with a short escape use it, other control characters and bytes above 0x7F take the
    // four-digit form with capital letters, and the slash and 0x7F pass unchanged.
    EXPECT_EQ(compact(t.root), "\"q\\\"b\\\\\\b\\t\\n\\f\\r\\u0001\\u001F/\x7f\\u00C3\\u00A9\"");
}

// The length functions may give more than needed but not less, while the print functions must work
// in a buffer that fits exactly. "[1]" for example needs 4 bytes with its terminator and returns
// 3, and a buffer of 3 bytes gives 0.
TEST(JsonPrinter, ABufferOneByteShortFailsAndTheBoundsAreNeverTooSmall)
{
    // Mixes escapes that grow in print, empty containers, deep nesting and a long decimal, each of
    // which a bound could count too low.
    const char text[] = "{\"x\":[\"\\u0001\\u00e9\",{\"y\":[[[]]],\"z\":{}}],\"n\":-0.1,\"e\":\"\"}";
    Tree t(cJSON_Decode(text, sizeof text - 1, 0, 0));
    ASSERT_NE(t.root, nullptr);
    for (bool pretty : {true, false}) {
        const std::string whole = pretty ? formatted(t.root) : compact(t.root);
        ASSERT_NE(whole, "<print failed>");
        const auto need = static_cast<int32_t>(whole.size() + 1);
        EXPECT_GE(pretty ? cJSON_Print_Length(t.root) : cJSON_Encode_Length(t.root), need);
        std::vector<char> exact(static_cast<size_t>(need)), shorter(static_cast<size_t>(need - 1));
        auto print = pretty ? cJSON_Print : cJSON_Encode;
        EXPECT_EQ(print(t.root, exact.data(), need), need - 1);
        EXPECT_EQ(print(t.root, shorter.data(), need - 1), 0);
    }
    EXPECT_EQ(cJSON_Print(nullptr, nullptr, 0), 0);
    EXPECT_EQ(cJSON_Print_Length(nullptr), 0);
}

TEST(JsonPrinter, ReferenceMembersBecomeLinksOnlyInTheHtmlRendering)
{
    const char text[] = "{\"fkdevice_x\":\"123\",\"ikline\":\"7\",\"name\":\"n\",\"fk\":\"1\",\"tkempty\":\"\",\"fknum\":5}";
    // The table name is the member name without its first two letters and without what follows an
    // underscore: fkdevice_x gives device and ikline gives line. There is no link when no table
    // name is left, as with fk, when the value is empty, or when it is not a string.
    EXPECT_EQ(cJSON_JsonToHtml(text, sizeof text - 1, "/page"),
              "{\"fkdevice_x\":\"<a href=\\\"/page?table&name=device&pkid=123\\\">fkdevice_x</a>\","
              "\"ikline\":\"<a href=\\\"/page?table&name=line&pkid=7\\\">ikline</a>\","
              "\"name\":\"n\",\"fk\":\"1\",\"tkempty\":\"\",\"fknum\":5}");
    Tree t(cJSON_Decode(text, sizeof text - 1, 0, 0));
    // The ordinary print of the same members stays as it was read.
    EXPECT_EQ(compact(t.root), text);
    // Input that does not parse gives an empty result, not a part of one.
    EXPECT_EQ(cJSON_JsonToHtml("{", 1, "/page"), "");
    // Without a page to point to there is nothing to link, so the text comes back unchanged.
    EXPECT_EQ(cJSON_JsonToHtml(text, sizeof text - 1, ""), text);
}

TEST(JsonPrinter, ALongLinkIsCutAndStillFitsItsBound)
{
    // Long enough to pass the limit on its own. The part of the link before the value has 35
    // characters, so 988 of the 2000 digits remain and the closing part of the tag is lost.
    const std::string value(2000, '9');
    const std::string text = "{\"fkdevice\":\"" + value + "\"}";
    const std::string html = cJSON_JsonToHtml(text.c_str(), static_cast<int32_t>(text.size()), "/p");
    ASSERT_FALSE(html.empty());
    // The link is cut to 1,023 characters, each quote in it escaped.
    const std::string link = "<a href=\"/p?table&name=device&pkid=" + value;
    const std::string cut = link.substr(0, 1023);
    std::string escaped;
    // Escaping comes after the cut, so it does not count towards the limit: the one quote left in
    // the link makes the result 1,024 characters long.
    for (char ch : cut) escaped += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    EXPECT_EQ(html, "{\"fkdevice\":\"" + escaped + "\"}");
}

}  // namespace

namespace {

// Counting hooks that can refuse the n-th block.
struct HookCounts {
    // failAt counts blocks from 0. The default of -1 matches no block, so nothing is refused.
    int allocations = 0, releases = 0, failAt = -1;
};
// Global because the hooks are plain functions with no argument through which a test could pass
// its own counters.
HookCounts gCounts;

void* countingMalloc(size_t size, const char* function, int line)
{
    // The comparison uses the count before the increase, and a refused block is counted too. With
    // failAt 2 the third request fails, allocations is 3 and two blocks were handed out.
    if (gCounts.allocations++ == gCounts.failAt)
        return nullptr;
    return cJSON_mymalloc(size, function, line);
}

void countingFree(void* block, const char* function, int line)
{
    // Releasing null gives no block back, so counting it would upset the balance with the
    // allocations.
    if (block)
        ++gCounts.releases;
    cJSON_myfree(block, function, line);
}

// The first parse, with nothing refused, finds out how many blocks the text needs. The loop then
// parses it once for each of these blocks with that one refused, so each allocation in the parser
// is seen to fail once.
TEST(JsonHooks, EveryBlockGoesBackThroughTheHooksAlsoWhenAnAllocationFails)
{
    const cJSON_Hooks hooks{countingMalloc, countingFree};
    cJSON_InitHooks(&hooks);
    const char text[] = "{\"a\":[1,\"x\",{\"b\":null}],\"c\":\"\\u00e9\"}";
    // Reset directly before the parse, so that only its own blocks are counted.
    gCounts = HookCounts();
    cJSON* whole = cJSON_Decode(text, sizeof text - 1, 0, 0);
    ASSERT_NE(whole, nullptr);
    cJSON_Delete(&whole);
    const int needed = gCounts.allocations;
    EXPECT_EQ(gCounts.releases, needed);
    for (int n = 0; n < needed; ++n) {
        gCounts = HookCounts();
        gCounts.failAt = n;
        cJSON* partial = cJSON_Decode(text, sizeof text - 1, 0, 0);
        EXPECT_EQ(partial, nullptr) << "block " << n;
        cJSON_Delete(&partial);
        // One less than the requests, because the refused block was counted but never handed out.
        // A smaller number of releases would be a leak.
        EXPECT_EQ(gCounts.releases, gCounts.allocations - 1) << "block " << n;
    }
    // The hooks hold for the whole process, so the counting ones must not stay in place for later
    // tests.
    cJSON_InitHooks(nullptr);
}

}  // namespace

// A failed parse is reported through the trace, at the error level of the
// server's category, in a bounded line that holds none of the input's
// bytes (a token's text may be a secret); nothing reaches standard output,
// and with the trace off nothing is formatted or written at all.
TEST(JsonReports, AFailedParseIsTracedBoundedWithoutTheInputAndNeverPrinted)
{
    // Declared before the runtime that gets its address, so it is destroyed after it.
    RecordingLog log;
    plexor::test::InstalledRuntime installed;
    installed.use(&SdlRuntimeServices::systemLog, &log);
    traceEverySignal();
    const std::string secret = "s3cr3tT0KEN";
    // The report is the name of the parser function expected in the trace line, which shows where
    // the parse stopped.
    struct Case {
        const char* what;
        std::string text;
        int32_t length;   // -1: the whole text
        const char* report;
    };
    const Case cases[] = {
        {"no value starts here", secret, -1, "cJSON_parse_literals"},
        {"too short for a literal", secret, 3, "cJSON_parse_literals"},
        {"member without a colon", "{\"" + secret + "\" " + secret + "}", -1, "cJSON_mandatory_char"},
        {"string not closed", "\"" + secret, -1, "cJSON_parse_string"},
        {"text after the value", "{} " + secret, -1, "cJSON_Decode"},
        {"a long bad value", "{\"a\":" + std::string(100000, 'x') + secret + "}", -1, "cJSON_parse_literals"},
    };
    // The second round repeats the same failures with the trace off and must leave no line at all.
    for (bool traceOn : {true, false}) {
        sdlRuntime().trace().on = traceOn;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (traceOn ? "" : ", the trace off"));
            // The log collects over all cases, so the lines already there are skipped and only
            // those of this parse are looked at.
            const size_t before = log.lines().size();
            // Capturing starts here and ends with GetCapturedStdout(), so only output made during
            // the parse can fail the check.
            testing::internal::CaptureStdout();
            const int32_t length = c.length == -1 ? static_cast<int32_t>(c.text.size()) : c.length;
            Tree t(cJSON_Decode(c.text.c_str(), length, 0, 0));
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            EXPECT_EQ(t.root, nullptr);
            const std::vector<std::string> all = log.lines();
            const std::vector<std::string> lines(all.begin() + static_cast<long>(before), all.end());
            bool named = false;
            for (const std::string& l : lines) {
                // The first three characters are enough to catch a line that quotes just the start
                // of the input. They are also the whole input of the case with length 3.
                EXPECT_EQ(l.find(secret.substr(0, 3)), std::string::npos) << l;
                // Looks for the filler of the long case. The message is cut to 200 characters,
                // since a line that fails here could hold the whole input of over 100,000.
                EXPECT_EQ(l.find("xxxx"), std::string::npos) << l.substr(0, 200);
                EXPECT_LT(l.size(), 512u);
                named = named || l.find(std::string(c.report) + "() Line: ") != std::string::npos;
            }
            // With the trace on, one of the new lines has to name the function; with it off, none
            // may.
            EXPECT_EQ(named, traceOn);
            if (!traceOn) { EXPECT_TRUE(lines.empty()); }
        }
    }
    // The loop ends with the trace switched off, so the tracing is set up again as at the start.
    traceEverySignal();
}
