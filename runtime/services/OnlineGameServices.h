#pragma once
// The game services with the online leaderboard beside the local one: every call goes to the
// local services first (the device's boards and replays stay as they are offline), and each
// time-stage and daily result that carries a replay also goes into the online outbox
// (OnlineScores), to be sent from the frame. The local services take the run's record once
// and hand it here (their result sink), so both keep the same record. The engine calls on_frame once a frame; nothing
// here waits on the network.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Backends.h"
#include "runtime/services/LocalGameServices.h"
#include "runtime/services/OnlineScores.h"

namespace sufia {

class OnlineGameServices final : public GameServices, public FrameService {
public:
    OnlineGameServices(LocalGameServices& local, std::unique_ptr<OnlineScores> scores);
    ~OnlineGameServices() override;

    void initialise(const GameServicesSetup& setup) override { local_.initialise(setup); }
    void activate() override { local_.activate(); }
    void sign_in(ServiceCallback done) override { local_.sign_in(done); }
    void report_score(std::int64_t score, std::string_view leaderboard_id, ServiceCallback done) override;
    void show_leaderboard() override;
    // The local standing, with the world rank and note of the last result sent from here.
    Standing last_standing() const override;
    void on_frame(std::int64_t now_us) override;

    OnlineScores& scores() { return *scores_; }
    LocalGameServices& local() { return local_; }
    // The outbox row of the last result reported in this run (0: none yet).
    std::int64_t last_result() const { return last_result_; }

    // The board name the server knows a result by: "time", or "daily-YYYY-MM-DD".
    static std::string board_of(const RunRecord& run);

private:
    LocalGameServices& local_;
    std::unique_ptr<OnlineScores> scores_;
    std::int64_t last_result_ = 0;
};

}  // namespace sufia
