#pragma once
// A stage's medal field, built by the stage's own field builder around a board object, on
// the headless engine with an in-memory store. The board's SufiaData is attached but its
// object is kept inactive, so the board never sets itself up: the field tests reach its
// fields and the few operations the field calls, and nothing else of the board runs.
// An observer records every spawn with its time and place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/SufiaData.h"
#include "engine/Engine.h"
#include "engine/Observer.h"
#include "field/CoinMain.h"
#include "frontend/SUJI_APP.h"
#include "runtime/store/SqliteStore.h"
#include "scenes/StageField.h"

namespace sufia::fieldtest {

struct Spawn {
    std::int64_t time_us;
    std::string name;
    Vec3 position;
};

class SpawnLog : public Observer {
public:
    std::vector<Spawn> spawns;
    void spawned(Object root) override {
        spawns.push_back({Engine::current()->now_us(), root.name(), root.position()});
    }
    std::vector<Spawn> named(const std::string& name) const {
        std::vector<Spawn> out;
        for (const Spawn& s : spawns)
            if (s.name == name) out.push_back(s);
        return out;
    }
};

// The number a digit display shows (its active places read from the top one down); -1 when
// nothing is shown.
inline int shown(Object display) {
    auto* d = display.get<SUJI_APP>();
    if (!d) return -1;
    std::string digits;
    for (int i = d->Counts; i >= 1; --i) {
        const Object place = d->SUJI[static_cast<std::size_t>(i)];
        if (!place.active_self()) continue;
        const std::string& name = texture_name(place.get<UiImage>()->texture);
        digits += name.back();
    }
    return digits.empty() ? -1 : std::stoi(digits);
}

inline bool same_place(Vec3 a, Vec3 b) {
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f;
}

struct FieldTest : ::testing::Test {
    SqliteStore store = SqliteStore::in_memory();
    Engine engine;
    SpawnLog log;
    Object boardObj;
    SufiaData* board = nullptr;
    StageField f;
    CoinMain* main = nullptr;

    void SetUp() override {
        engine.set_store(&store);
        engine.world().set_observer(&log);
    }
    void TearDown() override { engine.world().set_observer(nullptr); }

    // Builds the field and runs its first frame (the start steps).
    void build(bool time_stage = false) {
        engine.build([&] {
            boardObj = create_object("mainProject");
            board = &boardObj.add<SufiaData>();
            boardObj.set_active(false);
            f = build_stage_field(boardObj, time_stage);
        });
        main = f.main.get<CoinMain>();
        engine.step_frame();
        log.spawns.clear();
    }

    std::vector<std::string> triggers(Object o) { return o.get<Animator>()->trigger_log(); }
    std::size_t alive_coins() { return find_all_with_tag("COIN").size(); }
    // Runs frames until pred holds; fails the test when it never does within `seconds`.
    template <class Pred>
    void run_until(double seconds, Pred pred, const char* what) {
        ASSERT_TRUE(engine.step_until(static_cast<int>(seconds * 60) + 1, pred)) << what;
    }
};

}  // namespace sufia::fieldtest
