#include "server/BoardReads.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <utility>

#include "server/Log.h"
#include "server/Schema.h"

namespace sufia::server {

namespace {

// "16/B374D848" as one number; 0 for what is not an LSN (null: nothing replayed yet).
std::uint64_t parse_lsn(const Value& v) {
    if (!v) return 0;
    const auto slash = v->find('/');
    if (slash == std::string::npos) return 0;
    try {
        return (std::stoull(v->substr(0, slash), nullptr, 16) << 32) | std::stoull(v->substr(slash + 1), nullptr, 16);
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

BoardReads::BoardReads(Service& primary, Pool& primary_pool) : primary_(primary), primary_pool_(primary_pool) {}

BoardReads::BoardReads(Service& primary, Pool& primary_pool, DbTarget primary_target, const DbTarget& replica,
                       std::size_t connections, double max_lag_seconds)
    : primary_(primary), primary_pool_(primary_pool), primary_target_(std::move(primary_target)), target_(replica),
      replica_pool_(std::make_unique<Pool>(replica, connections)), replica_(std::make_unique<Service>(*replica_pool_)),
      max_lag_(max_lag_seconds) {
    // The replica takes its tables from the primary: nothing is migrated on it.
    watcher_ = std::thread([this] { watch(); });
}

BoardReads::~BoardReads() {
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

Service* BoardReads::replica() {
    if (!replica_ || !serving_.load()) return nullptr;
    // A watcher stuck on a link that went silent has not vouched for the replica lately.
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (now - checked_ms_.load() > static_cast<std::int64_t>(max_lag_ * 1000) + 1000) return nullptr;
    return replica_.get();
}

void BoardReads::replica_failed(const std::exception& e) {
    // Until the watcher finds it well again, every read goes to the primary.
    if (serving_.exchange(false)) log_event("warn", "replica_unavailable", {{"what", e.what()}});
}

std::optional<ResultState> BoardReads::result(std::int64_t id) {
    if (Service* r = replica()) {
        try {
            auto st = r->result(id);
            // Only a verdict the replica holds is final; anything less is asked of the primary.
            if (st && st->status != ResultStatus::Pending) {
                on_replica_.fetch_add(1);
                return st;
            }
        } catch (const DbUnavailable& e) {
            replica_failed(e);
        }
    }
    on_primary_.fetch_add(1);
    return primary_.result(id);
}

std::vector<Entry> BoardReads::top(const std::string& board, int n) {
    if (Service* r = replica()) {
        try {
            auto entries = r->top(board, n);
            r->name_entries(entries);
            on_replica_.fetch_add(1);
            return entries;
        } catch (const DbUnavailable& e) {
            replica_failed(e);
        }
    }
    on_primary_.fetch_add(1);
    auto entries = primary_.top(board, n);
    primary_.name_entries(entries);
    return entries;
}

std::vector<Entry> BoardReads::around(const std::string& board, std::int64_t player, int n) {
    if (Service* r = replica()) {
        std::optional<std::vector<Entry>> entries;
        try {
            entries = r->around(board, player, n).value_or(std::vector<Entry>{});
            r->name_entries(*entries);
        } catch (const DbUnavailable& e) {
            replica_failed(e);
            entries.reset();
        }
        if (entries) {
            std::string mine;
            for (const Entry& e : *entries)
                if (e.player == player) mine = std::to_string(e.result_id);
            // The player's entry as the primary has it now (one indexed row): a newer best,
            // not yet replayed, is read on the primary.
            auto db = primary_pool_.get();
            const auto rows = db->query("SELECT result_id FROM entries WHERE board = $1 AND player = $2",
                                        {board, player});
            if ((rows.empty() ? std::string() : rows[0].text("result_id")) == mine) {
                on_replica_.fetch_add(1);
                return *entries;
            }
        }
    }
    on_primary_.fetch_add(1);
    auto entries = primary_.around(board, player, n).value_or(std::vector<Entry>{});
    primary_.name_entries(entries);
    return entries;
}

std::string BoardReads::metrics_text() const {
    if (!replica_) return {};
    std::string text;
    text += "# HELP sufia_replica_serving Whether board reads go to the read replica (1) or the primary (0).\n";
    text += "# TYPE sufia_replica_serving gauge\n";
    text += "sufia_replica_serving " + std::string(serving_.load() ? "1" : "0") + "\n";
    text += "# HELP sufia_replica_lag_seconds How far the replica's replay is behind the primary (-1: unreadable).\n";
    text += "# TYPE sufia_replica_lag_seconds gauge\n";
    const std::int64_t lag = lag_ms_.load();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", lag < 0 ? -1.0 : static_cast<double>(lag) / 1000.0);
    text += std::string("sufia_replica_lag_seconds ") + seconds + "\n";
    text += "# HELP sufia_board_reads_total Board and result reads, by the database that answered.\n";
    text += "# TYPE sufia_board_reads_total counter\n";
    text += "sufia_board_reads_total{on=\"replica\"} " + std::to_string(on_replica_.load()) + "\n";
    text += "sufia_board_reads_total{on=\"primary\"} " + std::to_string(on_primary_.load()) + "\n";
    return text;
}

void BoardReads::watch() {
    using clock = std::chrono::steady_clock;
    std::unique_ptr<Sql> on_primary, on_replica;
    // The primary's write position over the last few seconds, oldest first.
    std::deque<std::pair<clock::time_point, std::uint64_t>> seen;
    const auto window = std::chrono::duration<double>(max_lag_ + 2.0);
    std::string last_error;
    for (;;) {
        {
            std::unique_lock lock(m_);
            if (wake_.wait_for(lock, std::chrono::milliseconds(250), [&] { return stop_; })) return;
        }
        const auto now = clock::now();
        // The primary first: a replica at or past this position holds every commit made so far.
        try {
            if (!on_primary || !on_primary->usable()) on_primary = open_sql(primary_target_);
            const auto rows = on_primary->query("SELECT pg_current_wal_lsn() AS lsn");
            seen.emplace_back(now, parse_lsn(rows.at(0)["lsn"]));
        } catch (const std::exception&) {
            on_primary.reset();  // the primary down: the replica's reads are what is left
        }
        while (!seen.empty() && now - seen.front().first > window) seen.pop_front();
        double lag = -1;
        try {
            if (!on_replica || !on_replica->usable()) {
                on_replica = open_sql(*target_);
                // A replica of a newer build's schema is not this build's to read: the primary
                // serves every read until the replica is of this build's version again.
                refuse_unknown_version(schema_version(*on_replica));
            }
            const auto rows = on_replica->query(
                "SELECT CASE WHEN pg_is_in_recovery() THEN pg_last_wal_replay_lsn() "
                "ELSE pg_current_wal_lsn() END AS lsn");
            const std::uint64_t at = parse_lsn(rows.at(0)["lsn"]);
            // The newest sample the replica has reached; its age is the lag.
            lag = std::chrono::duration<double>(window).count();
            for (auto it = seen.rbegin(); it != seen.rend(); ++it)
                if (it->second <= at) {
                    lag = std::chrono::duration<double>(now - it->first).count();
                    break;
                }
            if (seen.empty()) lag = 0;  // the primary unreadable: nothing newer to wait for
            last_error.clear();
        } catch (const std::exception& e) {
            on_replica.reset();
            if (last_error != e.what()) log_event("warn", "replica_unreadable", {{"what", e.what()}});
            last_error = e.what();
        }
        lag_ms_.store(lag < 0 ? -1 : static_cast<std::int64_t>(lag * 1000));
        checked_ms_.store(std::chrono::duration_cast<std::chrono::milliseconds>(clock::now().time_since_epoch()).count());
        const bool fresh = lag >= 0 && lag <= max_lag_;
        const bool was = serving_.exchange(fresh);
        if (was != fresh)
            log_event(fresh ? "info" : "warn", fresh ? "replica_serving" : "replica_behind",
                      {{"lag_seconds", lag}, {"max_lag_seconds", max_lag_}});
    }
}

}  // namespace sufia::server
