/*
 * Keeps results in a SQLite outbox and works them through the online server by requests whose
 * answers come back in callbacks. add_result only writes a row; poll then starts whatever is due:
 * the name, play tickets, the oldest due result and the oldest pending verdict. While player_ is
 * empty poll does nothing but sign up; player_ and token_ are set and cleared together. The
 * requests poll starts have their own in-flight flags and retry times. Saved rows are keyed by
 * url_, so each server has its own account, name and outbox.
 */
#include "runtime/services/OnlineScores.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <variant>

#include "runtime/online/OnlineApi.h"
#include "runtime/services/PlayerName.h"
#include "runtime/store/Statement.h"

namespace sufia {

namespace {

// A row starts as 'waiting', 'local' or 'refused'. A waiting one becomes 'pending' once the server
// takes it, or 'refused'; a pending one ends as 'verified', 'rejected' or 'other-rules'.
// next_try_at is in milliseconds of clock_ but created_at in seconds since 1970, so the two cannot
// be compared. SQLite gives ids from 1 here, which leaves 0 free to mean no row.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS online_account ("
    " server TEXT PRIMARY KEY, player TEXT NOT NULL, token TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS online_outbox ("
    " id INTEGER PRIMARY KEY,"
    " server TEXT NOT NULL, board TEXT NOT NULL, play TEXT NOT NULL,"
    " rules_version INTEGER NOT NULL, score INTEGER NOT NULL, state_hash TEXT NOT NULL, replay TEXT NOT NULL,"
    " created_at INTEGER NOT NULL, attempts INTEGER NOT NULL DEFAULT 0, next_try_at INTEGER NOT NULL DEFAULT 0,"
    " status TEXT NOT NULL DEFAULT 'waiting', result_id TEXT NOT NULL DEFAULT '', rank INTEGER NOT NULL DEFAULT 0,"
    " note TEXT NOT NULL DEFAULT '');";

// A table of its own, so that a save made before names keeps its online_account as it is.
constexpr const char* kNameSchema =
    "CREATE TABLE IF NOT EXISTS online_name ("
    " server TEXT PRIMARY KEY, name TEXT NOT NULL, chosen INTEGER NOT NULL DEFAULT 0,"
    " asked INTEGER NOT NULL DEFAULT 0);";

constexpr std::int64_t kMaxBackoffMs = 300'000;
constexpr std::int64_t kCheckEveryMs = 3'000;
constexpr std::int64_t kTicketSlackMs = 400'000;  // a ticket this close to its end is not handed out

// The steady clock only moves forward, so a changed system time can neither hurry nor stall a
// retry or a ticket's end. Its zero point is arbitrary: only differences within one run are used.
std::int64_t wall_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// SQLITE_TRANSIENT has SQLite take its own copy. Callers need that: why_of(r), for one, is bound
// as a temporary that is gone before sqlite3_step runs.
bool bind_text(sqlite3_stmt* st, int i, const std::string& s) {
    return sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}
std::string column_text(sqlite3_stmt* st, int i) {
    const auto* p = sqlite3_column_text(st, i);
    return p ? reinterpret_cast<const char*>(p) : "";
}
// Doubles from one second: attempts 0 gives 1000 ms, 3 gives 8000, 8 gives 256000, and from 9 on
// 512000 is cut to 300000. Capping the shift at 9 keeps a large count from overflowing it.
std::int64_t backoff_ms(int attempts) { return std::min<std::int64_t>(kMaxBackoffMs, 1000ll << std::min(attempts, 9)); }

// Today's daily board on the UTC calendar, as the server names it.
std::string todays_board() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char day[64];
    std::snprintf(day, sizeof day, "daily-%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
    return day;
}

// The server's answer as the shape it should have when its status is one of `ok`; nothing
// when it is not.
template <class T>
std::optional<T> answer(const HttpResponse& r, std::initializer_list<int> ok) {
    // A wrong status and an unreadable body both give nullopt; a caller that must tell them apart
    // looks at r.status again, as sign_up does for 201.
    if (std::find(ok.begin(), ok.end(), r.status) == ok.end()) return std::nullopt;
    auto parsed = online::from_json<T>(r.body);
    if (auto* value = std::get_if<T>(&parsed)) return std::move(*value);
    return std::nullopt;
}
// Status 0 stands for no HTTP answer, so the transport's error is used. Otherwise the message in
// the body wins, cut to 120 bytes, and a body that cannot be read leaves just the status number.
std::string why_of(const HttpResponse& r) {
    if (r.status == 0) return r.error.empty() ? "no answer" : r.error;
    auto f = online::from_json<online::Failure>(r.body);
    if (auto* failure = std::get_if<online::Failure>(&f)) return failure->error.substr(0, 120);
    return "the server answered " + std::to_string(r.status);
}

}  // namespace

// The slashes are trimmed before the tables are touched because url_ is also the key of the saved
// rows: the same address with and without a final slash must find the same account.
OnlineScores::OnlineScores(Database db, std::string base_url, std::unique_ptr<HttpClient> http, Clock clock)
    : db_(std::move(db)), url_(std::move(base_url)), http_(std::move(http)),
      clock_(clock ? std::move(clock) : Clock(&wall_ms)) {
    while (!url_.empty() && url_.back() == '/') url_.pop_back();
    ensure_tables();
    load_account();
}

OnlineScores::~OnlineScores() = default;

void OnlineScores::ensure_tables() {
    if (!db_.exec(kSchema) || !db_.exec(kNameSchema)) {
        std::fprintf(stderr, "sufia: online results cannot be kept in the save (%s)\n", db_.error());
        return;
    }
    // Every start tries the waiting results at once: their backoff was counted on the last
    // run's clock, which means nothing now.
    Statement st(db_, "UPDATE online_outbox SET next_try_at = 0 WHERE server = ?1 AND status = 'waiting'");
    if (st && bind_text(st.st, 1, url_)) sqlite3_step(st.st);
}

// With no account row player_ stays empty, and poll then signs up. With an account but no name row
// name_.name stays empty, and poll asks the server for it.
void OnlineScores::load_account() {
    Statement st(db_, "SELECT player, token FROM online_account WHERE server = ?1");
    if (!st || !bind_text(st.st, 1, url_) || sqlite3_step(st.st) != SQLITE_ROW) return;
    player_ = column_text(st.st, 0);
    token_ = column_text(st.st, 1);
    // A token that cannot be a token (edited, truncated) is dropped: a new player is made.
    const bool usable = !player_.empty() && token_.size() >= 16 && token_.size() <= 256 &&
                        std::all_of(token_.begin(), token_.end(),
                                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    // The token goes into a request header, where letters and digits alone cannot end the line.
    // The row is deleted as well, so that the next start does not meet the same token again.
    if (!usable) {
        std::fprintf(stderr, "sufia: the saved online account cannot be used; a new one is made\n");
        player_.clear();
        token_.clear();
        Statement del(db_, "DELETE FROM online_account WHERE server = ?1");
        if (del && bind_text(del.st, 1, url_)) sqlite3_step(del.st);
        return;
    }
    Statement name(db_, "SELECT name, chosen, asked FROM online_name WHERE server = ?1");
    if (!name || !bind_text(name.st, 1, url_) || sqlite3_step(name.st) != SQLITE_ROW) return;
    // A saved name that breaks the rule (an edited save) is read as the default.
    name_.name = shown_player_name(column_text(name.st, 0), player_);
    name_.chosen = sqlite3_column_int(name.st, 1) != 0;
    name_.asked = sqlite3_column_int(name.st, 2) != 0;
}

void OnlineScores::keep_name() {
    Statement st(db_, "INSERT OR REPLACE INTO online_name (server, name, chosen, asked) VALUES (?1, ?2, ?3, ?4)");
    if (!st || !bind_text(st.st, 1, url_) || !bind_text(st.st, 2, name_.name) ||
        sqlite3_bind_int(st.st, 3, name_.chosen ? 1 : 0) != SQLITE_OK ||
        sqlite3_bind_int(st.st, 4, name_.asked ? 1 : 0) != SQLITE_OK || sqlite3_step(st.st) != SQLITE_DONE)
        std::fprintf(stderr, "sufia: the online name could not be saved (%s)\n", db_.error());
}

void OnlineScores::name_asked() {
    if (name_.asked) return;
    name_.asked = true;
    keep_name();
}

// The flag goes up before send, so that a callback run from within send could not have its reset
// overwritten; the other requests here keep the same order.
void OnlineScores::ask_name() {
    asking_name_ = true;
    http_->send(request("GET", std::string(online::kMePath)), [this](HttpResponse r) {
        asking_name_ = false;
        const auto n = answer<online::Name>(r, {200});
        if (!n && r.status != 404) {
            next_name_ms_ = clock_() + backoff_ms(name_backoff_++);
            return;
        }
        // A server without names (404) leaves the player its default.
        name_.name = shown_player_name(n ? n->name : "", player_);
        name_.chosen = n && n->chosen;
        // asked never falls back to false here, and a name already chosen on the server counts as
        // asked.
        name_.asked = name_.asked || name_.chosen;
        name_backoff_ = 0;
        keep_name();
    });
}

// Returns the reason when nothing was sent, or "" when the change is on its way. The outcome comes
// later in name_: sending drops, and either refusal is filled or changes goes up. A name that
// breaks the rule is turned down before it costs a request.
std::string OnlineScores::set_name(const std::string& typed) {
    auto checked = check_player_name(typed);
    if (auto* why = std::get_if<std::string>(&checked)) return *why;
    if (!signed_up()) return "not signed in to the server yet: try again in a moment";
    if (name_.sending) return "a change is on its way";
    name_.sending = true;
    name_.refusal.clear();
    const std::string body = online::to_json(online::NameChange{std::get<PlayerName>(checked).text});
    http_->send(request("POST", std::string(online::kNamePath), body), [this](HttpResponse r) {
        name_.sending = false;
        const auto n = answer<online::Name>(r, {200});
        if (!n) {
            // The server's own words for a refusal (taken, not a name); the transport's are
            // kept for stderr, and the screen says to try again.
            name_.refusal = r.status >= 400 && r.status < 500 && r.status != 429 && r.status != 408
                                ? why_of(r)
                                : "the server could not be reached: try again later";
            return;
        }
        name_.name = shown_player_name(n->name, player_);
        name_.chosen = name_.asked = true;
        ++name_.changes;
        keep_name();
        // The boards read so far show the old name: read them again.
        for (const auto& [board, b] : boards_)
            if (b.loaded) refresh_board(board);
    });
    return "";
}

HttpRequest OnlineScores::request(const std::string& method, const std::string& path, std::string body) const {
    HttpRequest r;
    r.method = method;
    r.url = url_ + path;
    r.body = std::move(body);
    if (!token_.empty()) r.headers.emplace_back("Authorization", "Bearer " + token_);
    return r;
}

// next_ms and backoff are the caller's own pair, so each kind of request waits on its own count. A
// 4xx still counts as reachable, since something answered; status 0 and 5xx do not.
// error_answered_ lets status() show a server's words and leave out the transport's.
void OnlineScores::failed(const HttpResponse& r, std::int64_t& next_ms, int& backoff) {
    reachable_ = r.status != 0 && r.status < 500;
    last_error_ = why_of(r);
    error_answered_ = r.status != 0;
    next_ms = clock_() + backoff_ms(backoff++);
    // One line per kind of failure, not one per retry; the server's words are cut short and
    // never hold the token (it is only ever sent, not echoed).
    if (last_error_ != told_) {
        told_ = last_error_;
        std::string line = last_error_;
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        std::fprintf(stderr, "sufia: the online leaderboard at %s: %s; results are kept and sent later\n", url_.c_str(),
                     line.c_str());
    }
}

// Returns the new row's id, or 0 when it could not be written. Nothing is sent here: the status is
// decided at this point, and only 'waiting' rows are picked up later by send_next.
std::int64_t OnlineScores::add_result(const std::string& board, const std::string& play, int rules_version,
                                      std::int64_t score, const std::string& state_hash, const std::string& replay) {
    Statement st(db_,
                 "INSERT INTO online_outbox (server, board, play, rules_version, score, state_hash, replay, created_at, status,"
                 " note) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, strftime('%s','now'), ?8, ?9)");
    // A time play on a local seed (the server was not reached when it began) is kept, marked,
    // and never sent: the server ranks only the plays it handed out.
    const bool local_only = board == "time" && play.empty();
    // The ticket is looked up by the result's own day, not today's: a daily begun before midnight
    // UTC and ended after it can still find its ticket, since daily_tickets_ keeps the earlier
    // days of this run.
    const std::string ticket = board != "time" && play.empty() ? daily_ticket(board) : play;
    // A replay beyond what the server takes is kept here with the reason, never sent.
    const bool oversized = !local_only && replay.size() > online::kMaxReplayBytes;
    const std::string note = local_only  ? "played offline: kept on this device"
                             : oversized ? "the replay is larger than the server takes (" +
                                               std::to_string(online::kMaxReplayBytes >> 10) + " KiB)"
                                         : "";
    const char* status = local_only ? "local" : oversized ? "refused" : "waiting";
    if (!st || !bind_text(st.st, 1, url_) || !bind_text(st.st, 2, board) || !bind_text(st.st, 3, ticket) ||
        sqlite3_bind_int(st.st, 4, rules_version) != SQLITE_OK || sqlite3_bind_int64(st.st, 5, score) != SQLITE_OK ||
        !bind_text(st.st, 6, state_hash) || !bind_text(st.st, 7, replay) || !bind_text(st.st, 8, status) ||
        !bind_text(st.st, 9, note) || sqlite3_step(st.st) != SQLITE_DONE) {
        std::fprintf(stderr, "sufia: a result could not be put in the outbox (%s)\n", db_.error());
        return 0;
    }
    return db_.last_insert_id();
}

// http_->poll() comes first so that answers it delivers count in the checks below. Without a
// player the rest is skipped, since those requests go out under its token; a 401 that clears the
// player leads back to the same sign-up.
void OnlineScores::poll() {
    http_->poll();
    const std::int64_t now = clock_();
    if (player_.empty()) {
        if (!signing_up_ && now >= next_signup_ms_) sign_up();
        return;
    }
    if (name_.name.empty() && !asking_name_ && now >= next_name_ms_) ask_name();
    // Renews as soon as take_ticket would refuse the held ticket: one that lasts 3600 s is
    // replaced after 3200 s.
    if (!asking_ticket_ && now >= next_ticket_ms_ && (!ticket_ || ticket_->expires_ms - now < kTicketSlackMs))
        ask_ticket();
    // The day's ticket, fetched once a day ahead of any daily play, so a daily begun online
    // carries it (a daily played offline goes without).
    if (!asking_daily_ && now >= next_daily_ms_)
        if (const std::string today = todays_board(); !daily_tickets_.count(today)) ask_daily_ticket(today);
    // No time check here, unlike its neighbours: each row has its own next_try_at, which the query
    // compares, so a result waiting out its backoff does not hold up a newer one that is due.
    if (!sending_) send_next();
    if (!checking_ && now >= next_check_ms_) check_next();
}

// The callback keeps the board it asked for, so a ticket that arrives after midnight UTC is still
// filed under its own day. A new day brings a new board name, which is what makes poll ask again.
// The tickets are held in memory only.
void OnlineScores::ask_daily_ticket(const std::string& board) {
    asking_daily_ = true;
    const std::string body = online::to_json(online::PlayAsk{board});
    http_->send(request("POST", std::string(online::kPlaysPath), body), [this, board](HttpResponse r) {
        asking_daily_ = false;
        const auto t = answer<online::Ticket>(r, {201, 200});
        if (!t) {
            // Not a failure the screens need: the daily is sent without a ticket meanwhile.
            next_daily_ms_ = clock_() + backoff_ms(daily_backoff_++);
            return;
        }
        daily_tickets_[board] = t->play;
        daily_backoff_ = 0;
    });
}

std::string OnlineScores::daily_ticket(const std::string& board) const {
    const auto it = daily_tickets_.find(board);
    return it == daily_tickets_.end() ? "" : it->second;
}

void OnlineScores::sign_up() {
    signing_up_ = true;
    http_->send(request("POST", std::string(online::kPlayersPath), "{}"), [this](HttpResponse r) {
        signing_up_ = false;
        const auto account = answer<online::SignUp>(r, {201});
        if (!account) {
            // A 201 whose body cannot be read is recast as 502, because failed() would take a
            // status below 500 to mean a reachable server.
            if (r.status == 201) r = HttpResponse{502, {}, "the server's answer had no usable account"};
            return failed(r, next_signup_ms_, signup_backoff_);
        }
        const std::string &player = account->player, &token = account->token;
        Statement st(db_, "INSERT OR REPLACE INTO online_account (server, player, token) VALUES (?1, ?2, ?3)");
        if (!st || !bind_text(st.st, 1, url_) || !bind_text(st.st, 2, player) || !bind_text(st.st, 3, token) ||
            sqlite3_step(st.st) != SQLITE_DONE) {
            // An account that cannot be saved is not used: player_ stays empty and another sign-up
            // follows after the backoff. Used unsaved, it would be gone at the next start.
            last_error_ = "the online account could not be saved";
            next_signup_ms_ = clock_() + backoff_ms(signup_backoff_++);
            return;
        }
        player_ = player;
        token_ = token;
        // A new player starts with its default name; the game asks once for its own.
        name_ = NameState{};
        name_.name = shown_player_name(account->name, player_);
        keep_name();
        reachable_ = true;
        last_error_.clear();
        signup_backoff_ = 0;
    });
}

void OnlineScores::ask_ticket() {
    asking_ticket_ = true;
    const std::string body = online::to_json(online::PlayAsk{"time"});
    http_->send(request("POST", std::string(online::kPlaysPath), body), [this](HttpResponse r) {
        asking_ticket_ = false;
        auto t = answer<online::Ticket>(r, {201});
        if (!t)
            return failed(r.status == 201 ? HttpResponse{502, {}, "the server's seed cannot be read"} : r,
                          next_ticket_ms_, ticket_backoff_);
        // expires_in is in seconds and is counted from the answer's arrival on clock_, the clock
        // the ticket checks read: 3600 received at 50000 ms ends at 3650000.
        ticket_ = PlayTicket{t->play, t->seed, clock_() + t->expires_in * 1000, std::move(t->start)};
        reachable_ = true;
        ticket_backoff_ = 0;
    });
}

bool OnlineScores::ticket_ready() const { return ticket_ && ticket_->expires_ms - clock_() >= kTicketSlackMs; }

// Hands a ticket out once, since the exchange empties ticket_. Setting next_ticket_ms_ to 0 lets
// the next poll ask for a new one at once. The limit is the one ticket_ready uses, but time may
// pass it between the two calls, so callers must still check for nullopt.
std::optional<PlayTicket> OnlineScores::take_ticket() {
    if (!ticket_ || ticket_->expires_ms - clock_() < kTicketSlackMs) return std::nullopt;
    auto t = std::exchange(ticket_, std::nullopt);
    next_ticket_ms_ = 0;
    return t;
}

// Posts the oldest due row, one at a time. It stays 'waiting' until an answer comes, so a run that
// ends in between leaves it to be sent again at the next start; sending_ keeps it from being
// picked twice meanwhile.
void OnlineScores::send_next() {
    Statement st(db_,
                 "SELECT id, board, play, rules_version, score, state_hash, replay, attempts FROM online_outbox"
                 " WHERE server = ?1 AND status = 'waiting' AND next_try_at <= ?2 ORDER BY id LIMIT 1");
    if (!st || !bind_text(st.st, 1, url_) || sqlite3_bind_int64(st.st, 2, clock_()) != SQLITE_OK ||
        sqlite3_step(st.st) != SQLITE_ROW)
        return;
    const std::int64_t id = sqlite3_column_int64(st.st, 0);
    online::ResultPost post;
    post.board = column_text(st.st, 1);
    if (const std::string play = column_text(st.st, 2); !play.empty()) post.play = online::parse_id(play);
    post.rules_version = sqlite3_column_int(st.st, 3);
    post.score = sqlite3_column_int64(st.st, 4);
    post.state_hash = column_text(st.st, 5);
    post.replay = column_text(st.st, 6);
    const int attempts = sqlite3_column_int(st.st, 7);
    sending_ = true;
    HttpRequest req = request("POST", std::string(online::kResultsPath), online::to_json(post));
    req.timeout_ms = 20'000;  // a replay is up to a few hundred kilobytes
    http_->send(std::move(req), [this, id, attempts](HttpResponse r) {
        sending_ = false;
        const auto taken = answer<online::ResultTaken>(r, {202, 200});
        if (taken) {
            const std::string& result = taken->result_id;
            Statement up(db_, "UPDATE online_outbox SET status = 'pending', result_id = ?1, note = '' WHERE id = ?2");
            if (up && bind_text(up.st, 1, result) && sqlite3_bind_int64(up.st, 2, id) == SQLITE_OK) sqlite3_step(up.st);
            reachable_ = true;
            last_error_.clear();
            next_check_ms_ = clock_() + kCheckEveryMs;
            return;
        }
        // A refusal the server will give again (a bad or used play, other rules) ends the
        // trying; a failure of the network or of the server is tried again later.
        const bool final = r.status >= 400 && r.status < 500 && r.status != 408 && r.status != 429 && r.status != 401;
        // For example 409 ends the row as 'refused' with the server's words, while 503, 429, no
        // answer or a 200 that cannot be read go on to the retry below. 401 concerns the account,
        // not the result, so it does not end the row.
        if (final) {
            Statement up(db_, "UPDATE online_outbox SET status = 'refused', note = ?1 WHERE id = ?2");
            if (up && bind_text(up.st, 1, why_of(r)) && sqlite3_bind_int64(up.st, 2, id) == SQLITE_OK)
                sqlite3_step(up.st);
            reachable_ = true;
            return;
        }
        if (r.status == 401) {
            // The server does not know this token (a reset server): a new player is made, and
            // the result is sent under it.
            player_.clear();
            token_.clear();
            Statement del(db_, "DELETE FROM online_account WHERE server = ?1");
            if (del && bind_text(del.st, 1, url_)) sqlite3_step(del.st);
        }
        std::int64_t next = 0;
        // failed() raises only this copy; the lasting count is raised by the UPDATE. With attempts
        // at 3 the next try is 8000 ms away and the row then holds 4.
        int backoff = attempts;
        failed(r, next, backoff);
        Statement up(db_, "UPDATE online_outbox SET attempts = attempts + 1, next_try_at = ?1, note = ?2 WHERE id = ?3");
        if (up && sqlite3_bind_int64(up.st, 1, next) == SQLITE_OK && bind_text(up.st, 2, last_error_) &&
            sqlite3_bind_int64(up.st, 3, id) == SQLITE_OK)
            sqlite3_step(up.st);
    });
}

// Asks about the oldest pending row only, so later ones wait until it has its verdict. The
// interval between questions is the same after a failure: there is no growing backoff here.
void OnlineScores::check_next() {
    Statement st(db_,
                 "SELECT id, result_id FROM online_outbox WHERE server = ?1 AND status = 'pending' ORDER BY id LIMIT 1");
    if (!st || !bind_text(st.st, 1, url_) || sqlite3_step(st.st) != SQLITE_ROW) return;
    const std::int64_t id = sqlite3_column_int64(st.st, 0);
    const std::string result = column_text(st.st, 1);
    checking_ = true;
    http_->send(request("GET", online::result_path(result)), [this, id](HttpResponse r) {
        checking_ = false;
        next_check_ms_ = clock_() + kCheckEveryMs;
        const auto state = answer<online::ResultState>(r, {200});
        const std::string status = state ? state->status : "";
        // Any other status, or an unreadable answer, leaves the row 'pending' to be asked about
        // again. The error fields change only in the second case.
        if (status != "verified" && status != "rejected" && status != "other-rules") {
            if (!state) {
                reachable_ = r.status != 0 && r.status < 500;
                last_error_ = why_of(r);
                error_answered_ = r.status != 0;
            }
            return;
        }
        const int rank = state->rank.value_or(0);
        // A result whose inputs look machine-made is verified but waits for the operators.
        const bool held = state->review;
        Statement up(db_, "UPDATE online_outbox SET status = ?1, rank = ?2, note = ?3 WHERE id = ?4");
        if (up && bind_text(up.st, 1, status) && sqlite3_bind_int(up.st, 2, rank) == SQLITE_OK &&
            bind_text(up.st, 3, held ? "held for review before it is ranked" : "") &&
            sqlite3_bind_int64(up.st, 4, id) == SQLITE_OK)
            sqlite3_step(up.st);
        reachable_ = true;
    });
}

// Sends up to two requests, one for top and one for around. Only the first is guarded by
// board_asked_, and while it is out another call does nothing at all. A failed read keeps the rows
// held before; for top it also sets error.
void OnlineScores::refresh_board(const std::string& board) {
    if (board_asked_[board]) return;
    board_asked_[board] = true;
    auto entries = [this](const online::Board& read) {
        std::vector<WorldEntry> out;
        for (const online::BoardEntry& e : read.entries) {
            WorldEntry w;
            w.rank = e.rank;
            w.player = e.player.substr(0, 40);
            w.name = shown_player_name(e.name, w.player);
            w.score = e.score;
            w.me = !player_.empty() && w.player == player_;
            out.push_back(std::move(w));
        }
        return out;
    };
    http_->send(request("GET", online::top_path(board, 10)), [this, board, entries](HttpResponse r) {
        board_asked_[board] = false;
        // set_name calls refresh_board while it walks boards_. The boards it names are in the map
        // already, so even an answer within that loop would add no entry under it.
        WorldBoard& b = boards_[board];
        const auto read = answer<online::Board>(r, {200});
        if (!read) {
            b.error = why_of(r);
            return;
        }
        b.top = entries(*read);
        b.loaded = true;
        b.error.clear();
    });
    if (player_.empty()) return;
    http_->send(request("GET", online::around_path(board, player_, 2)), [this, board, entries](HttpResponse r) {
        WorldBoard& b = boards_[board];
        if (r.status == 404) {
            b.around.clear();  // no verified result of the player's on this board yet
            return;
        }
        if (const auto read = answer<online::Board>(r, {200})) b.around = entries(*read);
    });
}

const WorldBoard& OnlineScores::board(const std::string& board) const {
    static const WorldBoard none;
    auto it = boards_.find(board);
    return it == boards_.end() ? none : it->second;
}

// Oldest first, in every status. The replays are not selected, so looking through the list, as
// last_standing does to find one row, does not load them. A failed query looks like an empty
// outbox.
std::vector<OutboxEntry> OnlineScores::outbox() const {
    std::vector<OutboxEntry> out;
    Statement st(db_,
                 "SELECT id, board, play, status, result_id, note, score, rank, attempts FROM online_outbox WHERE server = ?1"
                 " ORDER BY id");
    if (!st || !bind_text(st.st, 1, url_)) return out;
    while (sqlite3_step(st.st) == SQLITE_ROW) {
        OutboxEntry e;
        e.id = sqlite3_column_int64(st.st, 0);
        e.board = column_text(st.st, 1);
        e.play = column_text(st.st, 2);
        e.status = column_text(st.st, 3);
        e.result_id = column_text(st.st, 4);
        e.note = column_text(st.st, 5);
        e.score = sqlite3_column_int64(st.st, 6);
        e.rank = sqlite3_column_int(st.st, 7);
        e.attempts = sqlite3_column_int(st.st, 8);
        out.push_back(std::move(e));
    }
    return out;
}

// A row in flight still counts, since it stays 'waiting' until answered; 'pending', 'local' and
// 'refused' rows do not. A failed query reads as 0.
int OnlineScores::waiting() const {
    Statement st(db_, "SELECT COUNT(*) FROM online_outbox WHERE server = ?1 AND status = 'waiting'");
    if (!st || !bind_text(st.st, 1, url_) || sqlite3_step(st.st) != SQLITE_ROW) return 0;
    return sqlite3_column_int(st.st, 0);
}

// Empty when the server is reachable and nothing waits, even if last_error_ still holds something.
// With no answer and two results it gives "Offline: 2 results waiting to be sent"; a 503 without a
// readable body puts "(the server answered 503)" after "Offline".
std::string OnlineScores::status() const {
    const int n = waiting();
    const std::string results = std::to_string(n) + (n == 1 ? " result" : " results");
    // The screen names what a server answered; a server not reached is just "Offline" there (the
    // transport's own words went to stderr once), so the line stays one line on a phone.
    const std::string why = last_error_.empty() || !error_answered_ ? "" : " (" + last_error_.substr(0, 40) + ")";
    if (!reachable_)
        return n ? "Offline" + why + ": " + results + " waiting to be sent"
                 : "Offline" + why + ": scores are kept on this device";
    if (n) return results + " waiting to be sent" + why;
    return "";
}

}  // namespace sufia
