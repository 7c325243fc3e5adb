#pragma once
// Where the board's reads go: a result's state, the top of a board and a player's
// neighbourhood. With a read replica (streaming replication) they go there while it is up
// and close enough behind the primary; otherwise, and whenever the replica fails a read, to
// the primary. A watcher compares the primary's write position (WAL LSN) with the replica's
// replay position four times a second, so the replica serves reads only while it holds every
// commit the primary had `max_lag_seconds` ago: a result verified at t shows on the board by
// t + max_lag + 0.25 s at the latest, whichever database answers.
//
// A player never sees their own result go back: a result the replica does not know yet, or
// still has pending, is read again on the primary, and a neighbourhood whose player's entry on
// the replica is not the one on the primary (an indexed lookup there) is read on the primary.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/Pool.h"
#include "server/Service.h"

namespace sufia::server {

class BoardReads {
public:
    // Reads on the primary only.
    BoardReads(Service& primary, Pool& primary_pool);
    // Reads on the replica at `replica` while it is within `max_lag_seconds` of the primary.
    BoardReads(Service& primary, Pool& primary_pool, DbTarget primary_target, const DbTarget& replica,
               std::size_t connections, double max_lag_seconds);
    ~BoardReads();
    BoardReads(const BoardReads&) = delete;
    BoardReads& operator=(const BoardReads&) = delete;

    std::optional<ResultState> result(std::int64_t id);
    std::vector<Entry> top(const std::string& board, int n);  // names filled in
    std::vector<Entry> around(const std::string& board, std::int64_t player, int n);
    // Prometheus lines: whether the replica serves, its lag, and the reads each side served.
    std::string metrics_text() const;

    // The replica's lag behind the primary in seconds; negative when it cannot be read.
    double lag_seconds() const { return lag_ms_.load() / 1000.0; }
    bool replica_serving() const { return serving_.load(); }

private:
    Service* replica();  // nullptr while reads belong on the primary
    void replica_failed(const std::exception& e);
    void watch();

    Service& primary_;
    Pool& primary_pool_;
    DbTarget primary_target_;
    std::optional<DbTarget> target_;
    std::unique_ptr<Pool> replica_pool_;
    std::unique_ptr<Service> replica_;
    double max_lag_ = 2.0;

    std::atomic<bool> serving_{false};
    std::atomic<std::int64_t> lag_ms_{-1};
    std::atomic<std::int64_t> checked_ms_{0};  // steady clock of the watcher's last look
    std::atomic<std::int64_t> on_replica_{0}, on_primary_{0};
    std::mutex m_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread watcher_;
};

}  // namespace sufia::server
