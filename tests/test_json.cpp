/*
 * Checks how JSON text becomes values, how those values are read through Record, and how textOf()
 * writes them. QtTest calls a slot ending in _data once to fill a table, then runs the slot of the
 * same name for each row, fetching columns by name. Text goes straight to decodeJson() where
 * refusal itself is under test, and through decoded() where a value is wanted; other inputs are
 * parsed with Json::parse or built by hand. The slots share no state, so each can run alone.
 */
#include "api/json.h"
#include "runner/test_registry.h"
#include "support/json_shapes.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The app's decoding of `text`; a null value when it cannot be decoded.
Json decoded(const QByteArray& text) {
    // A JSON null and undecodable text give the same result here, so decoding() asks decodeJson()
    // itself whether a text decodes.
    return decodeJson(std::string_view(text.constData(), std::size_t(text.size()))).value_or(Json());
}

// `text` inside `depth` lists: [[[...text...]]].

// `depth` objects inside each other under the key "a", holding 1 innermost.
QByteArray nestedObjects(int depth) {
    // Depth 2 gives {"a":{"a":1}}: the openings are added one by one, the closings as one run of
    // the same length.
    QByteArray out;
    for (int k = 0; k < depth; ++k)
        out += "{\"a\":";
    return out + '1' + QByteArray(depth, '}');
}

} // namespace

