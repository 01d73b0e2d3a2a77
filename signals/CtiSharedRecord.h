#pragma once
// An event record that the copies of one signal read at once: a copy shares
// the record, counted, and holds only its own line handle, so a line's
// event reaches each of its applications without its parties being copied
// or freed once an application. A change to the record itself is made on a
// record of the signal's own (copied first while another signal reads it),
// so no signal ever sees another's change.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "CtiInterface/CtiInterface_Handles.h"
#include "Sdl/runtime/SdlSignalPool.h"

template <class R>
class CtiSharedRecord {
public:
    CtiSharedRecord() = default;
    CtiSharedRecord(const CtiSharedRecord& o) : mBody(o.mBody), mLine(o.mLine), mOwnLine(o.mOwnLine)
    {
        if (mBody) mBody->refs.fetch_add(1, std::memory_order_relaxed);
    }
    CtiSharedRecord(CtiSharedRecord&& o) noexcept
        : mBody(std::exchange(o.mBody, nullptr)), mLine(o.mLine), mOwnLine(std::exchange(o.mOwnLine, false))
    {
    }
    CtiSharedRecord& operator=(CtiSharedRecord o) noexcept
    {
        std::swap(mBody, o.mBody);
        std::swap(mLine, o.mLine);
        std::swap(mOwnLine, o.mOwnLine);
        return *this;
    }
    ~CtiSharedRecord() { release(); }

    // The record as read; its line handle is the record's: lineHandle()
    // is this signal's.
    const R& get() const { return mBody ? mBody->record : blank(); }
    const R& operator*() const { return get(); }
    const R* operator->() const { return &get(); }

    // The record to change, this signal's alone from now on, with this
    // signal's line handle in it.
    R& edit()
    {
        if (!mBody) {
            mBody = new Body;
        } else if (mBody->refs.load(std::memory_order_acquire) != 1) {
            Body* own = new Body{mBody->record};
            release();
            mBody = own;
        } else {
            mBody->stamp = nextStamp();
        }
        if (mOwnLine) {
            mBody->record.lineHandle = mLine;
            mOwnLine = false;
        }
        return mBody->record;
    }
    CtiSharedRecord& operator=(const R& r)
    {
        edit() = r;
        return *this;
    }

    const CCtiApiLineHandle& lineHandle() const { return mOwnLine ? mLine : get().lineHandle; }
    // Names this signal's line: in the record while no other signal reads
    // it, else beside it.
    void setLineHandle(const CCtiApiLineHandle& line)
    {
        if (mBody && mBody->refs.load(std::memory_order_acquire) == 1 && !mOwnLine) {
            mBody->record.lineHandle = line;
            return;
        }
        mLine = line;
        mOwnLine = true;
    }
    // What the record holds, as a number no other record and no earlier
    // state of this one has had (an edit gives a new one); 0 for none.
    // What is made from a record can be kept under it for its other readers.
    uint64_t stamp() const { return mBody ? mBody->stamp : 0; }

    // Whether another signal reads this record too.
    bool shared() const { return mBody && mBody->refs.load(std::memory_order_acquire) > 1; }

    // The record with this signal's line handle, for its byte form and
    // dumps: the record itself unless the line is kept beside it, else a
    // copy in a scratch record of the thread's, good until the next call.
    // The scratch is made on a thread's first call: a record in every
    // thread's own storage would be set up for each thread the process
    // starts, most of which never write a byte form.
    const R& withOwnLine() const
    {
        if (!mOwnLine) return get();
        thread_local std::unique_ptr<R> scratch;
        if (!scratch) scratch = std::make_unique<R>();
        *scratch = get();
        scratch->lineHandle = mLine;
        return *scratch;
    }

private:
    // Made on the link's thread and freed where the last reader lets go, as
    // the signals that carry it are: from their pool, not the heap. Its
    // members all start from their own initialisers, as from the heap.
    struct Body {
        R record;
        std::atomic<uint32_t> refs{1};
        uint64_t stamp = nextStamp();
        static void* operator new(std::size_t size) { return SdlSignalPool::allocateUnfilled(size); }
        static void operator delete(void* p, std::size_t size) noexcept { SdlSignalPool::release(p, size); }
    };
    static uint64_t nextStamp()
    {
        static std::atomic<uint64_t> last{0};
        return last.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    static const R& blank()
    {
        static const R value{};
        return value;
    }
    void release()
    {
        if (mBody && mBody->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete mBody;
        mBody = nullptr;
    }

    Body* mBody = nullptr;
    CCtiApiLineHandle mLine{};
    bool mOwnLine = false;
};

namespace CtiSig {
// The field-list item of a shared record: written and dumped with the
// signal's own line handle, read into a record of the signal's own.
template <class S, class R>
struct SharedRecordItem {
    CtiSharedRecord<R> S::*m;
    using Type = R;
    const R& of(const S& s) const { return (s.*m).withOwnLine(); }
    R& of(S& s) const { return (s.*m).edit(); }
};
template <class S, class R>
constexpr SharedRecordItem<S, R> shared(CtiSharedRecord<R> S::*m)
{
    return {m};
}
}  // namespace CtiSig
