// Randomness and hashing for the server (OpenSSL): tokens, ticket ids, seeds,
// player ids, and the SHA-256 digests of tokens, records and files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace server {

/// `n` bytes from the operating system's generator, as base64url without padding.
std::string RandomToken(std::size_t n);
/// A random unsigned 32-bit number.
std::uint32_t RandomSeed();
/// A random (version 4) UUID in its text form.
std::string RandomUuid();
/// SHA-256 of `data`, as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view data);

}  // namespace server
