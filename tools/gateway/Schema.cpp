/*
 * Builds the gateway's JSON Schema from tables and sample objects, so the document follows the
 * code it describes. schema() turns three sources into named definitions: the kOps rows, the API
 * message classes and the kSessionEvents rows. Message classes are visited by SchemaWriter, which
 * notes a type for the members handed to it. Definitions are referenced from lists of requests,
 * results and events, which end as the Request, Result and Event unions. Nothing is kept between
 * calls, and the AsyncAPI text points into the schema by path and definition name.
 */
#include "tools/gateway/Schema.h"

#include <string>
#include <vector>

#include "client/ClientObjects.h"
#include "tools/gateway/ObjectJson.h"
#include "tools/gateway/Operations.h"
#include "tools/gateway/Protocol.h"

namespace gateway {

namespace {

using nlohmann::json;

// nlohmann makes an object of a brace list when each entry is a pair led by a string. The double
// braces matter: a single pair would become an array of two strings.
json integer() { return {{"type", "integer"}}; }
json text() { return {{"type", "string"}}; }
json handleOut() { return {{"type", "array"}, {"items", integer()}, {"minItems", 2}, {"maxItems", 2}}; }
// oneOf demands exactly one match, which holds because one form is an array and the other a
// string: [12, 34] or "12:34".
json handleIn() { return {{"oneOf", json::array({handleOut(), {{"type", "string"}, {"pattern", "^[0-9]+:[0-9]+$"}}})}}; }

// The schema of an object's members, as visitFields hands them over. For a
// request the members a client may send: enumerations by number or name,
// handles in either form.
class SchemaWriter : public plexorclient::FieldVisitor {
public:
    // The root object sits at the bottom of the stack, so put() has a level to write to before any
    // record or list begins.
    explicit SchemaWriter(bool input) : mInput(input) { mStack.push_back(object()); }
    // Moves the root out, so it is good for one call, made once the visit has ended.
    json take() { return std::move(mStack.front()); }

    void number(const char* name, int64_t) override { put(name, integer()); }
    void flag(const char* name, bool) override { put(name, {{"type", "boolean"}}); }
    // Qualified, since inside the class a plain text() would find this method.
    void text(const char* name, const std::string&) override { put(name, gateway::text()); }
    void enumeration(const char* name, uint32_t, const char*) override
    {
        if (mInput) return put(name, {{"type", json::array({"integer", "string"})}});
        // An outgoing enumeration gives two members: "mState" would also yield "mStateName". With
        // an empty name only the number is written.
        put(name, integer());
        if (*name) put((std::string(name) + "Name").c_str(), gateway::text());
    }
    void handle(const char* name, uint32_t, uint32_t) override { put(name, mInput ? handleIn() : handleOut()); }
    void beginRecord(const char* name) override
    {
        mNames.emplace_back(name);
        mStack.push_back(object());
    }
    void endRecord() override { closeLevel(); }
    void beginList(const char* name) override
    {
        mNames.emplace_back(name);
        mStack.push_back({{"type", "array"}});
    }
    void endList() override { closeLevel(); }

private:
    static json object() { return {{"type", "object"}, {"properties", json::object()}}; }
    // Adds a schema to the innermost open level. In an object it goes under its name; in a list
    // the name is dropped and the first element's schema stands for all, so later elements change
    // nothing.
    void put(const char* name, json s)
    {
        json& top = mStack.back();
        if (top["type"] == "array") {
            if (!top.contains("items")) top["items"] = std::move(s);
            return;
        }
        top["properties"][name] = std::move(s);
    }
    // Pops the finished level before calling put(), so that it lands in its parent. For a list "a"
    // of records holding a number "n", endRecord() makes the record the list's items, then
    // endList() stores the whole array under "a" in the root.
    void closeLevel()
    {
        json done = std::move(mStack.back());
        mStack.pop_back();
        const std::string name = mNames.back();
        mNames.pop_back();
        put(name.c_str(), std::move(done));
    }

