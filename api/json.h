#pragma once
// Decoded JSON and the readers every page uses.
//
// Answers are decoded once (keeping the service's key order and telling 3 from
// 3.0) and handed around as cheap read-only handles that share the decoded
// answer: copying a JsonRef or a Record never copies the JSON.

#include "api/json_object.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

// nlohmann's JSON with an insertion-ordered, hashed object type (json_object.h).
using Json = nlohmann::basic_json<JsonObjectMap>;

// Answers nested deeper than this (lists and objects inside each other) are not
// decoded: far above anything the service sends, and low enough that copying
// or comparing a decoded value can never exhaust the stack.
inline constexpr int maxJsonDepth = 256;

// The decoded value of UTF-8 JSON text, or nullopt when the text is not
// well-formed JSON in well-formed UTF-8 or is nested deeper than maxJsonDepth.
// Linear in the size of the text. An integer too large for 64 bits is kept as
// its digits (a text value), so its text form stays exact and `i` reads 0, as
// for any other value that is not a 64-bit integer.
std::optional<Json> decodeJson(std::string_view text);

// The text form of a decoded value: "3.0" for 3.0, "12" for 12, "false", "null",
// "[1, 2]", "{a: 1}". Works without recursion, on values of any depth.
QString textOf(const Json& value);

// Raised by list/asList for a value that is present but not a list. Not an
// ApiException, so a Loader shows its generic sentence for it.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A shared, read-only handle to one node of a decoded answer.
class JsonRef {
public:
    JsonRef(); // null
    explicit JsonRef(Json value);
    JsonRef(std::shared_ptr<const Json> root, const Json* node);

    const Json& operator*() const { return *node_; }
    const Json* operator->() const { return node_; }
    const Json& json() const { return *node_; }
    bool isNull() const { return node_->is_null(); }

    // The member `key` of an object, or null when absent or not an object.
    JsonRef at(std::string_view key) const;
    // A handle to `node`, which must lie inside this handle's answer.
    JsonRef sub(const Json& node) const { return JsonRef(root_, &node); }

private:
    std::shared_ptr<const Json> root_;
    const Json* node_;
};

// A decoded JSON object read through the readers. Read-only; a page that needs a
// changed record makes an explicit copy with `with`.
class Record {
public:
    Record();                              // the empty map
    explicit Record(Json object);          // takes the value; non-objects give the empty map
    explicit Record(const JsonRef& value); // shares; non-objects give the empty map

    QString s(std::string_view key) const;
    std::optional<QString> sn(std::string_view key) const;
    qint64 i(std::string_view key) const;
    bool b(std::string_view key) const;
    QList<Record> list(std::string_view key) const; // throws JsonTypeError
    std::optional<Record> obj(std::string_view key) const;

    bool contains(std::string_view key) const;
    JsonRef value(std::string_view key) const; // null when absent
    const Json& json() const { return *ref_; }
    JsonRef ref() const { return ref_; }
    bool isEmpty() const { return ref_->empty(); }

    // A changed copy: this record with `key` set to `value`.
    Record with(std::string_view key, Json value) const;

private:
    JsonRef ref_;
};

Record asMap(const JsonRef& value);
QList<Record> asList(const JsonRef& value); // throws JsonTypeError

// Integer reading as `i` does it, on any value: a value that is not an integer
// within 64 bits (18446744073709551615, 2.5, "12a") reads through its text form,
// and 0 when that is not a 64-bit decimal integer.
qint64 intOf(const Json& value);

// QString <-> std::string for building request bodies.
inline std::string utf8(const QString& text) {
    return text.toStdString();
}
inline QString qs(const std::string& text) {
    return QString::fromStdString(text);
}
