#include "tools/gateway/Protocol.h"

#include <algorithm>
#include <iterator>

#include "client/ClientObjects.h"
#include "tools/gateway/ObjectJson.h"

namespace gateway {

namespace {

using nlohmann::json;

constexpr size_t kMaxIdText = 64;
constexpr size_t kMaxArgText = 128;

const char* kindText(Kind kind)
{
    switch (kind) {
    case Kind::Line: return "a line, \"1001\" or \"DEVICE:1001\"";
    case Kind::Call: return "a call handle, \"DORVANEID:LEGID\" or [dorvaneId, legId]";
    case Kind::Digits: return "digits (0-9, A-D, *, #, +), at most 48";
    case Kind::Number: return "an integer";
    case Kind::Flag: return "true or false";
    default: return "a string of at most 128 characters";
    }
}

bool fits(Kind kind, const json& v)
{
    switch (kind) {
    case Kind::Call: {
        uint32_t a = 0, b = 0;
        return readHandle(v, a, b);
    }
    case Kind::Digits:
        return v.is_string() && !v.get_ref<const std::string&>().empty() && v.get_ref<const std::string&>().size() <= 48 &&
               std::all_of(v.get_ref<const std::string&>().begin(), v.get_ref<const std::string&>().end(),
                           [](char c) { return plexorclient::dtmfCode(c).has_value(); });
    case Kind::Number: return v.is_number_integer();
    case Kind::Flag: return v.is_boolean();
    default:
        return v.is_string() && !v.get_ref<const std::string&>().empty() &&
               v.get_ref<const std::string&>().size() <= kMaxArgText &&
               v.get_ref<const std::string&>().find('\0') == std::string::npos;
    }
}

ReadOutcome refuse(json id, Refusal what, std::string text)
{
    ReadOutcome out;
    out.id = std::move(id);
    out.error = refusal(what, std::move(text));
    return out;
}

bool isSessionRequest(const std::string& op)
{
    return std::find_if(std::begin(kSessionRequests), std::end(kSessionRequests),
                        [&](const char* n) { return op == n; }) != std::end(kSessionRequests);
}

}  // namespace

Error refusal(Refusal what, std::string text)
{
    for (const RefusalRow& row : kRefusals)
        if (row.what == what) return {row.code, row.name, std::move(text)};
    return {0, "", std::move(text)};
}

ReadOutcome readRequest(std::string_view text, size_t maxBytes)
{
    if (text.size() > maxBytes)
        return refuse(nullptr, Refusal::TooLarge, "the message has " + std::to_string(text.size()) +
                                                      " bytes, more than the " + std::to_string(maxBytes) + " allowed");
    json body = json::parse(text.begin(), text.end(), nullptr, false);
    if (body.is_discarded()) return refuse(nullptr, Refusal::NotJson, "the message is not JSON");
    if (!body.is_object()) return refuse(nullptr, Refusal::NotObject, "the message is not a JSON object");
    json id = nullptr;
    if (auto it = body.find("id"); it != body.end()) {
        const bool number = it->is_number_integer();
        const bool shortText = it->is_string() && it->get_ref<const std::string&>().size() <= kMaxIdText;
        if (!number && !shortText)
            return refuse(nullptr, Refusal::BadId, "member id: an integer or a string of at most 64 characters");
        id = *it;
    } else {
        return refuse(nullptr, Refusal::BadId, "the message has no id");
    }
    const auto op = body.find("op");
    if (op == body.end()) return refuse(id, Refusal::NoOp, "the message has no op");
    if (!op->is_string()) return refuse(id, Refusal::NoOp, "member op: a string");
    const std::string& name = op->get_ref<const std::string&>();
    Request request;
    request.id = id;
    if (const OpRow* row = findOp(name)) {
        for (const auto& [key, value] : body.items()) {
            if (key == "id" || key == "op") continue;
            const auto* m = std::find_if(std::begin(row->takes), std::end(row->takes),
                                         [&](const Member& t) { return t.name && key == t.name; });
            if (m == std::end(row->takes)) return refuse(id, Refusal::BadMember, "no member " + key + " in " + name);
            if (!fits(m->kind, value)) return refuse(id, Refusal::BadMember, "member " + key + ": " + kindText(m->kind));
        }
        for (const Member& m : row->takes)
            if (m.name && m.required && !body.contains(m.name))
                return refuse(id, Refusal::MissingMember, name + " needs member " + m.name);
        request.op = row;
    } else if (const uint32_t wire = messageIdOf(name); wire != 0) {
        auto object = makeObject(wire);
        if (object->mApiObjectType != CtiApiObjectType_Request || !dynamic_cast<CCtiApiObject_Request*>(object.get()))
            return refuse(id, Refusal::UnknownOp, name + " is not a request");
        if (isSessionRequest(name))
            return refuse(id, Refusal::SessionRequest,
                          name + " opens, closes or re-configures the session, which the gateway holds");
        if (auto it = body.find("line"); it != body.end() && !fits(Kind::Line, *it))
            return refuse(id, Refusal::BadMember, std::string("member line: ") + kindText(Kind::Line));
        if (auto it = body.find("call"); it != body.end() && !fits(Kind::Call, *it))
            return refuse(id, Refusal::BadMember, std::string("member call: ") + kindText(Kind::Call));
        const std::string wrong = setMembers(*object, body, {"id", "op", "line", "call"});
        if (!wrong.empty()) return refuse(id, Refusal::BadMember, wrong);
        request.wire = std::move(object);
    } else {
        return refuse(id, Refusal::UnknownOp, "no operation or wire request named " + name.substr(0, 64));
    }
    request.body = std::move(body);
    ReadOutcome out;
    out.id = id;
    out.request = std::move(request);
    return out;
}

std::string resultText(const json& id, const json& result)
{
    return json{{"id", id}, {"result", result}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string resultText(const json& id, const std::string& resultJson)
{
    return "{\"id\":" + id.dump(-1, ' ', false, json::error_handler_t::replace) + ",\"result\":" + resultJson + "}";
}

std::string errorText(const json& id, const Error& e)
{
    return json{{"id", id}, {"error", {{"code", e.code}, {"name", e.name}, {"text", e.text}}}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
}

LineName splitLine(const std::string& text)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return {"", text};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

}  // namespace gateway
