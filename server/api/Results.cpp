// The results: a ranked play's result posted with its replay (checked against the rules of a
// ranked play before it is queued for a re-run), and its outcome read back.

#include <algorithm>
#include <variant>

#include "app/sim/RankedPlay.h"
#include "runtime/db/Sql.h"
#include "runtime/online/OnlineApi.h"
#include "server/BoardReads.h"
#include "server/Log.h"
#include "server/Rerun.h"
#include "server/api/Context.h"

namespace sufia::server::api {

namespace {

// The reply to a submission that was not queued; nothing when it was (or was a duplicate).
bool refused(httplib::Response& res, const SubmitOutcome& out) {
    switch (out.kind) {
    case Submitted::UnknownPlay: error(res, 422, "no such play for this player"); return true;
    case Submitted::UsedPlay: error(res, 409, "this play already has a result"); return true;
    case Submitted::ExpiredPlay: error(res, 422, "this play has expired"); return true;
    case Submitted::WrongSeed: error(res, 422, "the replay does not play the seed of this play"); return true;
    case Submitted::Copied: error(res, 409, "another player posted this play first"); return true;
    case Submitted::TooSoon: error(res, 422, "posted sooner after the day's ticket than the play lasts"); return true;
    case Submitted::TooEarly:
        res.set_header("Retry-After", std::to_string(std::max<std::int64_t>(1, out.wait_seconds)));
        error(res, 429, "this account is younger than the play: send it again later");
        return true;
    case Submitted::Duplicate:
    case Submitted::Accepted: return false;
    }
    return false;
}

void post_result(Context& c, const httplib::Request& req, httplib::Response& res) {
    const auto player = c.authenticate(req, res);
    if (!player || !c.player_allowed(*player, res)) return;
    auto parsed = online::from_json<online::ResultPost>(req.body);
    if (auto* why = std::get_if<std::string>(&parsed)) return error(res, 400, *why);
    online::ResultPost& b = std::get<online::ResultPost>(parsed);
    if (b.rules_version != rules_version())
        return error(res, 422,
                     "rules version " + std::to_string(b.rules_version) + " is not taken here (this server runs " +
                         std::to_string(rules_version()) + ")");
    const ReplayHeader h = read_header(b.replay);
    if (!h.error.empty()) return error(res, 422, "the replay cannot be read");
    if (const std::string why = sim::ranked::problem(h.stage, h.seconds, h.has_field, h.start); !why.empty())
        return error(res, 422, why);
    std::string day;
    online::valid_board(b.board, &day);
    const std::int64_t now = unix_now();
    if (!day.empty()) {
        if (day != utc_day(now) && day != utc_day(now - 86400))
            return error(res, 422, "daily results are taken for today and yesterday (UTC) only");
        if (h.seed != daily_seed(day)) return error(res, 422, "the replay does not play that day's seed");
    }
    if (c.queue_length() >= c.opt.queue_max) {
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
    r.min_wait = std::max<std::int64_t>(0, static_cast<std::int64_t>(h.seconds * c.opt.daily_pace) - 5);
    r.inhuman = h.inhuman;
    r.rules_version = b.rules_version;
    r.score = b.score;
    r.state_hash = b.state_hash;
    r.replay = std::move(b.replay);
    SubmitOutcome out;
    for (int attempt = 0;; ++attempt) {
        try {
            out = c.service.submit(r, now);
            break;
        } catch (const DbConflict&) {
            if (attempt == 2) throw;  // the same result arriving twice at once: the second reads the first
        }
    }
    if (refused(res, out)) return;
    const std::string id = std::to_string(out.result_id);
    if (out.kind == Submitted::Duplicate) {
        const auto st = c.service.result(out.result_id);
        return reply(res, 200,
                     online::to_json(
                         online::ResultTaken{id, std::string(to_text(st ? st->status : ResultStatus::Pending))}));
    }
    c.queued();
    log_event("info", "result_accepted", {{"result", out.result_id}, {"player", *player}, {"board", r.board}});
    if (!r.inhuman.empty()) log_event("warn", "result_flagged", {{"result", out.result_id}, {"why", r.inhuman}});
    reply(res, 202, online::to_json(online::ResultTaken{id, std::string(to_text(ResultStatus::Pending))}));
}

}  // namespace

void add_result_routes(httplib::Server& s, Context& c) {
    s.Post(std::string(online::kResultsPath),
           [&c](const httplib::Request& req, httplib::Response& res) { post_result(c, req, res); });

    s.Get(std::string(online::kResultsPath) + "/([^/]+)", [&c](const httplib::Request& req, httplib::Response& res) {
        const auto id = online::parse_id(req.matches[1].str());
        const auto st = id ? (c.opt.boards ? c.opt.boards->result(*id) : c.service.result(*id)) : std::nullopt;
        if (!st) return error(res, 404, "no such result");
        std::optional<int> rank;
        if (st->rank) rank = static_cast<int>(*st->rank);
        reply(res, 200, online::to_json(online::ResultState{std::string(to_text(st->status)), rank, st->held}));
    });
}

}  // namespace sufia::server::api
