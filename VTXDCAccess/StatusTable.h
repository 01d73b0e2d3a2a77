#pragma once
// One status table in shared memory: an info file, up to 500 data files of
// 500 fixed-size slots and a lock file. The writer creates the table and
// changes its rows; readers open the same files read-only. Every field is
// read and written at its stated offset; every offset read from a file is
// checked against the file it names before it is used. Readers read only
// the files the info's count names; the writer's trailing files that its
// rows have left drop out of the count and hand back their pages.

#include <array>
#include <cstdint>
#include <string>

class vtxdbFileLock;

enum MMFprocessId {
    NOID = 0,
    PLEXORMMF = 4,
    GENERICMMF = 6,
};

enum AccessModeEnum {
    NOACCESS = 0,
    CREATE = 1,
    READWRITE = 2,
    READ = 3,
};

// The info file, field by field.
namespace vtxinfo {
constexpr size_t kTestval = 4, kNumberofFiles = 8, kNumberofTotalElements = 12, kRegistered = 16,
                 kUnregistered = 20, kRejected = 24, kExpUnreg = 28, kTopSequenceNumber = 32, kTableStateId = 36,
                 kPartiallyRegistered = 40, kFailedRegAttempts = 44, kRegisteredSIP = 48, kRegisteredStation = 52,
                 kTopChangeNumber = 56, kSizeOfTable = 60, kLtime = 64, kCreatorId = 68, kBytes = 72;
}
// A data file's own fields; the slots start at kSlots.
namespace vtxdata {
constexpr size_t kBeginOffset = 4, kEndOffset = 8, kSlots = 12;
}

struct mmfIndexData {
    int32_t offset = 0;
    int32_t seqNum = 0;
};

// How a table moves one record type into and out of its slots.
class SlotCodec {
public:
    virtual ~SlotCodec() = default;
    virtual void writeFields(uint8_t* slot) const = 0;
    virtual void readSlot(const uint8_t* slot) = 0;
    virtual bool searchFieldsDiffer(const uint8_t* slot) const = 0;
};

class StatusTableBase {
public:
    static constexpr int kFiles = 500;
    static constexpr int kSlotsPerFile = 500;
    static constexpr size_t kLockNameChars = 255;
    static constexpr size_t kInfoNameChars = 258;

    virtual ~StatusTableBase();
    StatusTableBase(const StatusTableBase&) = delete;
    StatusTableBase& operator=(const StatusTableBase&) = delete;

    bool createMMF();
    // A reader's open: maps the info file read-only and opens the lock;
    // fails, with nothing mapped, when either is missing or the info is not
    // 72 bytes. Creates, resizes and removes nothing.
    bool openMMF();
    bool createFile(int file, int first, int last);
    bool openFile(int file);
    void refresh();

    // Free list of one data file (table offsets; 0: none).
    int getFromFreeList(int file);
    bool addToFreeList(int file, int offset);

    // Status counters of the info file by VtxCtiStatus.
    void incrementStatusCount(int status);
    void decrementStatusCount(int status);
    int getStatusCount(int status) const;

    // Info fields (0 when the info is not mapped).
    int getNumberOfFiles() const { return infoField(vtxinfo::kNumberofFiles); }
    int getNumberofTotalElements() const { return infoField(vtxinfo::kNumberofTotalElements); }
    int getTopSequenceNumber() const { return infoField(vtxinfo::kTopSequenceNumber); }
    int getTopChangeNumber() const { return infoField(vtxinfo::kTopChangeNumber); }
    int getCreatorId() const { return infoField(vtxinfo::kCreatorId); }
    int mappedFileCount() const { return mymmfFileCount; }
    bool isFileMapped(int file) const { return file >= 0 && file < kFiles && pmmfDataFile[file] != nullptr; }

