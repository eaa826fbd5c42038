// Tokens, ids and digests on OpenSSL.
#include "crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace server {

namespace {

// Turns bytes from OpenSSL's RAND_bytes into base64url tokens, 32-bit seeds and version 4 UUIDs,
// and hashes data to SHA-256 hex. The three random makers draw through Fill, which either fills
// the buffer or ends the process, so they have no failure to report to callers.
void Fill(unsigned char* out, std::size_t n) {
    // Without randomness no token may be made: this is not recoverable.
    if (RAND_bytes(out, static_cast<int>(n)) != 1) {
        std::fputs("keoburst-server: the random generator failed\n", stderr);
        std::abort();
    }
}

}  // namespace

std::string RandomToken(std::size_t n) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::vector<unsigned char> bytes(n);
    Fill(bytes.data(), n);
    std::string out;
    std::uint32_t bits = 0;
    int have = 0;
    for (unsigned char b : bytes) {
        bits = (bits << 8) | b;
        have += 8;
        // At most 4 bits are left from earlier bytes, so at most 12 matter here; older ones shift
        // off the top of `bits` unread.
        while (have >= 6) {
            have -= 6;
            out += kAlphabet[(bits >> have) & 63];
        }
    }
    // The last 2 or 4 bits are padded with zeros on the right: the single byte 0xFF gives 63, then
    // 48, so "_w".
    if (have > 0) out += kAlphabet[(bits << (6 - have)) & 63];
    return out;
}

std::uint32_t RandomSeed() {
    unsigned char b[4];
    Fill(b, 4);
    // Widened before shifting: as an int, a b[0] of 0x80 or more would reach the sign bit.
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

std::string RandomUuid() {
    unsigned char b[16];
    Fill(b, 16);
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
    // 36 characters and the terminating zero.
    char out[37];
    std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

std::string Sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

}  // namespace server
