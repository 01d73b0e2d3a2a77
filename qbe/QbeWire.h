#pragma once
// The field-list mechanism of the codec. A message or an element structure
// is described once, as a list of fields with their offsets, wire forms,
// members and client versions (QbeWireFields.h); QbeWireBuild.h writes it
// into a frame and QbeWireRead.h reads it back, bounded. List order is the
// order in which variable items are appended, so a description states the
// wire form completely.
//
//   struct QbeMsg_ProviderCloseResponse {
//       using Class = CCtiApiProviderCloseResponse;
//       static constexpr uint32_t kPdu = 10, kFixedPart = 40;
//       static constexpr auto fields = QbeWire::list(QbeWire::word(32, &Class::mApiRequestID));
//   };
//
// An element structure adds `using Value`, `fixedSize(version)` and `fields`
// with offsets from the structure's start.

#include "qbe/QbeWireBuild.h"
#include "qbe/QbeWireFields.h"
#include "qbe/QbeWireRead.h"
