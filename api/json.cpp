#include "api/json.h"

#include <QLocale>

#include <charconv>
#include <cmath>

namespace {

const std::shared_ptr<const Json>& _nullRoot() {
    static const auto root = std::make_shared<const Json>(nullptr);
    return root;
}

const std::shared_ptr<const Json>& _emptyObject() {
    static const auto root = std::make_shared<const Json>(Json::object());
    return root;
}

QString _fractionText(double value) {
    if (std::isnan(value) || std::isinf(value))
        return QStringLiteral("null");
    // Shortest text that reads back as the same double, always with a point:
    // plain decimals from 1e-6 up to below 1e21, an exponent beyond them.
    const double magnitude = std::fabs(value);
    const bool plain = magnitude == 0.0 || (magnitude >= 1e-6 && magnitude < 1e21);
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, value,
                             plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buf, res.ptr);
    if (!plain) {
        // 1e+20 -> 1.0e+20 keeps the point so the text still reads as a fraction.
        auto e = text.find('e');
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
    return QString::fromLatin1(text.c_str());
}

} // namespace

QString textOf(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
        return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
        return _fractionText(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::array: {
        QStringList parts;
        for (const auto& item : value)
            parts << textOf(item);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    case Json::value_t::object: {
        QStringList parts;
        for (const auto& [k, v] : value.items())
            parts << QString::fromStdString(k) + QStringLiteral(": ") + textOf(v);
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    default:
        return QStringLiteral("null");
    }
}

qint64 intOf(const Json& value) {
    if (value.is_number_integer())
        return value.is_number_unsigned() ? qint64(value.get<std::uint64_t>()) : value.get<std::int64_t>();
    const QString text = textOf(value).trimmed();
    if (text.isEmpty())
        return 0;
    // Optional sign and digits only: "12a", "2.5" and "1e3" all read 0.
    int start = (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    if (start == text.size())
        return 0;
    for (int k = start; k < text.size(); ++k)
        if (!text[k].isDigit() || text[k].unicode() > '9')
            return 0;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? n : 0;
}

JsonRef::JsonRef() : root_(_nullRoot()), node_(root_.get()) {}

JsonRef::JsonRef(Json value)
    : root_(std::make_shared<const Json>(std::move(value))), node_(root_.get()) {}

JsonRef::JsonRef(std::shared_ptr<const Json> root, const Json* node)
    : root_(std::move(root)), node_(node) {}

JsonRef JsonRef::at(std::string_view key) const {
    if (!node_->is_object())
        return {};
    auto it = node_->find(key);
    if (it == node_->end())
        return {};
    return JsonRef(root_, &*it);
}

Record::Record() : ref_(_emptyObject(), _emptyObject().get()) {}

Record::Record(Json object) : Record(JsonRef(std::move(object))) {}

Record::Record(const JsonRef& value) : ref_(value) {
    if (!value->is_object())
        ref_ = Record().ref_;
}

JsonRef Record::value(std::string_view key) const { return ref_.at(key); }

bool Record::contains(std::string_view key) const { return ref_->find(key) != ref_->end(); }

QString Record::s(std::string_view key) const {
    auto v = value(key);
    return v.isNull() ? QString() : textOf(*v);
}

std::optional<QString> Record::sn(std::string_view key) const {
    auto v = value(key);
    if (v.isNull())
        return std::nullopt;
    return textOf(*v);
}

qint64 Record::i(std::string_view key) const { return intOf(*value(key)); }

bool Record::b(std::string_view key) const {
    auto v = value(key);
    return v->is_boolean() && v->get<bool>();
}

QList<Record> Record::list(std::string_view key) const { return asList(value(key)); }

std::optional<Record> Record::obj(std::string_view key) const {
    auto v = value(key);
    if (!v->is_object())
        return std::nullopt;
    return Record(v);
}

Record Record::with(std::string_view key, Json v) const {
    Json copy = *ref_;
    copy[std::string(key)] = std::move(v);
    return Record(std::move(copy));
}

Record asMap(const JsonRef& value) { return Record(value); }

QList<Record> asList(const JsonRef& value) {
    QList<Record> out;
    if (value.isNull())
        return out;
    if (!value->is_array())
        throw JsonTypeError("expected a list, got " + std::string(value->type_name()));
    out.reserve(qsizetype(value->size()));
    for (const auto& item : *value)
        if (item.is_object())
            out.append(Record(value.sub(item)));
    return out;
}
