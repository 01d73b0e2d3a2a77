#include "VTXDCAccess/StatusRecords.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "VTXDCAccess/VtxBytes.h"
#include "VTXDCAccess/VtxTrace.h"

using namespace vtxbytes;

namespace {

// Common leading fields of the three records.
constexpr size_t kConnectionId = 20, kOpenStatus = 24, kReason = 28, kLtime = 32, kActTime = 36;

namespace provider {
constexpr size_t kIpAddr = 40, kAppId = 44, kProviderName = 174, kSzIP = 304, kSzIPv6 = 320, kSzExpanded = 375,
                 kVersion = 430, kLoginUserId = 560;
}
namespace device {
constexpr size_t kRtpAddr = 40, kDeviceName = 44, kSzRTP = 174, kMedia = 190, kSzAssociated = 191, kAssociated = 208;
}
namespace line {
constexpr size_t kDeviceName = 40, kDirectoryNumber = 170;
}

// The leading fields the three records share.
template <typename R>
void writeCommon(uint8_t* slot, const R& r)
{
    st32(slot, kConnectionId, r.CTIconnectionId);
    st32(slot, kOpenStatus, r.openStatus);
    st32(slot, kReason, r.reasonCode);
    st32(slot, kLtime, r.ltime);
    st32(slot, kActTime, r.ActTime);
}

template <typename R>
void readCommon(const uint8_t* slot, R& r)
{
    r.readHeader(slot);
    r.CTIconnectionId = ld32(slot, kConnectionId);
    r.openStatus = ld32(slot, kOpenStatus);
    r.reasonCode = ld32(slot, kReason);
    r.ltime = ld32(slot, kLtime);
    r.ActTime = ld32(slot, kActTime);
}

void out(char* dest, size_t capacity, const std::string& text)
{
    if (dest == nullptr || capacity == 0) return;
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(dest, text.data(), n);
    std::memset(dest + n, 0, capacity - n);
}

std::vector<std::string> groups(const std::string& text)
{
    std::vector<std::string> g(1);
    for (char c : text) {
        if (c == ':')
            g.emplace_back();
        else
            g.back().push_back(c);
    }
    return g;
}

int colons(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), ':')); }

std::string stageTwo(const std::string& in)
{
    struct Run {
        size_t at, length;
        int empties;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < in.size();) {
        if (in[i] != ':') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < in.size() && in[j] == ':') ++j;
        const size_t k = j - i;
        const bool edge = i == 0 || j == in.size();
        runs.push_back({i, k, static_cast<int>(edge ? k : k - 1)});
        i = j;
    }
    const Run* chosen = nullptr;
    for (const Run& r : runs)
        if (chosen == nullptr || r.empties > chosen->empties) chosen = &r;
    std::string result;
    for (size_t i = 0; i < in.size();) {
        if (in[i] != ':') {
            result.push_back(in[i++]);
            continue;
        }
        if (chosen != nullptr && i == chosen->at) {
            const bool edge = i == 0 || i + chosen->length == in.size();
            result += chosen->length >= 2 || edge ? "::" : ":";
            i += chosen->length;
            continue;
        }
        if (result.empty() || result.back() == ':') result.push_back('0');
        result.push_back(':');
        if (i + 1 == in.size()) result.push_back('0');
        ++i;
    }
    return result;
}

// The full form; false (and the text as it is) when it does not expand.
bool expandInto(const std::string& in, std::string& result)
{
    result = in;
    if (in.empty()) return true;
    const int count = colons(in);
    const size_t dbl = in.find("::");
    std::string text = in;
    if (dbl == std::string::npos) {
        if (count != 7) {
            DBTRACE(vtxtrace::kDetailed, "invalid colon count in ipv6 string : %d", count);
            return false;
        }
    } else if (count < 7) {
        text.insert(dbl, static_cast<size_t>(7 - count), ':');
    } else if (count == 8 && (dbl == 0 || dbl + 2 == in.size())) {
        text.erase(dbl, 1);
    }
    const std::vector<std::string> g = groups(text);
    for (const auto& group : g)
        if (group.size() > 4) return false;
    std::string full = "0000:0000:0000:0000:0000:0000:0000:0000";
    for (size_t k = 0; k < g.size() && k < 8; ++k) {
        const std::string& group = g[k];
        full.replace(k * 5 + 4 - group.size(), group.size(), group);
    }
    result = full;
    return true;
}

