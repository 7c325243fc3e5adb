#include "server/Log.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <mutex>

namespace sufia::server {

namespace {
std::mutex log_mutex;
std::string log_role = "server";

// The host a line comes from, so the lines of many machines can be read as one:
// $SUFIA_LOG_HOST (a name the deployment gives), else the machine's own name.
std::string host_name() {
    if (const char* h = std::getenv("SUFIA_LOG_HOST"); h && *h) return h;
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "unknown";
    return name;
}
const std::string& log_host() {
    static const std::string host = host_name();
    return host;
}
}  // namespace

void set_log_role(const std::string& role) { log_role = role; }

void log_event(const char* level, const std::string& event, nlohmann::json fields) {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    nlohmann::json line = {{"ts_ms", ms},      {"level", level},    {"host", log_host()},
                           {"role", log_role}, {"pid", ::getpid()}, {"event", event}};
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    // Invalid UTF-8 from outside (a header, a path) is replaced, never thrown on.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // One write per line and no lock for the usual short line: a write of up to 4 KB is never
    // split on a pipe, and the kernel keeps whole writes to a file apart, so the request
    // threads do not queue behind each other's log lines. A longer line takes the lock.
    std::unique_lock<std::mutex> lock(log_mutex, std::defer_lock);
    if (text.size() > 4096) lock.lock();
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + at, text.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // no log to write to: the service goes on without it
        at += static_cast<std::size_t>(n);
    }
}

}  // namespace sufia::server
