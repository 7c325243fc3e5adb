#pragma once
// Makes assets from their names on a worker thread, ahead of need, so that the first frame of
// a scene only picks up what its pictures and sounds are made of instead of making them (the
// stage's four music loops and its art take a good half second). The make function must be
// safe to run on another thread: the game's art and synthesiser are pure functions of a name.
//
// take() hands over a made asset once; an asset the worker has not reached is made by the
// caller at once (and the worker skips it), and one the worker is making is waited for.
// drop_unclaimed() ends the warming and frees what nobody asked for yet (it is then made on
// demand), so assets that a visit never shows do not sit in memory. poll() hands over an
// asset only once it is made, never waiting nor making it (a host spreading uploads over
// frames).

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sufia {

template <class T>
class Prewarm {
public:
    using Make = std::function<T(std::string_view)>;

    Prewarm(Make make, std::vector<std::string> names) : make_(std::move(make)) {
        for (std::string& n : names) order_.push_back(std::move(n));
        worker_ = std::thread([this] { run(); });
    }
    ~Prewarm() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        worker_.join();
    }
    Prewarm(const Prewarm&) = delete;
    Prewarm& operator=(const Prewarm&) = delete;

    T take(std::string_view name) {
        std::unique_lock lock(mutex_);
        const std::string key(name);
        done_cv_.wait(lock, [&] { return making_ != key; });
        if (auto it = ready_.find(key); it != ready_.end()) {
            T out = std::move(it->second);
            ready_.erase(it);
            taken_.push_back(key);  // handed over: a poll for it now says it will not come
            ++handed_over_;
            return out;
        }
        taken_.push_back(key);  // the worker need not make it any more
        lock.unlock();
        return make_(name);
    }

    enum class Poll { Made, NotYet, Never };
    // Made: `out` holds the asset. NotYet: the worker has still to make it. Never: it will not
    // be here (taken already, off the list, or the warming has ended).
    Poll poll(std::string_view name, std::optional<T>& out) {
        std::lock_guard lock(mutex_);
        const std::string key(name);
        if (auto it = ready_.find(key); it != ready_.end()) {
            out.emplace(std::move(it->second));
            ready_.erase(it);
            taken_.push_back(key);  // handed over once: a later poll says Never, not NotYet
            ++handed_over_;
            return Poll::Made;
        }
        const bool listed = std::find(order_.begin(), order_.end(), key) != order_.end();
        const bool taken = std::find(taken_.begin(), taken_.end(), key) != taken_.end();
        return listed && !taken && !stop_ && !finished_ ? Poll::NotYet : Poll::Never;
    }

    void drop_unclaimed() {
        std::lock_guard lock(mutex_);
        stop_ = true;
        ready_.clear();
    }
    // How many assets take() found made.
    std::size_t handed_over() const {
        std::lock_guard lock(mutex_);
        return handed_over_;
    }

    // Whether the worker has gone through its whole list (tests and measurements).
    bool finished() const {
        std::lock_guard lock(mutex_);
        return finished_;
    }

private:
    void run() {
        for (const std::string& name : order_) {
            {
                std::lock_guard lock(mutex_);
                if (stop_) break;
                if (ready_.count(name) || std::find(taken_.begin(), taken_.end(), name) != taken_.end()) continue;
                making_ = name;
            }
            T made = make_(name);
            {
                std::lock_guard lock(mutex_);
                if (!stop_) ready_.emplace(name, std::move(made));
                making_.clear();
            }
            done_cv_.notify_all();
        }
        std::lock_guard lock(mutex_);
        finished_ = true;
    }

    Make make_;
    std::vector<std::string> order_;
    mutable std::mutex mutex_;
    std::condition_variable done_cv_;
    std::map<std::string, T, std::less<>> ready_;
    std::vector<std::string> taken_;
    std::string making_;
    std::size_t handed_over_ = 0;
    bool stop_ = false, finished_ = false;
    std::thread worker_;
};

}  // namespace sufia
