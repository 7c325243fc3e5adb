/*
 * Carries each write to its commit or its exception while the caller blocks. A PostgreSQL caller
 * runs the transaction itself on a pooled connection; any other queues a job and sleeps until the
 * writer thread, on a connection outside the pool's limit, has settled its batch. wm_ guards the
 * queue, the stop flag and the done flags.
 */
#include "server/Pool.h"

namespace sufia::server {

Pool::~Pool() {
    {
        std::lock_guard lock(wm_);
        w_stop_ = true;
    }
    w_wake_.notify_all();
    if (writer_.joinable()) writer_.join();
}

void Pool::write(const std::function<void(Sql&)>& fn) {
    if (target_.dialect == Dialect::Postgres) {
        auto db = get();
        db->begin();
        try {
            fn(*db);
            db->commit();
        } catch (...) {
            db->rollback();
            throw;
        }
        return;
    }
    // Lives on this stack and is queued by pointer, so this frame must not unwind before done is
    // set.
    WriteJob job{&fn, nullptr};
    {
        std::unique_lock lock(wm_);
        if (!writer_.joinable()) writer_ = std::thread([this] { writer_loop(); });
        w_queue_.push_back(&job);
        w_wake_.notify_one();
        w_done_.wait(lock, [&] { return job.done; });
    }
    if (job.error) std::rethrow_exception(job.error);
}

void Pool::writer_loop() {
    std::unique_ptr<Sql> db;
    for (;;) {
        std::vector<WriteJob*> batch;
        {
            std::unique_lock lock(wm_);
            w_wake_.wait(lock, [&] { return w_stop_ || !w_queue_.empty(); });
            // Checks the queue, not the stop flag, so jobs still queued at shutdown are run first.
            if (w_queue_.empty()) return;
            // With 600 waiting, one transaction takes 512 and the next 88.
            while (!w_queue_.empty() && batch.size() < 512) {
                batch.push_back(w_queue_.front());
                w_queue_.pop_front();
            }
        }
        try {
            if (!db || !db->usable()) db = open_sql(target_);
            db->begin();
            for (WriteJob* j : batch) {
                db->query("SAVEPOINT one_write", {});
                try {
                    (*j->fn)(*db);
                    db->query("RELEASE one_write", {});
                } catch (...) {
                    j->error = std::current_exception();
                    // Rolling back to a savepoint leaves it open, hence the release after it.
                    db->query("ROLLBACK TO one_write", {});
                    db->query("RELEASE one_write", {});
                }
            }
            db->commit();
        } catch (...) {
            // The transaction itself failed (the database is busy past its timeout, the disk
            // is full): none of the batch stayed, and each caller hears so.
            if (db) db->rollback();
            const auto err = std::current_exception();
            for (WriteJob* j : batch) j->error = err;
        }
        {
            std::lock_guard lock(wm_);
            // Set only after the commit or rollback; from here the caller may return and its job
            // vanish.
            for (WriteJob* j : batch) j->done = true;
        }
        w_done_.notify_all();
    }
}

}  // namespace sufia::server
