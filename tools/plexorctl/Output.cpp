/*
 * Builds each answer, error or event as one line, in JSON or text form according to mJson, and
 * passes it to write, which hands it to the sink if one is set and to plain otherwise. For an
 * event in text form, visitFields calls back into TextLine, which keeps a stack of paths and
 * gathers the members that have a value into one string.
 */
#include "tools/plexorctl/Output.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <vector>

#include "client/PlexorClient.h"

namespace plexorctl {

namespace {

// A line of text from an object's members: the ones that say something,
// those of records and lists under their path (participant[1].dn).
class TextLine : public plexorclient::FieldVisitor {
public:
    std::string out;
    void number(const char* name, int64_t v) override
    {
        if (v) add(name, std::to_string(v));
    }
    void flag(const char* name, bool v) override
    {
        if (v) add(name, "yes");
    }
    void text(const char* name, const std::string& s) override
    {
        if (!s.empty()) add(name, s);
    }
    // A value 0 is the enumeration's default (Unknown, NoError, None).
    void enumeration(const char* name, uint32_t v, const char* valueName) override
    {
        if (v) add(name, *valueName ? std::string(valueName) : std::to_string(v));
    }
    void handle(const char* name, uint32_t a, uint32_t b) override
    {
        // At the top level the line handle is left out, because the head that event puts in front
        // is where the line is named. The std::string makes this a comparison of characters, not
        // of addresses.
        if ((a || b) && (!mPath.empty() || std::string(name) != "mApiLineHandle"))
            add(name, Output::handleText(a, b));
    }
    // The path is built before the push, so it extends the parent's. In a list participant the
    // first record becomes participant[0], and its member mDn prints as participant[0].dn.
    void beginRecord(const char* name) override { mPath.push_back({step(name), false, 0}); }
    void endRecord() override { mPath.pop_back(); }
    void beginList(const char* name) override { mPath.push_back({step(name), true, 0}); }
    void endList() override { mPath.pop_back(); }

private:
    struct Level {
        std::string path;
        bool list;
        unsigned next;
    };
    // Member names without their type prefix: mCallState -> callState.
    static std::string plain(std::string n)
    {
        if (n.size() > 1 && n[0] == 'm' && std::isupper(static_cast<unsigned char>(n[1]))) {
            n.erase(0, 1);
            n[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(n[0])));
        }
        return n;
    }
    // The path of a member here: a list's entries by their index.
    std::string step(const char* name)
    {
        if (mPath.empty()) return plain(name);
        Level& up = mPath.back();
        // Asking for a path inside a list uses up an index, so step must run once per entry.
        if (up.list) return up.path + "[" + std::to_string(up.next++) + "]";
        return up.path + "." + plain(name);
    }
    void add(const char* name, const std::string& value) { out += ' ' + step(name) + '=' + value; }
    std::vector<Level> mPath;
};

}  // namespace

Output::Output(std::ostream& out, std::ostream& err, bool json) : mOut(out), mErr(err), mJson(json) {}

std::string Output::handleText(uint32_t first, uint32_t second)
{
    return std::to_string(first) + ":" + std::to_string(second);
}

std::string Output::codeText(uint32_t code)
{
    char hex[16];
    // Zero-padded to eight digits, so 0x1F gives 0x0000001F: ten characters and the closing null,
    // which fit.
    std::snprintf(hex, sizeof hex, "0x%08X", code);
    const char* name = plexorclient::resultName(code);
    return *name ? std::string(hex) + " " + name : std::string(hex);
}

void Output::plain(const std::string& line, bool toError) const
{
    std::ostream& to = toError ? mErr : mOut;
    // endl flushes, so a reader on a pipe gets the line at once.
    to << line << std::endl;
}

void Output::write(const std::string& line, bool toError) const
{
    // A sink may print through plain, but a method that ends here would call the sink again
    // without end.
    if (mSink)
        mSink(line, toError);
    else
        plain(line, toError);
}

void Output::answer(const Json& object, const std::string& text) const
{
    if (mJson)
        write(object.dump(), false);
    else if (!text.empty())
        write(text, false);
}

void Output::note(const std::string& text) const
{
    if (!mJson) write(text, false);
}

void Output::notice(const std::string& text) const { write(text, true); }

int Output::error(int status, const std::string& what, uint32_t code, const std::string& text, const Json& extra) const
{
    if (mJson) {
        Json e = {{"error", what.empty() ? mCommand : what}, {"code", code}, {"name", plexorclient::resultName(code)}, {"text", text},
                  {"status", status}};
        // Extra members go in last, so one named like a standard member replaces its value.
        for (const auto& [k, v] : extra.items()) e[k] = v;
        write(e.dump(), false);
        return status;
    }
    std::string line = "plexorctl: " + (what.empty() ? std::string() : what + ": ");
    // Code 0 stands for no code and is left out of the line.
    if (code) line += codeText(code) + (text.empty() ? "" : ": ");
    write(line + text, true);
    return status;
}

void Output::event(const CCtiApiObject& event, const plexorclient::EventContext& context) const
{
    if (mJson) {
        write(plexorclient::eventJson(event, context), false);
        return;
    }
    TextLine text;
    plexorclient::visitFields(event, text);
    std::string head = !context.line.empty() ? context.line + " " : !context.device.empty() ? context.device + " " : "";
    write(head + CtiApiObjects::messageName(event.mApiObjectID) + text.out, false);
}

bool Output::readerGone() const
{
    if (!mOut) return true;
    // No events are requested because poll reports POLLERR and POLLHUP regardless; the time-out of
    // 0 makes it return at once.
    pollfd p{STDOUT_FILENO, 0, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP)) != 0;
}

}  // namespace plexorctl
