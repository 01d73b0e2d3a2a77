#pragma once
// The provider, device and line status records and the slot header they
// share. Records live in the writer's memory and are copied into a slot's
// bytes, and out of them, field by field at the stated offsets; no object
// is placed over a mapping.

#include <cstdint>
#include <string>

#include "AlarmInterface/StatusTableWriter.h"

enum VtxCtiStatus {
    VTX_CTI_UNKNOWN = 0,
    VTX_CTI_OPEN = 1,
    VTX_CTI_CLOSED = 2,
    VTX_CTI_OPEN_FAILED = 3,
    VTX_CTI_NOT_APPLICABLE = 4,
};

VtxCtiStatus getStatus(int activity);

// The 20-byte slot header.
namespace vtxslot {
constexpr size_t kSequenceNumber = 4;
constexpr size_t kDeleted = 8;
constexpr size_t kChangeNumber = 12;
constexpr size_t kNextFree = 16;
constexpr size_t kHeaderBytes = 20;
}  // namespace vtxslot

class mmfElement {
public:
    mmfElement() { initialize(); }
    virtual ~mmfElement() = default;
    void initialize();
    // Copies the four header fields into another header.
    void getDuplicate(mmfElement& to) const;
    void Dumpout() const;

    int32_t SequenceNumber;
    bool deleted;
    int32_t m_nChangeNumber;
    int32_t nextFreeElement;

    // The header's bytes in a slot, and back.
    void writeHeader(uint8_t* slot) const;
    void readHeader(const uint8_t* slot);

    // IPv6 text forms. The two-text forms read in and write at most
    // capacity - 1 characters and a NUL into out (cleared first).
    static int searchNumColons(const char* text);
    static void removeColonsfromStr(char* text, size_t capacity);
    static void paddingIPv6String(const char* in, char* out, size_t capacity);
    static void normalize_doublecol(const char* in, char* out, size_t capacity);
    static void compressIPv6String(const char* in, char* out, size_t capacity);
    static void expandIPv6String(const char* in, char* out, size_t capacity);

    static std::string compressed(const std::string& in);
    static std::string expanded(const std::string& in);
};

class PlexorProviderElement : public mmfElement {
public:
    static constexpr size_t kSlotBytes = 692;
    PlexorProviderElement();

    // The record's own fields from source (texts cut to their fields;
    // szIPv6 compressed); the header stays.
    void copyElem(const PlexorProviderElement& source);
    // The whole record, header included.
    void getDuplicate(PlexorProviderElement& to) const;
    // The record's own fields into a slot's bytes; the header's bytes stay.
    void writeFields(uint8_t* slot) const;
    // The whole slot, header included, into this record.
    void readSlot(const uint8_t* slot);
    // The change-number rule: the slot's searchable fields differ from this
    // record's (compared before the copy).
    bool searchFieldsDiffer(const uint8_t* slot) const;

    int32_t CTIconnectionId = 0;
    int32_t openStatus = 0;
    int32_t reasonCode = 0;
    int32_t ltime = 0;
    int32_t ActTime = 0;
    uint32_t ipAddr = 0;
    char appId[130] = {};
    char providerName[130] = {};
    char szIP[16] = {};
    char szIPv6[55] = {};
    char szExpandedIPv6[55] = {};
    char plexorVersion[130] = {};
    char LoginUserId[130] = {};
};

class PlexorDeviceElement : public mmfElement {
public:
    static constexpr size_t kSlotBytes = 212;
    void copyElem(const PlexorDeviceElement& source);
    void getDuplicate(PlexorDeviceElement& to) const;
    void writeFields(uint8_t* slot) const;
    void readSlot(const uint8_t* slot);
    bool searchFieldsDiffer(const uint8_t*) const { return false; }

    int32_t CTIconnectionId = 0;
    int32_t openStatus = 0;
    int32_t reasonCode = 0;
    int32_t ltime = 0;
    int32_t ActTime = 0;
    uint32_t rtpAddr = 0;
    char deviceName[130] = {};
    char szRTP[16] = {};
    bool bMediaControlled = false;
    char szAssociatedZQIpAddr[16] = {};
    uint32_t associatedZQIpAddr = 0;
};

class PlexorLineElement : public mmfElement {
public:
    static constexpr size_t kSlotBytes = 188;
    void copyElem(const PlexorLineElement& source);
    void getDuplicate(PlexorLineElement& to) const;
    void writeFields(uint8_t* slot) const;
    void readSlot(const uint8_t* slot);
    bool searchFieldsDiffer(const uint8_t*) const { return false; }

    int32_t CTIconnectionId = 0;
    int32_t openStatus = 0;
    int32_t reasonCode = 0;
    int32_t ltime = 0;
    int32_t ActTime = 0;
    char deviceName[130] = {};
    char szDirectoryNumber[16] = {};
};

// inet_addr's network-order form; 0xFFFFFFFF for a text that is not a
// dotted IPv4 address.
uint32_t vtxInetAddr(const char* text);
