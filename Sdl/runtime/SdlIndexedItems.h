#pragma once
// A list of values of different types, each in a base of its own named by
// its index: a list of a hundred items is a hundred small bases, where a
// tuple of them costs the compiler a nest of a hundred types each as long as
// the list. The QBE field lists hold their fields this way, as the signal
// field engine holds its items.

#include <cstddef>
#include <utility>

namespace SdlFields {

template <size_t K, class I>
struct ItemAt {
    I item;
};
template <size_t K, class I>
constexpr const I& itemAt(const ItemAt<K, I>& a)
{
    return a.item;
}

template <class Seq, class... I> struct ItemsOf;
template <size_t... K, class... I>
struct ItemsOf<std::index_sequence<K...>, I...> : ItemAt<K, I>... {
    static constexpr size_t kCount = sizeof...(I);
    constexpr explicit ItemsOf(I... i) : ItemAt<K, I>{i}... {}
    // Hands every item to visit, in order.
    template <class V>
    constexpr void each(V& visit) const
    {
        (visit(itemAt<K>(*this)), ...);
    }
};
template <class... I>
using Items = ItemsOf<std::index_sequence_for<I...>, I...>;

template <class... I>
constexpr Items<I...> itemList(I... i)
{
    return Items<I...>(i...);
}
// The items of a, then those of b.
template <size_t... KA, class... A, size_t... KB, class... B>
constexpr Items<A..., B...> joinItems(const ItemsOf<std::index_sequence<KA...>, A...>& a,
                                      const ItemsOf<std::index_sequence<KB...>, B...>& b)
{
    return Items<A..., B...>(itemAt<KA>(a)..., itemAt<KB>(b)...);
}
template <class L, class M, class N, class... R>
constexpr auto joinItems(const L& a, const M& b, const N& c, const R&... rest)
{
    return joinItems(joinItems(a, b), c, rest...);
}

}  // namespace SdlFields
