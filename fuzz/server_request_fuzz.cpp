// Fuzz target: the server's request bodies (players, tickets, results); the
// first byte picks the route.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "requests.h"

namespace {

// Holds each parser's refusal to status 400 with a code and a message; the hint may stay empty.
void CheckError(const server::RequestError& e) {
    if (e.status != 400 || e.code.empty() || e.message.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is no route to pick, and size - 1 below would wrap round to a
    // huge length.
    if (size == 0) return 0;
    std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0:
        case 1: {
            // Remainders 0 and 1 share this parser and differ only in the flag: a first byte of 5
            // gives 1 and passes true, as RenamePlayer does, while 4 gives 0 and passes false, as
            // CreatePlayer does.
            auto parsed = server::ParsePlayerBody(body, data[0] % 4 == 1);
            if (auto* e = std::get_if<server::RequestError>(&parsed)) {
                CheckError(*e);
            } else if (const auto& nick = std::get<server::PlayerBody>(parsed).nickname) {
                // An accepted nickname is already clean: cleaning it again changes nothing.
                if (server::CleanNickname(*nick) != *nick) std::abort();
            }
            break;
        }
        case 2: {
            auto parsed = server::ParseTicketBody(body);
            if (auto* e = std::get_if<server::RequestError>(&parsed)) CheckError(*e);
            break;
        }
        // Only remainder 3 gets here, for example a first byte of 7. An accepted ticket of 64
        // characters passes, one of 65 aborts.
        default: {
            auto parsed = server::ParseResultBody(body);
            if (auto* e = std::get_if<server::RequestError>(&parsed)) {
                CheckError(*e);
            } else if (std::get<server::ResultBody>(parsed).ticket.size() > 64) {
                std::abort();
            }
            break;
        }
    }
    return 0;
}
