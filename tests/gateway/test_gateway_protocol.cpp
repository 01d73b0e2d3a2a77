// The gateway's request reader, member setting and its own bounds, without
// a server: each case a message and the refusal or the request it reads as.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CtiInterface/CtiApiObjects.h"
#include "tools/gateway/Conversation.h"
#include "tools/gateway/GatewayOptions.h"
#include "tools/gateway/ObjectJson.h"
#include "tools/gateway/Protocol.h"
#include "tools/gateway/Schema.h"

using namespace gateway;
using nlohmann::json;

namespace {

// One message and what reading it must give. An empty error puts the row on the success path,
// where mentions is not looked at; a refused row needs a real word in mentions, since searching
// for an empty text would match whatever the refusal says.
struct ReadCase {
    const char* text;
    const char* error;      // the refusal's name; "" when it reads
    const char* mentions;   // a word the refusal's text holds
};

// The rows follow a message inwards: JSON at all, an object, an id, an op, then the op's members.
// A refused row keeps the rest of its message valid, so the refusal can only come from the one
// fault. The first dial row gives line as the number 1001 and is refused, where "1001" as text is
// accepted. The last four rows have to read.
const ReadCase kReads[] = {
    {.text = "not json", .error = "GW_NOT_JSON", .mentions = "not JSON"},
    {.text = "[1,2]", .error = "GW_NOT_AN_OBJECT", .mentions = "object"},
    {.text = R"({"op":"lines.list"})", .error = "GW_BAD_ID", .mentions = "no id"},
    {.text = R"({"id":{"a":1},"op":"lines.list"})", .error = "GW_BAD_ID", .mentions = "id"},
    {.text = R"({"id":1})", .error = "GW_NO_OP", .mentions = "no op"},
    {.text = R"({"id":1,"op":7})", .error = "GW_NO_OP", .mentions = "op"},
    {.text = R"({"id":1,"op":"line.fly"})", .error = "GW_UNKNOWN_OP", .mentions = "line.fly"},
    {.text = R"({"id":1,"op":"line.dial","line":1001,"to":"1002"})", .error = "GW_BAD_MEMBER", .mentions = "line"},
    {.text = R"({"id":1,"op":"line.dial","line":"1001"})", .error = "GW_MISSING_MEMBER", .mentions = "to"},
    {.text = R"({"id":1,"op":"line.dial","line":"1001","to":"10x2"})", .error = "GW_BAD_MEMBER", .mentions = "digits"},
    {.text = R"({"id":1,"op":"line.dial","line":"1001","to":"1002","speed":3})", .error = "GW_BAD_MEMBER",
     .mentions = "speed"},
    {.text = R"({"id":1,"op":"call.hold","line":"1001","call":"1:x"})", .error = "GW_BAD_MEMBER", .mentions = "call"},
    {.text = R"({"id":1,"op":"call.hold","line":"1001","call":[1]})", .error = "GW_BAD_MEMBER", .mentions = "call"},
    {.text = R"({"id":1,"op":"ProviderOpenRequest"})", .error = "GW_SESSION_REQUEST", .mentions = "ProviderOpenRequest"},
    {.text = R"({"id":1,"op":"ProviderCloseRequest"})", .error = "GW_SESSION_REQUEST", .mentions = "ProviderCloseRequest"},
    {.text = R"({"id":1,"op":"ProviderTimerChangeRequest"})", .error = "GW_SESSION_REQUEST", .mentions = "re-configures"},
    {.text = R"({"id":1,"op":"LineOpenResponse"})", .error = "GW_UNKNOWN_OP", .mentions = "not a request"},
    {.text = R"({"id":1,"op":"LineCallHoldRequest","mBogus":1})", .error = "GW_BAD_MEMBER", .mentions = "mBogus"},
    {.text = R"({"id":1,"op":"LineOpenRequest","mLineName":5})", .error = "GW_BAD_MEMBER", .mentions = "mLineName"},
    {.text = R"({"id":1,"op":"LineOpenRequest","mAutoAcceptStatus":-1})", .error = "GW_BAD_MEMBER",
     .mentions = "integer"},
    {.text = R"({"id":1,"op":"LineOpenRequest","mApiRequestID":5})", .error = "GW_BAD_MEMBER", .mentions = "mApiRequestID"},
    {.text = R"({"id":"a","op":"login","user":"ctiapp","password":"x"})", .error = "", .mentions = ""},
    {.text = R"({"id":2,"op":"call.dtmf","line":"SEP1:1001","call":[1,2],"digits":"12*#"})", .error = "",
     .mentions = ""},
    {.text = R"({"id":3,"op":"LineOpenRequest","mDeviceName":"SEP000000001001","mLineName":"1001"})", .error = "",
     .mentions = ""},
    {.text = R"({"id":4,"op":"LineCallHoldRequest","line":"1001","call":"1:16777217"})", .error = "", .mentions = ""},
};

// Runs the table through readRequest without a conversation or login, so only the reading of the
// text is under test.
TEST(GatewayRequests, EachMessageReadsOrIsRefusedNamingWhatIsWrong)
{
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.text);
        const ReadOutcome out = readRequest(c.text);
        // Looks at the first character: "" starts with its terminator, so the row expects a
        // request. The continue keeps such a row away from the checks on the error.
        if (!*c.error) {
            EXPECT_TRUE(out.request.has_value()) << out.error.text;
            continue;
        }
        // An ASSERT here ends the whole test, rows still to come included, while the EXPECTs below
        // let the loop go on. A message that wrongly reads has no error worth comparing.
        ASSERT_FALSE(out.request.has_value());
        EXPECT_EQ(out.error.name, c.error);
        EXPECT_NE(out.error.text.find(c.mentions), std::string::npos) << out.error.text;
        // A refusal carries a nonzero code beside its name, so a caller that looks only at the
        // number can still tell it from success.
        EXPECT_NE(out.error.code, 0u);
    }
}

