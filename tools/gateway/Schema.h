#pragma once
// The JSON Schema of every message on the gateway's WebSocket, made from
// the operations' rows and from the members of every API class as the
// client library writes them (one description per layout), and the
// AsyncAPI document of the channel.

#include <string>

#include <nlohmann/json.hpp>

namespace gateway {

nlohmann::json schema();
std::string schemaDocument();
std::string asyncApiDocument();

}  // namespace gateway
