#pragma once
// How the server's manager processes are made: one process type a class;
// the class's state table built once, its start rows (the start transition,
// every other signal saved until it has run) and then its own; and the
// process made under the class's own lock, where a table that cannot be
// built leaves an sdlError line (under the id given) and the null id.

#include <cstddef>
#include <mutex>
#include <utility>

#include "Sdl/runtime/SdlException.h"
#include "Sdl/runtime/SdlProcessControl.h"
#include "Sdl/runtime/SdlProcessId.h"
#include "Sdl/runtime/SdlRuntime.h"
#include "Sdl/runtime/SdlSignal.h"
#include "Sdl/runtime/SdlStateMachine.h"
#include "Sdl/runtime/SdlSystemLog.h"

// A state by its name, made once: a name is one state in every table.
template <size_t N>
struct StateName {
    constexpr StateName(const char (&name)[N])
    {
        for (size_t i = 0; i < N; ++i) text[i] = name[i];
    }
    char text[N] = {};
};

template <StateName Name>
const SdlState& managerState()
{
    static const SdlState s(Name.text);
    return s;
}

template <class P>
const SdlProcessType& managerProcessType(const char* name)
{
    static SdlProcessType t = SdlProcessControl::createProcessType(name, sizeof(P));
    return t;
}

// fill(table) enters the class's own rows.
template <class P, class Fill>
SdlStateMachine<P>& managerStateMachine(const char* name, Fill&& fill)
{
    static SdlStateMachine<P>* machine = [&] {
        auto* f = new SdlStateMachine<P>(name, P::myType()->sdlProcessNumber);
        f->rows({
            SdlStateRow<P>(SdlState::start, SdlStartSig::myType.id, &P::StartTransition),
            SdlStateRow<P>(SdlState::start, kAllSignals, SdlSignalFate::save),
        });
        fill(*f);
        f->definitionDone();
        return f;
    }();
    return *machine;
}

// make() builds the class's table and gives the new process.
template <class P, class Make>
SdlProcessId makeManagerProcess(const SdlProcessId& reportedAs, Make&& make)
{
    static std::mutex creating;
    std::lock_guard<std::mutex> hold(creating);
    try {
        return std::forward<Make>(make)()->startProcess();
    } catch (const SdlExceptionStateMachine& e) {
        if (SdlSystemLog* log = sdlRuntime().systemLog()) log->sdlError(e, reportedAs);
        return SdlProcessId();
    }
}
