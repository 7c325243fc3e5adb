#include "server/Log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <mutex>

namespace sufia::server {

namespace {
std::mutex log_mutex;
std::string log_role = "server";
}  // namespace

void set_log_role(const std::string& role) { log_role = role; }

void log_event(const char* level, const std::string& event, nlohmann::json fields) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    nlohmann::json line = {{"ts_ms", ms}, {"level", level}, {"role", log_role}, {"pid", ::getpid()}, {"event", event}};
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    // Invalid UTF-8 from outside (a header, a path) is replaced, never thrown on.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(log_mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace sufia::server