std::string compressRaw(const std::string& in)
{
    std::string first;
    const std::vector<std::string> g = groups(in);
    for (size_t k = 0; k < g.size(); ++k) {
        if (k > 0) first.push_back(':');
        const size_t nonZero = g[k].find_first_not_of('0');
        if (nonZero != std::string::npos) first += g[k].substr(nonZero);
    }
    return stageTwo(first);
}

}  // namespace

VtxCtiStatus getStatus(int activity)
{
    switch (activity) {
    case Opened: return VTX_CTI_OPEN;
    case Closed: return VTX_CTI_CLOSED;
    case OpenFailed: return VTX_CTI_OPEN_FAILED;
    default: return VTX_CTI_UNKNOWN;
    }
}

uint32_t vtxInetAddr(const char* text)
{
    if (text == nullptr) return INADDR_NONE;
    return inet_addr(text);
}

// ---- header -------------------------------------------------------------------

void mmfElement::initialize()
{
    SequenceNumber = 0;
    deleted = true;
    m_nChangeNumber = 0;
    nextFreeElement = 0;
}

void mmfElement::getDuplicate(mmfElement& to) const
{
    to.SequenceNumber = SequenceNumber;
    to.deleted = deleted;
    to.m_nChangeNumber = m_nChangeNumber;
    to.nextFreeElement = nextFreeElement;
}

void mmfElement::Dumpout() const
{
    DBTRACE(vtxtrace::kDetailed, "seq#:%d  deleted,NextFree:%d", SequenceNumber, nextFreeElement);
}

void mmfElement::writeHeader(uint8_t* slot) const
{
    st32(slot, 0, 0);
    st32(slot, vtxslot::kSequenceNumber, SequenceNumber);
    slot[vtxslot::kDeleted] = deleted ? 1 : 0;
    std::memset(slot + vtxslot::kDeleted + 1, 0, 3);
    st32(slot, vtxslot::kChangeNumber, m_nChangeNumber);
    st32(slot, vtxslot::kNextFree, nextFreeElement);
}

void mmfElement::readHeader(const uint8_t* slot)
{
    SequenceNumber = ld32(slot, vtxslot::kSequenceNumber);
    deleted = slot[vtxslot::kDeleted] != 0;
    m_nChangeNumber = ld32(slot, vtxslot::kChangeNumber);
    nextFreeElement = ld32(slot, vtxslot::kNextFree);
}

// ---- IPv6 text forms -------------------------------------------------------------

int mmfElement::searchNumColons(const char* text) { return text != nullptr ? colons(text) : 0; }

void mmfElement::removeColonsfromStr(char* text, size_t capacity)
{
    if (text == nullptr || capacity == 0) return;
    std::string s(text, strnlen(text, capacity - 1));
    for (size_t p = 2; p < s.size(); p += 3) {
        if (s[p] == ':')
            s[p] = ' ';
        else
            s.insert(p, 1, ' ');
    }
    out(text, capacity, s);
}

void mmfElement::paddingIPv6String(const char* in, char* result, size_t capacity)
{
    out(result, capacity, "");
    if (in == nullptr) return;
    const std::string text = in;
    if (text.find("::") != std::string::npos) return;
    std::string padded;
    const std::vector<std::string> g = groups(text);
    for (size_t k = 0; k < g.size(); ++k) {
        if (k > 0) padded.push_back(':');
        if ((!g[k].empty() && g[k][0] == '*') || g[k].size() >= 4)
            padded += g[k];
        else
            padded += std::string(4 - g[k].size(), '0') + g[k];
    }
    out(result, capacity, padded);
}

