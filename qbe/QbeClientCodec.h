#pragma once
// The codec turned round, for a client: requests built and answers and
// events read through the reverse entries of the same message tables the
// server's direction uses (QbeCodec.h), so each layout is stated once.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "CtiInterface/CtiApiObject.h"
#include "qbe/QbeFrame.h"

namespace QbeClientCodec {

// The request as one frame in out, prefix included: 0, or
// 0x8CCC0051 when the object is no request a client can build.
uint32_t buildRequest(CCtiInterfaceMsgBuffer& out, const CCtiApiObject& request);
// One frame from the server (prefix included) read into a new object: 0, or
// the failing code (0x8CCC0051 for a PDU the client cannot read, 0x8CCC0052
// for an item outside the frame, ...). A response's result is read as well.
uint32_t parseMessage(const void* frame, size_t length, std::unique_ptr<CCtiApiObject>& out);

bool canBuild(uint32_t objectId);
bool canParse(uint32_t pdu);
// The PDU a request object goes out as; 0xFFFFFFFF when none.
uint32_t pduOfRequest(uint32_t objectId);

}  // namespace QbeClientCodec
