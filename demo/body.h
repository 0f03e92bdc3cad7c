#pragma once
// Reading the JSON body of a request, which anyone can send before signing in.
// The text is decoded in one pass, in time linear in its size, without recursion,
// and decoding gives up as soon as it goes past the limits: a body nested or
// spread wider than any form is refused before it costs memory or time.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string_view>

namespace demo {

// The sent fields. Objects are sorted maps: their order means nothing in a form,
// and a sorted map finds and inserts keys in logarithmic time, where an
// insertion-ordered one looks each key up from the start.
using Body = nlohmann::json;

struct BodyLimits {
    std::size_t maxBytes = std::size_t(1) << 20; // a form is a few kilobytes
    std::size_t maxDepth = 64;                   // objects and lists inside each other
    std::size_t maxMembers = 10000;              // keys of one object or items of one list
};

// The decoded value, or nothing when the text is not JSON or goes past a limit.
std::optional<Body> parseBody(std::string_view text, const BodyLimits& limits = {});

} // namespace demo
