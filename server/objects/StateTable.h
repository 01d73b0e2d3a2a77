#pragma once
// The state table of an object that lives inside a process: for each
// operation and state the handler that runs, read in one look from the
// object's rows (operation, state, handler). A row for kAnyState fills every
// state of its operation that has no row of its own; a pair without a row
// runs the table's refusal, so no pair is dropped unseen.
//
// A row may instead say whether its pair admits the caller's own work
// ({.op, .state, .admit = Admit::Run}): the object asks admission(op,
// state) and runs its work, skips it, refuses it or holds it as the row
// says, with no handler to compare.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

// A callable borrowed for one call: no copy and no allocation, so a hot
// entry can hand its body to the table at no cost. The callable must
// outlive the reference.
class BorrowedWork {
public:
    BorrowedWork() = default;
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, BorrowedWork>>>
    BorrowedWork(const F& f)
        : mObject(static_cast<const void*>(&f)), mRun([](const void* o) { (*static_cast<const F*>(o))(); })
    {
    }
    explicit operator bool() const { return mRun != nullptr; }
    void operator()() const { mRun(mObject); }

private:
    const void* mObject = nullptr;
    void (*mRun)(const void*) = nullptr;
};

// What a row does with the caller's work: its handler does the pair's
// work (Handle), or the work runs, is skipped, refused or held.
enum class Admit : uint8_t { Handle, Run, Skip, Refuse, Hold };

template <class Obj, class Call, size_t Ops, size_t States>
class StateTable {
public:
    typedef void (Obj::*Handler)(Call&);
    static constexpr uint32_t kAnyState = 0xFFFFFFFF;
    struct Row {
        uint32_t op;
        uint32_t state;
        Handler handler = nullptr;
        Admit admit = Admit::Handle;
    };

    StateTable(std::initializer_list<Row> rows, Handler refusal) : mRefusal(refusal)
    {
        for (const Row& r : rows)
            if (r.op < Ops && r.state < States) mCells[r.op][r.state] = Cell{r.handler, r.admit, true};
        for (const Row& r : rows)
            if (r.op < Ops && r.state == kAnyState)
                for (size_t s = 0; s < States; ++s)
                    if (!mCells[r.op][s].present) mCells[r.op][s] = Cell{r.handler, r.admit, true};
    }

    // The pair's handler; the refusal for a pair without a row or without a
    // handler, or a state or operation out of range.
    Handler find(uint32_t op, uint32_t state) const
    {
        Handler h = op < Ops && state < States ? mCells[op][state].handler : nullptr;
        return h ? h : mRefusal;
    }
    // What the pair's row does with the caller's work; Refuse without a row.
    Admit admission(uint32_t op, uint32_t state) const
    {
        if (op >= Ops || state >= States || !mCells[op][state].present) return Admit::Refuse;
        return mCells[op][state].admit;
    }
    // Whether the pair has a row of its own or a kAnyState row.
    bool handles(uint32_t op, uint32_t state) const { return op < Ops && state < States && mCells[op][state].present; }

private:
    struct Cell {
        Handler handler = nullptr;
        Admit admit = Admit::Handle;
        bool present = false;
    };
    Cell mCells[Ops][States] = {};
    Handler mRefusal;
};
