#pragma once
// A value a session needs only once its client has logged in, made on the
// heap at its first change: a session that is idle after its init holds a
// pointer for it, not the value's fixed texts.

#include <memory>

namespace session {

template <class T>
class Lazy {
public:
    // The value to change, made now if it was never changed.
    T& edit()
    {
        if (!mValue) mValue = std::make_unique<T>();
        return *mValue;
    }
    // The value, or a new value's when it was never changed.
    const T& get() const { return mValue ? *mValue : blank(); }

private:
    static const T& blank()
    {
        static const T value{};
        return value;
    }
    std::unique_ptr<T> mValue;
};

}  // namespace session
