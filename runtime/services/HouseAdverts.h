#pragma once
// The desktop's advertising service: there is no advertising network, so the game shows its
// own house adverts. A banner strip sits at the bottom of the screen while any banner exists;
// the rewarded "video" is a full-screen card that becomes ready a short while after it is
// requested, runs for a few seconds with a skip button, and pays out when it runs to its end.
//
// Every event is queued and delivered from the engine's frame (on_frame), on the game
// thread, never from inside a call the game makes; all timing is taken from the virtual
// clock passed to on_frame, so a run is exactly repeatable. The window draws the strip and
// the card from the state below and calls skip_video() from its skip button.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backends.h"
#include "platform/Services.h"

namespace sufia {

struct HouseAdvertTiming {
    std::int64_t load_delay_us = 1'500'000;    // = 1.5 s from request to ready
    std::int64_t video_length_us = 5'000'000;  // = 5 s of card; the reward comes at its end
};

class HouseAdverts final : public AdvertService, public FrameService {
public:
    explicit HouseAdverts(HouseAdvertTiming timing = {}) : timing_(timing) {}

    // --- the game's side
    void initialise(std::string_view application_id) override;
    BannerHandle create_banner(std::string_view unit_id) override;
    void load_banner(BannerHandle banner) override;
    void destroy_banner(BannerHandle banner) override;
    void add_video_listener(std::weak_ptr<RewardedVideoListener> listener) override;
    void load_video(std::string_view unit_id) override;
    bool video_loaded() const override { return state_ == Video::Ready; }
    void show_video() override;

    // --- the engine's frame: timing and event delivery
    void on_frame(std::int64_t now_us) override;

    // --- what the window draws and the input it sends
    bool banner_visible() const;                             // the bottom strip is up
    std::size_t banners() const { return banners_.size(); }  // created and not destroyed
    bool video_showing() const { return state_ == Video::Showing; }
    double video_seconds_left() const;  // 0 unless showing
    // The skip button: closes the card before its end, which pays nothing. Ignored when no
    // card is showing.
    void skip_video();

    // Without fill, requests never become ready (no advert to show: the offline case).
    void set_fill(bool fill) { fill_ = fill; }
    const std::string& application_id() const { return application_id_; }
    std::size_t video_requests() const { return video_requests_; }

private:
    enum class Video { None, Loading, Ready, Showing };
    enum class Event { Loaded, Rewarded, Closed };
    struct Banner {
        BannerHandle handle;
        std::string unit;
        bool filled = false;
    };

    void deliver(Event e);

    HouseAdvertTiming timing_;
    bool fill_ = true;
    std::string application_id_;
    std::vector<Banner> banners_;
    std::uint32_t next_banner_ = 1;

    Video state_ = Video::None;
    std::string video_unit_;
    bool timer_armed_ = false;  // the current step's start time is taken at the next frame
    std::int64_t step_until_us_ = 0;
    std::int64_t now_us_ = 0;
    bool request_after_show_ = false;
    std::size_t video_requests_ = 0;
    std::vector<Event> queue_;
    std::vector<std::weak_ptr<RewardedVideoListener>> listeners_;
};

}  // namespace sufia
