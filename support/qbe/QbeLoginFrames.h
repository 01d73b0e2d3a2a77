#pragma once
// The frames of a client's login packed from their layouts (provider init,
// provider open in the plain and the protected form), the readers of a
// frame's items, and a free loopback port for a server to be started: what
// the tests and benchmarks that drive the real server share.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "support/net/HeldPort.h"
#include "support/qbe/QbeTestClient.h"

namespace qbetest {

// A loopback port for a listener the test starts later. It stays held (see
// HeldPort) for the rest of this process, so no other test on the machine
// is handed it meanwhile: a port merely free at the moment of asking can
// go to a parallel test's server, whose listener our client then reaches.
// The oldest holds are let go past a bound, long after their listeners
// have bound.
inline unsigned freePort()
{
    constexpr size_t kHeldAtMost = 256;
    static std::mutex guard;
    static std::deque<std::unique_ptr<HeldPort>> held;
    auto port = std::make_unique<HeldPort>();
    const unsigned number = port->number();
    if (number == 0) return 0;
    const std::lock_guard<std::mutex> lock(guard);
    held.push_back(std::move(port));
    if (held.size() > kHeldAtMost) held.pop_front();
    return number;
}

inline constexpr uint32_t kVersion = 0x100000;
inline constexpr uint32_t kPduInit = 310, kPduInitResponse = 311, kPduOpen = 3, kPduOpenResponse = 4;
inline constexpr uint32_t kPduOpenOutcome = 126;

// A provider open: the fixed part is 124 bytes; the login id (UTF-16 with
// its terminator), the password, the event filter (a 4-byte item) and the
// key data of the protected form lie in the variable part. Token logins
// name their authentication type and carry the ticket or cookie as a text
// item, or the OAuth token sealed under the session key.
struct OpenForm {
    std::u16string login;
    std::string password;
    std::string keyData;   // empty: the plain form
    uint32_t version = kVersion;
    uint32_t authType = 0;
    std::string ticket{};         // without its terminator; empty: none
    std::string sealedToken{};    // empty: none
    std::string providerFilter{}; // the event filter's words; empty: one word, all off
    bool oldDeviceLineFetch = false;   // the old device and line fetch asked for
};

inline std::string providerOpen(uint32_t requestId, const OpenForm& form)
{
    std::string fixed = qbetest::fixedPart(124, requestId);
    std::string variable;
    const uint32_t start = 32 + static_cast<uint32_t>(fixed.size());
    auto item = [&](uint32_t at, const std::string& bytes) {
        qbetest::put32(fixed, at - 32, start + static_cast<uint32_t>(variable.size()));
        qbetest::put32(fixed, at + 4 - 32, static_cast<uint32_t>(bytes.size()));
        variable += bytes;
    };
    std::string login;
    for (char16_t c : form.login) login += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    login.append(2, '\0');
    item(52, login);
    qbetest::put32(fixed, 60 - 32, static_cast<uint32_t>(form.login.size() + 1));
    item(68, form.password);
    item(76, form.providerFilter.empty() ? std::string(4, '\0') : form.providerFilter);
    if (!form.ticket.empty()) item(124, form.ticket + '\0');
    qbetest::put32(fixed, 132 - 32, form.authType);
    if (form.oldDeviceLineFetch) qbetest::put32(fixed, 136 - 32, 0xFFFFFFFF);
    if (!form.keyData.empty()) item(140, form.keyData);
    if (!form.sealedToken.empty()) item(148, form.sealedToken);
    return qbetest::frame(kPduOpen, form.version, fixed, variable);
}

inline std::string providerOpen(uint32_t requestId, const std::u16string& login, const std::string& password)
{
    return providerOpen(requestId, OpenForm{login, password, "", kVersion});
}

// The bytes of the item whose offset and size words lie at the offset.
inline std::string itemBytes(const std::string& frame, size_t at)
{
    const uint32_t offset = qbetest::get32(frame, at), size = qbetest::get32(frame, at + 4);
    if (offset > frame.size() || size > frame.size() - offset) return std::string();
    return frame.substr(offset, size);
}

// A text item without its terminator.
inline std::string itemText(const std::string& frame, size_t at)
{
    const std::string bytes = itemBytes(frame, at);
    return bytes.substr(0, bytes.find('\0'));
}

}  // namespace qbetest
