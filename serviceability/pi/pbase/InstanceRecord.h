#pragma once
// One unit of a counter class's data region, field by field: the state word,
// then the instance record and the counter values.

#include <cstdint>
#include <string>

namespace pirecord {
constexpr unsigned kState = 0;
constexpr unsigned kName = 4;
constexpr unsigned kNameChars = 256;  // at most 255 used, NUL-terminated
constexpr unsigned kIndex = 1028;
constexpr unsigned kDeleted = 1032;
constexpr unsigned kHash = 1036;
constexpr unsigned kParentClassId = 1040;
constexpr unsigned kParentInstanceId = 1044;
constexpr unsigned kValues = 1048;
constexpr unsigned kRecordSize = 1044;  // the object size without counters
constexpr unsigned kWideSize = 4;

inline unsigned objectSize(uint64_t counters) { return static_cast<unsigned>(kRecordSize + 4 * counters); }

// Fills the record: name (cut to 255), index, deleted flag, hash, parents.
void setParams(unsigned char* unit, const std::wstring& name, unsigned index, bool deleted);
// The name, read up to its 256 characters whether or not a NUL ends it.
std::wstring name(const unsigned char* unit);
uint32_t state(const unsigned char* unit);
uint32_t index(const unsigned char* unit);
bool deleted(const unsigned char* unit);
int32_t hash(const unsigned char* unit);
// Sets every counter value of the unit to 0.
void clearValues(unsigned char* unit, unsigned counters);
}  // namespace pirecord
