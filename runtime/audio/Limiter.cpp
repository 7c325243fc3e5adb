#include "runtime/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace sufia {

Limiter::Limiter(int rate, float trim, float ceiling, float release_s)
    : trim_(trim), ceiling_(ceiling),
      release_(1.f - std::exp(-1.f / (std::max(release_s, 1e-3f) * static_cast<float>(std::max(rate, 1))))) {}

void Limiter::process(float* samples, std::size_t frames, int channels) {
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * static_cast<std::size_t>(channels);
        float peak = 0.f;
        bool finite = true;
        for (int c = 0; c < channels; ++c) {
            frame[c] *= trim_;
            finite = finite && std::isfinite(frame[c]);
            peak = std::max(peak, std::fabs(frame[c]));
        }
        // NaN or infinity never comes out of the synthesised clips, but would poison the gain.
        if (!finite) {
            std::fill(frame, frame + channels, 0.f);
            continue;
        }
        const float wanted = peak > ceiling_ ? ceiling_ / peak : 1.f;
        // Down at once (no sample may pass the ceiling), back up smoothly.
        gain_ = wanted < gain_ ? wanted : gain_ + (wanted - gain_) * release_;
        for (int c = 0; c < channels; ++c) frame[c] *= gain_;
    }
}

}  // namespace sufia
