/*
 * Keeps the manager's records of client connections and rations their logins. A connection enters
 * through CtiConnections::add and stays among the unopened ones until openArrived or remove takes
 * it off. Logins wait in CtiLoginQueue, and loginsToRelease computes from the number in progress
 * how many may leave it. The code takes no lock, so calls on one table must not overlap.
 */
#include "server/manager/PlexorTables.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace plexor_manager {

CtiConnectionInfo* CtiConnections::find(const CCtiConnectionHandle& h, Family* family)
{
    for (Family f : {kFamilyV4, kFamilyV6}) {
        auto it = mTables[f].find(h);
        if (it == mTables[f].end()) continue;
        if (family) *family = f;
        return &it->second;
    }
    return nullptr;
}

void CtiConnections::add(Family family, const CtiConnectionInfo& info)
{
    mTables[family][info.mConnHandle] = info;
    // An earlier arrival number of this handle goes first; otherwise mUnopened would keep it
    // beside the new one and count the connection twice.
    forgetArrival(info.mConnHandle);
    const uint64_t arrival = ++mArrivals;
    mUnopened[arrival] = info.mConnHandle;
    mArrival[info.mConnHandle] = arrival;
}

bool CtiConnections::remove(const CCtiConnectionHandle& h)
{
    forgetArrival(h);
    for (Family f : {kFamilyV4, kFamilyV6})
        if (mTables[f].eraseIt(h)) return true;
    return false;
}

void CtiConnections::openArrived(const CCtiConnectionHandle& h) { forgetArrival(h); }

bool CtiConnections::oldestUnopened(CCtiConnectionHandle& out) const
{
    if (mUnopened.empty()) return false;
    // Arrival numbers only grow, so the map's first key belongs to the oldest connection.
    out = mUnopened.begin()->second;
    return true;
}

void CtiConnections::forgetArrival(const CCtiConnectionHandle& h)
{
    auto it = mArrival.find(h);
    if (it == mArrival.end()) return;
    mUnopened.erase(it->second);
    mArrival.erase(it);
}

size_t unopenedBound(size_t maxConnections)
{
    constexpr size_t kQuarters = 3;
    // Adding 3 before the division by 4 rounds up: 10 connections give 33 / 4 = 8. A limit of 0
    // still gives 1.
    return std::max<size_t>(1, (maxConnections * kQuarters + 3) / 4);
}

uint32_t CtiLoginQueue::findSubQueue(uint32_t priority)
{
    if (priority < kLowestPriority || priority > kHighestPriority) return kNormalPriority;
    return priority;
}

void CtiLoginQueue::add(const CtiLoginQueueEntry& entry, uint32_t priority, Family family)
{
    mSubQueues[family][findSubQueue(priority)].push_back(entry);
    ++mLength[family];
}

bool CtiLoginQueue::getFirst(Family family, CtiLoginQueueEntry& out)
{
    // The unsigned index ends the loop at 0 because the lowest priority is 1; with a lowest of 0
    // it would wrap and never end.
    for (uint32_t i = kHighestPriority; i >= kLowestPriority; --i) {
        std::deque<CtiLoginQueueEntry>& q = mSubQueues[family][i];
        if (q.empty()) continue;
        out = q.front();
        q.pop_front();
        --mLength[family];
        return true;
    }
    return false;
}

uint32_t CtiLoginsInProgress::add(const CCtiConnectionHandle& h, Family family)
{
    mLogins[family][h] = ++mInstanceId;
    return mInstanceId;
}

void CtiLoginsInProgress::remove(const CCtiConnectionHandle& h)
{
    if (!mLogins[kFamilyV4].eraseIt(h)) mLogins[kFamilyV6].eraseIt(h);
}

bool CtiLoginsInProgress::contains(const CCtiConnectionHandle& h) const
{
    return mLogins[kFamilyV4].contains(h) || mLogins[kFamilyV6].contains(h);
}

std::vector<CCtiConnectionHandle> CtiLoginsInProgress::releasedUpTo(Family family, uint32_t instance) const
{
    std::vector<CCtiConnectionHandle> out;
    for (const auto& [handle, number] : mLogins[family])
        if (number <= instance) out.push_back(handle);
    return out;
}

std::wstring upperAscii(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    return text;
}

std::string upperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

uint32_t loginsToRelease(uint32_t maxLogins, size_t inProgress)
{
    const size_t share = maxLogins / 2 > 0 ? maxLogins / 2 : 1;
    // Returning here keeps the unsigned subtraction below from wrapping. With maxLogins 10 the
    // share is 5, and 2 in progress give (3 + 1) / 2 = 2.
    if (inProgress >= share) return 0;
    return static_cast<uint32_t>((share - inProgress + 1) / 2);
}

MappedResult isAddressV4Mapped(std::string& text)
{
    in6_addr a{};
    if (inet_pton(AF_INET6, text.c_str(), &a) != 1) return kUnparsable;
    if (!IN6_IS_ADDR_V4MAPPED(&a)) return kPlainV6;
    char dotted[INET_ADDRSTRLEN] = {};
    // A mapped address holds its IPv4 part in the last four bytes; the caller's text changes only
    // once they convert.
    if (!inet_ntop(AF_INET, &a.s6_addr[12], dotted, sizeof dotted)) return kUnparsable;
    text = dotted;
    return kV4Mapped;
}

}  // namespace plexor_manager
