// Fuzz target: the remote configuration record, as the server's body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ads/remote_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto record = ReadData(body, error);
    // A failure always says why, in one short sentence.
    if (!record && (error.empty() || error.size() > 400)) std::abort();
    if (record && !error.empty()) std::abort();
    return 0;
}
