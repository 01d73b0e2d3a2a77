#pragma once
// The lazy owning holder of the call-control value types: nothing is
// allocated until the first write; an empty holder reads as one shared,
// never written default of its type.

#include <memory>

template <class T>
class Member {
public:
    Member() = default;
    Member(const Member& o) : mData(o.mData ? std::make_unique<T>(*o.mData) : nullptr) {}
    Member& operator=(const Member& o)
    {
        if (this != &o) mData = o.mData ? std::make_unique<T>(*o.mData) : nullptr;
        return *this;
    }

    // The held value, created on first use.
    T& operator()()
    {
        if (!mData) mData = std::make_unique<T>();
        return *mData;
    }
    const T& operator()() const { return mData ? *mData : shared(); }
    const T& const_ref() const { return (*this)(); }
    bool isHeld() const { return mData != nullptr; }
    void init() { mData.reset(); }

    static const T& shared()
    {
        static const T empty;
        return empty;
    }

private:
    std::unique_ptr<T> mData;
};
