/*
 * Gives handlers checked values from a request's path, body and file parts, and builds the
 * ApiError exceptions that end a call early. The body readers go through has(), so an absent field
 * and a null one look alike. Form problems gather in FieldErrors until check() throws them
 * together.
 */
#include "api_call.h"

#include <cctype>

#include <charconv>

namespace demo {

ApiError notFound(std::string message) {
    return ApiError(404, "not_found", std::move(message));
}

ApiError forbidden(std::string message) {
    return ApiError(403, "forbidden", std::move(message));
}

void FieldErrors::add(const std::string& field, const std::string& message) {
    if (!fields_.contains(field)) // the first problem of a field is the one worth saying
        fields_[field] = message;
}

void FieldErrors::check() const {
    if (fields_.empty())
        return;
    // A lone problem supplies the overall message itself; with two or more, the general sentence
    // stands and the details travel in fields_.
    std::string message = fields_.size() == 1 ? fields_.begin()->get<std::string>()
                                              : std::string("Please check the highlighted fields.");
    throw ApiError(422, "invalid", std::move(message), fields_);
}

int64_t Call::id(size_t n, const std::string& notFoundMessage) const {
    const std::string& text = part(n);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole part must be a positive number: "12a", "", "0", "-3" and a value too big for 64
    // bits all end as 404.
    if (ec != std::errc() || end != text.data() + text.size() || value <= 0)
        throw notFound(notFoundMessage);
    return value;
}

bool Call::has(const std::string& field) const {
    // The order matters: [] on a const JSON object must not be given a missing key.
    return body.contains(field) && !body[field].is_null();
}

std::string Call::text(const std::string& field) const {
    if (!has(field))
        return "";
    const Body& value = body[field];
    if (value.is_string())
        return value.get<std::string>();
    return value.dump();
}

bool Call::ticked(const std::string& field) const {
    if (!has(field))
        return false;
    const Body& value = body[field];
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return value.get<int64_t>() == 1;
    const std::string t = text(field);
    return t == "1" || t == "true" || t == "on" || t == "yes";
}

std::string fileNameOf(const httplib::MultipartFormData& part) {
    const std::string& sent = part.filename;
    std::string name;
    for (size_t i = 0; i < sent.size(); ++i) {
        // For a "%" at the very end, substr starts at size() and yields "" rather than throwing.
        std::string escape = sent[i] == '%' ? sent.substr(i + 1, 2) : "";
        for (char& c : escape)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        const char decoded = escape == "22" ? '"' : escape == "0D" ? '\r' : escape == "0A" ? '\n' : 0;
        if (decoded) {
            name += decoded;
            // Skips the two hex digits; the loop's ++i passes the "%".
            i += 2;
        } else {
            name += sent[i];
        }
    }
    return name;
}

const httplib::MultipartFormData* Call::file(const std::string& field) const {
    // A field may be sent several times; the first part with a file name wins, and the pointer is
    // into the request's own map.
    auto range = http.files.equal_range(field);
    for (auto it = range.first; it != range.second; ++it)
        if (!it->second.filename.empty())
            return &it->second;
    return nullptr;
}

} // namespace demo