// Decoding, the readers and the text form of decoded values.
class TestJson : public QObject {
    Q_OBJECT
private slots:
    // What decodes and what does not. Nesting is bounded, so nothing that reads,
    // copies or compares a decoded value can run out of stack.
    void decoding_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QString>("textForm"); // of the decoded value; checked when it decodes
        // The limit is inclusive: exactly maxJsonDepth lists decode, and one more is refused in
        // the next row.
        const QString atLimit = u"["_s.repeated(maxJsonDepth) + u"1"_s + u"]"_s.repeated(maxJsonDepth);
        QTest::newRow("lists nested as deep as allowed")
            << JsonShapes::nested(maxJsonDepth) << true << atLimit;
        QTest::newRow("lists nested one deeper")
            << JsonShapes::nested(maxJsonDepth + 1) << false << QString();
        QTest::newRow("lists nested 100,000 deep") << JsonShapes::nested(100000) << false << QString();
        // This text is invalid at any depth, but it must be refused without the opening brackets
        // alone exhausting the stack.
        QTest::newRow("lists opened 100,000 deep, never closed")
            << QByteArray(100000, '[') << false << QString();
        QTest::newRow("objects nested one deeper than allowed")
            << nestedObjects(maxJsonDepth + 1) << false << QString();
        QTest::newRow("lists nested 100,000 deep, then another key")
            << R"({"a":)" + JsonShapes::nested(100000) + R"(,"b":1})" << false << QString();
        // 200 lists inside an object are within the limit, and "b" after them must still be read
        // as a key of the outer object.
        QTest::newRow("deep value then another key")
            << R"({"a":)" + JsonShapes::nested(200, "2") + R"(,"b":3.0})" << true
            << u"{a: "_s + u"["_s.repeated(200) + u"2"_s + u"]"_s.repeated(200) + u", b: 3.0}"_s;
        QTest::newRow("a repeated key keeps its place and takes the last value")
            << QByteArray(R"({"a":1,"b":2,"a":3})") << true << u"{a: 3, b: 2}"_s;
        // Neither integer fits in 64 bits, and rounding through a double would lose digits. 1e3 is
        // written with an exponent, so it counts as a fraction and prints as 1000.0.
        QTest::newRow("integer beyond 64 bits keeps its digits")
            << QByteArray("[123456789012345678901234567890, -99999999999999999999, 1e3]") << true
            << u"[123456789012345678901234567890, -99999999999999999999, 1000.0]"_s;
        // A double ends near 1.8e308; the whole text is refused rather than yielding infinity.
        QTest::newRow("number beyond a double") << QByteArray("[1e400]") << false << QString();
        // C3 opens a two-byte UTF-8 sequence, but 28 is a plain "(" and cannot continue it.
        QTest::newRow("invalid UTF-8") << QByteArray("[\"caf\xC3\x28\"]") << false << QString();
        QTest::newRow("text after the value") << QByteArray("{} {}") << false << QString();
        QTest::newRow("empty") << QByteArray() << false << QString();
    }
    void decoding() {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        const std::optional<Json> value =
            decodeJson(std::string_view(text.constData(), std::size_t(text.size())));
        // A failed QCOMPARE leaves the slot, so the value is dereferenced below only when it
        // exists. Refused rows leave textForm empty because it is not looked at.
        QCOMPARE(value.has_value(), decodes);
        if (decodes)
            QTEST(textOf(*value), "textForm");
    }

    // Objects with many keys decode in one pass, keep the order they came in,
    // and find every key, also after a copy and a removal.
    void wideObjects() {
        // Large enough to expose a scan of earlier keys on each insertion, which would need about
        // 20 billion comparisons.
        const int count = 200000;
        const Record r(decoded(JsonShapes::wideObject(count)));
        QCOMPARE(r.json().size(), std::size_t(count));
        int expected = 0;
        // One counter gives both the expected key and its value, so entry 7 must be k7 holding 7;
        // a lost, repeated or reordered entry fails at its position.
        for (const auto& [key, value] : r.json().items()) {
            if (key != "k" + std::to_string(expected) || value.get<int>() != expected)
                QFAIL(qPrintable(u"entry %1 is %2"_s.arg(expected).arg(QString::fromStdString(key))));
            ++expected;
        }
        // Steps of 997 sample 201 keys, from k0 to k199400, spread across the object.
        for (int k = 0; k < count; k += 997)
            QCOMPARE(r.i("k" + std::to_string(k)), k);
        // The last key is k199999, so this is the first number not in use.
        QVERIFY(!r.contains("k200000"));

        Json copy = r.json();
        copy.erase("k5");
        copy["new"] = 1;
        // One key was removed and one added, so the size is back at count.
        QCOMPARE(copy.size(), std::size_t(count));
        QVERIFY(!copy.contains("k5"));
        // k6 came right after the removed entry and k199999 was the last, so positions not
        // adjusted after the removal would show here.
        QCOMPARE(copy["k6"].get<int>(), 6);
        QCOMPARE(copy["k199999"].get<int>(), 199999);
        QCOMPARE(copy.items().begin().key(), "k0");
        QCOMPARE((--copy.end()).key(), "new");
        QCOMPARE(r.i("k5"), 5); // the original is untouched
    }

    // Objects of every size around the point where lookups switch from a scan
    // to the index.
    void objectsOfEverySize() {
        for (int count = 0; count < 40; ++count) {
            Json object = Json::object();
            // Keys go in from highest to lowest, so keeping insertion order cannot be mistaken for
            // sorting: with count 3 the first key must be key2, not key0.
            for (int k = count - 1; k >= 0; --k)
                object["key" + std::to_string(k)] = k;
            for (int k = 0; k < count; ++k)
                QCOMPARE(object.at("key" + std::to_string(k)).get<int>(), k);
            // "key" is a prefix of each stored key and must not match; with count 0 this also
            // looks in an empty object.
            QVERIFY(!object.contains("key"));
            if (count > 0)
                QCOMPARE(object.begin().key(), "key" + std::to_string(count - 1));
            const Json copy = object;
            QVERIFY(copy == object);
            // Failed decoding gives null, which differs even from the empty object of the first
            // round.
            QVERIFY(decoded(QByteArray::fromStdString(object.dump())) == object);
        }
    }

    // The text form of a value built by the program itself, deeper than any answer may be.
    void textFormOfAnyDepth() {
        const int depth = 100000;
        Json value = "x";
        // Each pass wraps the value in one more list: two passes give [["x"]]. Moving it avoids
        // copying the whole nest every time, at a depth the decoder would refuse.
        for (int k = 0; k < depth; ++k) {
            Json list = Json::array();
            list.push_back(std::move(value));
            value = std::move(list);
        }
        const QString text = textOf(value);
        // Each list adds two brackets and the text adds x without quotes: 200001 characters, with
        // x at index 100000.
        QCOMPARE(text.size(), 2 * depth + 1);
        QVERIFY(text.startsWith(u"[[[") && text.endsWith(u"]]]"));
        QCOMPARE(text[depth], u'x');
    }

    void textForm_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << R"("hi")"
                              << "hi";
        QTest::newRow("integer") << "12"
                                 << "12";
        QTest::newRow("negative") << "-4"
                                  << "-4";
        // The point keeps a fraction distinct from the integer 3.
        QTest::newRow("whole fraction keeps point") << "3.0"
                                                    << "3.0";
        QTest::newRow("fraction") << "2.5"
                                  << "2.5";
        // The fewest digits that read back as the same double, not its longer exact expansion.
        QTest::newRow("shortest round trip") << "0.1"
                                             << "0.1";
        QTest::newRow("large with exponent") << "1e300"
                                             << "1.0e+300";
        QTest::newRow("small with exponent") << "1.5e-12"
                                             << "1.5e-12";
        QTest::newRow("hundred thousand") << "100000.0"
                                          << "100000.0";
        QTest::newRow("three million") << "3000000.0"
                                       << "3000000.0";
        QTest::newRow("large fraction") << "123456789.25"
                                        << "123456789.25";
        // Plain digits are used below 1e21, here 21 of them before the point; from 1e21 on, the
        // next row expects an exponent.
        QTest::newRow("just below 1e21") << "9.99e20"
                                         << "999000000000000000000.0";
        QTest::newRow("1e21 has exponent") << "1e21"
                                           << "1.0e+21";
        QTest::newRow("negative large") << "-2.5e7"
                                        << "-25000000.0";
        QTest::newRow("ten thousandth") << "0.0001"
                                        << "0.0001";
        // The lower switch: 1e-6 is still written out, while 9.5e-7 gets an exponent of at least
        // two digits.
        QTest::newRow("one millionth") << "1e-6"
                                       << "0.000001";
        QTest::newRow("below a millionth has exponent") << "9.5e-7"
                                                        << "9.5e-07";
        QTest::newRow("zero fraction") << "0.0"
                                       << "0.0";
        QTest::newRow("false") << "false"
                               << "false";
        QTest::newRow("null") << "null"
                              << "null";
        QTest::newRow("list") << R"([1, "a", null])"
                              << "[1, a, null]";
        QTest::newRow("object keeps order") << R"({"z": 1, "a": [2.0]})"
                                            << "{z: 1, a: [2.0]}";
    }
    void textForm() {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(textOf(decoded(json.toUtf8())), text);
    }

    void readers_data() {
        QTest::addColumn<QString>("value"); // JSON text of the value under key "k"; empty = absent
        QTest::addColumn<qint64>("i");
        QTest::addColumn<bool>("b");
        QTest::addColumn<QString>("s");
        QTest::addColumn<bool>("snNull");
        // Absent and null expect the same in all columns. Empty text also has "" under s, but its
        // snNull is false, which tells it apart.
        QTest::newRow("absent") << "" << qint64(0) << false << "" << true;
        QTest::newRow("null") << "null" << qint64(0) << false << "" << true;
        QTest::newRow("int 12") << "12" << qint64(12) << false << "12" << false;
        QTest::newRow("text 12") << R"("12")" << qint64(12) << false << "12" << false;
        QTest::newRow("text -4") << R"("-4")" << qint64(-4) << false << "-4" << false;
        QTest::newRow("text with spaces") << R"(" 7 ")" << qint64(7) << false << " 7 " << false;
        // A number followed by other characters expects 0, not the leading 12; surrounding spaces,
        // as in the row before, are accepted.
        QTest::newRow("text 12a") << R"("12a")" << qint64(0) << false << "12a" << false;
        // A fraction expects 0 under i even when its value is whole; 1e3 below follows the same
        // rule.
        QTest::newRow("3.0") << "3.0" << qint64(0) << false << "3.0" << false;
        QTest::newRow("2.5") << "2.5" << qint64(0) << false << "2.5" << false;
        QTest::newRow("empty text") << R"("")" << qint64(0) << false << "" << false;
        QTest::newRow("true") << "true" << qint64(0) << true << "true" << false;
        QTest::newRow("text true") << R"("true")" << qint64(0) << false << "true" << false;
        QTest::newRow("number 1") << "1" << qint64(1) << false << "1" << false;
        QTest::newRow("false") << "false" << qint64(0) << false << "false" << false;
        QTest::newRow("largest 64-bit") << "9223372036854775807" << qint64(9223372036854775807) << false
                                        << "9223372036854775807" << false;
        // Taken from numeric_limits because C++ reads the minus sign separately, and
        // 9223372036854775808 alone does not fit a signed 64-bit integer.
        QTest::newRow("smallest 64-bit") << "-9223372036854775808" << std::numeric_limits<qint64>::min()
                                         << false << "-9223372036854775808" << false;
        // Out of range expects 0 rather than a wrapped number: this one would wrap to the smallest
        // value, the largest unsigned one to -1.
        QTest::newRow("one past the largest 64-bit")
            << "9223372036854775808" << qint64(0) << false << "9223372036854775808" << false;
        QTest::newRow("largest unsigned 64-bit")
            << "18446744073709551615" << qint64(0) << false << "18446744073709551615" << false;
        QTest::newRow("beyond 64 bits") << "123456789012345678901234567890" << qint64(0) << false
                                        << "123456789012345678901234567890" << false;
        QTest::newRow("text beyond 64 bits")
            << R"("18446744073709551615")" << qint64(0) << false << "18446744073709551615" << false;
        QTest::newRow("1e3") << "1e3" << qint64(0) << false << "1000.0" << false;
        QTest::newRow("list") << "[1]" << qint64(0) << false << "[1]" << false;
    }
    void readers() {
        QFETCH(QString, value);
        // An empty column leaves the key out; the row for empty text holds two quote characters,
        // so it still becomes {"k":""}.
        const Record r(decoded(value.isEmpty() ? QByteArray("{}") : "{\"k\":" + value.toUtf8() + '}'));
        QTEST(r.i("k"), "i");
        QTEST(r.b("k"), "b");
        QTEST(r.s("k"), "s");
        QTEST(!r.sn("k").has_value(), "snNull");
    }

    void lists() {
        const Record r(Json::parse(R"({"mixed": [1, {"a": 1}, null, [2], "x"], "o": {"x": 1}, "l": [1]})"));
        // Of the five elements only the object {"a": 1} is kept; the number, null, list and text
        // are skipped without an error.
        const auto items = r.list("mixed");
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].i("a"), 1);
        QVERIFY(r.list("absent").isEmpty());
        // A missing list is empty, but a present value of another type throws. obj() instead
        // answers a wrong type with no value.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, r.list("o"));
        QVERIFY(!r.obj("l").has_value());
        QVERIFY(r.obj("o").has_value());
        QVERIFY(asList(JsonRef()).isEmpty());
        QVERIFY(asMap(JsonRef(Json::array())).isEmpty());
    }

    void handlesShareTheAnswer() {
        const Record r(Json::parse(R"({"items": [{"id": 1}], "n": 1})"));
        const auto items = r.list("items");
        // Comparing addresses proves that the row refers into the record's own tree; equal
        // contents would not.
        QCOMPARE(&items[0].json(), &r.json()["items"][0]); // no copy of the row
        const Record changed = r.with("n", 2);
        // with() gives a changed record and leaves the one it was called on at 1.
        QCOMPARE(r.i("n"), 1);
        QCOMPARE(changed.i("n"), 2);
    }
};

// The moc include must stay below the class: Q_OBJECT in a .cpp file needs its generated code
// compiled where TestJson is already defined.
ORLAVI_TEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
