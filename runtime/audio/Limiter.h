#pragma once
// The mix's last stage: a peak limiter on the mixed float stream, so that the busiest moment
// (a fever's coins, chains and music at once) never clips at the device. The mixer sums its
// channels in float without clamping, so what reaches here can exceed full scale; the limiter
// takes the gain down at once when a frame would pass the ceiling and lets it back up slowly,
// which keeps the pumping inaudible for the short peaks the game makes.

#include <cstddef>

namespace sufia {

class Limiter {
public:
    // trim: the mix's level before limiting: the clips are made near full scale, and a fever
    // sums about two of them at once, so the mix runs 4.4 dB down and the limiter only takes the
    // rare peak above that. ceiling: the largest magnitude let through (0.89, about -1 dB);
    // release_s: how long the gain takes to come most of the way back after a peak.
    explicit Limiter(int rate, float trim = 0.6f, float ceiling = 0.89f, float release_s = 0.25f);

    // Limits interleaved frames of `channels` samples in place.
    void process(float* samples, std::size_t frames, int channels);

    float gain() const { return gain_; }
    float ceiling() const { return ceiling_; }

private:
    float trim_;
    float ceiling_;
    float release_;  // per-frame step toward the wanted gain
    float gain_ = 1.f;
};

}  // namespace sufia
