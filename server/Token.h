#pragma once
// Secrets and their hashes: tokens are 32 random bytes from the kernel, given to the player
// once in hex and kept by the server only as their SHA-256.

#include <cstdint>
#include <string>
#include <string_view>

namespace sufia::server {

// Random bytes from getrandom(2); throws when the kernel cannot give them.
void random_bytes(void* out, std::size_t n);
std::uint64_t random_u64();
std::string random_hex(std::size_t bytes);
std::string sha256_hex(std::string_view data);

}  // namespace sufia::server
