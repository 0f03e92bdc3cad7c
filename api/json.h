#pragma once
// Decoded JSON and the readers every page uses.
//
// Answers are decoded once into an ordered_json (keeps the service's key order,
// tells 3 from 3.0) and handed around as cheap read-only handles that share the
// decoded answer: copying a JsonRef or a Record never copies the JSON.

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

// The text form of a decoded value: "3.0" for 3.0, "12" for 12, "false", "null",
// "[1, 2]", "{a: 1}".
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
    Record(); // the empty map
    explicit Record(Json object);           // takes the value; non-objects give the empty map
    explicit Record(const JsonRef& value);  // shares; non-objects give the empty map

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

// Integer reading as `i` does it, on any value.
qint64 intOf(const Json& value);

// QString <-> std::string for building request bodies.
inline std::string utf8(const QString& text) { return text.toStdString(); }
inline QString qs(const std::string& text) { return QString::fromStdString(text); }
