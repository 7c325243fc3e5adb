#pragma once
// The state a test puts the board in, said by name. Each builder names one field of the
// board's play and what it means; apply() writes only the fields named, so a case reads as
// the state it builds: BoardState().busy().time_up(). The colours themselves are laid by
// StageFixture::board_from_rows (and repainted there); colour() only changes a cell's number,
// as a clear does while an animation still shows the old sphere.

#include <initializer_list>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "board/SufiaData.h"

namespace sufia::boardtest {

class BoardState {
public:
    // A board at rest: no chain, no clear, not locked, time not up, no zombie mode or request.
    static BoardState idle() {
        BoardState state;
        state.busy(false).clearing(false).moves_locked(false).time_up(false).zombie_mode(false).zombie_request(false);
        return state;
    }

    BoardState& busy(bool on = true) { return set(busy_, on); }                  // ScriptOnline: a chain or countdown
    BoardState& clearing(bool on = true) { return set(clearing_, on); }          // a clear sequence bursts
    BoardState& time_up(bool on = true) { return set(time_up_, on); }            // EndFlag
    BoardState& seconds_left(int s) { return set(seconds_left_, s); }            // timeSts
    BoardState& zombie_mode(bool on = true) { return set(zombie_mode_, on); }    // ZONMI_MODE
    BoardState& zombie_request(bool on = true) { return set(zombie_ask_, on); }  // ColorP, from a zombie prize
    BoardState& gold_request(bool on = true) { return set(gold_ask_, on); }      // GOLDpoint, from a gold prize
    // Azukari: gold runs, having replaced this colour at pool element 1 (0: no gold).
    BoardState& gold_runs(int replaced = 1) { return set(gold_runs_, replaced); }
    BoardState& fever_steps(int n) { return set(fever_steps_, n); }              // FeverCount
    BoardState& moves_locked(bool on = true) { return set(locked_, on); }        // botLock: after a slide or turn
    BoardState& row_pressed_at(float x) { return set(pressed_at_, x); }          // botX: a row strip's press
    BoardState& swap_handled(bool on = true) { return set(swap_handled_, on); }  // warpLock
    // choisNum1/2: the swap's chosen cells (0: none); the colours a tap captures stay as they are.
    BoardState& chosen(int first, int second = 0) { return set(chosen_, std::pair{first, second}); }
    BoardState& chain_score(int points) { return set(chain_score_, points); }        // rensaScore
    BoardState& gold_cleared(bool on = true) { return set(gold_cleared_, on); }      // GoodColor
    BoardState& zombie_cleared(bool on = true) { return set(zombie_cleared_, on); }  // batColor
    // sufiaMoves: exactly these flight slots in the air, the others free.
    BoardState& flights_in_air(std::initializer_list<int> slots) {
        flights_ = std::vector<int>(slots);
        set_flights_ = true;
        return *this;
    }
    BoardState& all_flights_in_air() { return flights_in_air({1, 2, 3, 4}); }
    BoardState& flight_in_air(int slot, bool on) { return set(flight_, std::pair{slot, on}); }  // one slot only
    BoardState& pool(std::vector<int> colours) {  // colorSoat 1..n, colorCount
        pool_ = std::move(colours);
        set_pool_ = true;
        return *this;
    }
    BoardState& pool_size(int n) { return set(pool_size_, n); }  // colorCount alone, the elements kept
    BoardState& colour(int cell, int colour) {
        cells_.emplace_back(cell, colour);
        return *this;
    }

    void apply(SufiaData& b) const {
        put(busy_, b.ScriptOnline);
        put(clearing_, b.clearing);
        put(time_up_, b.EndFlag);
        put(seconds_left_, b.timeSts);
        put(zombie_mode_, b.ZONMI_MODE);
        put(zombie_ask_, b.ColorP);
        put(gold_ask_, b.GOLDpoint);
        put(gold_runs_, b.Azukari);
        put(fever_steps_, b.FeverCount);
        put(locked_, b.botLock);
        put(pressed_at_, b.botX);
        put(swap_handled_, b.warpLock);
        if (chosen_) std::tie(b.choisNum1, b.choisNum2) = *chosen_;
        put(chain_score_, b.rensaScore);
        put(gold_cleared_, b.GoodColor);
        put(zombie_cleared_, b.batColor);
        if (set_flights_) {
            b.sufiaMoves = {};
            for (int slot : flights_) b.sufiaMoves[static_cast<std::size_t>(slot)] = true;
        }
        if (flight_) b.sufiaMoves[static_cast<std::size_t>(flight_->first)] = flight_->second;
        if (set_pool_) {
            b.colorSoat = {};
            for (std::size_t i = 0; i < pool_.size(); ++i) b.colorSoat[i + 1] = pool_[i];
            b.colorCount = static_cast<int>(pool_.size());
        }
        put(pool_size_, b.colorCount);
        for (const auto& [cell, colour] : cells_) b.sufiaColor[static_cast<std::size_t>(cell)] = colour;
    }

private:
    template <class T, class V>
    BoardState& set(std::optional<T>& field, V value) {
        field = std::move(value);
        return *this;
    }
    template <class T, class F>
    static void put(const std::optional<T>& value, F& field) {
        if (value) field = *value;
    }

    std::optional<bool> busy_, clearing_, time_up_, zombie_mode_, zombie_ask_, gold_ask_, locked_, swap_handled_,
        gold_cleared_, zombie_cleared_;
    std::optional<int> seconds_left_, gold_runs_, fever_steps_, chain_score_, pool_size_;
    std::optional<float> pressed_at_;
    // Plain lists with a flag: an optional list trips GCC 12's maybe-uninitialized at -O2.
    bool set_flights_ = false, set_pool_ = false;
    std::vector<int> flights_, pool_;
    std::optional<std::pair<int, bool>> flight_;
    std::optional<std::pair<int, int>> chosen_;
    std::vector<std::pair<int, int>> cells_;
};

}  // namespace sufia::boardtest
