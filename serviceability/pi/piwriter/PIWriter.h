#pragma once
// The counter write interface: a process binds itself to a counter category
// with statsInit and then creates instances and moves counters, one update
// at a time or in batches of up to 100. The Ext forms name the category.
// 0 means success.

#include <cassert>
#include <cstdint>

class ITrace;

enum StatAction : int {
    CREATE_INSTANCE = 0,
    DELETE_INSTANCE = 1,
    INCREMENT = 2,
    DECREMENT = 3,
    SET_VALUE = 4,
    CLEAR = 5,
};

enum BulkStatAction : int {
    BULK_INCREMENT = 2,
    BULK_DECREMENT = 3,
    BULK_SET_VALUE = 4,
    BULK_CLEAR = 5,
};

struct _StatData {
    uint32_t statVariable_ = 0;
    BulkStatAction statAction_ = BULK_INCREMENT;
    uint32_t value_ = 0;
};

template <typename T, int len>
struct ArrayBase {
    T* arr = nullptr;
    T& operator[](int idx)
    {
        assert(0 <= idx && idx < len);
        return arr[idx];
    }
    static constexpr int size() { return len; }
};

constexpr int kMaxBulkStats = 100;

int statsInit(ITrace* trace, const char* category, bool managedDestroy);
int statsUpdate(int statObject_, unsigned statInstance_, unsigned statVariable_, StatAction statAction_,
                const char* string_, unsigned value_);
int statsUpdate(unsigned statInstance_, unsigned statVariable_, StatAction statAction_, const char* string_,
                unsigned value_);
int statsUpdateExt(const char* category, int statObject_, unsigned statInstance_, unsigned statVariable_,
                   StatAction statAction_, const char* string_, unsigned value_);
int statsUpdateExt(const char* category, unsigned statInstance_, unsigned statVariable_, StatAction statAction_,
                   const char* string_, unsigned value_);
int BulkStatsUpdate(int statObject_, unsigned statInstance_, ArrayBase<_StatData, 100>& data, int numOfElementsFilled_);
int BulkStatsUpdateExt(const char* category, int statObject_, unsigned statInstance_, ArrayBase<_StatData, 100>& data,
                       int numOfElementsFilled_);
int statsClearAll();
int statsClearAllExt(const char* category);
int statsDestroy();