void mmfElement::normalize_doublecol(const char* in, char* result, size_t capacity)
{
    out(result, capacity, in != nullptr ? stageTwo(in) : std::string());
}

std::string mmfElement::compressed(const std::string& in)
{
    if (in.empty()) return std::string();
    std::string prefix, rest = in;
    if (in[0] == '*' && in.find(':') != std::string::npos) {
        const size_t colon = in.find(':');
        prefix = in.substr(0, colon + 1);
        rest = in.substr(colon + 1);
    }
    // A text that is already compressed is expanded first, so compressing
    // twice names the same address.
    if (rest.find("::") != std::string::npos) {
        std::string full;
        if (expandInto(rest, full)) rest = full;
    }
    return prefix + compressRaw(rest);
}

std::string mmfElement::expanded(const std::string& in)
{
    std::string result;
    expandInto(in, result);
    return result;
}

void mmfElement::compressIPv6String(const char* in, char* result, size_t capacity)
{
    out(result, capacity, in != nullptr ? compressed(in) : std::string());
}

void mmfElement::expandIPv6String(const char* in, char* result, size_t capacity)
{
    out(result, capacity, in != nullptr ? expanded(in) : std::string());
}

// ---- provider -------------------------------------------------------------------

PlexorProviderElement::PlexorProviderElement() = default;

void PlexorProviderElement::copyElem(const PlexorProviderElement& s)
{
    CTIconnectionId = s.CTIconnectionId;
    openStatus = s.openStatus;
    reasonCode = s.reasonCode;
    setText(appId, sizeof appId, s.appId);
    setText(providerName, sizeof providerName, s.providerName);
    setText(szIP, sizeof szIP, s.szIP);
    compressIPv6String(s.szIPv6, szIPv6, sizeof szIPv6);
    setText(szExpandedIPv6, sizeof szExpandedIPv6, s.szExpandedIPv6);
    setText(LoginUserId, sizeof LoginUserId, s.LoginUserId);
    ipAddr = s.ipAddr;
    ltime = s.ltime;
    ActTime = s.ActTime;
}

void PlexorProviderElement::getDuplicate(PlexorProviderElement& to) const
{
    mmfElement::getDuplicate(to);
    to.CTIconnectionId = CTIconnectionId;
    to.openStatus = openStatus;
    to.reasonCode = reasonCode;
    to.ltime = ltime;
    to.ActTime = ActTime;
    to.ipAddr = ipAddr;
    std::memcpy(to.appId, appId, sizeof appId);
    std::memcpy(to.providerName, providerName, sizeof providerName);
    std::memcpy(to.szIP, szIP, sizeof szIP);
    std::memcpy(to.szIPv6, szIPv6, sizeof szIPv6);
    std::memcpy(to.szExpandedIPv6, szExpandedIPv6, sizeof szExpandedIPv6);
    std::memcpy(to.plexorVersion, plexorVersion, sizeof plexorVersion);
    std::memcpy(to.LoginUserId, LoginUserId, sizeof LoginUserId);
}

void PlexorProviderElement::writeFields(uint8_t* slot) const
{
    using namespace provider;
    PlexorProviderElement copy;
    copy.copyElem(*this);
    writeCommon(slot, copy);
    stu32(slot, kIpAddr, copy.ipAddr);
    putText(slot + kAppId, 130, copy.appId);
    putText(slot + kProviderName, 130, copy.providerName);
    putText(slot + kSzIP, 16, copy.szIP);
    putText(slot + kSzIPv6, 55, copy.szIPv6);
    putText(slot + kSzExpanded, 55, copy.szExpandedIPv6);
    putText(slot + kLoginUserId, 130, copy.LoginUserId);
}

