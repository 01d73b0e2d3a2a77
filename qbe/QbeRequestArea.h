#pragma once
// The request area a parse fills: storage for one request object of any
// class, of at most 36,952 bytes. The parser places the concrete request in
// it; the caller reads it back by its object id. The area owns the object and
// destroys it (secret members wipe themselves) when reused for another class
// or destroyed. Reused for the same class, the object is put back to a new
// one's state in place: its members clear (secrets wipe) what they held, so a
// request costs what it carries, not the size of its class.

#include <cstddef>
#include <new>

#include "CtiInterface/CtiApiObject.h"

class QbeRequestArea {
public:
    static constexpr size_t kCapacity = 36952;

    // A smaller capacity models a caller's smaller area.
    explicit QbeRequestArea(size_t capacity = kCapacity) : mCapacity(capacity < kCapacity ? capacity : kCapacity) {}
    ~QbeRequestArea() { clear(); }
    QbeRequestArea(const QbeRequestArea&) = delete;
    QbeRequestArea& operator=(const QbeRequestArea&) = delete;

    size_t capacity() const { return mCapacity; }
    template <class T>
    static constexpr bool holds()
    {
        return sizeof(T) <= kCapacity && alignof(T) <= alignof(std::max_align_t);
    }

    // A default object of class T in place of whatever the area held.
    template <class T>
    T& emplace()
    {
        static_assert(holds<T>(), "request class larger than the request area");
        if constexpr (renewable<T>) {
            if (mObject && mClass == &kClassTag<T>) {
                T* t = static_cast<T*>(mObject);
                ctiRenewApiObject(*t);
                return *t;
            }
        }
        clear();
        T* t = new (mStorage) T();
        mObject = t;
        mClass = &kClassTag<T>;
        return *t;
    }
    void clear()
    {
        if (mObject) mObject->~CCtiApiObject();
        mObject = nullptr;
        mClass = nullptr;
    }

    // Null when empty.
    const CCtiApiObject* object() const { return mObject; }
    CtiApiObjectID objectId() const { return mObject ? mObject->mApiObjectID : CtiApiObjectID_Unknown; }
    // The object as class T when its id is T's, else null.
    template <class T>
    T* as()
    {
        return mObject && mObject->mApiObjectID == T::kApiObjectID ? static_cast<T*>(mObject) : nullptr;
    }
    template <class T>
    const T* as() const
    {
        return mObject && mObject->mApiObjectID == T::kApiObjectID ? static_cast<const T*>(mObject) : nullptr;
    }

private:
    // One address per class: tells the class of the object held exactly.
    template <class T>
    static constexpr char kClassTag = 0;
    template <class T>
    static constexpr bool renewable = requires(T& t) { ctiRenewApiObject(t); };

    size_t mCapacity;
    CCtiApiObject* mObject = nullptr;
    const char* mClass = nullptr;
    alignas(std::max_align_t) unsigned char mStorage[kCapacity];
};
