// Fuzz target: the demo service's reading of a request body, which anyone can
// send before signing in. Whatever the text, reading ends (in time linear in
// its size, without recursion) with a value within the limits or nothing, and
// the value can be read and written back out as the routes do.

#include "demo/body.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// How deeply `value` nests, counted without recursion.
std::size_t depthOf(const demo::Body& value) {
    std::size_t deepest = 0;
    std::vector<std::pair<const demo::Body*, std::size_t>> open{{&value, 1}};
    while (!open.empty()) {
        const auto [node, depth] = open.back();
        open.pop_back();
        if (!node->is_structured())
            continue;
        deepest = std::max(deepest, depth);
        for (const auto& item : *node)
            open.push_back({&item, depth + 1});
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const demo::BodyLimits limits;
    if (const std::optional<demo::Body> body = demo::parseBody(text, limits)) {
        if (size > limits.maxBytes || depthOf(*body) > limits.maxDepth)
            __builtin_trap(); // a body past the limits was taken
        if (body->is_object())
            for (const auto& [key, value] : body->items())
                (void)(value.is_string() && key.empty());
        (void)body->dump(-1, ' ', false, demo::Body::error_handler_t::replace);
    }
    // Tight limits take the refusing paths more often.
    (void)demo::parseBody(text, demo::BodyLimits{256, 3, 4});
    return 0;
}
