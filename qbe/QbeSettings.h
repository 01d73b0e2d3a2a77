#pragma once
// What the codec reads of the settings store. The store itself lives with
// the server's start-up; it hands the codec an implementation of this seam.
// Without one the built-in defaults hold.

#include <cstdint>

class QbeSettings {
public:
    static constexpr uint32_t kDefaultSSOTokenSize = 8192;
    virtual ~QbeSettings() = default;
    // The largest single-sign-on token, in characters, a provider-open request may carry.
    virtual uint32_t getCtiSSOTokenSize() const { return kDefaultSSOTokenSize; }
};

namespace QbeSettingsStore {
// The process-wide settings the codec reads; never null.
const QbeSettings& get();
// Installs the settings store (null restores the defaults); it must outlive its use.
void set(const QbeSettings* settings);
}  // namespace QbeSettingsStore
