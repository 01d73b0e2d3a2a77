#include "serviceability/pi/pbase/MemMgr.h"

#include "platform/DebugLog.h"
#include "platform/MMFList.h"
#include "serviceability/pi/pbase/ShmBytes.h"

#include <cstring>

namespace piregion {

bool creationTotal(uint64_t initialUnits, uint64_t objectSize, uint64_t ctrlSize, uint32_t& total)
{
    const uint64_t unit = objectSize + kStateWord;
    if (unit > UINT32_MAX || ctrlSize > UINT32_MAX || initialUnits > UINT32_MAX) return false;
    const uint64_t t = uint64_t{kHeaderSize} + ctrlSize + initialUnits * unit;
    if (t > UINT32_MAX) return false;
    total = static_cast<uint32_t>(t);
    return true;
}

bool grownTotal(uint32_t total, uint32_t unitSize, uint32_t g, uint32_t& newTotal)
{
    if (g == 0) return false;
    const uint64_t t = uint64_t{unitSize} * g + total;
    if (t > UINT32_MAX) return false;
    newTotal = static_cast<uint32_t>(t);
    return true;
}

}  // namespace piregion

using namespace piregion;

TMemoryMapped::TMemoryMapped(const char* name)
{
    if (name != nullptr) std::strncpy(m_szName, name, sizeof m_szName - 1);
    m_pMMFList = std::make_unique<MMFList>(m_szName);
    m_bInitialized = true;
}

TMemoryMapped::~TMemoryMapped() { closeMem(); }

int TMemoryMapped::createMem(unsigned size) { return m_pMMFList ? m_pMMFList->createMem(size) : -1; }
int TMemoryMapped::openMem() { return m_pMMFList ? m_pMMFList->openMem() : -1; }
int TMemoryMapped::resizeMem(unsigned size) { return m_pMMFList ? m_pMMFList->resizeMem(size) : -1; }

void* TMemoryMapped::getMemAddressAtOffset(unsigned offset) const
{
    return m_pMMFList ? m_pMMFList->getMemAddressAtOffset(offset) : nullptr;
}

unsigned TMemoryMapped::getOffsetOfMemAddress(const void* address) const
{
    return m_pMMFList ? m_pMMFList->getOffsetOfMemAddress(address) : static_cast<unsigned>(-1);
}

size_t TMemoryMapped::mappedSize() const { return m_pMMFList ? m_pMMFList->mappedSize() : 0; }

void TMemoryMapped::closeMem()
{
    if (m_bInitialized && !m_bIsClosed) {
        m_pMMFList.reset();
        m_bIsClosed = true;
    }
}

MemMgr::MemMgr(const std::string& name) : m_sFilename(name) {}

MemMgr::~MemMgr() { destroy(); }

bool MemMgr::holds(uint64_t offset, uint64_t length) const
{
    return m_pSharedMem && offset + length <= m_pSharedMem->mappedSize();
}

unsigned char* MemMgr::at(unsigned offset) const
{
    return m_pSharedMem ? static_cast<unsigned char*>(m_pSharedMem->getMemAddressAtOffset(offset)) : nullptr;
}

uint32_t MemMgr::headerField(unsigned offset) const
{
    return m_pShareInfoBlk != nullptr ? pishm::ld32(m_pShareInfoBlk, offset) : 0;
}

void MemMgr::attach(uint32_t ctrlSize)
{
    m_pShareInfoBlk = at(0);
    m_nCtrlSize = ctrlSize;
    const uint32_t blocks = pishm::ld32(m_pShareInfoBlk, kNumCtrlBlocks);
    m_pCtrlBlksBase = blocks != 0 && ctrlSize != 0 ? at(kHeaderSize) : nullptr;
    m_nUnit0Offset = kHeaderSize + blocks * ctrlSize;
    m_nSizeOfUnit = pishm::ld32(m_pShareInfoBlk, kObjectSize) + kStateWord;
    m_bInitOk = true;
}