    bool mInput;
    // The open levels, innermost last.
    std::vector<json> mStack;
    // Names of the open levels except the root, so one entry shorter than mStack.
    std::vector<std::string> mNames;
};

// Member names and the visitor method called for each decide the result; the sample's values are
// ignored. A list visited with no element comes out without items and so allows any content.
json membersOf(const CCtiApiObject& sample, bool input)
{
    SchemaWriter w(input);
    plexorclient::visitFields(sample, w);
    return w.take();
}

// input matters only to kinds that reach the default case. Call allows both handle forms in either
// direction.
json kindSchema(Kind kind, bool input = true)
{
    switch (kind) {
    case Kind::Call: return handleIn();
    case Kind::Number: return integer();
    case Kind::Flag: return {{"type", "boolean"}};
    case Kind::Lines:
        // open and inService may be left out; line and device may not.
        return {{"type", "array"},
                {"items",
                 {{"type", "object"},
                  {"properties", {{"line", text()}, {"device", text()}, {"open", {{"type", "boolean"}}},
                                  {"inService", {{"type", "boolean"}}}}},
                  {"required", {"line", "device"}}}}};
    case Kind::Unopened:
        return {{"type", "array"},
                {"items",
                 {{"type", "object"},
                  {"properties", {{"line", text()}, {"device", text()}, {"code", integer()}, {"text", text()}}},
                  {"required", {"line", "device", "code", "text"}}}}};
    case Kind::Calls:
        return {{"type", "array"},
                {"items",
                 {{"type", "object"},
                  {"properties", {{"line", text()}, {"call", text()}, {"state", text()}}},
                  {"required", {"line", "call", "state"}}}}};
    // Upper-case letters only: "12A#" matches, "12a" and an empty string do not.
    case Kind::Digits: return {{"type", "string"}, {"pattern", "^[0-9A-D*#+]{1,48}$"}};
    // Text from a client is held to 1 to 128 characters, text from the gateway has no bound.
    // Kind::Line ends up here too.
    default: return input ? json{{"type", "string"}, {"minLength", 1}, {"maxLength", 128}} : text();
    }
}

// The members a result or an event holds, each required.
void given(json& out, const Member (&gives)[kMaxMembers])
{
    // The array has a fixed size; slots with a null name are unused and skipped.
    for (const Member& m : gives) {
        if (!m.name) continue;
        out["properties"][m.name] = kindSchema(m.kind, false);
        out["required"].push_back(m.name);
    }
}

json idSchema() { return {{"oneOf", json::array({integer(), {{"type", "string"}, {"maxLength", 64}}})}}; }

}  // namespace

// The unions are made last because they copy the finished lists. Prefixes such as op., wire. and
// response. keep equal names from different sources apart. Names go into the $ref pointers
// unescaped, so they must not contain "/" or "~".
json schema()
{
    json defs = json::object();
    json requests = json::array(), results = json::array(), events = json::array();
    defs["Id"] = idSchema();
    // An error's id may be null, unlike a result's.
    defs["Error"] = {{"type", "object"},
                     {"properties",
                      {{"id", {{"oneOf", json::array({idSchema(), {{"type", "null"}}})}}},
                       {"error",
                        {{"type", "object"},
                         {"properties", {{"code", integer()}, {"name", text()}, {"text", text()}}},
                         {"required", {"code", "name", "text"}},
                         {"additionalProperties", false}}}}},
                     {"required", {"id", "error"}},
                     {"additionalProperties", false}};
    for (const OpRow& row : kOps) {
        // A member joins id and op as required only when its row says so: optional a and required
        // b give id, op, b. A misspelt member is refused as additional.
        json in = {{"type", "object"},
                   {"description", row.meaning},
                   {"properties", {{"id", {{"$ref", "#/$defs/Id"}}}, {"op", {{"const", row.name}}}}},
                   {"required", {"id", "op"}},
                   {"additionalProperties", false}};
        for (const Member& m : row.takes) {
            if (!m.name) continue;
            in["properties"][m.name] = kindSchema(m.kind);
            if (m.required) in["required"].push_back(m.name);
        }
        json out = {{"type", "object"}, {"properties", json::object()}, {"required", json::array()},
                    {"additionalProperties", false}};
        given(out, row.gives);
        const std::string name = row.name;
        defs["op." + name] = in;
        defs["result." + name] = out;
        requests.push_back({{"$ref", "#/$defs/op." + name}});
        results.push_back({{"$ref", "#/$defs/result." + name}});
    }
    for (const CtiApiObjectDescriptor* d : messageClasses()) {
        auto sample = makeObject(d->id);
        fillListsForSample(*sample);
        const std::string name = CtiApiObjects::messageName(d->id);
        if (d->type == CtiApiObjectType_Request) {
            // The descriptor's type is not enough: an object that does not derive from the request
            // class is left out.
            if (!dynamic_cast<CCtiApiObject_Request*>(sample.get())) continue;
            // Requests named in kSessionRequests get no definition, so they do not enter the
            // Request union from here.
            bool session = false;
            for (const char* s : kSessionRequests) session = session || name == s;
            if (session) continue;
            json in = membersOf(*sample, true);
            // Clients are not offered mApiRequestID; they send id in its place.
            in["properties"].erase("mApiRequestID");
            in["properties"]["id"] = {{"$ref", "#/$defs/Id"}};
            in["properties"]["op"] = {{"const", name}};
            // Two separate tests, so a class derived from both bases takes line and call.
            if (dynamic_cast<CCtiApiObject_LineRequest*>(sample.get())) in["properties"]["line"] = kindSchema(Kind::Line);
            if (dynamic_cast<CCtiApiObject_LineCallRequest*>(sample.get())) in["properties"]["call"] = handleIn();
            // The class's own members stay optional, since the visit does not tell which are
            // needed.
            in["required"] = {"id", "op"};
            in["additionalProperties"] = false;
            defs["wire." + name] = in;
            requests.push_back({{"$ref", "#/$defs/wire." + name}});
        } else if (d->type == CtiApiObjectType_Response) {
            json out = membersOf(*sample, false);
            // The const tells responses apart where their members agree.
            out["properties"]["response"] = {{"const", name}};
            out["required"] = {"response"};
            out["additionalProperties"] = false;
            defs["response." + name] = out;
            results.push_back({{"$ref", "#/$defs/response." + name}});
        } else if (d->type == CtiApiObjectType_Event) {
            json out = membersOf(*sample, false);
            // The stable keys before the members: the session's, and those
            // taken from a member the event has.
            for (const plexorclient::StableKey& k : plexorclient::kStableKeys) {
                // An empty member marks a key of the session's own, which goes into each API
                // event; other keys need the member they are taken from.
                if (*k.member && !out["properties"].contains(k.member)) continue;
                const std::string key = k.key;
                // Keys not named here are plain text. The time pattern wants a closing Z and lets
                // fractions of a second through.
                json s = key == "seq" ? json{{"type", "integer"}, {"minimum", 1}}
                         : key == "repeat" ? json{{"type", "boolean"}}
                         : key == "time" ? json{{"type", "string"}, {"pattern", "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z$"}}
                                         : text();
                s["description"] = k.meaning;
                out["properties"][key] = s;
            }
            out["properties"]["event"] = {{"const", name}};
            // seq and time get their schemas from the kStableKeys rows. Without such a row, and
            // with no member of that name, the key would be required yet refused as additional,
            // and no event could match.
            out["required"] = {"event", "seq", "time"};
            out["additionalProperties"] = false;
            defs["event." + name] = out;
            events.push_back({{"$ref", "#/$defs/event." + name}});
        }
    }
    for (const EventRow& row : kSessionEvents) {
        // These need no seq. They share the event. prefix with the API events, so a name used by
        // both would overwrite the earlier definition.
        json out = {{"type", "object"},
                    {"description", row.meaning},
                    {"properties",
                     {{"event", {{"const", row.name}}},
                      {"time", {{"type", "string"}, {"pattern", "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z$"}}}}},
                    {"required", {"event", "time"}},
                    {"additionalProperties", false}};
        given(out, row.gives);
        const std::string name = row.name;
        defs["event." + name] = out;
        events.push_back({{"$ref", "#/$defs/event." + name}});
    }
    // The const op keeps the alternatives apart. A name offered both as an operation and as a wire
    // request could match twice, which oneOf refuses.
    defs["Request"] = {{"oneOf", requests}};
    // anyOf because an operation's result does not carry the operation's name: an empty object
    // fits any operation that gives nothing, and oneOf would refuse a double match.
    defs["Result"] = {{"type", "object"},
                      {"properties", {{"id", {{"$ref", "#/$defs/Id"}}}, {"result", {{"anyOf", results}}}}},
                      {"required", {"id", "result"}},
                      {"additionalProperties", false}};
    defs["Event"] = {{"oneOf", events}};
    defs["ServerMessage"] = {{"anyOf", json::array({{{"$ref", "#/$defs/Result"}}, {{"$ref", "#/$defs/Error"}},
                                                    {{"$ref", "#/$defs/Event"}}})}};
    json codes = json::array();
    // Validators pass over the unknown x- key, so the codes inform readers without affecting
    // matching.
    for (const RefusalRow& r : kRefusals) codes.push_back({{"code", r.code}, {"name", r.name}});
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"$id", "/api/v1/schema"},
            {"title", "Plexor gateway messages"},
            {"description",
             "A client sends Request messages; the gateway sends ServerMessage ones: the Result or Error "
             "answering a request under its id, and Events. Close codes: 4000 the session ended, 4001 the "
             "login was refused, 4002 too many unsent events, 4003 too many messages, 4004 no login in time."},
            {"x-gateway-codes", codes},
            {"$defs", defs}};
}

