/*
 * Formats a requester's context pointer for traces, cut to its low 32 bits, and counts an answer's
 * records, giving zero without a list.
 */
#include "Sdl/net/SdlNetResolveSignals.h"

#include <cstdint>
#include <cstdio>

#include "Sdl/net/SdlDnsRecords.h"
#include "Sdl/runtime/SdlDumpDataBuffer.h"

void SdlNetworkServiceSigs::dumpContext(SdlDumpDataBuffer& b, void* context)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(context)));
    b.addData(text);
}

uint32_t SdlDnsSrvRecordRsp::answerCount() const { return answerSet ? static_cast<uint32_t>(answerSet->rr_count) : 0u; }