    AccessModeEnum getAccessMode() const { return accessMode; }
    MMFprocessId getProcessId() const { return processId; }
    const std::string& baseName() const { return ipcBaseName; }
    const std::string& lockName() const { return ipcLockName; }
    const std::string& infoFileName() const { return mmfInfoFileName; }
    std::string dataFileName(int file) const;
    size_t slotBytes() const { return m_slotBytes; }
    size_t dataFileBytes() const { return vtxdata::kSlots + kSlotsPerFile * m_slotBytes + 4; }

protected:
    StatusTableBase(MMFprocessId id, const char* baseName, size_t slotBytes);

    int addRow(const SlotCodec& record);
    bool deleteRow(int offset, int seqNum);
    bool updateRow(int offset, const SlotCodec& record);
    bool copyRow(int offset, SlotCodec& record);
    int searchRow(int start, int low, int high, SlotCodec& record);

private:
    int infoField(size_t at) const;
    void setInfoField(size_t at, int value);
    void addInfoField(size_t at, int delta);
    // The info is mapped and its table size is the one the slots assume.
    bool infoUsable() const;
    // NumberofFiles clamped to 0..500 (an out-of-range value reads as 0).
    int fileCount() const;
    // The slot of an offset in its mapped file, or null (with the "Offset Not
    // found" line when the offset lies outside a usable file).
    uint8_t* slotOf(int offset, bool forWrite, bool traceMissing);
    uint8_t* slotIn(int file, int offset, bool trace);
    bool fileUsable(int file) const;
    int beginOf(int file) const;
    int endOf(int file) const;
    int freeHeadOf(int file) const;
    void setFreeHead(int file, int offset);
    void closeFile(int file, bool remove);
    // The writer's trailing files that hold no row leave the table (see
    // StatusTable.cpp); one is kept empty for the next rows.
    void dropEmptyTail();
    void releaseFile(int file);
    bool lockTable();
    void unlockTable();
    void syncFiles();

    MMFprocessId processId;
    AccessModeEnum accessMode = NOACCESS;
    uint8_t* pInfoTable = nullptr;
    int hInfoTable = -1;
    std::array<int, kFiles> hDataFile;
    std::array<uint8_t*, kFiles> pmmfDataFile;
    std::array<bool, kFiles> m_writable;
    // The writer's rows in use in each file.
    std::array<int, kFiles> m_rowsIn;
    vtxdbFileLock* hLock = nullptr;
    int mymmfFileCount = 0;
    std::string ipcBaseName;
    std::string ipcLockName;
    std::string mmfInfoFileName;
    size_t m_slotBytes;
    bool m_lockHeld = false;
    bool m_infoWritable = false;
};

// The table of one record type.
template <typename Elem, int Files, int Slots>
class objectTable : public StatusTableBase {
    static_assert(Files == StatusTableBase::kFiles && Slots == StatusTableBase::kSlotsPerFile);

    struct Codec : SlotCodec {
        explicit Codec(const Elem& e) : in(&e) {}
        explicit Codec(Elem& e) : in(&e), out(&e) {}
        void writeFields(uint8_t* slot) const override { in->writeFields(slot); }
        void readSlot(const uint8_t* slot) override { out->readSlot(slot); }
        bool searchFieldsDiffer(const uint8_t* slot) const override { return in->searchFieldsDiffer(slot); }
        const Elem* in;
        Elem* out = nullptr;
    };

public:
    objectTable(MMFprocessId id, const char* baseName) : StatusTableBase(id, baseName, Elem::kSlotBytes) {}

    int AddNewElement(const Elem& record) { return addRow(Codec(record)); }
    bool DeleteElement(int offset, int seqNum) { return deleteRow(offset, seqNum); }
    bool updateElement(int offset, const Elem& record) { return updateRow(offset, Codec(record)); }
    bool getCopy(int offset, Elem& record)
    {
        Codec c(record);
        return copyRow(offset, c);
    }
    int searchNewElement(int start, int low, int high, Elem& record)
    {
        Codec c(record);
        return searchRow(start, low, high, c);
    }
};
