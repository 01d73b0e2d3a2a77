#include "Sdl/net/dns/SdlDnsQuery.h"

#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <netdb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Sdl/net/SdlNetTrace.h"

namespace {
constexpr uint32_t kErrorMask = 0x10800;
constexpr uint32_t kDetailMask = 0x400800;
constexpr int kBufSize = 65536;

const char* typeText(int type)
{
    switch (type) {
    case 1:
    case 28: return "an Internet address.\n";
    case 2: return "a Name Server.\n";
    case 3: return "a Mail Destination.\n";
    case 4: return "a Mail Forwarder.\n";
    case 5: return "a Canonical Name.\n";
    case 6: return "a Start of Authority record.\n";
    case 7: return "a Mailbox Domain Name.\n";
    case 8: return "a Mail Group Member.\n";
    case 9: return "a Mail Rename Name.\n";
    case 10: return "a Null Resource record.\n";
    case 11: return "any Well Known Service information.\n";
    case 12: return "a Pointer record.\n";
    case 13: return "any Host Information.\n";
    case 14: return "any Mailbox Information.\n";
    case 15: return "a Mail Exchanger record.\n";
    case 16: return "a Text record.\n";
    case 17: return "a Responsible Person.\n";
    case 33: return "a Server Selector.\n";
    case 35: return "a URN Naming Authority.\n";
    default: return "the information you requested.\n";
    }
}

const char* rcodeName(int rcode)
{
    static const char* const names[] = {"Success", "Format error", "Server failed", "Non-existent domain",
                                        "Not implemented", "Query refused"};
    return rcode >= 0 && rcode <= 5 ? names[rcode] : "BAD ERROR VALUE";
}

uint16_t get16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Expands a compressed name bounded by the end of the answer; "." for the root.
char* pr_cdname(const unsigned char* msg, const unsigned char* eom, const unsigned char*& pos)
{
    char name[1023];
    int n = dn_expand(msg, eom, pos, name, sizeof name);
    if (n < 0) return nullptr;
    pos += n;
    if (name[0] == '\0') std::strcpy(name, ".");
    return strdup(name);
}

// A character string: a length byte and that many bytes; "" shown as two quotes.
char* charString(const unsigned char* eom, const unsigned char*& pos)
{
    if (pos >= eom) return nullptr;
    unsigned len = *pos++;
    if (len > static_cast<unsigned>(eom - pos)) return nullptr;
    std::string s = len == 0 ? std::string("\"\"") : std::string(reinterpret_cast<const char*>(pos), len);
    pos += len;
    return strdup(s.c_str());
}

void freeRecord(dns_generic_rr_& rr)
{
    if (rr.rr_type == ns_t_srv) {
        free(rr.u.srv.name);
    } else if (rr.rr_type == ns_t_naptr) {
        free(rr.u.naptr.flags);
        free(rr.u.naptr.service);
        free(rr.u.naptr.regexp);
        free(rr.u.naptr.replacement);
    }
}

// One record at pos; the position of the next, or null when it cannot be read.
const unsigned char* extract_resource_record(const unsigned char* msg, const unsigned char* eom,
                                             const unsigned char* pos, dns_generic_rr_& rr)
{
    std::memset(&rr, 0, sizeof rr);
    char* owner = pr_cdname(msg, eom, pos);
    if (!owner) return nullptr;
    free(owner);
    if (eom - pos < 10) return nullptr;
    uint16_t type = get16(pos);
    uint16_t dlen = get16(pos + 8);
    pos += 10;
    if (dlen > eom - pos) return nullptr;
    const unsigned char* end = pos + dlen;
    rr.rr_type = type;
    switch (type) {
    case ns_t_a:
        if (dlen < 4) return nullptr;
        std::memcpy(rr.u.a.inaddr, pos, 4);
        return end;
    case ns_t_aaaa:
        if (dlen < 16) return nullptr;
        std::memcpy(rr.u.aaaa.in6addr, pos, 16);
        return end;
    case ns_t_srv: {
        if (dlen < 6) return nullptr;
        rr.u.srv.priority = get16(pos);
        rr.u.srv.weight = get16(pos + 2);
        rr.u.srv.port_num = get16(pos + 4);
        pos += 6;
        rr.u.srv.name = pr_cdname(msg, eom, pos);
        if (!rr.u.srv.name) return nullptr;
        break;
    }
    case ns_t_naptr: {
        if (dlen < 4) return nullptr;
        rr.u.naptr.order = get16(pos);
        rr.u.naptr.pref = get16(pos + 2);
        pos += 4;
        if (!(rr.u.naptr.flags = charString(eom, pos)) || !(rr.u.naptr.service = charString(eom, pos)) ||
            !(rr.u.naptr.regexp = charString(eom, pos)) || !(rr.u.naptr.replacement = pr_cdname(msg, eom, pos))) {
            freeRecord(rr);
            return nullptr;
        }
        break;
    }
    default:
        return end;
    }
    if (pos != end)
        SdlNetTrace::appTracef(kErrorMask, "packet size error (%p != %p)", static_cast<const void*>(pos),
                               static_cast<const void*>(end));
    return pos;
}
}  // namespace

