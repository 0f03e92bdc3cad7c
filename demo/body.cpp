/*
 * Decodes JSON through a SAX handler that checks limits before passing each event to nlohmann's
 * DOM builder. The stack open_ holds one entry per unclosed container with its member count, so
 * depth and width are both known as the text is read. A false answer from any event ends the
 * parse.
 */
#include "body.h"

#include <string>
#include <vector>

namespace demo {

namespace {

// Builds the value as nlohmann's own decoder does, and stops the decoding (by
// answering false) at the first container that goes past a limit.
class LimitedBuilder {
public:
    using number_integer_t = Body::number_integer_t;
    using number_unsigned_t = Body::number_unsigned_t;
    using number_float_t = Body::number_float_t;
    using string_t = Body::string_t;
    using binary_t = Body::binary_t;

    // The false turns off the builder's exceptions. The limits are held by reference and must
    // outlive the builder.
    LimitedBuilder(Body& result, const BodyLimits& limits)
        : builder_(result, false)
        , limits_(limits) {}

    bool null() { return item() && builder_.null(); }
    bool boolean(bool value) { return item() && builder_.boolean(value); }
    bool number_integer(number_integer_t value) { return item() && builder_.number_integer(value); }
    bool number_unsigned(number_unsigned_t value) { return item() && builder_.number_unsigned(value); }
    bool number_float(number_float_t value, const string_t& text) {
        return item() && builder_.number_float(value, text);
    }
    bool string(string_t& value) { return item() && builder_.string(value); }
    bool binary(binary_t& value) { return item() && builder_.binary(value); }

    bool start_object(std::size_t size) { return open(Kind::Object) && builder_.start_object(size); }
    bool key(string_t& name) { return counted() && builder_.key(name); }
    bool end_object() {
        open_.pop_back();
        return builder_.end_object();
    }
    bool start_array(std::size_t size) { return open(Kind::List) && builder_.start_array(size); }
    bool end_array() {
        open_.pop_back();
        return builder_.end_array();
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    enum class Kind { Object, List };
    struct Open {
        Kind kind;
        std::size_t members;
    };

    // One more member of the container it is in: a key counts in an object, a
    // value in a list.
    bool counted() { return open_.empty() || ++open_.back().members <= limits_.maxMembers; }
    // A value in an object was already counted by its key, so only list items count here. With
    // maxMembers 2, [1,2,3] stops at the 3.
    bool item() { return open_.empty() || open_.back().kind == Kind::Object || counted(); }
    bool open(Kind kind) {
        // item() runs before the push, so a nested container counts as a member of its parent and
        // not of itself. With maxDepth 64, the 65th level is refused.
        if (!item() || open_.size() >= limits_.maxDepth)
            return false;
        open_.push_back({kind, 0});
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Body> builder_;
    const BodyLimits& limits_;
    std::vector<Open> open_;
};

} // namespace

std::optional<Body> parseBody(std::string_view text, const BodyLimits& limits) {
    // Checked first, so an oversized text is never parsed.
    if (text.size() > limits.maxBytes)
        return std::nullopt;
    Body result;
    LimitedBuilder builder(result, limits);
    // Also false when other text follows the value, as the whole input must be one JSON document.
    if (!Body::sax_parse(text, &builder))
        return std::nullopt;
    return result;
}

} // namespace demo
