#include "serviceability/pi/pbase/InstanceRecord.h"

#include "serviceability/pi/pbase/PIStrings.h"
#include "serviceability/pi/pbase/ShmBytes.h"

namespace pirecord {

void setParams(unsigned char* unit, const std::wstring& name, unsigned index, bool deleted)
{
    const std::wstring cut = name.substr(0, kNameChars - 1);
    for (unsigned k = 0; k < kNameChars; ++k)
        pishm::st32(unit, kName + k * kWideSize, k < cut.size() ? static_cast<uint32_t>(cut[k]) : 0);
    pishm::st32(unit, kIndex, index);
    pishm::st8(unit, kDeleted, deleted ? 1 : 0);
    pishm::st32(unit, kHash, static_cast<uint32_t>(piNameHash(cut)));
    pishm::st32(unit, kParentClassId, static_cast<uint32_t>(-1));
    pishm::st32(unit, kParentInstanceId, 0);
}

std::wstring name(const unsigned char* unit)
{
    std::wstring out;
    for (unsigned k = 0; k < kNameChars; ++k) {
        const uint32_t c = pishm::ld32(unit, kName + k * kWideSize);
        if (c == 0) break;
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

uint32_t state(const unsigned char* unit) { return pishm::ld32(unit, kState); }
uint32_t index(const unsigned char* unit) { return pishm::ld32(unit, kIndex); }
bool deleted(const unsigned char* unit) { return pishm::ld8(unit, kDeleted) != 0; }
int32_t hash(const unsigned char* unit) { return static_cast<int32_t>(pishm::ld32(unit, kHash)); }

void clearValues(unsigned char* unit, unsigned counters)
{
    for (unsigned k = 0; k < counters; ++k) pishm::st32(unit, kValues + 4 * k, 0);
}

}  // namespace pirecord
