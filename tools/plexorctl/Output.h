#pragma once
// How plexorctl prints: answers, errors and events, as text or (--json) one
// JSON object a line on standard output, errors included. The console
// routes every line through a sink of its own that keeps the prompt and the
// line being typed below what is printed.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "client/ClientObjects.h"

namespace plexorctl {

using Json = nlohmann::ordered_json;

class Output {
public:
    // A line of text for standard output (toError false) or the error stream.
    using Sink = std::function<void(const std::string& line, bool toError)>;

    Output(std::ostream& out, std::ostream& err, bool json);

    bool json() const { return mJson; }
    // The command being run, which a JSON error names when it has no what.
    void setCommand(std::string command) { mCommand = std::move(command); }
    void setSink(Sink sink) { mSink = std::move(sink); }
    // Writes what the sink was given straight to the streams.
    void plain(const std::string& line, bool toError) const;

    // The answer of a command: its JSON object under --json, else the text
    // (nothing when empty).
    void answer(const Json& object, const std::string& text) const;
    // A line only text output has (progress a JSON reader does not need).
    void note(const std::string& text) const;
    // A line for the error stream in both modes (not an error: a notice).
    void notice(const std::string& text) const;
    // An error: under --json {"error" (what, or the command), "code",
    // "name", "text", "status"} and the extra members on standard output;
    // else "plexorctl: [WHAT: ][0xCODE NAME: ]TEXT" on the error stream.
    // Returns the status.
    int error(int status, const std::string& what, uint32_t code, const std::string& text,
              const Json& extra = Json::object()) const;
    void event(const CCtiApiObject& event, const plexorclient::EventContext& context) const;
    // The reader of standard output has gone (a pipe closed).
    bool readerGone() const;

    // "0x8CCC00D3 CTIERR_DN_RESTRICTED" (the code alone when it has no name).
    static std::string codeText(uint32_t code);
    static std::string handleText(uint32_t first, uint32_t second);

private:
    void write(const std::string& line, bool toError) const;

    std::ostream& mOut;
    std::ostream& mErr;
    bool mJson;
    Sink mSink;
    std::string mCommand;
};

}  // namespace plexorctl
