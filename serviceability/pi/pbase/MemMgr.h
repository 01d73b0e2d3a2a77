#pragma once
// The memory manager of one counter region: a 24-byte header, a control
// block and units of equal size, addressed by logical offsets through the
// platform's mapped-file list. Every field is read and written at its stated
// offset; a reader trusts no count or size of the header before checking it
// against the bytes it mapped.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

class MMFList;

namespace piregion {
constexpr unsigned kHeaderSize = 24;
constexpr unsigned kNumCtrlBlocks = 0;
constexpr unsigned kInitialUnits = 4;
constexpr unsigned kIncrementalUnits = 8;
constexpr unsigned kCurrentUnits = 12;
constexpr unsigned kObjectSize = 16;
constexpr unsigned kTotalSize = 20;
constexpr unsigned kStateWord = 4;  // each unit starts with its state word

// Unit states.
constexpr uint32_t kUnitFree = 0;
constexpr uint32_t kUnitInUse = 1;
constexpr uint32_t kUnitReleased = 2;

// The size of a new region, or false when it does not fit 32 bits.
bool creationTotal(uint64_t initialUnits, uint64_t objectSize, uint64_t ctrlSize, uint32_t& total);
// The size after adding g units, or false when g is 0 or it does not fit.
bool grownTotal(uint32_t total, uint32_t unitSize, uint32_t g, uint32_t& newTotal);
}  // namespace piregion

// Raised when an initialised region cannot resolve its own units.
class PIMemoryError : public std::runtime_error {
public:
    PIMemoryError() : std::runtime_error("fatal error for memory access in getUnit(index)") {}
};

// One mapped region under its name (at most 1,023 characters kept).
class TMemoryMapped {
public:
    explicit TMemoryMapped(const char* name);
    ~TMemoryMapped();
    TMemoryMapped(const TMemoryMapped&) = delete;
    TMemoryMapped& operator=(const TMemoryMapped&) = delete;

    int createMem(unsigned size);
    int openMem();
    int resizeMem(unsigned size);
    void* getMemAddressAtOffset(unsigned offset) const;
    unsigned getOffsetOfMemAddress(const void* address) const;
    size_t mappedSize() const;
    void closeMem();

private:
    std::unique_ptr<MMFList> m_pMMFList;
    char m_szName[1024] = {};
    bool m_bIsClosed = false;
    bool m_bInitialized = false;
};

class MemMgr {
public:
    explicit MemMgr(const std::string& name);
    ~MemMgr();
    MemMgr(const MemMgr&) = delete;
    MemMgr& operator=(const MemMgr&) = delete;

    // Writer: a zeroed region with its header written. False when the region
    // could not be made or its size does not fit 32 bits.
    bool create(uint32_t initialUnits, uint32_t incrementalUnits, uint32_t objectSize, uint32_t ctrlSize);
    // Reader: maps the region and checks its header against the mapping:
    // control blocks, object size (at least minObjectSize), units and total.
    bool open(uint32_t ctrlSize, uint32_t minObjectSize);
    // Writer: adds the incremental number of units; false when that is 0,
    // the size would not fit 32 bits or the region cannot grow.
    bool grow();
    // Reader: closes and opens again, to see the writer's growth.
    bool ReOpenToSync();
    void destroy();

    // The unit's first byte (its state word), null when the index is not
    // below the current units or the unit is not wholly mapped.
    unsigned char* getUnit(unsigned index) const;
    // The unit index of an address inside a unit, -1 when there is none.
    long unitIndexOf(const void* address) const;

    bool isInitOk() const { return m_bInitOk; }
    bool isOpenMode() const { return m_bOpenMode; }
    const std::string& name() const { return m_sFilename; }
    uint32_t unitSize() const { return m_nSizeOfUnit; }

    // Header fields (0 when not initialised).
    uint32_t headerField(unsigned offset) const;
    uint32_t currentUnits() const { return headerField(piregion::kCurrentUnits); }
    uint32_t initialUnits() const { return headerField(piregion::kInitialUnits); }
    uint32_t incrementalUnits() const { return headerField(piregion::kIncrementalUnits); }
    uint32_t totalSize() const { return headerField(piregion::kTotalSize); }
    // The control block's first byte, null when the region has none.
    unsigned char* ctrlBlock() const { return m_pCtrlBlksBase; }
    uint32_t ctrlSize() const { return m_nCtrlSize; }
    // Whether [offset, offset + length) lies in the mapping.
    bool holds(uint64_t offset, uint64_t length) const;
    unsigned char* at(unsigned offset) const;

private:
    void attach(uint32_t ctrlSize);

    std::string m_sFilename;
    std::unique_ptr<TMemoryMapped> m_pSharedMem;
    unsigned char* m_pShareInfoBlk = nullptr;
    unsigned char* m_pCtrlBlksBase = nullptr;
    unsigned m_nUnit0Offset = 0;
    bool m_bInitOk = false;
    bool m_bOpenMode = false;
    uint32_t m_nSizeOfUnit = 0;
    uint32_t m_nCtrlSize = 0;
    uint32_t m_nMinObjectSize = 0;
};
