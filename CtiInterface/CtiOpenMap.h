#pragma once
// A hash map whose entries sit in its slot array itself (open addressing,
// linear probing): a lookup reads the slot its hash names and the few after
// it, where a node-based map reads a bucket, the node before the entry and
// the entry, three places apart in memory. For the large tables read on
// every event (the node's lines by handle).
// An erased entry leaves a mark that lookups step over, so erasing never
// moves another entry: iterators to other entries stay valid through an
// erasure, as a node map's do. An insertion may move every entry and
// invalidates iterators and references, as a rehash does. The slots never
// shrink by themselves: a table that a burst grew is made to fit again by
// rehash, as a node map's buckets are.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

template <class Key, class Value, class Hash, class Eq = std::equal_to<Key>>
class CtiOpenMap {
public:
    using value_type = std::pair<const Key, Value>;

private:
    struct Slot {
        std::optional<value_type> entry;
        bool erased = false;   // an entry was here: lookups go on past it
    };

    template <class SlotT, class Ref>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Ref>;
        using difference_type = std::ptrdiff_t;
        using pointer = Ref*;
        using reference = Ref&;

        Iter() = default;
        Iter(SlotT* at, SlotT* end) : mAt(at), mEnd(end) { skip(); }
        Ref& operator*() const { return *mAt->entry; }
        Ref* operator->() const { return &*mAt->entry; }
        Iter& operator++()
        {
            ++mAt;
            skip();
            return *this;
        }
        Iter operator++(int)
        {
            Iter was = *this;
            ++*this;
            return was;
        }
        bool operator==(const Iter& o) const { return mAt == o.mAt; }
        template <class S, class R>
        operator Iter<S, R>() const { return Iter<S, R>(mAt, mEnd); }

    private:
        friend class CtiOpenMap;
        void skip()
        {
            while (mAt != mEnd && !mAt->entry) ++mAt;
        }
        SlotT* mAt = nullptr;
        SlotT* mEnd = nullptr;
    };

public:
    using iterator = Iter<Slot, value_type>;
    using const_iterator = Iter<const Slot, const value_type>;

    iterator begin() { return iterator(mSlots.data(), mSlots.data() + mSlots.size()); }
    iterator end() { return iterator(mSlots.data() + mSlots.size(), mSlots.data() + mSlots.size()); }
    const_iterator begin() const { return const_iterator(mSlots.data(), mSlots.data() + mSlots.size()); }
    const_iterator end() const
    {
        return const_iterator(mSlots.data() + mSlots.size(), mSlots.data() + mSlots.size());
    }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }

    iterator find(const Key& key)
    {
        const size_t at = locate(key);
        return at == kNowhere ? end() : iterator(mSlots.data() + at, mSlots.data() + mSlots.size());
    }
    const_iterator find(const Key& key) const
    {
        const size_t at = locate(key);
        return at == kNowhere ? end() : const_iterator(mSlots.data() + at, mSlots.data() + mSlots.size());
    }
    bool contains(const Key& key) const { return locate(key) != kNowhere; }
    bool findValue(const Key& key, Value& out) const
    {
        const size_t at = locate(key);
        if (at == kNowhere) return false;
        out = mSlots[at].entry->second;
        return true;
    }
    Value& at(const Key& key)
    {
        const size_t i = locate(key);
        if (i == kNowhere) throw std::out_of_range("CtiOpenMap::at");
        return mSlots[i].entry->second;
    }
    const Value& at(const Key& key) const
    {
        const size_t i = locate(key);
        if (i == kNowhere) throw std::out_of_range("CtiOpenMap::at");
        return mSlots[i].entry->second;
    }

    Value& operator[](const Key& key)
    {
        const size_t found = locate(key);
        if (found != kNowhere) return mSlots[found].entry->second;
        Slot& s = mSlots[placeFor(key)];
        s.entry.emplace(key, Value());
        s.erased = false;
        ++mSize;
        return s.entry->second;
    }

    // The entry after the erased one, for erasing while walking the map.
    iterator erase(iterator it)
    {
        Slot* s = it.mAt;
        iterator next(s + 1, mSlots.data() + mSlots.size());
        // Taken out before it is destroyed: a destructor that reads the map
        // finds the entry gone.
        std::optional<value_type> gone(std::move(s->entry));
        s->entry.reset();
        s->erased = true;
        --mSize;
        ++mErased;
        gone.reset();
        return next;
    }
    size_t erase(const Key& key)
    {
        const size_t at = locate(key);
        if (at == kNowhere) return 0;
        erase(iterator(mSlots.data() + at, mSlots.data() + mSlots.size()));
        return 1;
    }

    void clear()
    {
        std::vector<Slot> gone;
        gone.swap(mSlots);
        mSize = 0;
        mErased = 0;
        mShift = 64;
    }
    // Room for n entries before the next growth.
    void reserve(size_t n)
    {
        if ((n + mErased) * 4 > mSlots.size() * 3) rebuild(n);
    }
    size_t bucket_count() const { return mSlots.size(); }
    // At least the given slots and twice the entries; fewer than it has when
    // it holds few. An empty table gives back all of its slots.
    void rehash(size_t slots)
    {
        if (mSize == 0 && slots == 0) {
            clear();
            return;
        }
        rebuild(std::max(mSize, (slots + 1) / 2));
    }

private:
    static constexpr size_t kNowhere = static_cast<size_t>(-1);
    static constexpr size_t kFewestSlots = 16;

    // Fibonacci hashing: the top bits of the product decide the slot, so
    // keys whose hashes differ only in their high or low words spread too.
    size_t home(const Key& key) const
    {
        return static_cast<size_t>((static_cast<uint64_t>(Hash()(key)) * 0x9E3779B97F4A7C15ull) >> mShift);
    }

    size_t locate(const Key& key) const
    {
        if (mSize == 0) return kNowhere;
        const size_t mask = mSlots.size() - 1;
        for (size_t i = home(key);; i = (i + 1) & mask) {
            const Slot& s = mSlots[i];
            if (s.entry) {
                if (Eq()(s.entry->first, key)) return i;
            } else if (!s.erased) {
                return kNowhere;
            }
        }
    }

    // The slot a new key goes to, after growing when the entries and the
    // erasure marks fill three quarters of the slots.
    size_t placeFor(const Key& key)
    {
        if ((mSize + mErased + 1) * 4 > mSlots.size() * 3) rebuild(mSize + 1);
        const size_t mask = mSlots.size() - 1;
        size_t i = home(key);
        while (mSlots[i].entry) i = (i + 1) & mask;
        return i;
    }

    // Slots for at least twice n entries (and twice those it holds); the
    // erasure marks are dropped.
    void rebuild(size_t n)
    {
        const size_t wanted = 2 * (n > mSize ? n : mSize);
        const size_t slots = std::bit_ceil(wanted < kFewestSlots ? kFewestSlots : wanted);
        std::vector<Slot> old(slots);
        old.swap(mSlots);
        mShift = 64 - std::countr_zero(slots);
        mErased = 0;
        const size_t mask = slots - 1;
        for (Slot& s : old) {
            if (!s.entry) continue;
            size_t i = home(s.entry->first);
            while (mSlots[i].entry) i = (i + 1) & mask;
            mSlots[i].entry.emplace(std::move(*s.entry));
        }
    }

    std::vector<Slot> mSlots;
    size_t mSize = 0;
    size_t mErased = 0;
    unsigned mShift = 64;
};
