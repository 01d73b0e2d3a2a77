#pragma once
// A set of the few keys a table mostly holds (the sessions that acquired
// one device), kept in one block in the order they came, as CtiFlatMap
// keeps its entries: no value beside each key, no bucket array, no node.
// Lookups walk the keys. Iterators are invalidated by every insertion and
// erasure, as a vector's are.

#include <algorithm>
#include <functional>
#include <vector>

template <class Key, class Eq = std::equal_to<Key>>
class CtiFlatSet {
public:
    using const_iterator = typename std::vector<Key>::const_iterator;

    const_iterator begin() const { return mKeys.begin(); }
    const_iterator end() const { return mKeys.end(); }
    size_t size() const { return mKeys.size(); }
    bool empty() const { return mKeys.empty(); }

    const_iterator find(const Key& key) const
    {
        return std::find_if(mKeys.begin(), mKeys.end(), [&](const Key& k) { return Eq()(k, key); });
    }
    bool contains(const Key& key) const { return find(key) != end(); }

    // False when the key was held already.
    bool insert(const Key& key)
    {
        if (contains(key)) return false;
        // One key's room at a time while it is small, as it mostly stays.
        if (mKeys.size() == mKeys.capacity() && mKeys.size() < kGrownOneByOne) mKeys.reserve(mKeys.size() + 1);
        mKeys.push_back(key);
        return true;
    }
    const_iterator erase(const_iterator at) { return mKeys.erase(at); }
    size_t erase(const Key& key)
    {
        auto it = find(key);
        if (it == end()) return 0;
        mKeys.erase(it);
        return 1;
    }
    void clear()
    {
        mKeys.clear();
        mKeys.shrink_to_fit();
    }

private:
    static constexpr size_t kGrownOneByOne = 4;
    std::vector<Key> mKeys;
};
