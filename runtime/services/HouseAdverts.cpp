/*
 * Keeps a list of banners and one rewarded video that moves through None, Loading, Ready and
 * Showing. Calls from the game change the state, arm the timer or queue an event. on_frame then
 * turns an armed timer into a due time, advances the state when that time has come, and hands the
 * queued events to the listeners still alive.
 */
#include "runtime/services/HouseAdverts.h"

#include <algorithm>

namespace sufia {

void HouseAdverts::initialise(std::string_view application_id) { application_id_ = std::string(application_id); }

BannerHandle HouseAdverts::create_banner(std::string_view unit_id) {
    const BannerHandle h{next_banner_++};
    banners_.push_back({h, std::string(unit_id), false});
    return h;
}

void HouseAdverts::load_banner(BannerHandle banner) {
    // The fill setting is read at this moment: a later set_fill changes a banner only when it is
    // loaded again. An unknown handle matches nothing and is ignored.
    for (Banner& b : banners_)
        if (b.handle == banner) b.filled = fill_;
}

void HouseAdverts::destroy_banner(BannerHandle banner) {
    banners_.erase(std::remove_if(banners_.begin(), banners_.end(),
                                  [banner](const Banner& b) { return b.handle == banner; }),
                   banners_.end());
}

bool HouseAdverts::banner_visible() const {
    return std::any_of(banners_.begin(), banners_.end(), [](const Banner& b) { return b.filled; });
}

void HouseAdverts::add_video_listener(std::weak_ptr<RewardedVideoListener> listener) {
    listeners_.push_back(std::move(listener));
}

void HouseAdverts::load_video(std::string_view unit_id) {
    ++video_requests_;
    video_unit_ = std::string(unit_id);
    switch (state_) {
    case Video::Showing:
        request_after_show_ = true;  // the next card loads once this one is closed
        return;
    case Video::Ready:
        queue_.push_back(Event::Loaded);  // already ready: say so again
        return;
    case Video::None:
    case Video::Loading:
        state_ = Video::Loading;
        timer_armed_ = true;  // a repeated request starts the wait afresh
        return;
    }
}

void HouseAdverts::show_video() {
    if (state_ != Video::Ready) return;
    state_ = Video::Showing;
    timer_armed_ = true;
}

// Closed is queued without Rewarded. A request made while the card was up is kept, and the next
// on_frame starts it because the state is then None.
void HouseAdverts::skip_video() {
    if (state_ != Video::Showing) return;
    state_ = Video::None;
    queue_.push_back(Event::Closed);
}

double HouseAdverts::video_seconds_left() const {
    if (state_ != Video::Showing) return 0.0;
    // Until the next frame sets the card's end, step_until_us_ still belongs to the earlier step,
    // so the full length is given: 5,000,000 us reads as 5.0.
    if (timer_armed_) return static_cast<double>(timing_.video_length_us) / 1e6;
    return static_cast<double>(std::max<std::int64_t>(0, step_until_us_ - now_us_)) / 1e6;
}

void HouseAdverts::on_frame(std::int64_t now_us) {
    now_us_ = now_us;
    if (timer_armed_) {
        // A step asked for during this frame counts from this frame's time.
        timer_armed_ = false;
        step_until_us_ = now_us + (state_ == Video::Showing ? timing_.video_length_us : timing_.load_delay_us);
    }
    // With the default delay, a request first seen by a frame at 1,000,000 us is ready at the
    // first frame from 2,500,000 us on. Without fill it stays in Loading past that time, and
    // becomes ready on the next frame once fill is turned on.
    if (state_ == Video::Loading && fill_ && now_us >= step_until_us_) {
        state_ = Video::Ready;
        queue_.push_back(Event::Loaded);
    } else if (state_ == Video::Showing && now_us >= step_until_us_) {
        state_ = Video::None;
        queue_.push_back(Event::Rewarded);
        queue_.push_back(Event::Closed);
    }
    // Tested after the step above, so a card that ends in this frame starts the kept request's
    // wait in the same frame.
    if (state_ == Video::None && request_after_show_) {
        request_after_show_ = false;
        state_ = Video::Loading;
        step_until_us_ = now_us + timing_.load_delay_us;
    }
    // Handlers may call back in (show, request); what they cause is delivered next frame.
    std::vector<Event> events;
    events.swap(queue_);
    for (Event e : events) deliver(e);
}

void HouseAdverts::deliver(Event e) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const auto& w) { return w.expired(); }),
                     listeners_.end());
    // Each listener is locked just before its call, since an earlier handler may have released it;
    // the shared_ptr then keeps it alive until its handler returns.
    const auto listeners = listeners_;  // a handler may register another listener
    for (const auto& weak : listeners) {
        const std::shared_ptr<RewardedVideoListener> l = weak.lock();
        if (!l) continue;
        switch (e) {
        case Event::Loaded: l->on_video_loaded(); break;
        case Event::Rewarded: l->on_video_rewarded(); break;
        case Event::Closed: l->on_video_closed(); break;
        }
    }
}

}  // namespace sufia
