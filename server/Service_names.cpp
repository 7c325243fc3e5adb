// Players' display names: player_names(player, name, name_key, set_at), one row per player
// who picked a name; the unique name_key (the case-folded name) keeps names unique on the
// server, also between two players picking one at the same moment.

#include <map>

#include "server/Service.h"

namespace sufia::server {

Named Service::set_name(std::int64_t player, const PlayerName& name, std::int64_t now) {
    if (const auto number = default_name_number(name.key); number && *number != std::to_string(player))
        return Named::Reserved;
    Named out = Named::Set;
    try {
        pool_.write([&](Sql& db) {
            const auto holder = db.query("SELECT player FROM player_names WHERE name_key = $1", {name.key});
            if (!holder.empty() && holder[0].integer("player") != player) {
                out = Named::Taken;
                return;
            }
            db.query(
                "INSERT INTO player_names(player, name, name_key, set_at) VALUES($1, $2, $3, $4) "
                "ON CONFLICT(player) DO UPDATE SET name = excluded.name, name_key = excluded.name_key, "
                "set_at = excluded.set_at",
                {player, name.text, name.key, now});
        });
    } catch (const DbConflict&) {
        return Named::Taken;  // another player took it between the look and the write
    }
    return out;
}

NameOf Service::name_of(std::int64_t player) {
    auto db = pool_.get();
    const auto rows = db->query("SELECT name FROM player_names WHERE player = $1", {player});
    if (rows.empty() || rows[0].is_null("name")) return {default_player_name(std::to_string(player)), false};
    return {rows[0].text("name"), true};
}

void Service::name_entries(std::vector<Entry>& entries) {
    if (entries.empty()) return;
    std::string sql = "SELECT player, name FROM player_names WHERE player IN (";
    std::vector<Param> ids;
    for (const Entry& e : entries) {
        if (!ids.empty()) sql += ", ";
        ids.emplace_back(e.player);
        sql += "$" + std::to_string(ids.size());
    }
    sql += ")";
    std::map<std::int64_t, std::string> named;
    auto db = pool_.get();
    for (const Row& r : db->query(sql, ids))
        if (!r.is_null("name")) named[r.integer("player")] = r.text("name");
    for (Entry& e : entries) {
        auto it = named.find(e.player);
        e.name = it != named.end() ? it->second : default_player_name(std::to_string(e.player));
    }
}

}  // namespace sufia::server