// An op named after a wire class yields a filled object of that class in request->wire. The second
// half shows that the id survives a refusal, so the sender can match the answer to its message.
TEST(GatewayRequests, AWireRequestCarriesItsMembersAndTheErrorKeepsTheId)
{
    // The two raw literals are joined by the compiler into one message; the split falls after a
    // comma and adds nothing to the text.
    const ReadOutcome out = readRequest(R"({"id":9,"op":"LineOpenRequest","mDeviceName":"SEP1","mLineName":"1001",)"
                                        R"("mAutoAcceptStatus":1})");
    // Both the request and its wire pointer must be there before the next line dereferences them.
    ASSERT_TRUE(out.request && out.request->wire) << out.error.text;
    // The cast is unchecked and rests on the op: LineOpenRequest in the text has to give a
    // CCtiApiLineOpenRequest. Changing the op above means changing this type with it.
    const auto& open = static_cast<const CCtiApiLineOpenRequest&>(*out.request->wire);
    EXPECT_STREQ(open.mDeviceName.c_str(), "SEP1");
    EXPECT_STREQ(open.mLineName.c_str(), "1001");
    EXPECT_EQ(open.mAutoAcceptStatus, 1u);
    // The id is good and only the op is unknown, so the outcome must hold both the error and the
    // id "seven", still as text and not as a number.
    const ReadOutcome bad = readRequest(R"({"id":"seven","op":"nothing"})");
    EXPECT_EQ(bad.id, "seven");
    // Parsed back rather than compared as text, so the order and spacing of the members in the
    // answer do not matter.
    const json answer = json::parse(errorText(bad.id, bad.error));
    EXPECT_EQ(answer["id"], "seven");
    EXPECT_EQ(answer["error"]["name"], "GW_UNKNOWN_OP");
}

