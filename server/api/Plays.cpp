// The plays: the seed of a ranked time play, or the day's ticket of a daily board, each with
// the start values a ranked play is handed (app/sim/RankedPlay.h).

#include <variant>

#include "app/sim/RankedPlay.h"
#include "runtime/online/OnlineApi.h"
#include "server/Rerun.h"
#include "server/Token.h"
#include "server/api/Context.h"

namespace sufia::server::api {

void add_play_routes(httplib::Server& s, Context& c) {
    s.Post(std::string(online::kPlaysPath), [&c](const httplib::Request& req, httplib::Response& res) {
        const auto player = c.authenticate(req, res);
        if (!player || !c.player_allowed(*player, res)) return;
        auto body = online::from_json<online::PlayAsk>(req.body);
        if (auto* why = std::get_if<std::string>(&body)) return error(res, 400, *why);
        const std::string& board = std::get<online::PlayAsk>(body).board;
        const std::int64_t now = unix_now();
        std::string day;
        if (online::valid_board(board, &day) && !day.empty()) {
            if (day != utc_day(now) && day != utc_day(now - 86400))
                return error(res, 422, "daily tickets are handed out for today and yesterday (UTC) only");
            // One ticket per player and day: asking again gives the same one.
            const DailyTicket t = c.service.daily_ticket(*player, board, now);
            const std::int64_t closes = (now / 86400 + (day == utc_day(now) ? 2 : 1)) * 86400;
            return reply(res, t.created ? 201 : 200,
                         online::to_json(online::Ticket{std::to_string(t.id), daily_seed(day), closes - now,
                                                        sim::ranked::start_values()}));
        }
        const std::uint64_t seed = random_u64();
        const std::int64_t id = c.service.create_play(*player, "time", seed, now + c.opt.play_seconds);
        reply(res, 201,
              online::to_json(online::Ticket{std::to_string(id), seed, c.opt.play_seconds, sim::ranked::start_values()}));
    });
}

}  // namespace sufia::server::api
