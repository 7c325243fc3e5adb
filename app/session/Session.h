#pragma once
// The session: everything one run of the game needs, made in one place and in one order for
// every host. It owns the save (a SqliteStore the host opened: a file, a read-only copy or
// memory), the medal field's store in the same database, the target's outside services
// (house adverts, the local game services, the URL opener), the physics, the engine with
// the game's scenes registered, and, when asked, the time-stage runs (per-play seeds, taped
// inputs, the daily mark) whose records go with every reported result.
//
// The hosts are thin drivers around it: the window (app/Host.cpp), the page
// (app/web/main.cpp), the headless game and its batches (app/sim/Headless.cpp), the verifier
// (app/sim/Verify.cpp) and any service that re-runs replays. A driver opens the store, reads
// its settings, makes a Session and then only drives frames and reads results.
//
// Order of set-up (and the reverse on destruction): store, field store, engine, services
// (with the online leaderboard over the local one when the settings name a server), the
// player signed in, physics, scenes, time runs.

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/config/Config.h"
#include "runtime/store/FieldSnapshotStore.h"
#include "runtime/store/SqliteStore.h"

namespace sufia {

class Engine;
class PhysicsBackend;
class HouseAdverts;
class LocalGameServices;
class SufiaData;
class CoinMain;
class TimeRuns;
class BackgroundChecks;
class OnlineGameServices;
class HttpClient;

struct SessionSetup {
    std::uint64_t seed = 1;  // = 1; the run seed: the engine's streams start from it
    Config config;           // = the defaults; the host reads the settings file
    // = false; window and page: each time-stage play is a run of its own, taped, and its
    // result carries its replay (TimeRuns).
    bool time_runs = false;
    bool daily_first = false;            // = false; with time_runs: the first time stage is the day's
    std::function<std::time_t()> clock;  // = the system's; the moment that names the day
    // = false; window and page: report to the online leaderboard of config.online_url (when
    // set). The headless game, the verifier and the server's re-runs never go online.
    bool online = false;
    // = the target's (libcurl, the page's fetch); the online leaderboard's requests.
    std::function<std::unique_ptr<HttpClient>()> http;
};

class Session {
public:
    Session(SqliteStore store, SessionSetup setup);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Engine& engine() { return *engine_; }
    SqliteStore& store() { return store_; }
    FieldSnapshotStore& field_store() { return field_; }
    LocalGameServices& game_services();
    // The online leaderboard over the local services; null when offline (no [online] url).
    OnlineGameServices* online();
    HouseAdverts& adverts();
    PhysicsBackend& physics();
    TimeRuns* time_runs() { return runs_.get(); }  // null unless setup.time_runs
    const Config& config() const { return setup_.config; }
    std::uint64_t seed() const { return setup_.seed; }

    // Loads a scene now: a scene's own name, or a stage's short name ("medal", "time").
    // False when there is no such scene.
    bool start(const std::string& scene);
    // The loaded stage's board and its field; null outside a stage.
    SufiaData* board();
    CoinMain* field();
    // A fresh physics world for the engine (a new run starts on one).
    void renew_physics();
    // Between displayed frames: the device's check of its stored results gets some of the
    // frame's time, none while a stage is being played (window and page; null without time runs).
    void between_frames();
    BackgroundChecks* checks() { return checks_.get(); }

    // The scene name a stage's short name stands for ("medal" -> "MedalGame"); other names as given.
    static std::string scene_of(const std::string& name);

private:
    struct Parts;
    SessionSetup setup_;
    SqliteStore store_;
    FieldSnapshotStore field_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Parts> parts_;  // services and physics
    std::unique_ptr<TimeRuns> runs_;
    std::unique_ptr<BackgroundChecks> checks_;
};

}  // namespace sufia