TEST(GatewayRequests, TooLongTextsAndMessagesAreRefused)
{
    // 300 characters, over the bound on this member. The raw literal below stops just after the
    // opening quote of the value, and the "\"}" closes both the value and the object.
    const std::string longName(300, 'A');
    const ReadOutcome text = readRequest(R"({"id":1,"op":"LineOpenRequest","mLineName":")" + longName + "\"}");
    ASSERT_FALSE(text.request);
    EXPECT_NE(text.error.text.find("at most"), std::string::npos) << text.error.text;
    // The second argument lowers the size bound to 1000. The 2000 blanks are not JSON either, so
    // getting GW_MESSAGE_TOO_LARGE rather than GW_NOT_JSON shows that the size is checked before
    // the text is parsed.
    const ReadOutcome big = readRequest(std::string(2000, ' '), 1000);
    EXPECT_EQ(big.error.name, "GW_MESSAGE_TOO_LARGE");
}

// A handle is two unsigned 32-bit numbers, written either as the text "a:b" or as the array [a,b].
// Both halves must be present, and a third one is refused.
TEST(GatewayRequests, HandlesReadInBothForms)
{
    struct Case {
        json value;
        bool reads;
        uint32_t first, second;
    };
    // 4294967295 is the largest value that fits and reads; 4294967296 is one more and must be
    // refused, where a careless conversion would wrap it to 0. The -1 tests the same rule at the
    // lower end, and the bare 7 is neither of the two forms.
    const Case cases[] = {
        {"1:16777217", true, 1, 16777217}, {json::array({4, 5}), true, 4, 5}, {"4294967295:0", true, 4294967295u, 0},
        {"4294967296:0", false, 0, 0},     {":1", false, 0, 0},                {"1:", false, 0, 0},
        {"1:2:3", false, 0, 0},            {json::array({1, -1}), false, 0, 0}, {7, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        uint32_t a = 0, b = 0;
        EXPECT_EQ(readHandle(c.value, a, b), c.reads);
        // The two outputs are compared only after a successful read; what a refusal leaves in them
        // is not part of what is tested.
        if (c.reads) {
            EXPECT_EQ(a, c.first);
            EXPECT_EQ(b, c.second);
        }
    }
}

// A byte that is not part of a valid sequence becomes U+FFFD, the bytes EF BF BD, one replacement
// for each such byte. Valid text comes back byte for byte.
TEST(GatewayRequests, InvalidUtf8IsReplacedBeforeItLeaves)
{
    EXPECT_EQ(validUtf8("plain é"), "plain é");
    // The literal is split because a hex escape takes in as many hex digits as follow: "\xffb"
    // would be read as one escape with the b inside it.
    EXPECT_EQ(validUtf8(std::string("a\xff" "b")), "a\xEF\xBF\xBD" "b");
    // C0 80 is an overlong spelling of U+0000, which UTF-8 forbids; two bad bytes give two
    // replacements.
    EXPECT_EQ(validUtf8(std::string("\xC0\x80")), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // ED A0 80 would decode to the surrogate U+D800, which has no place in UTF-8, so all three
    // bytes are replaced although their bit pattern looks like a sequence.
    EXPECT_EQ(validUtf8(std::string("\xED\xA0\x80")), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    // Cut short at the end, past U+10FFFF, and a whole four-byte sequence.
    EXPECT_EQ(validUtf8(std::string("a\xE2\x82")), "a\xEF\xBF\xBD\xEF\xBF\xBD");
    // These bytes would decode to U+110000, the first value past the end of Unicode; F4 8F BF BF
    // is the last sequence allowed.
    EXPECT_EQ(validUtf8(std::string("\xF4\x90\x80\x80")), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(validUtf8(std::string("\xF0\x9F\x98\x80 ok")), "\xF0\x9F\x98\x80 ok");
    // Long runs of ASCII around the bytes, before, across and at the end of
    // eight-byte words.
    const std::string ascii = "0123456789abcdef";
    // The position decides what a row tests. With the 16 characters of ascii in front, the bad
    // byte is the first of the third word; after "1234567", C3 is byte 7 and A9 byte 8, so a valid
    // pair straddles two words; after 15 digits, the bad byte is the last of the second word.
    const struct {
        std::string in, out;
    } kAround[] = {
        {ascii + "\xff" + "1234567", ascii + "\xEF\xBF\xBD" + "1234567"},
        {"1234567" + std::string("\xC3\xA9") + ascii, "1234567" + std::string("\xC3\xA9") + ascii},
        {ascii + "\xE2\x82", ascii + "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"123456789012345" + std::string("\x80"), "123456789012345" + std::string("\xEF\xBF\xBD")},
        {ascii + "\xF0\x9F\x98\x80" + ascii + "\xC0" + ascii, ascii + "\xF0\x9F\x98\x80" + ascii + "\xEF\xBF\xBD" + ascii},
    };
    for (const auto& c : kAround) EXPECT_EQ(validUtf8(c.in), c.out) << c.in;
}

// Parsing fails as a whole when the options do not fit together, so a gateway cannot start on half
// of them. The first loop checks only whether a command line parses; the part after it checks the
// values.
TEST(GatewayOptions, OtherAddressesNeedTlsAndTheServerIsReachedOverLoopbackOrTls)
{
    struct Case {
        std::vector<const char*> args;
        bool parses;
    };
    const Case cases[] = {
        {{}, true},
        {{"--listen", "0.0.0.0"}, false},
        {{"--listen", "0.0.0.0", "--tls-cert", "c.pem", "--tls-key", "k.pem"}, true},
        {{"--tls-cert", "c.pem"}, false},
        {{"--server", "10.0.0.5"}, false},
        {{"--server", "10.0.0.5", "--server-tls", "--server-ca", "ca.pem"}, true},
        {{"--port", "0"}, false},
        {{"--rate", "x"}, false},
        {{"--tls-client-ca", "ca.pem"}, false},
        {{"--servers", "127.0.0.1:2748,127.0.0.2:2750"}, true},
        {{"--servers", "127.0.0.1,10.0.0.5"}, false},
        {{"--servers", "127.0.0.1,10.0.0.5", "--server-tls", "--server-ca", "ca.pem"}, true},
        {{"--servers", "127.0.0.1:x"}, false},
    };
    for (const Case& c : cases) {
        // The program's name fills argv[0], as in main. The casts only fit the char** parameter:
        // the strings are literals, and writing to them would be undefined.
        std::vector<char*> argv{const_cast<char*>("plexor-gateway")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        std::string error;
        EXPECT_EQ(parseOptions(static_cast<int>(argv.size()), argv.data(), error).has_value(), c.parses) << error;
    }
    // The list in order, each server reached as the options say.
    const char* args[] = {"plexor-gateway", "--servers", "127.0.0.1:2750,[::1]", "--server-port", "2760", "--server-tls",
                          "--server-ca", "ca.pem"};
    std::string error;
    const auto o = parseOptions(static_cast<int>(std::size(args)), const_cast<char**>(args), error);
    ASSERT_TRUE(o) << error;
    ASSERT_EQ(o->server.servers.size(), 2u);
    // The first entry brings its own port, 2750, which wins over the --server-port of 2760. The
    // brackets of the second keep the colons of the address apart from a port's colon and are gone
    // from the stored host.
    EXPECT_EQ(o->server.servers[0].host, "127.0.0.1");
    EXPECT_EQ(o->server.servers[0].port, 2750u);
    EXPECT_EQ(o->server.servers[1].host, "::1");
    // ::1 is loopback and would not need TLS, yet it takes the TLS setting and the CA file, since
    // the options hold for the list and not only for the entries that require them.
    EXPECT_TRUE(o->server.servers[1].tls);
    EXPECT_EQ(o->server.servers[1].tlsFiles.caFile, "ca.pem");
}

TEST(GatewaySchema, EveryOperationAndEveryWireRequestButTheSessionsOwnHasADefinition)
{
    // Kept in a named value because defs refers into it.
    const json s = schema();
    const json& defs = s["$defs"];
    for (const OpRow& row : kOps) {
        EXPECT_TRUE(defs.contains(std::string("op.") + row.name)) << row.name;
        EXPECT_TRUE(defs.contains(std::string("result.") + row.name)) << row.name;
    }
    // The two counts make sure the loop below met a good number of classes; with an empty class
    // list its checks would pass without testing anything.
    size_t requests = 0, events = 0;
    for (const CtiApiObjectDescriptor* d : messageClasses()) {
        const std::string name = CtiApiObjects::messageName(d->id);
        if (d->type == CtiApiObjectType_Event) {
            EXPECT_TRUE(defs.contains("event." + name)) << name;
            ++events;
        }
        if (d->type == CtiApiObjectType_Response) EXPECT_TRUE(defs.contains("response." + name)) << name;
        // A request without a definition is passed over here and not failed, since the requests
        // that belong to the session have none on purpose.
        if (d->type == CtiApiObjectType_Request && defs.contains("wire." + name)) ++requests;
    }
    EXPECT_FALSE(defs.contains("wire.ProviderOpenRequest"));
    EXPECT_GT(requests, 50u);
    EXPECT_GT(events, 50u);
    // A list's entries are described, with the kind the client library writes.
    const json& conference = defs["event.LineCallConferenceStateChangedEvent"]["properties"];
    // Indexing a const json object with a key it lacks is undefined rather than an error, so the
    // member must be known to exist before the lines below index it.
    ASSERT_TRUE(conference.contains("mOtherParticipantsInfo")) << conference.dump();
    EXPECT_EQ(conference["mOtherParticipantsInfo"]["type"], "array");
    EXPECT_EQ(conference["mOtherParticipantsInfo"]["items"]["properties"]["mParticipantCH"]["type"], "array");
    const json& state = defs["event.LineCallStateChangedEvent_V2"]["properties"];
    // A state goes out twice, as its number and under a second member ending in Name as text. The
    // call handle is an array, one of the two forms readHandle takes back.
    EXPECT_EQ(state["mCallState"]["type"], "integer");
    EXPECT_EQ(state["mCallStateName"]["type"], "string");
    EXPECT_EQ(state["mApiCallHandle"]["type"], "array");
    // The gateway's own events, each with its members required.
    for (const EventRow& row : kSessionEvents) {
        const std::string name = std::string("event.") + row.name;
        ASSERT_TRUE(defs.contains(name)) << name;
        // An entry of gives may have a null name; it is skipped, as there is nothing to look for.
        for (const Member& m : row.gives)
            if (m.name) EXPECT_NE(std::find(defs[name]["required"].begin(), defs[name]["required"].end(), m.name),
                                  defs[name]["required"].end()) << name << " " << m.name;
    }
    // JSON arrays compare in order, so moving one of these four names in the schema fails the test
    // too.
    EXPECT_EQ(defs["event.session.resumed"]["properties"]["unopened"]["items"]["required"],
              json({"line", "device", "code", "text"}));
    EXPECT_NO_THROW(json::parse(asyncApiDocument()));
}

// A socket that records what the conversation does with it.
class FakeOutlet : public Outlet {
public:
    // Parses on the way in, so a text that is not JSON throws here at once and the tests can index
    // the answers.
    void send(std::string text) override { sent.push_back(json::parse(text)); }
    // Only records: a close neither empties sent nor stops later sends, so a test can see whether
    // something was sent after it.
    void close(uint16_t c, std::string r, bool n) override
    {
        code = c;
        reason = r;
        now = n;
    }
    // Runs the work at once on the calling thread. What the conversation posts is therefore done
    // when the call into it returns, and the tests need no event loop.
    void post(std::function<void()> f) override { f(); }
    size_t unsent() const override { return queued; }
    std::vector<json> sent;
    // 0 stands for not closed, which the tests check and the login loop waits on.
    uint16_t code = 0;
    std::string reason;
    bool now = false;
    // Set by hand and not raised by send, so a test can place the backlog exactly at a bound.
    size_t queued = 0;
};

// A conversation with its fake socket. The factory for links gives a null pointer, so these tests
// stay with what happens before a login succeeds.
struct Talk {
    explicit Talk(Limits limits)
        : outlet(std::make_shared<FakeOutlet>()),
          conversation(std::make_shared<Conversation>(
              outlet, [](std::function<void(std::string)>) { return std::shared_ptr<Link>(); }, limits, "test"))
    {
    }
    // Must stay declared before conversation: members are built in the order of declaration, and
    // the conversation is made from the outlet.
    std::shared_ptr<FakeOutlet> outlet;
    std::shared_ptr<Conversation> conversation;
};

TEST(GatewayConversation, TheFirstMessageIsTheLoginAndBadOnesAreAnswered)
{
    Talk t{Limits{}};
    // A well-formed request, so its refusal can only be for the missing login. The broken text
    // after it gets its own error, and neither closes the socket: code stays 0.
    t.conversation->onMessage(R"({"id":1,"op":"lines.list"})");
    t.conversation->onMessage("{");
    ASSERT_EQ(t.outlet->sent.size(), 2u);
    EXPECT_EQ(t.outlet->sent[0]["error"]["name"], "GW_NOT_LOGGED_IN");
    EXPECT_EQ(t.outlet->sent[0]["id"], 1);
    EXPECT_EQ(t.outlet->sent[1]["error"]["name"], "GW_NOT_JSON");
    EXPECT_EQ(t.outlet->code, 0);
}

// With bounds of 5 and 8, messages 1 to 5 get the usual answer, 6 to 8 the rate error, and the
// ninth closes the socket without an answer.
TEST(GatewayConversation, PastTheRateAnErrorPastTheSecondBoundAClose)
{
    Limits limits;
    limits.messagesPerSecond = 5;
    limits.closePerSecond = 8;
    Talk t{limits};
    // Sent back to back, so that all of them count towards the same second.
    for (int i = 0; i < 8; ++i) t.conversation->onMessage(R"({"id":1,"op":"lines.list"})");
    ASSERT_EQ(t.outlet->sent.size(), 8u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.outlet->sent[i]["error"]["name"], "GW_NOT_LOGGED_IN");
    for (int i = 5; i < 8; ++i) EXPECT_EQ(t.outlet->sent[i]["error"]["name"], "GW_TOO_MANY_MESSAGES");
    EXPECT_EQ(t.outlet->code, 0);
    t.conversation->onMessage(R"({"id":1,"op":"lines.list"})");
    EXPECT_EQ(t.outlet->code, kCloseTooFast);
    // Still 8: the ninth message got the close code only.
    EXPECT_EQ(t.outlet->sent.size(), 8u);
}

TEST(GatewayConversation, PastTheBoundOnUnsentMessagesTheSocketClosesAtOnceWithTheReason)
{
    Limits limits;
    limits.maxUnsent = 3;
    Talk t{limits};
    // Two waiting is below the bound of 3, so the first event goes out. With three waiting the
    // next one is dropped and the socket closed: reaching the bound is enough.
    t.outlet->queued = 2;
    t.conversation->onEvent(R"({"event":"LineInServiceEvent","seq":1})");
    EXPECT_EQ(t.outlet->sent.size(), 1u);
    t.outlet->queued = 3;
    t.conversation->onEvent(R"({"event":"LineInServiceEvent","seq":2})");
    EXPECT_EQ(t.outlet->sent.size(), 1u);
    EXPECT_EQ(t.outlet->code, kCloseBacklog);
    // Closing at once matters here, as a peer that is not reading would also hold up an orderly
    // close behind its backlog.
    EXPECT_TRUE(t.outlet->now);
    EXPECT_NE(t.outlet->reason.find("unsent"), std::string::npos);
}

TEST(GatewayConversation, ASocketWithoutALoginInTimeIsClosed)
{
    Limits limits;
    // No time allowed at all, so the first tick that sees the clock move may close. The loop
    // covers a clock that has not moved yet, and its five seconds keep a failure from hanging the
    // test.
    limits.loginWithin = std::chrono::milliseconds(0);
    Talk t{limits};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (t.outlet->code == 0 && std::chrono::steady_clock::now() < deadline) t.conversation->tick();
    EXPECT_EQ(t.outlet->code, kCloseLoginTimeout);
}

}  // namespace
