// links: sim qbetestclient auth platform AlarmInterface
// Line opens through the real programs: plexor with dorvane-sim as its
// node's call-control server, one phone seeded per line, and 200 sessions
// of the demo user logged in over loopback. In each round every session
// opens its lines at once; an open is complete when its "LineInServiceEvent"
// arrives. Opens completed per second (all sessions, first request to last
// in-service event) and the time of one open, beside a bare request round
// trip of the same clients and server in the same round: a client's
// heartbeat gets no answer, so the bare request is a line close naming a
// handle the session never opened, which the session refuses at once
// without a hop to another process. Between rounds every line is closed
// again. Each figure is min / median / max over the rounds.
// Options: --sessions=N (200), --lines-per-session=N (1), --rounds=N (5).

#include "bench/BenchSessions.h"

namespace {

using namespace plexor::bench;

struct Settings {
    int sessions = 200;
    int linesPerSession = 1;
    int rounds = kRounds;
};


// Every line of the session opened at once; complete when each open was
// answered with success and its line came in service. After a refusal the
// other answers are still read, so no open is left in flight.
void openAll(Session& s)
{
    static const uint32_t kPduLineOpenResponse = pduOf("LineOpenResponse");
    static const uint32_t kPduLineInService = pduOf("LineInServiceEvent");
    s.micros.clear();
    s.complete = false;
    const size_t n = s.lines.size();
    s.handles.assign(n, {0, 0});
    const uint32_t first = s.takeRequests(n);
    std::vector<Clock::time_point> sent(n);
    for (size_t i = 0; i < n; ++i) {
        sent[i] = Clock::now();
        if (!s.app.client.send(lineOpenFrame(s.lines[i], first + static_cast<uint32_t>(i)))) return;
    }
    size_t answered = 0, accepted = 0, inService = 0;
    while (answered < n || inService < accepted) {
        auto f = s.app.client.readFrame(kAnswerMs);
        if (!f) return;
        const uint32_t pdu = qbetest::get32(*f, 16);
        if (pdu == kPduLineOpenResponse || pdu == kPduFailure) {
            const uint32_t index = qbetest::get32(*f, 32) - first;
            if (index >= n) continue;
            ++answered;
            if (pdu == kPduFailure || qbetest::get32(*f, 36) != 0) {
                if (!s.firstFailure) s.firstFailure = qbetest::get32(*f, 36);
                continue;
            }
            ++accepted;
            s.handles[index] = {qbetest::get32(*f, 40), qbetest::get32(*f, 44)};
        } else if (pdu == kPduLineInService) {
            const Handle h{qbetest::get32(*f, 32), qbetest::get32(*f, 36)};
            auto it = std::find(s.handles.begin(), s.handles.end(), h);
            if (it == s.handles.end()) continue;
            ++inService;
            s.micros.push_back(std::chrono::duration<double, std::micro>(
                                   Clock::now() - sent[static_cast<size_t>(it - s.handles.begin())])
                                   .count());
        }
    }
    s.complete = accepted == n;
}

// Every open line closed; complete when each close was answered.
void closeAll(Session& s)
{
    s.complete = false;
    const uint32_t first = s.takeRequests(s.handles.size());
    std::string batch;
    size_t asked = 0;
    for (size_t i = 0; i < s.handles.size(); ++i) {
        if (s.handles[i] == Handle{0, 0}) continue;
        batch += closeFrame(s.handles[i], first + static_cast<uint32_t>(i));
        ++asked;
    }
    if (!batch.empty() && !s.app.client.send(batch)) return;
    for (size_t answered = 0; answered < asked;) {
        auto f = s.app.client.readFrame(kAnswerMs);
        if (!f) return;
        const uint32_t pdu = qbetest::get32(*f, 16);
        if ((pdu == lineCloseResponsePdu() || pdu == kPduFailure) && qbetest::get32(*f, 32) - first < s.handles.size())
            ++answered;
    }
    s.handles.clear();
    s.complete = true;
}

bool allComplete(const std::vector<std::unique_ptr<Session>>& sessions)
{
    return std::all_of(sessions.begin(), sessions.end(), [](const auto& x) { return x->complete; });
}

}  // namespace

int main(int argc, char** argv)
{
    Settings s;
    if (!takeOptions(argc, argv,
                     {{"--sessions", &s.sessions}, {"--lines-per-session", &s.linesPerSession}, {"--rounds", &s.rounds}}))
        return 2;
    const int phones = s.sessions * s.linesPerSession;
    ServerCluster cluster;
    ServerCluster::Options options;
    options.phones = phones;
    options.prepare = [](const std::string& root) {
        return servertest::installCertificates(root) ? std::string() : std::string("certificates");
    };
    options.statements = {"UPDATE ProcessConfigDefaults SET ParamValue = '" + std::to_string(s.sessions + 50) +
                          "' WHERE ParamName = 'MaxCTIConnections' AND tkService = 4"};
    const auto t0 = Clock::now();
    if (std::string failed = cluster.start(options); !failed.empty()) {
        std::printf("the programs did not start: %s\n", failed.c_str());
        return 1;
    }
    std::vector<std::unique_ptr<Session>> sessions;
    for (int k = 0; k < s.sessions; ++k) {
        auto session = std::make_unique<Session>();
        for (int l = 0; l < s.linesPerSession; ++l) session->lines.push_back(seededPhone(k * s.linesPerSession + l + 1));
        session->bareCount = session->lines.size();
        if (!session->app.login(cluster, 1)) {
            std::printf("session %d did not log in\n", k);
            return 1;
        }
        sessions.push_back(std::move(session));
    }
    std::printf("line opens: %d sessions of the demo user, %d line(s) each, %d phones seeded; started and logged in "
                "in %.1f s\n",
                s.sessions, s.linesPerSession, phones, seconds(Clock::now() - t0));
    // The phones register at the stand-in as it starts: opens are tried
    // until every line comes in service once.
    bool warm = false;
    long inService = 0;
    for (int attempt = 0; attempt < 60 && !warm; ++attempt) {
        onEverySession(sessions, openAll);
        warm = allComplete(sessions);
        inService = std::count_if(sessions.begin(), sessions.end(), [](const auto& x) { return x->complete; });
        onEverySession(sessions, closeAll);
        if (!allComplete(sessions)) break;
        if (!warm) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    if (!warm) {
        uint32_t failure = 0;
        for (const auto& x : sessions) failure = failure ? failure : x->firstFailure;
        std::printf("the lines did not all come in service: %ld of %zu sessions had all theirs, first refusal 0x%08X\n",
                    inService, sessions.size(), failure);
        return 1;
    }
    RoundFigures opens, bare;
    for (int round = 0; round < s.rounds; ++round) {
        opens.add(sessions, onEverySession(sessions, openAll));
        bare.add(sessions, onEverySession(sessions, bareRequests));
        onEverySession(sessions, closeAll);
        if (!allComplete(sessions)) {
            std::printf("round %d: a session's lines did not all close\n", round);
            break;
        }
    }
    std::printf("  load now %s", loadAverage().c_str());
    opens.print("line opens (LineOpenRequest -> LineInServiceEvent)", "opens/s");
    bare.print("bare requests (refused line close, same sessions)", "requests/s");
    std::printf("  the bare request's answer: result 0x%08X\n", sessions.front()->bareResult);
    if (!opens.perSecond.empty() && !bare.perSecond.empty())
        std::printf("  ratio of medians, opens/s over bare requests/s: %.3f\n",
                    middle(opens.perSecond) / middle(bare.perSecond));
    sessions.clear();
    cluster.stop();
    return 0;
}
