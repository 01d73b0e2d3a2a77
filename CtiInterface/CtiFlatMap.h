#pragma once
// A map of the few entries a table mostly holds (the applications that
// opened one line), kept in one block in the order they came: no bucket
// array and no node per entry, as a hash map has even for one entry.
// Lookups walk the entries. Iterators and references are invalidated by
// every insertion and erasure, as a vector's are.
// With InPlace above 0 the first InPlace entries lie in the map itself: a
// table read on every event and mostly that small (a line's applications,
// an application's calls) is then read with its holder, not from a block
// of its own. Such a map is neither copied nor moved.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// The lookups both storages share: Map gives begin, end, erase at an entry
// and append, which makes a new last entry.
template <class Map, class Key, class Value, class Eq>
class CtiFlatLookups {
public:
    auto find(const Key& key) { return std::find_if(self().begin(), self().end(), matches(key)); }
    auto find(const Key& key) const { return std::find_if(self().begin(), self().end(), matches(key)); }
    bool contains(const Key& key) const { return find(key) != self().end(); }
    // The hash map's own readers, so that a table moves between the two
    // unchanged.
    bool findValue(const Key& key, Value& out) const
    {
        auto it = find(key);
        if (it == self().end()) return false;
        out = it->second;
        return true;
    }
    bool eraseIt(const Key& key) { return eraseKey(key) != 0; }
    size_t eraseKey(const Key& key)
    {
        auto it = find(key);
        if (it == self().end()) return 0;
        self().erase(it);
        return 1;
    }
    // The entry's value, made (value-initialised, last) when the key is new.
    Value& operator[](const Key& key)
    {
        auto it = find(key);
        if (it != self().end()) return it->second;
        return self().append(key);
    }

private:
    static auto matches(const Key& key)
    {
        return [&key](const std::pair<Key, Value>& e) { return Eq()(e.first, key); };
    }
    Map& self() { return static_cast<Map&>(*this); }
    const Map& self() const { return static_cast<const Map&>(*this); }
};

template <class Key, class Value, class Eq = std::equal_to<Key>, size_t InPlace = 0>
class CtiFlatMap : public CtiFlatLookups<CtiFlatMap<Key, Value, Eq, InPlace>, Key, Value, Eq> {
    friend class CtiFlatLookups<CtiFlatMap, Key, Value, Eq>;

public:
    using value_type = std::pair<Key, Value>;
    using iterator = value_type*;
    using const_iterator = const value_type*;

    CtiFlatMap() = default;
    CtiFlatMap(const CtiFlatMap&) = delete;
    CtiFlatMap& operator=(const CtiFlatMap&) = delete;
    ~CtiFlatMap() { release(); }

    iterator begin() { return mData; }
    iterator end() { return mData + mSize; }
    const_iterator begin() const { return mData; }
    const_iterator end() const { return mData + mSize; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }

    iterator erase(const_iterator at)
    {
        value_type* p = mData + (at - mData);
        std::move(p + 1, end(), p);
        --mSize;
        std::destroy_at(mData + mSize);
        return p;
    }
    size_t erase(const Key& key) { return this->eraseKey(key); }
    // Back to the entries in place, with any block given back.
    void clear() { release(); }

private:
    Value& append(const Key& key)
    {
        if (mSize == mCapacity) grow(mCapacity * 2);
        value_type* made = ::new (static_cast<void*>(mData + mSize)) value_type(key, Value());
        ++mSize;
        return made->second;
    }
    value_type* inPlace() { return std::launder(reinterpret_cast<value_type*>(mInPlace)); }
    void grow(size_t capacity)
    {
        auto* bigger = static_cast<value_type*>(
            ::operator new(capacity * sizeof(value_type), std::align_val_t(alignof(value_type))));
        std::uninitialized_move(begin(), end(), bigger);
        std::destroy(begin(), end());
        if (mData != inPlace()) ::operator delete(mData, std::align_val_t(alignof(value_type)));
        mData = bigger;
        mCapacity = capacity;
    }
    void release()
    {
        // Taken out before they are destroyed: a destructor that reads the
        // map finds it empty.
        value_type* data = mData;
        const size_t n = mSize;
        const bool onBlock = data != inPlace();
        mData = inPlace();
        mSize = 0;
        mCapacity = InPlace;
        std::destroy(data, data + n);
        if (onBlock) ::operator delete(data, std::align_val_t(alignof(value_type)));
    }

    value_type* mData = inPlace();
    size_t mSize = 0;
    size_t mCapacity = InPlace;
    alignas(value_type) unsigned char mInPlace[InPlace * sizeof(value_type)];
};

template <class Key, class Value, class Eq>
class CtiFlatMap<Key, Value, Eq, 0> : public CtiFlatLookups<CtiFlatMap<Key, Value, Eq, 0>, Key, Value, Eq> {
    friend class CtiFlatLookups<CtiFlatMap, Key, Value, Eq>;

public:
    using value_type = std::pair<Key, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return mEntries.begin(); }
    iterator end() { return mEntries.end(); }
    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }
    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }

    iterator erase(const_iterator at) { return mEntries.erase(at); }
    size_t erase(const Key& key) { return this->eraseKey(key); }
    void clear()
    {
        mEntries.clear();
        mEntries.shrink_to_fit();
    }

private:
    Value& append(const Key& key)
    {
        // One entry's room at a time while it is small, as it mostly stays;
        // a table that grows large grows as a vector does.
        if (mEntries.size() == mEntries.capacity() && mEntries.size() < kGrownOneByOne)
            mEntries.reserve(mEntries.size() + 1);
        return mEntries.emplace_back(key, Value()).second;
    }

    static constexpr size_t kGrownOneByOne = 4;
    std::vector<value_type> mEntries;
};
