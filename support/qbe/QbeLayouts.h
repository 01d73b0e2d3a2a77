#pragma once
// Building blocks of the test client's layout tables, and the tables of each
// message group.

#include <string>
#include <vector>

#include "support/qbe/QbeMessages.h"

namespace qbetest::layouts {

inline Field W(std::string n, uint32_t o) { return {std::move(n), o, Kind::Word}; }
inline Field H(std::string n, uint32_t o) { return {std::move(n), o, Kind::Handle}; }
inline Field T(std::string n, uint32_t o) { return {std::move(n), o, Kind::Text}; }
inline Field B(std::string n, uint32_t o) { return {std::move(n), o, Kind::Bytes}; }
inline Field B(std::string n, uint32_t o, uint32_t most) { return {std::move(n), o, Kind::Bytes, nullptr, most}; }
inline Field U(std::string n, uint32_t o) { return {std::move(n), o, Kind::Wide}; }
inline Field S(std::string n, uint32_t o, const Layout& e) { return {std::move(n), o, Kind::Struct, &e}; }
inline Field A(std::string n, uint32_t o, const Layout& e) { return {std::move(n), o, Kind::Array, &e}; }

// The heads: request id, then the line and the call of a request; request
// id and result of an answer.
std::vector<Field> requestHead();
std::vector<Field> lineHead();
std::vector<Field> lineCallHead();
std::vector<Field> answerHead();
// The head's fields followed by more.
std::vector<Field> with(std::vector<Field> head, const std::vector<Field>& more);

// Elements several groups use.
const Layout& sipUrl();
const Layout& partyDn();
const Layout& lineInfo();
const Layout& intercomSpeeddial();
const Layout& callHandle();
const Layout& forward();
const Layout& lineEventFilter();
const Layout& participantInfo();
const Layout& deviceInfo();

// The tables of each group.
void addLineLayouts(std::vector<Layout>& requests, std::vector<Layout>& answers);
void addCallEventLayouts(std::vector<Layout>& answers);
void addLineEventLayouts(std::vector<Layout>& answers);
void addDeviceLayouts(std::vector<Layout>& requests, std::vector<Layout>& answers);
void addParkLayouts(std::vector<Layout>& requests, std::vector<Layout>& answers);
void addProviderLayouts(std::vector<Layout>& requests, std::vector<Layout>& answers);

}  // namespace qbetest::layouts
