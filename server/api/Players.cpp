// The players: signing up (a new player and its token), and the caller's name, read and picked.

#include <variant>

#include "runtime/online/OnlineApi.h"
#include "server/Log.h"
#include "server/Token.h"
#include "server/api/Context.h"

namespace sufia::server::api {

void add_player_routes(httplib::Server& s, Context& c) {
    s.Post(std::string(online::kPlayersPath), [&c](const httplib::Request& req, httplib::Response& res) {
        // Checked first, so a refused sign-up creates no player.
        if (!c.signup_allowed(req, res)) return;
        // 32 bytes make 64 hex characters. The service gets only the hash, so the reply below is
        // the one place this handler gives the token out, and a lost token cannot be worked out
        // from that hash.
        const std::string token = random_hex(32);
        const std::int64_t id = c.service.create_player(sha256_hex(token), unix_now());
        log_event("info", "player_created", {{"player", id}});
        const std::string player = std::to_string(id);
        reply(res, 201, online::to_json(online::SignUp{player, token, default_player_name(player)}));
    });

    // The caller's name, and whether it was picked (a game asks for one once while it was not).
    s.Get(std::string(online::kMePath), [&c](const httplib::Request& req, httplib::Response& res) {
        const auto player = c.authenticate(req, res);
        if (!player) return;
        const NameOf n = c.service.name_of(*player);
        reply(res, 200, online::to_json(online::Name{std::to_string(*player), n.name, n.chosen}));
    });

    s.Post(std::string(online::kNamePath), [&c](const httplib::Request& req, httplib::Response& res) {
        const auto player = c.authenticate(req, res);
        // The order matters: player_allowed needs the player, and *player is valid only once
        // authenticate has found one. Either failure has already written its reply.
        if (!player || !c.player_allowed(*player, res)) return;
        auto body = online::from_json<online::NameChange>(req.body);
        if (auto* why = std::get_if<std::string>(&body)) return error(res, 400, *why);
        auto checked = check_player_name(std::get<online::NameChange>(body).name);
        // 400 above means the body could not be read as a name change; 422 means it could, but the
        // name in it was refused.
        if (auto* why = std::get_if<std::string>(&checked)) return error(res, 422, *why);
        const PlayerName& name = std::get<PlayerName>(checked);
        // Only Set goes on to the log and the reply; the other two answer 409, each with its own
        // reason.
        switch (c.service.set_name(*player, name, unix_now())) {
        case Named::Taken: return error(res, 409, "that name is taken: try another");
        case Named::Reserved: return error(res, 409, "that name belongs to another player");
        case Named::Set: break;
        }
        log_event("info", "player_named", {{"player", *player}});
        reply(res, 200, online::to_json(online::Name{std::to_string(*player), name.text, true}));
    });
}

}  // namespace sufia::server::api
