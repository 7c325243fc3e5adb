#pragma once
// Connections shared by the request threads: each request takes one, uses it alone and puts
// it back; a connection that broke is closed instead, so a restarted database is reached
// again by the next request.
//
// Writes go through write(): on PostgreSQL a transaction of their own (PostgreSQL flushes
// the commits of many connections together); on SQLite, which has one writer at a time and
// an fsync per commit, one thread takes every waiting write into a single transaction, each
// in a savepoint of its own, so a hundred writes cost one fsync and each still succeeds or
// fails alone.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/Sql.h"

namespace sufia::server {

class Pool {
public:
    Pool(DbTarget target, std::size_t max_open) : target_(std::move(target)), max_(max_open) {}
    ~Pool();
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Runs `fn` in a write transaction; its exception, if any, is rethrown here and nothing
    // it wrote stays.
    void write(const std::function<void(Sql&)>& fn);

    class Handle {
    public:
        Handle(Pool& p, std::unique_ptr<Sql> c) : pool_(&p), conn_(std::move(c)) {}
        Handle(Handle&& o) noexcept : pool_(o.pool_), conn_(std::move(o.conn_)) {}
        Handle(const Handle&) = delete;
        ~Handle() {
            if (conn_) pool_->put(std::move(conn_));
        }
        Sql& operator*() { return *conn_; }
        Sql* operator->() { return conn_.get(); }

    private:
        Pool* pool_;
        std::unique_ptr<Sql> conn_;
    };

    Handle get() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return Handle(*this, std::move(c));
        }
        ++open_;
        lock.unlock();
        try {
            return Handle(*this, open_sql(target_));
        } catch (...) {
            std::lock_guard again(m_);
            --open_;
            cv_.notify_one();
            throw;
        }
    }

    Dialect dialect() const { return target_.dialect; }

private:
    struct WriteJob {
        const std::function<void(Sql&)>* fn;
        std::exception_ptr error;
        bool done = false;
    };
    void writer_loop();

    void put(std::unique_ptr<Sql> c) {
        std::lock_guard lock(m_);
        if (c->usable()) idle_.push_back(std::move(c));
        else --open_;
        cv_.notify_one();
    }

    DbTarget target_;
    std::size_t max_;
    std::size_t open_ = 0;
    std::vector<std::unique_ptr<Sql>> idle_;
    std::mutex m_;
    std::condition_variable cv_;

    std::mutex wm_;
    std::condition_variable w_wake_, w_done_;
    std::deque<WriteJob*> w_queue_;
    bool w_stop_ = false;
    std::thread writer_;
};

}  // namespace sufia::server
