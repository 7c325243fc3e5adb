#include "app/session/Session.h"

#include <chrono>
#include <optional>

#include "TargetServices.h"
#include "app/session/BackgroundChecks.h"
#include "app/session/TimeRuns.h"
#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "field/CoinMain.h"
#include "frontend/GameCenterManager.h"
#include "runtime/services/OnlineGameServices.h"
#include "runtime/physics/OdePhysics.h"
#include "scenes/Registry.h"

namespace sufia {

struct Session::Parts {
    std::optional<TargetServices> services;
    std::unique_ptr<OnlineGameServices> online;
    std::unique_ptr<OdePhysics> physics;
};

Session::Session(SqliteStore store, SessionSetup setup)
    : setup_(std::move(setup)), store_(std::move(store)), field_(store_.database()),
      engine_(std::make_unique<Engine>(EngineConfig{setup_.seed, 60})), parts_(std::make_unique<Parts>()) {
    engine_->set_store(&store_);
    // Beside another game on the same save, its field's laying mark is its own, not a crash.
    field_.set_beside_other_game(store_.beside_other_game());
    engine_->set_field_store(&field_);
    parts_->services.emplace(*engine_, store_.database(), setup_.config);
    if (setup_.online && !setup_.config.online_url.empty()) {
        std::unique_ptr<HttpClient> http = setup_.http ? setup_.http() : make_http_client();
        auto scores = std::make_unique<OnlineScores>(store_.database(), setup_.config.online_url, std::move(http));
        parts_->online = std::make_unique<OnlineGameServices>(game_services(), std::move(scores));
        engine_->set_game_services(parts_->online.get());
        engine_->add_frame_service(parts_->online.get());
    }
    // Signed in before any scene, so that a stage entered straight away reports its score
    // like one entered from the title.
    GameCenterManager::connect();
    renew_physics();
    register_scenes(*engine_);
    if (setup_.time_runs) {
        runs_ = std::make_unique<TimeRuns>(
            *engine_, store_, [this] { renew_physics(); }, setup_.seed, setup_.daily_first, setup_.clock);
        engine_->set_scene_hook([runs = runs_.get()](const std::string& scene) { runs->scene_starts(scene); });
        game_services().set_run_source([runs = runs_.get()] { return runs->record(); });
        checks_ = std::make_unique<BackgroundChecks>(game_services(), setup_.config);
        if (OnlineGameServices* o = online())
            runs_->set_ticket_source([o]() -> std::optional<TimeRuns::Ticket> {
                std::optional<PlayTicket> t = o->scores().take_ticket();
                if (!t) return std::nullopt;
                return TimeRuns::Ticket{t->play, t->seed, t->start};
            });
    }
}

Session::~Session() {
    CurrentEngine self(engine_.get());  // what goes reaches this game, whichever else is in charge
    checks_.reset();
    if (runs_) {
        engine_->set_scene_hook({});
        game_services().set_run_source({});
    }
    runs_.reset();
    // The physics first, then the services detach, then the engine's objects go.
    engine_->set_physics(nullptr);
    parts_->physics.reset();
    if (parts_->online) {
        engine_->remove_frame_service(parts_->online.get());
        if (engine_->game_services() == parts_->online.get()) engine_->set_game_services(&game_services());
        parts_->online.reset();
    }
    parts_->services.reset();
    engine_.reset();
}

LocalGameServices& Session::game_services() { return parts_->services->game_services; }
OnlineGameServices* Session::online() { return parts_->online.get(); }
HouseAdverts& Session::adverts() { return parts_->services->adverts; }
PhysicsBackend& Session::physics() { return *parts_->physics; }

void Session::renew_physics() {
    auto fresh = std::make_unique<OdePhysics>();
    // The engine is pointed at the new world before the assignment below frees the old one.
    engine_->set_physics(fresh.get());
    parts_->physics = std::move(fresh);
}

void Session::between_frames() {
    if (!checks_) return;
    // A stage in play keeps every frame to itself; its result board, the menus and the title
    // lend the re-run a third of a 60 Hz frame.
    const SufiaData* b = board();
    const bool playing = b && !b->EndFlag;
    // A 60 Hz frame lasts about 16,667 microseconds and a third of it 5,556, rounded down here; 0
    // makes work() return at once.
    checks_->work(std::chrono::microseconds(playing ? 0 : 5500));
}

std::string Session::scene_of(const std::string& name) {
    if (name == "medal") return "MedalGame";
    if (name == "time") return "TimeGame";
    return name;
}

bool Session::start(const std::string& scene) { return engine_->load_now(scene_of(scene)); }

// Searched anew on each call, so a scene change cannot leave a stale pointer here.
SufiaData* Session::board() {
    for (Object o : engine_->world().objects())
        if (auto* b = o.get<SufiaData>()) return b;
    return nullptr;
}

CoinMain* Session::field() {
    SufiaData* b = board();
    return b ? b->coinMain() : nullptr;
}

}  // namespace sufia
