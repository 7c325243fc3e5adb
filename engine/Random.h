#pragma once
// A seeded random stream with scriptable draws. Each stream is its own xoshiro256** generator
// (the standard library's distributions differ between library versions, so bounded draws
// are made here, without bias, to keep runs identical on every machine). Tests script the
// next values of a stream to take every branch of a probabilistic rule exactly.

#include <cstdint>
#include <deque>
#include <initializer_list>

namespace sufia {

class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);
    // a <= n < b; with b <= a the result is a.
    int draw(int a, int b);
    // The next draws return these values (each must lie in the range asked for).
    void script(std::initializer_list<int> values) { scripted_.insert(scripted_.end(), values); }
    void script_one(int v) { scripted_.push_back(v); }
    std::size_t scripted_left() const { return scripted_.size(); }
    std::uint64_t draws() const { return draws_; }
    std::uint64_t next_u64();
    std::uint64_t state_hash() const { return s_[0] ^ (s_[1] << 1) ^ (s_[2] << 2) ^ (s_[3] << 3); }

private:
    std::uint64_t s_[4]{};
    std::deque<int> scripted_;
    std::uint64_t draws_ = 0;
};

}  // namespace sufia
