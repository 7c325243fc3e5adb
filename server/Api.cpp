#include "server/Api.h"

#include <arpa/inet.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "server/BoardReads.h"
#include "server/Connections.h"
#include "server/Log.h"
#include "server/Operations.h"
#include "server/Request.h"
#include "server/Rerun.h"
#include "server/Token.h"

namespace sufia::server {

namespace {

using json = nlohmann::json;

std::int64_t unix_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// Error replies say what the caller can act on, never what went on inside.
void error(httplib::Response& res, int status, const std::string& what) { reply(res, status, {{"error", what}}); }

json entries_json(const std::vector<Entry>& entries) {
    json out = json::array();
    for (const Entry& e : entries)
        out.push_back({{"rank", e.rank},
                       {"player", std::to_string(e.player)},
                       {"name", e.name},
                       {"score", e.score},
                       {"result_id", std::to_string(e.result_id)}});
    return out;
}

thread_local std::int64_t request_started_ms = 0;

// The address a proxy appended last to X-Forwarded-For, when it is an IP address.
std::optional<std::string> last_forwarded_hop(const std::string& header) {
    const auto comma = header.rfind(',');
    std::string hop = comma == std::string::npos ? header : header.substr(comma + 1);
    while (!hop.empty() && (hop.front() == ' ' || hop.front() == '\t')) hop.erase(0, 1);
    while (!hop.empty() && (hop.back() == ' ' || hop.back() == '\t')) hop.pop_back();
    unsigned char bytes[sizeof(in6_addr)];
    if (hop.size() > 45 ||
        (::inet_pton(AF_INET, hop.c_str(), bytes) != 1 && ::inet_pton(AF_INET6, hop.c_str(), bytes) != 1))
        return std::nullopt;
    return hop;
}

}  // namespace

Api::Api(Service& service, ApiOptions options)
    : service_(service), opt_(std::move(options)), http_(std::make_unique<Connections>()),
      by_address_(opt_.address_rate, opt_.address_burst), by_player_(opt_.player_rate, opt_.player_burst),
      signups_(opt_.signup_rate, opt_.signup_burst) {
    ops_ = std::make_unique<Operations>(service, opt_.admin_secret);
    if (opt_.boards) ops_->add_metrics([b = opt_.boards] { return b->metrics_text(); });
    ConnectionLimits limits;
    limits.threads = opt_.threads;
    limits.keep_alive_seconds = opt_.idle_seconds;
    limits.request_seconds = opt_.request_seconds;
    limits.per_address = opt_.connections_per_address;
    limits.framing.body_bytes = kMaxReplayBytes + 64 * 1024;
    http_->set_limits(limits);
    // The same figures go into each reply's Keep-Alive header.
    http_->set_keep_alive_max_count(static_cast<std::size_t>(limits.max_requests));
    http_->set_keep_alive_timeout(limits.keep_alive_seconds);
    http_->set_payload_max_length(kMaxReplayBytes + 64 * 1024);
    routes();
    if (opt_.metrics_port >= 0) {
        metrics_http_ = std::make_unique<Connections>();
        ConnectionLimits few;
        few.threads = 4;
        metrics_http_->set_limits(few);
        ops_->add_metrics_route(*metrics_http_);
        ops_->add_health_route(*metrics_http_);
    }
}

Api::~Api() = default;

bool Api::bind() {
    port_ = http_->open(opt_.host, opt_.port);
    if (port_ <= 0) {
        log_event("error", "bind_failed", {{"host", opt_.host}, {"port", opt_.port}});
        return false;
    }
    if (metrics_http_) {
        metrics_port_ = metrics_http_->open(opt_.metrics_host, opt_.metrics_port);
        if (metrics_port_ <= 0) {
            log_event("error", "bind_failed", {{"host", opt_.metrics_host}, {"port", opt_.metrics_port}});
            return false;
        }
        log_event("info", "metrics_listening", {{"host", opt_.metrics_host}, {"port", metrics_port_}});
    }
    log_event("info", "listening", {{"host", opt_.host}, {"port", port_}});
    return true;
}

void Api::serve() {
    std::thread metrics;
    if (metrics_http_) metrics = std::thread([this] { metrics_http_->run(); });
    http_->run();
    if (metrics.joinable()) metrics.join();
}

void Api::stop() {
    if (metrics_http_) metrics_http_->halt();
    http_->halt();
}

std::int64_t Api::queue_length_cached() {
    const std::int64_t now = steady_ms();
    if (now - queue_cache_at_ms_.load() > 250) {
        queue_cache_.store(service_.queue_length());
        queue_cache_at_ms_.store(now);
    }
    return queue_cache_.load();
}

void Api::routes() {
    auto& s = *http_;

    auto address = [this](const httplib::Request& req) {
        // Only the last hop: the one our own proxy added (the framing keeps only the last
        // X-Forwarded-For header); whatever the client wrote before it is its own say.
        if (opt_.trust_proxy) {
            if (const auto hop = last_forwarded_hop(req.get_header_value("X-Forwarded-For"))) return *hop;
        }
        return req.remote_addr;
    };

    s.set_pre_routing_handler([this, address](const httplib::Request& req, httplib::Response& res) {
        request_started_ms = steady_ms();
        int retry = 1;
        if (req.path != "/healthz" && req.path != "/metrics" && !by_address_.allow(address(req), retry)) {
            res.set_header("Retry-After", std::to_string(retry));
            error(res, 429, "too many requests, try again later");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (req.method == "OPTIONS") {
            res.status = 204;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // CORS only for the page origins configured; other origins get no CORS headers, so a
    // browser keeps their pages from reading the answers.
    s.set_post_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_header("Origin")) return;
        const std::string origin = req.get_header_value("Origin");
        for (const auto& allowed : opt_.cors_origins)
            if (origin == allowed) {
                res.set_header("Access-Control-Allow-Origin", origin);
                res.set_header("Vary", "Origin");
                if (req.method == "OPTIONS") {
                    res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
                    res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
                    res.set_header("Access-Control-Max-Age", "600");
                }
                return;
            }
    });

    s.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown";
        bool busy = false;
        try {
            std::rethrow_exception(ep);
        } catch (const DbUnavailable& e) {
            what = e.what();
            busy = true;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        log_event("error", "request_failed", {{"method", req.method}, {"path", req.path}, {"what", what}});
        if (busy) {
            res.set_header("Retry-After", "2");
            error(res, 503, "the service is busy, try again");
        } else {
            error(res, 500, "internal error");
        }
    });

    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 413) error(res, 413, "the body is too large");
        else if (res.status == 404) error(res, 404, "no such resource");
        else if (res.status == 400) error(res, 400, "bad request");
    });

    s.set_logger([address](const httplib::Request& req, const httplib::Response& res) {
        // The path and status only: headers (the token) and bodies (replays) stay out.
        log_event("info", "request",
                  {{"method", req.method},
                   {"path", req.path},
                   {"status", res.status},
                   {"ms", steady_ms() - request_started_ms},
                   {"addr", address(req)}});
    });

    // The caller's player, from "Authorization: Bearer <token>"; 401 when there is none.
    auto authenticate = [this](const httplib::Request& req, httplib::Response& res) -> std::optional<std::int64_t> {
        const std::string h = req.get_header_value("Authorization");
        const std::string prefix = "Bearer ";
        if (h.size() <= prefix.size() || h.compare(0, prefix.size(), prefix) != 0 || h.size() > 200) {
            error(res, 401, "sign in first: Authorization: Bearer <token>");
            return std::nullopt;
        }
        auto player = service_.player_by_token(sha256_hex(h.substr(prefix.size())));
        if (!player) error(res, 401, "the token is not known");
        return player;
    };
    auto player_limited = [this](std::int64_t player, httplib::Response& res) {
        int retry = 1;
        std::string key = "p";
        key += std::to_string(player);
        if (by_player_.allow(key, retry)) return false;
        res.set_header("Retry-After", std::to_string(retry));
        error(res, 429, "too many requests for this player, try again later");
        return true;
    };

    s.Post("/v1/players", [this, address](const httplib::Request& req, httplib::Response& res) {
        int retry = 1;
        if (!signups_.allow(address(req), retry)) {
            res.set_header("Retry-After", std::to_string(retry));
            return error(res, 429, "too many new players from this address, try again later");
        }
        const std::string token = random_hex(32);
        const std::int64_t id = service_.create_player(sha256_hex(token), unix_now());
        log_event("info", "player_created", {{"player", id}});
        reply(res, 201,
              {{"player", std::to_string(id)}, {"token", token}, {"name", default_player_name(std::to_string(id))}});
    });

    // The caller's name, and whether it was picked (a game asks for one once while it was not).
    s.Get("/v1/players/me", [this, authenticate](const httplib::Request& req, httplib::Response& res) {
        const auto player = authenticate(req, res);
        if (!player) return;
        const NameOf n = service_.name_of(*player);
        reply(res, 200, {{"player", std::to_string(*player)}, {"name", n.name}, {"chosen", n.chosen}});
    });

    s.Post("/v1/players/me/name",
           [this, authenticate, player_limited](const httplib::Request& req, httplib::Response& res) {
               const auto player = authenticate(req, res);
               if (!player || player_limited(*player, res)) return;
               const json body = json::parse(req.body, nullptr, false);
               const auto field = body.is_object() ? body.find("name") : body.end();
               if (!body.is_object() || field == body.end() || !field->is_string())
                   return error(res, 400, "the body must be {\"name\": \"...\"}");
               auto checked = check_player_name(field->get<std::string>());
               if (auto* why = std::get_if<std::string>(&checked)) return error(res, 422, *why);
               const PlayerName& name = std::get<PlayerName>(checked);
               switch (service_.set_name(*player, name, unix_now())) {
               case Named::Taken: return error(res, 409, "that name is taken: try another");
               case Named::Reserved: return error(res, 409, "that name belongs to another player");
               case Named::Set: break;
               }
               log_event("info", "player_named", {{"player", *player}});
               reply(res, 200, {{"player", std::to_string(*player)}, {"name", name.text}, {"chosen", true}});
           });

    s.Post("/v1/plays", [this, authenticate, player_limited](const httplib::Request& req, httplib::Response& res) {
        const auto player = authenticate(req, res);
        if (!player || player_limited(*player, res)) return;
        auto body = parse_play_body(req.body);
        if (auto* why = std::get_if<std::string>(&body)) return error(res, 400, *why);
        const std::string& board = std::get<PlayBody>(body).board;
        const std::int64_t now = unix_now();
        // The start values this play may use: the server grants no stored items, so none.
        const json none = {{"item1", 0}, {"item2", 0}, {"item3", 0}};
        std::string day;
        if (valid_board(board, &day) && !day.empty()) {
            if (day != utc_day(now) && day != utc_day(now - 86400))
                return error(res, 422, "daily tickets are handed out for today and yesterday (UTC) only");
            // One ticket per player and day: asking again gives the same one.
            const DailyTicket t = service_.daily_ticket(*player, board, now);
            const std::int64_t closes = (now / 86400 + (day == utc_day(now) ? 2 : 1)) * 86400;
            return reply(res, t.created ? 201 : 200,
                         {{"play", std::to_string(t.id)},
                          {"seed", std::to_string(daily_seed(day))},
                          {"expires_in", closes - now},
                          {"start", none}});
        }
        const std::uint64_t seed = random_u64();
        const std::int64_t id = service_.create_play(*player, "time", seed, now + opt_.play_seconds);
        reply(res, 201,
              {{"play", std::to_string(id)},
               {"seed", std::to_string(seed)},
               {"expires_in", opt_.play_seconds},
               {"start", none}});
    });

    s.Post("/v1/results", [this, authenticate, player_limited](const httplib::Request& req, httplib::Response& res) {
        const auto player = authenticate(req, res);
        if (!player || player_limited(*player, res)) return;
        auto parsed = parse_result_body(req.body);
        if (auto* why = std::get_if<std::string>(&parsed)) return error(res, 400, *why);
        ResultBody& b = std::get<ResultBody>(parsed);
        if (b.rules_version != rules_version())
            return error(res, 422,
                         "rules version " + std::to_string(b.rules_version) + " is not taken here (this server runs " +
                             std::to_string(rules_version()) + ")");
        const ReplayHeader h = read_header(b.replay);
        if (!h.error.empty()) return error(res, 422, "the replay cannot be read");
        if (h.stage != "time") return error(res, 422, "only time-stage replays are ranked");
        if (h.seconds > 900) return error(res, 422, "the replay is longer than a time stage");
        if (h.has_field) return error(res, 422, "a time-stage replay starts from the stage's own field");
        // The start values must be those handed out with the play (no stored items); the
        // time stage's bank starts at 100 whatever the saved Coins say, so those do not count.
        for (const auto& [key, value] : h.start)
            if (key != "Coins" && value != 0)
                return error(res, 422, "the replay starts with stored items it was not given");
        std::string day;
        valid_board(b.board, &day);
        const std::int64_t now = unix_now();
        if (!day.empty()) {
            if (day != utc_day(now) && day != utc_day(now - 86400))
                return error(res, 422, "daily results are taken for today and yesterday (UTC) only");
            if (h.seed != daily_seed(day)) return error(res, 422, "the replay does not play that day's seed");
        }
        if (queue_length_cached() >= opt_.queue_max) {
            // Nothing is taken: the client keeps the result and sends it again.
            res.set_header("Retry-After", "5");
            return error(res, 503, "the queue is full, try again later");
        }
        NewResult r;
        r.player = *player;
        r.board = b.board;
        r.play = b.play;
        r.seed = h.seed;
        // A person's play cannot be posted sooner after it began than it lasts (most of it: a
        // few seconds go to the ticket's trip and the countdown).
        r.min_wait = std::max<std::int64_t>(0, static_cast<std::int64_t>(h.seconds * opt_.daily_pace) - 5);
        r.inhuman = h.inhuman;
        r.rules_version = b.rules_version;
        r.score = b.score;
        r.state_hash = b.state_hash;
        r.replay = std::move(b.replay);
        SubmitOutcome out;
        for (int attempt = 0;; ++attempt) {
            try {
                out = service_.submit(r, now);
                break;
            } catch (const DbConflict&) {
                if (attempt == 2) throw;  // the same result arriving twice at once: the second reads the first
            }
        }
        switch (out.kind) {
        case Submitted::UnknownPlay: return error(res, 422, "no such play for this player");
        case Submitted::UsedPlay: return error(res, 409, "this play already has a result");
        case Submitted::ExpiredPlay: return error(res, 422, "this play has expired");
        case Submitted::WrongSeed: return error(res, 422, "the replay does not play the seed of this play");
        case Submitted::Copied: return error(res, 409, "another player posted this play first");
        case Submitted::TooSoon: return error(res, 422, "posted sooner after the day's ticket than the play lasts");
        case Submitted::TooEarly:
            res.set_header("Retry-After", std::to_string(std::max<std::int64_t>(1, out.wait_seconds)));
            return error(res, 429, "this account is younger than the play: send it again later");
        case Submitted::Duplicate: {
            const auto st = service_.result(out.result_id);
            return reply(res, 200,
                         {{"result_id", std::to_string(out.result_id)}, {"status", st ? st->status : "pending"}});
        }
        case Submitted::Accepted: break;
        }
        queue_cache_.fetch_add(1);  // counted at once, so a burst cannot overrun the cap between refreshes
        log_event("info", "result_accepted", {{"result", out.result_id}, {"player", *player}, {"board", r.board}});
        if (!r.inhuman.empty()) log_event("warn", "result_flagged", {{"result", out.result_id}, {"why", r.inhuman}});
        reply(res, 202, {{"result_id", std::to_string(out.result_id)}, {"status", "pending"}});
    });

    s.Get(R"(/v1/results/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const auto id = parse_id(req.matches[1].str());
        const auto st = id ? (opt_.boards ? opt_.boards->result(*id) : service_.result(*id)) : std::nullopt;
        if (!st) return error(res, 404, "no such result");
        json out = {{"status", st->status}, {"rank", st->rank ? json(*st->rank) : json(nullptr)}};
        if (st->held) out["review"] = true;
        reply(res, 200, out);
    });

    s.Get(R"(/v1/boards/([^/]+)/top)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string board = req.matches[1].str();
        if (!valid_board(board)) return error(res, 404, "no such board");
        const auto n = parse_count(req.get_param_value("n"), 10, 1, 100);
        if (!n) return error(res, 400, "n must be a whole number from 1 to 100");
        std::vector<Entry> entries = opt_.boards ? opt_.boards->top(board, *n) : service_.top(board, *n);
        if (!opt_.boards) service_.name_entries(entries);
        reply(res, 200, {{"board", board}, {"entries", entries_json(entries)}});
    });

    s.Get(R"(/v1/boards/([^/]+)/around/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string board = req.matches[1].str();
        if (!valid_board(board)) return error(res, 404, "no such board");
        const auto player = parse_id(req.matches[2].str());
        const auto n = parse_count(req.get_param_value("n"), 5, 0, 50);
        if (!n) return error(res, 400, "n must be a whole number from 0 to 50");
        if (!player) return error(res, 404, "no such player");
        // A player with no verified result here yet is a normal state, not a missing resource.
        std::vector<Entry> entries = opt_.boards ? opt_.boards->around(board, *player, *n)
                                                 : service_.around(board, *player, *n).value_or(std::vector<Entry>{});
        if (!opt_.boards) service_.name_entries(entries);
        reply(res, 200, {{"board", board}, {"entries", entries_json(entries)}});
    });

    ops_->add_health_route(s);
    // With a listener of its own, /metrics is not on the public one at all.
    if (opt_.metrics_port < 0) ops_->add_metrics_route(s);
    ops_->add_admin_routes(s);
}

}  // namespace sufia::server
