/*
 * Folds repeated trace texts: the first of a kind passes and opens a time window, and further ones
 * inside it are only counted. When the window ends, a summary gives the count and the last text.
 * admit decides for each text and also collects summaries that are due, while closeDue collects
 * them when no text arrives. Both work on mKinds under mMutex and leave the writing to their
 * caller.
 */
#include "Sdl/runtime/SdlTraceFold.h"

#include <algorithm>
#include <limits>

#include "Sdl/runtime/SdlTimers.h"

namespace {
std::string withThousands(uint64_t n)
{
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits remains, but not in front: 1234567 becomes
        // 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
}  // namespace

SdlTraceFold::SdlTraceFold(SdlClock* clock) : mClock(clock) {}

void SdlTraceFold::useClock(SdlClock* clock)
{
    std::lock_guard<std::mutex> g(mMutex);
    mClock = clock;
}

int64_t SdlTraceFold::nowUs() const
{
    return sdlMicros(mClock ? mClock->now() : SdlTime::get_timevalue());
}

uint64_t SdlTraceFold::hashOf(int type, uint32_t level, std::string_view kind)
{
    // FNV-1a over the type, the level and the text.
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    // Shifts take the lowest byte first, so the hash does not depend on the machine's byte order.
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(static_cast<uint32_t>(type) >> (8 * i)));
    for (int i = 0; i < 4; ++i) mix(static_cast<unsigned char>(level >> (8 * i)));
    for (char c : kind) mix(static_cast<unsigned char>(c));
    return h;
}

std::string SdlTraceFold::summaryText(std::string_view head, uint64_t count, std::string_view lastBody)
{
    std::string out(head);
    out += "\u2026 repeated ";
    out += withThousands(count);
    out += count == 1 ? " time in " : " times in ";
    out += std::to_string(kWindowUs / 1000000);
    out += " s, last ";
    out += lastBody;
    return out;
}

// True tells the caller to write the text, false that it was folded. Either way closed may have
// gained summaries to write.
bool SdlTraceFold::admit(int type, uint32_t level, std::string_view kind, std::string_view text, size_t bodyAt,
                         std::vector<Summary>& closed)
{
    if (!enabled()) return true;
    const int64_t now = nowUs();
    const uint64_t hash = hashOf(type, level, kind);
    std::lock_guard<std::mutex> g(mMutex);
    // Ended windows close first, so a text that comes after its kind's window is not counted in
    // it.
    closeDueLocked(now, closed);
    auto [from, to] = mKinds.equal_range(hash);
    auto found = std::find_if(from, to, [&](const auto& e) {
        // Different kinds can share a hash, so the fields themselves decide.
        return e.second.type == type && e.second.level == level && e.second.key == kind;
    });
    if (found != to && now < found->second.windowEndUs) {
        Kind& k = found->second;
        // The text that opened the window is not counted: five alike give one written and a count
        // of 4. mCounting is the number of kinds with a count above zero.
        if (k.count++ == 0) ++mCounting;
        ++mFolded;
        k.lastText.assign(text.substr(0, kLastTextChars));
        // Kept within the shortened text, as substr in closeDueLocked throws for a start past the
        // end.
        k.lastBodyAt = std::min(bodyAt, k.lastText.size());
        return false;
    }
    if (found != to) {
        found->second.windowEndUs = now + kWindowUs;   // closed above, so nothing counted
    } else {
        // With the table full, a new kind passes unfolded and opens no window.
        if (mKinds.size() >= kMostKinds) return true;
        Kind k;
        k.type = type;
        k.level = level;
        k.key.assign(kind);
        k.windowEndUs = now + kWindowUs;
        mKinds.emplace(hash, std::move(k));
    }
    if (mNextDueUs == 0 || now + kWindowUs < mNextDueUs) mNextDueUs = now + kWindowUs;
    return true;
}

void SdlTraceFold::closeDueLocked(int64_t now, std::vector<Summary>& out)
{
    // mNextDueUs is the earliest window end, 0 when none is open, and spares most calls the walk.
    if (mNextDueUs == 0 || now < mNextDueUs) return;
    struct Closed {
        int64_t at;
        Summary summary;
    };
    std::vector<Closed> closed;
    int64_t next = 0;
    for (auto it = mKinds.begin(); it != mKinds.end();) {
        Kind& k = it->second;
        if (now < k.windowEndUs) {
            if (next == 0 || k.windowEndUs < next) next = k.windowEndUs;
            ++it;
            continue;
        }
        // A kind that never repeated is dropped without a summary.
        if (k.count > 0) {
            --mCounting;
            const std::string_view last(k.lastText);
            closed.push_back({k.windowEndUs,
                              {k.type, summaryText(last.substr(0, k.lastBodyAt), k.count, last.substr(k.lastBodyAt))}});
        }
        it = mKinds.erase(it);
    }
    mNextDueUs = next;
    // The map yields hash order, so summaries are put in the order their windows ended.
    std::stable_sort(closed.begin(), closed.end(), [](const Closed& a, const Closed& b) { return a.at < b.at; });
    for (Closed& c : closed) out.push_back(std::move(c.summary));
}

std::vector<SdlTraceFold::Summary> SdlTraceFold::closeDue()
{
    std::vector<Summary> out;
    const int64_t now = nowUs();
    std::lock_guard<std::mutex> g(mMutex);
    closeDueLocked(now, out);
    return out;
}

bool SdlTraceFold::counting() const
{
    std::lock_guard<std::mutex> g(mMutex);
    // True while some folded text still awaits its summary.
    return mCounting > 0;
}

uint64_t SdlTraceFold::folded() const
{
    std::lock_guard<std::mutex> g(mMutex);
    return mFolded;
}
