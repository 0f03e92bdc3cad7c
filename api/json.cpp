/*
 * Turns UTF-8 JSON text into a value tree and reads texts, integers, flags, lists and nested
 * objects out of it without failing on missing keys. `decodeJson` runs the parser into
 * `BoundedBuilder`, and the resulting value is wrapped in a `JsonRef`, which pairs a shared root
 * with a pointer to one node inside it. A `Record` is such a handle that always points at an
 * object, and its readers go through `value`, then `textOf` or `intOf`. Misses share two static
 * values, a null and an empty object.
 */
#include "api/json.h"

#include <QByteArrayView>
#include <QHash>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

const std::shared_ptr<const Json>& _nullRoot() {
    static const auto root = std::make_shared<const Json>(nullptr);
    return root;
}

const std::shared_ptr<const Json>& _emptyObject() {
    static const auto root = std::make_shared<const Json>(Json::object());
    return root;
}

std::string _fractionText(double value) {
    if (std::isnan(value) || std::isinf(value))
        return "null";
    // Shortest text that reads back as the same double, always with a point:
    // plain decimals from 1e-6 up to below 1e21, an exponent beyond them.
    const double magnitude = std::fabs(value);
    // Zero is tested apart because it lies below 1e-6 yet must be plain: 0.0 gives "0.0". 2.5
    // gives "2.5", while 1e21 leaves the plain range and gives "1.0e+21".
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21);
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value,
                             plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buf, res.ptr);
    if (!plain) {
        const auto e = text.find('e');
        // 1e+20 -> 1.0e+20 keeps the point so the text still reads as a fraction.
        std::string mantissa = text.substr(0, e);
        if (mantissa.find('.') == std::string::npos)
            mantissa += ".0";
        std::string exponent = text.substr(e + 1);
        if (!exponent.empty() && exponent[0] != '-' && exponent[0] != '+')
            exponent = "+" + exponent;
        text = mantissa + "e" + exponent;
    } else if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

// The text form of a value that holds no other values, appended as UTF-8.
void _appendScalar(std::string& out, const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        out += value.get_ref<const std::string&>();
        break;
    case Json::value_t::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        break;
    case Json::value_t::number_float:
        out += _fractionText(value.get<double>());
        break;
    case Json::value_t::boolean:
        out += value.get<bool>() ? "true" : "false";
        break;
    default:
        out += "null";
    }
}

// Builds the decoded value while counting how deeply lists and objects nest,
// and stops at once past maxJsonDepth.
class BoundedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    explicit BoundedBuilder(Json& result)
        : Base(result, /*allow_exceptions=*/false) {}

    // The parser is a template on the handler's type, so these methods hide the base's rather than
    // override them; the builder must be passed to it as a `BoundedBuilder`. Returning false ends
    // the parse.
    bool start_object(std::size_t size) { return _enter() && Base::start_object(size); }
    bool end_object() {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t size) { return _enter() && Base::start_array(size); }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
    // An integer beyond 64 bits arrives as a fraction; its digits are kept instead.
    bool number_float(double value, const std::string& text) {
        // Digits without a point or exponent were written as an integer: 18446744073709551616
        // becomes the text "18446744073709551616", while 1e3 stays a fraction.
        if (text.find_first_of(".eE") == std::string::npos) {
            std::string digits = text;
            return Base::string(digits);
        }
        return Base::number_float(value, text);
    }

private:
    // Counts first, then compares: the 256th open level passes and the 257th is refused. Each
    // accepted start is paired with an end that counts down, so siblings don't add up.
    bool _enter() { return ++depth_ <= maxJsonDepth; }
    int depth_ = 0;
};

} // namespace

std::size_t jsonKeyHash(std::string_view key) noexcept {
    // Indexed objects store slots chosen by this hash, so the global seed must stay the same while
    // one lives; otherwise its keys would no longer be found.
    return qHash(QByteArrayView(key.data(), qsizetype(key.size())), QHashSeed::globalSeed());
}

std::optional<Json> decodeJson(std::string_view text) {
    Json value;
    BoundedBuilder builder(value);
    try {
        if (!Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json,
                             /*strict=*/true))
            return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    if (builder.is_errored())
        return std::nullopt;
    return value;
}

