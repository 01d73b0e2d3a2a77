#pragma once
// DNS answers as a list of records (A, AAAA, SRV, NAPTR): the resolver
// fills it, the resolve signals carry it.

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