// Indented by one space. Object keys come out sorted, so equal tables give equal text.
std::string schemaDocument() { return schema().dump(1); }

std::string asyncApiDocument()
{
    // AsyncAPI 2 names the directions from the client's side: publish is what it sends, subscribe
    // what it receives. The payload references depend on the $id path and definition names set in
    // schema().
    const json doc = {
        {"asyncapi", "2.6.0"},
        {"info",
         {{"title", "Plexor gateway"},
          {"version", "1"},
          {"description", "Plexor's client API as JSON over one WebSocket per application session; the first "
                          "message logs in."}}},
        {"servers", {{"gateway", {{"url", "127.0.0.1:8748"}, {"protocol", "ws"}}}}},
        {"defaultContentType", "application/json"},
        {"channels",
         {{"/api/v1/ws",
           {{"publish",
             {{"operationId", "request"},
              {"summary", "what a client sends: an operation or a wire request, under an id of its own"},
              {"message", {{"name", "Request"}, {"payload", {{"$ref", "/api/v1/schema#/$defs/Request"}}}}}}},
            {"subscribe",
             {{"operationId", "receive"},
              {"summary", "what the gateway sends: answers under the request's id, and events in order"},
              {"message",
               {{"oneOf", json::array({{{"name", "Result"}, {"payload", {{"$ref", "/api/v1/schema#/$defs/Result"}}}},
                                       {{"name", "Error"}, {"payload", {{"$ref", "/api/v1/schema#/$defs/Error"}}}},
                                       {{"name", "Event"}, {"payload", {{"$ref", "/api/v1/schema#/$defs/Event"}}}}})}}}}}}}}}};
    return doc.dump(1);
}

}  // namespace gateway
