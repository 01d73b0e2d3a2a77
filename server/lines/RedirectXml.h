#pragma once
// The text an application's XML data adds to a redirect's contact header:
// a root element "data" whose first "item" names, in order, the type
// "contact", the operation "append" and the protocol "SIP" before its
// "value" elements. Anything else gives nothing, and never fails the
// redirect. Document types and external entities are refused.

#include <cstddef>
#include <functional>
#include <string>

namespace redirectxml {

// The largest area the data is read from.
constexpr size_t kAreaBytes = 10000;

// Receives each parse log line with its trace mask.
using Log = std::function<void(uint32_t mask, const std::string& text)>;

constexpr uint32_t kParseLogMask = 0x400800;
constexpr uint32_t kRootLogMask = 0x10800;

// The values' text, UTF-8; empty on every failure. The data ends at its
// first zero byte or at length, whichever comes first, and never past the
// area.
std::string extractContactValue(const unsigned char* data, size_t length, const Log& log);

}  // namespace redirectxml