void PlexorProviderElement::readSlot(const uint8_t* slot)
{
    using namespace provider;
    readCommon(slot, *this);
    ipAddr = ldu32(slot, kIpAddr);
    getText(slot + kAppId, 130, appId);
    getText(slot + kProviderName, 130, providerName);
    getText(slot + kSzIP, 16, szIP);
    getText(slot + kSzIPv6, 55, szIPv6);
    getText(slot + kSzExpanded, 55, szExpandedIPv6);
    getText(slot + kVersion, 130, plexorVersion);
    getText(slot + kLoginUserId, 130, LoginUserId);
}

bool PlexorProviderElement::searchFieldsDiffer(const uint8_t* slot) const
{
    using namespace provider;
    char text[130];
    getText(slot + kAppId, 130, text);
    if (strncmp(text, appId, 129) != 0) return true;
    getText(slot + kLoginUserId, 130, text);
    if (strncmp(text, LoginUserId, 129) != 0) return true;
    return ldu32(slot, kIpAddr) != ipAddr;
}

// ---- device ---------------------------------------------------------------------

void PlexorDeviceElement::copyElem(const PlexorDeviceElement& s)
{
    CTIconnectionId = s.CTIconnectionId;
    openStatus = s.openStatus;
    reasonCode = s.reasonCode;
    setText(szRTP, sizeof szRTP, s.szRTP);
    setText(deviceName, sizeof deviceName, s.deviceName);
    rtpAddr = s.rtpAddr;
    ltime = s.ltime;
    ActTime = s.ActTime;
    setText(szAssociatedZQIpAddr, sizeof szAssociatedZQIpAddr, s.szAssociatedZQIpAddr);
    associatedZQIpAddr = s.associatedZQIpAddr;
    bMediaControlled = s.bMediaControlled;
}

void PlexorDeviceElement::getDuplicate(PlexorDeviceElement& to) const
{
    mmfElement::getDuplicate(to);
    to.copyElem(*this);
}

void PlexorDeviceElement::writeFields(uint8_t* slot) const
{
    using namespace device;
    writeCommon(slot, *this);
    stu32(slot, kRtpAddr, rtpAddr);
    putText(slot + kDeviceName, 130, deviceName);
    putText(slot + kSzRTP, 16, szRTP);
    slot[kMedia] = bMediaControlled ? 1 : 0;
    putText(slot + kSzAssociated, 16, szAssociatedZQIpAddr);
    slot[kAssociated - 1] = 0;
    stu32(slot, kAssociated, associatedZQIpAddr);
}

void PlexorDeviceElement::readSlot(const uint8_t* slot)
{
    using namespace device;
    readCommon(slot, *this);
    rtpAddr = ldu32(slot, kRtpAddr);
    getText(slot + kDeviceName, 130, deviceName);
    getText(slot + kSzRTP, 16, szRTP);
    bMediaControlled = slot[kMedia] != 0;
    getText(slot + kSzAssociated, 16, szAssociatedZQIpAddr);
    associatedZQIpAddr = ldu32(slot, kAssociated);
}

// ---- line -----------------------------------------------------------------------

void PlexorLineElement::copyElem(const PlexorLineElement& s)
{
    CTIconnectionId = s.CTIconnectionId;
    openStatus = s.openStatus;
    reasonCode = s.reasonCode;
    setText(szDirectoryNumber, sizeof szDirectoryNumber, s.szDirectoryNumber);
    setText(deviceName, sizeof deviceName, s.deviceName);
    ltime = s.ltime;
    ActTime = s.ActTime;
}

void PlexorLineElement::getDuplicate(PlexorLineElement& to) const
{
    mmfElement::getDuplicate(to);
    to.copyElem(*this);
}

void PlexorLineElement::writeFields(uint8_t* slot) const
{
    using namespace line;
    writeCommon(slot, *this);
    putText(slot + kDeviceName, 130, deviceName);
    putText(slot + kDirectoryNumber, 16, szDirectoryNumber);
}

void PlexorLineElement::readSlot(const uint8_t* slot)
{
    using namespace line;
    readCommon(slot, *this);
    getText(slot + kDeviceName, 130, deviceName);
    getText(slot + kDirectoryNumber, 16, szDirectoryNumber);
}
