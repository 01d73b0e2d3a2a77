#pragma once
// DNS record queries through the platform resolver library: one query of
// class IN for a record type, its A, AAAA, SRV and NAPTR answers parsed into
// a record list, with a trace print and a release operation.

#include <resolv.h>

#include "Sdl/net/SdlDnsRecords.h"

constexpr unsigned kDnsMaxRecords = 255;

// Null when nothing usable came back; one message then goes to standard error.
dns_rr_list_* do_dns_query(struct __res_state& state, const char* name, int type);
void print_rr_list(const dns_rr_list_* list);
void free_rr_list(dns_rr_list_* list);

// Parses a received answer (the part of do_dns_query after sending); sets
// the state's host error as a failed query does.
dns_rr_list_* sdlDnsParseAnswer(struct __res_state& state, const unsigned char* answer, int length);