dns_rr_list_* sdlDnsParseAnswer(struct __res_state& state, const unsigned char* msg, int length)
{
    if (length < HFIXEDSZ) {
        state.res_h_errno = NO_RECOVERY;
        return nullptr;
    }
    const unsigned char* eom = msg + length;
    int qd = get16(msg + 4), an = get16(msg + 6), ns = get16(msg + 8), ar = get16(msg + 10);
    int rcode = msg[3] & 0x0f;
    if (state.options & RES_DEBUG)
        SdlNetTrace::appTracef(kErrorMask, "rcode = %d (%s), ancount=%d", rcode, rcodeName(rcode), an);
    if (rcode != 0 || (an == 0 && ns == 0 && ar == 0)) {
        switch (rcode) {
        case 0: state.res_h_errno = NO_DATA; break;
        case 1:
        case 4:
        case 5: state.res_h_errno = NO_RECOVERY; break;
        case 2: state.res_h_errno = TRY_AGAIN; break;
        case 3: state.res_h_errno = HOST_NOT_FOUND; break;
        default: break;
        }
        return nullptr;
    }
    const unsigned char* pos = msg + HFIXEDSZ;
    for (int i = 0; i < qd; ++i) {
        int n = dn_skipname(pos, eom);
        if (n < 0 || eom - (pos + n) < QFIXEDSZ) {
            SdlNetTrace::appTracef(kErrorMask, "Form error.");
            return nullptr;
        }
        pos += n + QFIXEDSZ;
    }
    if (an == 0) return nullptr;
    unsigned wanted = static_cast<unsigned>(an) < kDnsMaxRecords ? static_cast<unsigned>(an) : kDnsMaxRecords;
    dns_rr_list_* list = static_cast<dns_rr_list_*>(calloc(1, sizeof(dns_rr_list_)));
    if (!list) return nullptr;
    list->rr_array = static_cast<dns_generic_rr_*>(calloc(wanted, sizeof(dns_generic_rr_)));
    if (!list->rr_array) {
        free(list);
        return nullptr;
    }
    list->next_to_use = -1;
    unsigned count = 0;
    while (count < wanted && pos < eom) {
        const unsigned char* next = extract_resource_record(msg, eom, pos, list->rr_array[count]);
        if (!next) break;
        ++count;
        pos = next;
    }
    list->rr_count = static_cast<uint8_t>(count);
    return list;
}

namespace {
dns_rr_list_* getinfo(struct __res_state& state, const char* name, int type)
{
    char host[1026];
    std::snprintf(host, sizeof host, "%.*s", 1025, name);
    std::vector<unsigned char> query(kBufSize), answer(kBufSize);
    int qlen = res_nmkquery(&state, ns_o_query, host, ns_c_in, type, nullptr, 0, nullptr, query.data(), kBufSize);
    if (qlen < 0) {
        if (state.options & RES_DEBUG) SdlNetTrace::appTracef(kErrorMask, "res_nmkquery failed");
        state.res_h_errno = NO_RECOVERY;
        return nullptr;
    }
    int alen = res_nsend(&state, query.data(), qlen, answer.data(), kBufSize);
    if (alen < 0) {
        if (state.options & RES_DEBUG) SdlNetTrace::appTracef(kErrorMask, "res_nsend failed");
        state.res_h_errno = TRY_AGAIN;
        return nullptr;
    }
    if (alen > kBufSize) alen = kBufSize;
    return sdlDnsParseAnswer(state, answer.data(), alen);
}
}  // namespace

dns_rr_list_* do_dns_query(struct __res_state& state, const char* name, int type)
{
    char host[1025];
    std::snprintf(host, sizeof host, "%s", name ? name : "");
    state.options &= ~static_cast<unsigned long>(RES_DEFNAMES);
    state.res_h_errno = TRY_AGAIN;
    dns_rr_list_* list = getinfo(state, host, type);
    if (list) return list;
    switch (state.res_h_errno) {
    case TRY_AGAIN: std::fputs("Host not found, try again.\n", stderr); break;
    case HOST_NOT_FOUND: std::fputs("Host not found.\n", stderr); break;
    case NO_RECOVERY: std::fputs("No recovery, Host not found.\n", stderr); break;
    case NO_DATA:
        std::fputs("There is an entry for this host, but it doesn't have ", stderr);
        std::fputs(typeText(type), stderr);
        break;
    default: break;
    }
    return nullptr;
}

void print_rr_list(const dns_rr_list_* list)
{
    if (!list) {
        SdlNetTrace::appTracef(kDetailMask, "Empty Record List!!!");
        return;
    }
    for (unsigned i = 0; i < list->rr_count; ++i) {
        const dns_generic_rr_& rr = list->rr_array[i];
        if (rr.rr_type == ns_t_a) {
            char a[32];
            std::snprintf(a, sizeof a, "%u.%u.%u.%u", rr.u.a.inaddr[0], rr.u.a.inaddr[1], rr.u.a.inaddr[2],
                          rr.u.a.inaddr[3]);
            SdlNetTrace::appTracef(kDetailMask, "A Record: %s", a);
        } else if (rr.rr_type == ns_t_aaaa) {
            char a[46];
            inet_ntop(AF_INET6, rr.u.aaaa.in6addr, a, sizeof a);
            SdlNetTrace::appTracef(kDetailMask, "AAAA Record: %s", a);
        } else if (rr.rr_type == ns_t_srv) {
            SdlNetTrace::appTracef(kDetailMask, "***SRV Record: priority %d weight %d port %d name %s, sum %d",
                                   rr.u.srv.priority, rr.u.srv.weight, rr.u.srv.port_num, rr.u.srv.name,
                                   static_cast<int>(rr.u.srv.running_sum));
        } else if (rr.rr_type == ns_t_naptr) {
            SdlNetTrace::appTracef(kDetailMask, "NAPTR Record : order %d pref %d flags %s service %s regexp %s replacement %s",
                                   rr.u.naptr.order, rr.u.naptr.pref, rr.u.naptr.flags, rr.u.naptr.service,
                                   rr.u.naptr.regexp, rr.u.naptr.replacement);
        }
    }
}

void free_rr_list(dns_rr_list_* list)
{
    if (!list) return;
    for (unsigned i = 0; i < list->rr_count; ++i) freeRecord(list->rr_array[i]);
    free(list->rr_array);
    free(list);
}
