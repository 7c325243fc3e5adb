#pragma once
// Structured logs: one JSON object a line on stderr, with the time, the level, the event and
// its fields. Callers pass only what may be read by anyone who reads the logs: never a
// token, an Authorization header or a replay.

#include <nlohmann/json.hpp>

#include <string>

namespace sufia::server {

void log_event(const char* level, const std::string& event, nlohmann::json fields = nlohmann::json::object());
// The name this process logs under ("api", "worker", ...).
void set_log_role(const std::string& role);

}  // namespace sufia::server
