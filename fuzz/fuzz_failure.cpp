// Fuzz target: reading a failure answer into the error the app shows.
//
// The first byte picks the status (400 to 655); the rest is the body. Any body
// gives one ApiException with a message, and its field errors in order.

#include "api/api.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int status = 400 + data[0];
    const std::optional<Json> decoded =
        decodeJson(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const ApiException error = Api::failureFor(status, decoded ? &*decoded : nullptr);
    // The status is kept, and an unreadable answer gives the app's own words.
    if (error.status() != status || (!decoded && error.code() != QLatin1String("error")))
        __builtin_trap();
    for (const auto& [field, text] : error.fields())
        (void)error.field(field);
    (void)error.what();
    return 0;
}
