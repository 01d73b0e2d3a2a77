#include "sim/SimProcess.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Sdl/runtime/SdlByteStream.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"
#include "Sdl/runtime/SdlService.h"
#include "Sdl/runtime/SdlSystemLog.h"
#include "sim/SimShuffle.h"

namespace {
constexpr int kFieldsRoom = 1024;

// The test family's own signals and the runtime's (start, link status,
// timers) are not call-control traffic.
bool isTraffic(const SdlSignal& s)
{
    if (s.mSignalId == SdlStartSig::myType.id) return false;
    return std::strncmp(s.mSignalName, "Sim", 3) != 0 && std::strncmp(s.mSignalName, "Sdl", 3) != 0;
}
}  // namespace

void SimProcess::fireSignal(SdlSignal& signal)
{
    logReceived(signal);
    if (sRecording && isTraffic(signal)) {
        std::string extra = recordedFields(signal);
        for (char& c : extra)
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        mReceived += receivedLine(signal) + extra + "\n";
    }
    SimShuffle* shuffle = SimShuffle::active();
    if (shuffle) shuffle->beginBatch();
    dispatch(signal);
    // The handler may have stopped the shuffle itself.
    if (shuffle && SimShuffle::active() == shuffle) shuffle->endBatch();
}

void SimProcess::prepareSignal(const SdlSignal& signal, SignalPriority priority, const SdlProcessId& destination)
{
    SimShuffle* shuffle = SimShuffle::active();
    if (shuffle && shuffle->take(*this, signal, priority, destination, mAnswering)) return;
    SdlProcess::prepareSignal(signal, priority, destination);
}

std::string SimProcess::receivedLine(const SdlSignal& signal)
{
    const SdlProcessId& from = signal.mSenderPid;
    std::string process = from.hasName() && *from.processName() ? from.processName()
                                                                 : std::to_string(from.processNumber());
    std::string line = std::string(signal.mSignalName) + " " + std::to_string(from.nodeId()) + "," +
                       std::to_string(from.appId()) + " " + process + "," + std::to_string(from.instance());
    char area[kFieldsRoom];
    SdlDumpDataBuffer dump(area, sizeof area);
    signal.dumpData(dump);
    std::string fields(dump.text());
    for (char& c : fields)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    while (!fields.empty() && fields.back() == ' ') fields.pop_back();
    if (!fields.empty()) line += " " + fields;
    return line;
}

void SimProcess::logReceived(const SdlSignal& signal)
{
    SdlSystemLog* log = sdlRuntime().systemLog();
    // Nothing is formatted for a line the trace would not write.
    if (!log || !log->willAppTrace(this, 0x800u)) return;
    SdlByteWriter w;
    signal.insert(w);
    const std::string& bytes = w.bytes();
    std::string hex;
    // Enough of the bytes for a trace line; the size tells the rest.
    const size_t shown = bytes.size() < 400 ? bytes.size() : 400;
    char pair[4];
    for (size_t i = 0; i < shown; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(bytes[i]));
        hex += pair;
    }
    std::string from;
    signal.mSenderPid.printBrief(from);
    log->appTracef(this, 0x800u, "SimReceived %s from %s bytes %u: %s", signal.mSignalName, from.c_str(),
                   static_cast<unsigned>(bytes.size()), hex.c_str());
}

void SimProcess::logText(const std::string& text)
{
    if (SdlSystemLog* log = sdlRuntime().systemLog()) log->appTracef(this, 0x800u, "%s", text.c_str());
}

void SimProcess::star_SimReceivedReq(SdlSignal& s)
{
    SimReceivedRes res;
    res.lines = mReceived;
    output(res, s.mSenderPid);
}

void SimProcess::star_SimScriptReq(SdlSignal& s)
{
    auto& req = static_cast<SimScriptReq&>(s);
    Script script;
    script.answers = req.answers();
    script.delayMs = req.delayMs();
    if (req.setResult()) script.result = req.result();
    script.failsAfter = req.failsAfter() != 0;
    if (script.answers == 1 && script.delayMs == 0 && !script.result && !script.failsAfter)
        mScripts.erase(req.name);
    else
        mScripts[req.name] = script;
}

void SimProcess::star_SimSendSignalReq(SdlSignal& s)
{
    const auto& req = static_cast<const SimSendSignalReq&>(s);
    std::unique_ptr<SdlSignal> out(SdlSignalType::create(req.signalName.c_str()));
    SdlByteReader in(req.bytes);
    if (!out || !out->extract(in)) {
        logText(std::string(processName()) + " - no signal " + req.signalName + " of these bytes to send");
        return;
    }
    const SdlProcessId to = req.toNode != 0 ? req.destination() : sendDestination(req);
    if (to.isNull()) {
        logText(std::string(processName()) + " - nowhere to send " + req.signalName);
        return;
    }
    outputOwned(std::move(out), to);
}

void SimProcess::star_SimLateAnswerTimer(SdlSignal& s)
{
    auto it = mLate.find(static_cast<const SdlTimer&>(s).mUserDefined);
    if (it == mLate.end()) return;
    Late late = std::move(it->second);
    mLate.erase(it);
    outputOwned(std::move(late.reply), late.to);
}

const SimProcess::Script* SimProcess::scriptOf(const SdlSignal& request) const
{
    auto it = mScripts.find(request.mSignalName);
    return it == mScripts.end() ? nullptr : &it->second;
}

bool SimProcess::failsAfter(const SdlSignal& request) const
{
    const Script* script = scriptOf(request);
    return script && script->failsAfter;
}

uint32_t SimProcess::resultFor(const SdlSignal& request, uint32_t normal) const
{
    const Script* script = scriptOf(request);
    return script && script->result ? *script->result : normal;
}

void SimProcess::answer(const SdlSignal& request, const SdlSignal& reply, const SdlProcessId& to)
{
    const Script* script = scriptOf(request);
    const uint32_t answers = script ? script->answers : 1;
    const uint32_t delayMs = script ? script->delayMs : 0;
    for (uint32_t i = 0; i < answers; ++i) {
        if (delayMs == 0) {
            mAnswering = true;
            output(reply, to);
            mAnswering = false;
            continue;
        }
        const uint32_t key = ++mNextLate;
        mLate[key] = Late{std::unique_ptr<SdlSignal>(reply.createCopy()), to};
        SimLateAnswerTimer timer;
        timer.mUserDefined = key;
        startTimer(timer, static_cast<long>(delayMs));
    }
}
