#pragma once
// Outside services the game reaches: the URL opener, the advertising service and the game
// services (player sign-in, leaderboards). The engine hands them out; runtime/ supplies the
// desktop backends and a phone build plugs its own SDKs in behind the same interfaces.
// Every call and every event runs on the one game thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace sufia {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Hands an address to the system's browser; returns false when refused or failed.
    virtual bool open(std::string_view url) = 0;
};

// The identifiers of outside services, read from the configuration file at start-up (see
// runtime/config/Config.h). Components read them from here and hard-code none.
struct ServiceSettings {
    std::string ad_application_id;    // advertising application identifier
    std::string banner_unit_android;  // banner unit used when a banner is created
    std::string banner_unit_ios;      // banner unit of the iOS build (kept, not used here)
    std::string video_unit_android;   // rewarded-video unit used for every request
    std::string video_unit_ios;       // rewarded-video unit of the iOS build
    std::string leaderboard_id;       // the time stage's leaderboard
    std::string home_page_url;        // the maker's home page
    std::string ios_store_url;        // another application's page, iOS store
    std::string android_store_url;    // another application's page, Android store
};

// --- advertising ---------------------------------------------------------------------------

struct BannerHandle {
    std::uint32_t id = 0;  // 0: no banner
    explicit operator bool() const { return id != 0; }
    friend bool operator==(BannerHandle, BannerHandle) = default;
};

// What the game is told about the shared rewarded video. The service holds listeners weakly:
// a listener that has been freed is never called, and one that is alive is called only from
// the engine's frame, never from inside a call of the game into the service.
class RewardedVideoListener {
public:
    virtual ~RewardedVideoListener() = default;
    virtual void on_video_loaded() = 0;
    virtual void on_video_rewarded() = 0;  // the player earned the reward
    virtual void on_video_closed() = 0;    // after on_video_rewarded when there is one
};

class AdvertService {
public:
    virtual ~AdvertService() = default;
    virtual void initialise(std::string_view application_id) = 0;

    // A standard-size banner at the bottom of the screen. It stays on screen, across scene
    // loads, until destroyed; destroying an unknown or already destroyed handle does nothing.
    virtual BannerHandle create_banner(std::string_view unit_id) = 0;
    virtual void load_banner(BannerHandle banner) = 0;  // an advert request with no options
    virtual void destroy_banner(BannerHandle banner) = 0;

    // The one rewarded-video instance of the application.
    virtual void add_video_listener(std::weak_ptr<RewardedVideoListener> listener) = 0;
    virtual void load_video(std::string_view unit_id) = 0;  // the loaded event follows
    virtual bool video_loaded() const = 0;
    virtual void show_video() = 0;  // ignored unless a video is loaded and none is showing
};

// --- game services -------------------------------------------------------------------------

// Options for setting up the game services; the game always uses the defaults.
struct GameServicesSetup {
    bool show_sign_in_screen = false;  // = false; a quiet sign-in
};

using ServiceCallback = void (*)(bool success);

// Where the last reported score stands, as far as the services know: the time stage's result
// board shows it. A service that keeps no board to compare with leaves it unknown.
struct Standing {
    bool known = false;
    std::int64_t score = 0;  // the score reported
    std::int64_t best = 0;   // the player's best on that board, this score included
    int rank = 0;            // this score's place on the board, from 1
    int entries = 0;         // scores on the board
    enum class Check { None, Pending, Verified, Rejected };
    Check check = Check::None;  // its replay re-run on this device: a verified score is ticked
    int world_rank = 0;         // its place online; 0 while not ranked there
    std::string world_note;     // what the online board says of it ("" when offline)
};

class GameServices {
public:
    virtual ~GameServices() = default;
    virtual void initialise(const GameServicesSetup& setup) = 0;
    virtual void activate() = 0;
    // The callback is called once when sign-in ends.
    virtual void sign_in(ServiceCallback done) = 0;
    // The callback is called once when the report ends.
    virtual void report_score(std::int64_t score, std::string_view leaderboard_id, ServiceCallback done) = 0;
    // The platform's own leaderboard screen over the game, until the player closes it.
    virtual void show_leaderboard() = 0;
    virtual Standing last_standing() const { return {}; }
};

}  // namespace sufia
