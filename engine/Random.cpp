#include "engine/Random.h"

#include <cstdio>
#include <cstdlib>

namespace sufia {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void RandomStream::reseed(std::uint64_t seed) {
    for (auto& w : s_) w = splitmix(seed);
}

std::uint64_t RandomStream::next_u64() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int RandomStream::draw(int a, int b) {
    ++draws_;
    if (!scripted_.empty()) {
        const int v = scripted_.front();
        scripted_.pop_front();
        if (v < a || (b > a && v >= b)) {
            // A script that cannot happen is a fault in the test, not in the game.
            std::fprintf(stderr, "scripted draw %d is outside [%d, %d)\n", v, a, b);
            std::abort();
        }
        return v;
    }
    if (b <= a) return a;
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
    // Rejection sampling on the top of the 64-bit range: unbiased for every range.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % range);
    std::uint64_t x;
    do x = next_u64();
    while (x >= limit);
    return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(x % range));
}

}  // namespace sufia
