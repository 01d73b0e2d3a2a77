#pragma once
// DNS record queries through the platform resolver library: one query of
// class IN for a record type, its A, AAAA, SRV and NAPTR answers parsed into
// a record list, with a trace print and a release operation.

#include <resolv.h>

#include <cstdint>

struct dns_a_rr_ {
    uint8_t inaddr[4];
};
struct dns_aaaa_rr_ {
    uint8_t in6addr[16];
};
struct dns_srv_rr_ {
    uint16_t priority;
    uint16_t weight;
    uint32_t running_sum;
    uint16_t port_num;
    char* name;
};
struct dns_naptr_rr_ {
    uint16_t order;
    uint16_t pref;
    uint32_t running_sum;
    char* flags;
    char* service;
    char* regexp;
    char* replacement;
};
struct dns_generic_rr_ {
    uint16_t rr_type;
    union {
        dns_a_rr_ a;
        dns_aaaa_rr_ aaaa;
        dns_srv_rr_ srv;
        dns_naptr_rr_ naptr;
    } u;
};
struct dns_rr_list_ {
    dns_generic_rr_* rr_array;
    uint8_t rr_count;
    int8_t next_to_use;
};

constexpr unsigned kDnsMaxRecords = 255;

// Null when nothing usable came back; one message then goes to standard error.
dns_rr_list_* do_dns_query(struct __res_state& state, const char* name, int type);
void print_rr_list(const dns_rr_list_* list);
void free_rr_list(dns_rr_list_* list);

// Parses a received answer (the part of do_dns_query after sending); sets
// the state's host error as a failed query does.
dns_rr_list_* sdlDnsParseAnswer(struct __res_state& state, const unsigned char* answer, int length);
