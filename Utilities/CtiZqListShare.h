#pragma once
// One process's node list, read by other processes on their own threads:
// the owner publishes each change, readers take a copy.

#include <mutex>

#include "Utilities/CtiZqList.h"

class CtiZqListShare {
public:
    void publish(const CtiZqList& list)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mList = list;
    }
    CtiZqList copy() const
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mList;
    }

private:
    mutable std::mutex mLock;
    CtiZqList mList;
};