bool MemMgr::create(uint32_t initialUnits, uint32_t incrementalUnits, uint32_t objectSize, uint32_t ctrlSize)
{
    destroy();
    m_bOpenMode = false;
    uint32_t total = 0;
    if (!creationTotal(initialUnits, objectSize, ctrlSize, total)) return false;
    m_pSharedMem = std::make_unique<TMemoryMapped>(m_sFilename.c_str());
    if (m_pSharedMem->createMem(total) != 0) {
        m_pSharedMem.reset();
        return false;
    }
    unsigned char* base = at(0);
    std::memset(base, 0, total);
    pishm::st32(base, kNumCtrlBlocks, 1);
    pishm::st32(base, kInitialUnits, initialUnits);
    pishm::st32(base, kIncrementalUnits, incrementalUnits);
    pishm::st32(base, kCurrentUnits, initialUnits);
    pishm::st32(base, kObjectSize, objectSize);
    pishm::st32(base, kTotalSize, total);
    attach(ctrlSize);
    return true;
}

bool MemMgr::open(uint32_t ctrlSize, uint32_t minObjectSize)
{
    destroy();
    m_bOpenMode = true;
    m_nMinObjectSize = minObjectSize;
    m_pSharedMem = std::make_unique<TMemoryMapped>(m_sFilename.c_str());
    if (m_pSharedMem->openMem() != 0 || !holds(0, kHeaderSize)) {
        m_pSharedMem.reset();
        return false;
    }
    const unsigned char* h = at(0);
    const uint64_t blocks = pishm::ld32(h, kNumCtrlBlocks);
    const uint64_t objectSize = pishm::ld32(h, kObjectSize);
    const uint64_t units = pishm::ld32(h, kCurrentUnits);
    const uint64_t total = pishm::ld32(h, kTotalSize);
    const uint64_t unit0 = kHeaderSize + blocks * ctrlSize;
    const bool fits = objectSize >= minObjectSize && unit0 <= UINT32_MAX && total >= unit0 &&
                      holds(0, total) && holds(unit0, units * (objectSize + kStateWord));
    if (!fits) {
        debug_error("MemMgr::open(%s) header announces more than the %zu bytes mapped", m_sFilename.c_str(),
                    m_pSharedMem->mappedSize());
        m_pSharedMem.reset();
        return false;
    }
    attach(ctrlSize);
    return true;
}

bool MemMgr::grow()
{
    if (!m_bInitOk || m_bOpenMode) return false;
    const uint32_t g = incrementalUnits();
    const uint32_t oldTotal = totalSize();
    uint32_t newTotal = 0;
    if (!grownTotal(oldTotal, m_nSizeOfUnit, g, newTotal)) return false;
    debug_significant("[IMPORTANT INFO,NOT ERROR] resize memory_mgr(%s) from %u to %u with unitsize=%u",
                      m_sFilename.c_str(), oldTotal, newTotal, m_nSizeOfUnit);
    const uint32_t oldUnits = currentUnits();
    if (m_pSharedMem->resizeMem(newTotal) != 0) return false;
    m_pShareInfoBlk = at(0);
    m_pCtrlBlksBase = m_pCtrlBlksBase != nullptr ? at(kHeaderSize) : nullptr;
    pishm::st32(m_pShareInfoBlk, kCurrentUnits, oldUnits + g);
    pishm::st32(m_pShareInfoBlk, kTotalSize, newTotal);
    return true;
}

bool MemMgr::ReOpenToSync()
{
    if (!m_bOpenMode) return false;
    const uint32_t ctrl = m_nCtrlSize;
    return open(ctrl, m_nMinObjectSize);
}

void MemMgr::destroy()
{
    m_pSharedMem.reset();
    m_pShareInfoBlk = nullptr;
    m_pCtrlBlksBase = nullptr;
    m_nUnit0Offset = 0;
    m_bInitOk = false;
}

unsigned char* MemMgr::getUnit(unsigned index) const
{
    if (!m_bInitOk || index >= currentUnits()) return nullptr;
    if (!m_pSharedMem || at(m_nUnit0Offset) == nullptr) throw PIMemoryError();
    const uint64_t offset = uint64_t{m_nUnit0Offset} + uint64_t{index} * m_nSizeOfUnit;
    if (!holds(offset, m_nSizeOfUnit)) return nullptr;
    return at(static_cast<unsigned>(offset));
}

long MemMgr::unitIndexOf(const void* address) const
{
    if (!m_pSharedMem || m_nSizeOfUnit == 0) return -1;
    const unsigned offset = m_pSharedMem->getOffsetOfMemAddress(address);
    if (offset == static_cast<unsigned>(-1) || offset < m_nUnit0Offset) return -1;
    return static_cast<long>((offset - m_nUnit0Offset) / m_nSizeOfUnit);
}
