// The boards: a board's best, and a player's place on it with its neighbours.

#include <vector>

#include "runtime/online/OnlineApi.h"
#include "server/BoardReads.h"
#include "server/api/Context.h"

namespace sufia::server::api {

namespace {

std::string board_json(const std::string& board, const std::vector<Entry>& entries) {
    online::Board out{board, {}};
    for (const Entry& e : entries)
        out.entries.push_back(
            {static_cast<int>(e.rank), std::to_string(e.player), e.name, e.score, std::to_string(e.result_id)});
    return online::to_json(out);
}

}  // namespace

void add_board_routes(httplib::Server& s, Context& c) {
    s.Get(std::string(online::kBoardsPath) + "/([^/]+)/top", [&c](const httplib::Request& req, httplib::Response& res) {
        const std::string board = req.matches[1].str();
        if (!online::valid_board(board)) return error(res, 404, "no such board");
        const auto n = online::parse_count(req.get_param_value("n"), 10, 1, 100);
        if (!n) return error(res, 400, "n must be a whole number from 1 to 100");
        // With a read replica (server/BoardReads.h) the reads go there, names included.
        std::vector<Entry> entries = c.opt.boards ? c.opt.boards->top(board, *n) : c.service.top(board, *n);
        if (!c.opt.boards) c.service.name_entries(entries);
        reply(res, 200, board_json(board, entries));
    });

    s.Get(std::string(online::kBoardsPath) + "/([^/]+)/around/([^/]+)", [&c](const httplib::Request& req,
                                                                             httplib::Response& res) {
        const std::string board = req.matches[1].str();
        if (!online::valid_board(board)) return error(res, 404, "no such board");
        const auto player = online::parse_id(req.matches[2].str());
        const auto n = online::parse_count(req.get_param_value("n"), 5, 0, 50);
        if (!n) return error(res, 400, "n must be a whole number from 0 to 50");
        if (!player) return error(res, 404, "no such player");
        // A player with no verified result here yet is a normal state, not a missing resource.
        std::vector<Entry> entries = c.opt.boards ? c.opt.boards->around(board, *player, *n)
                                                  : c.service.around(board, *player, *n).value_or(std::vector<Entry>{});
        if (!c.opt.boards) c.service.name_entries(entries);
        reply(res, 200, board_json(board, entries));
    });
}

}  // namespace sufia::server::api