QString textOf(const Json& value) {
    if (!value.is_structured()) {
        if (value.is_string())
            return QString::fromStdString(value.get_ref<const std::string&>());
        std::string out;
        _appendScalar(out, value);
        return QString::fromLatin1(out.data(), qsizetype(out.size()));
    }
    // One frame per open list or object, so any depth takes no more stack than one.
    struct Frame {
        Json::const_iterator next;
        Json::const_iterator end;
        bool object;
        bool first = true;
    };
    // The innermost open list or object is last. For {a: [1, 2]} the object's frame writes "a: "
    // and pushes the list's frame, which writes "1, 2" and its bracket, then is popped so the
    // object can close.
    std::vector<Frame> open;
    std::string out;
    const auto visit = [&](const Json& item) {
        if (!item.is_structured()) {
            _appendScalar(out, item);
        } else if (item.empty()) {
            out += item.is_object() ? "{}" : "[]";
        } else {
            out += item.is_object() ? '{' : '[';
            open.push_back({item.cbegin(), item.cend(), item.is_object()});
        }
    };
    visit(value);
    while (!open.empty()) {
        Frame& frame = open.back();
        if (frame.next == frame.end) {
            out += frame.object ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (!frame.first)
            out += ", ";
        frame.first = false;
        const Json& item = *frame.next;
        if (frame.object) {
            out += frame.next.key();
            out += ": ";
        }
        // Advance before `visit`: a pushed frame may move the vector's storage and leave `frame`
        // dangling. `item` lives in the JSON tree, so it stays valid.
        ++frame.next;
        visit(item); // may add a frame: `frame` is not used after this
    }
    return QString::fromStdString(out);
}

qint64 intOf(const Json& value) {
    // nlohmann counts unsigned numbers as integers too, so they are excluded here and
    // range-checked below before the cast.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::uint64_t(INT64_MAX))
        return qint64(value.get<std::uint64_t>());
    const QString text = textOf(value).trimmed();
    if (text.isEmpty())
        return 0;
    // Optional sign and digits only: "12a", "2.5" and "1e3" all read 0, and so
    // does a number beyond 64 bits, which toLongLong refuses.
    int start = (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    if (start == text.size())
        return 0;
    // `isDigit` also accepts digits of other scripts; the second test limits them to ASCII.
    for (int k = start; k < text.size(); ++k)
        if (!text[k].isDigit() || text[k].unicode() > '9')
            return 0;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? n : 0;
}

JsonRef::JsonRef()
    : root_(_nullRoot())
    , node_(root_.get()) {}

JsonRef::JsonRef(Json value)
    : root_(std::make_shared<const Json>(std::move(value)))
    , node_(root_.get()) {}

// `node` must lie inside the tree `root` owns. Holding the root keeps the whole answer alive for
// as long as any handle to a part of it exists.
JsonRef::JsonRef(std::shared_ptr<const Json> root, const Json* node)
    : root_(std::move(root))
    , node_(node) {}

JsonRef JsonRef::at(std::string_view key) const {
    if (!node_->is_object())
        return {};
    auto it = node_->find(key);
    if (it == node_->end())
        return {};
    return JsonRef(root_, &*it);
}

Record::Record()
    : ref_(_emptyObject(), _emptyObject().get()) {}

Record::Record(Json object)
    : Record(JsonRef(std::move(object))) {}

Record::Record(const JsonRef& value)
    : ref_(value) {
    // Replacing a non-object here is what lets `contains` and `with` rely on an object. The
    // default constructor sets its handle directly, so this doesn't recurse.
    if (!value->is_object())
        ref_ = Record().ref_;
}

JsonRef Record::value(std::string_view key) const {
    return ref_.at(key);
}

bool Record::contains(std::string_view key) const {
    return ref_->find(key) != ref_->end();
}

QString Record::s(std::string_view key) const {
    auto v = value(key);
    return v.isNull() ? QString() : textOf(*v);
}

std::optional<QString> Record::sn(std::string_view key) const {
    auto v = value(key);
    // An absent key and an explicit null both give nullopt, whereas "" gives an empty text; `s`
    // returns an empty text for all three.
    if (v.isNull())
        return std::nullopt;
    return textOf(*v);
}

qint64 Record::i(std::string_view key) const {
    // A missing key arrives as null, whose text "null" isn't a number, so it reads 0.
    return intOf(*value(key));
}

bool Record::b(std::string_view key) const {
    auto v = value(key);
    // Only a JSON true counts; 1 and "true" read false.
    return v->is_boolean() && v->get<bool>();
}

QList<Record> Record::list(std::string_view key) const {
    return asList(value(key));
}

std::optional<Record> Record::obj(std::string_view key) const {
    auto v = value(key);
    if (!v->is_object())
        return std::nullopt;
    return Record(v);
}

Record Record::with(std::string_view key, Json v) const {
    // Copies this record's subtree, not the whole answer, so other handles don't see the change.
    // An existing key keeps its place and a new one goes last.
    Json copy = *ref_;
    copy[std::string(key)] = std::move(v);
    return Record(std::move(copy));
}

Record asMap(const JsonRef& value) {
    return Record(value);
}

QList<Record> asList(const JsonRef& value) {
    QList<Record> out;
    if (value.isNull())
        return out;
    if (!value->is_array())
        throw JsonTypeError("expected a list, got " + std::string(value->type_name()));
    out.reserve(qsizetype(value->size()));
    // Items that aren't objects are dropped without an error, so [{}, 3, {}] gives two records and
    // positions may differ from the JSON list. Each record shares the list's root.
    for (const auto& item : *value)
        if (item.is_object())
            out.append(Record(value.sub(item)));
    return out;
}
