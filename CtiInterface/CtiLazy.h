#pragma once
// A value that most of the objects holding it never need, made on the heap
// at its first change: until then its holder keeps a pointer, not the
// value's tables and texts.

#include <memory>

template <class T>
class CtiLazy {
public:
    // The value to change, made now if it was never changed.
    T& edit()
    {
        if (!mValue) mValue = std::make_unique<T>();
        return *mValue;
    }
    // The value, or a new value's when it was never changed.
    const T& get() const { return mValue ? *mValue : blank(); }
    // The value to change only where it was made (to remove from or clear
    // it); null when it never was.
    T* made() { return mValue.get(); }
    // Back to never changed: the value is given back.
    void clear() { mValue.reset(); }

private:
    static const T& blank()
    {
        static const T value{};
        return value;
    }
    std::unique_ptr<T> mValue;
};
