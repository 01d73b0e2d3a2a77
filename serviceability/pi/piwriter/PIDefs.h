#pragma once
// The definitions a counter category hands its classes, and the records the
// classes hand out to their readers.

#include <cstdint>

struct tagCPIClassCtrBlk {
    uint32_t m_nClassEnum = 0;
    uint32_t m_nClassId = 0;
    wchar_t m_szClassName[256] = {};
    int32_t m_languageCode = 0;
    wchar_t m_szDisplayName[1024] = {};
    wchar_t m_szDisplayhelp[1024] = {};
    uint32_t m_nNumOfCounters = 0;
    uint32_t m_nNumOfInstanceInitialSize = 0;
    uint32_t m_nNumOfInstanceIncrementalSize = 0;
    bool m_bThreadLock = true;
    bool m_bSingleton = false;
};

struct _tagCPICounterDef {
    uint32_t m_nCounterId = 0;
    wchar_t m_szCounterName[256] = {};
    int32_t m_languageCode = 0;
    wchar_t m_szDisplayName[1024] = {};
    wchar_t m_szDisplayHelp[1024] = {};
};

struct tagPICounterNameId {
    wchar_t counterDisplayName[1024] = {};
    uint32_t counterId = 0;
};

struct tagPIInstanceNameIndex {
    wchar_t instanceName[256] = {};
    uint32_t instanceIndex = 0;
    bool bIsdeleted = false;
};

enum PI_MMF_STATE {
    PI_MMF_CLOSED = 0,
    PI_MMF_OPENED = 1,
    PI_MMF_CRASHED = 2,
    PI_MMF_NOEXIST = 3,
    PI_MMF_OPENERROR = 4,
};

// Result codes of the counter classes.
constexpr int PI_RESULT_NOT_OPEN = -2010;
constexpr int PI_RESULT_WRITER_CRASHED = -5000;

// Copies text into a wide buffer of capacity characters, NUL-terminated; a
// capacity of 0 copies nothing.
void piCopyWide(wchar_t* out, unsigned capacity, const wchar_t* text);

// One element of a category's class list.
struct tagPIClassNameId {
    wchar_t classDisplayName[1024] = {};
    uint32_t classEnum = 0;
    uint32_t classId = 0;
};

// Result codes of the categories and the store.
constexpr int PI_RESULT_ALREADY_LOADED = -2001;
constexpr int PI_RESULT_NO_CREATOR = -2000;
constexpr int PI_RESULT_NO_CLASS_SET = -2021;
constexpr int PI_RESULT_STORE_NOT_INIT = -2020;
