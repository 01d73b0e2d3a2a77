#pragma once
// A map of the few entries a table mostly holds (the applications that
// opened one line), kept in one block in the order they came: no bucket
// array and no node per entry, as a hash map has even for one entry.
// Lookups walk the entries. Iterators and references are invalidated by
// every insertion and erasure, as a vector's are.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

template <class Key, class Value, class Eq = std::equal_to<Key>>
class CtiFlatMap {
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

    iterator find(const Key& key)
    {
        return std::find_if(mEntries.begin(), mEntries.end(), [&](const value_type& e) { return Eq()(e.first, key); });
    }
    const_iterator find(const Key& key) const
    {
        return std::find_if(mEntries.begin(), mEntries.end(), [&](const value_type& e) { return Eq()(e.first, key); });
    }
    bool contains(const Key& key) const { return find(key) != end(); }
    // The hash map's own readers, so that a table moves between the two
    // unchanged.
    bool findValue(const Key& key, Value& out) const
    {
        auto it = find(key);
        if (it == end()) return false;
        out = it->second;
        return true;
    }
    bool eraseIt(const Key& key) { return erase(key) != 0; }

    // The entry's value, made (value-initialised, last) when the key is new.
    Value& operator[](const Key& key)
    {
        auto it = find(key);
        if (it != end()) return it->second;
        // One entry's room at a time while it is small, as it mostly stays;
        // a table that grows large grows as a vector does.
        if (mEntries.size() == mEntries.capacity() && mEntries.size() < kGrownOneByOne)
            mEntries.reserve(mEntries.size() + 1);
        return mEntries.emplace_back(key, Value()).second;
    }
    iterator erase(const_iterator at) { return mEntries.erase(at); }
    size_t erase(const Key& key)
    {
        auto it = find(key);
        if (it == end()) return 0;
        mEntries.erase(it);
        return 1;
    }
    void clear()
    {
        mEntries.clear();
        mEntries.shrink_to_fit();
    }

private:
    static constexpr size_t kGrownOneByOne = 4;
    std::vector<value_type> mEntries;
};
