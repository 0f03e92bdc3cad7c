#include "api/json.h"

#include <QTest>

// The readers and the text form of decoded values.
class TestJson : public QObject {
    Q_OBJECT
private slots:
    void textForm_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << R"("hi")" << "hi";
        QTest::newRow("integer") << "12" << "12";
        QTest::newRow("negative") << "-4" << "-4";
        QTest::newRow("whole fraction keeps point") << "3.0" << "3.0";
        QTest::newRow("fraction") << "2.5" << "2.5";
        QTest::newRow("shortest round trip") << "0.1" << "0.1";
        QTest::newRow("large with exponent") << "1e300" << "1.0e+300";
        QTest::newRow("small with exponent") << "1.5e-12" << "1.5e-12";
        QTest::newRow("hundred thousand") << "100000.0" << "100000.0";
        QTest::newRow("three million") << "3000000.0" << "3000000.0";
        QTest::newRow("large fraction") << "123456789.25" << "123456789.25";
        QTest::newRow("just below 1e21") << "9.99e20" << "999000000000000000000.0";
        QTest::newRow("1e21 has exponent") << "1e21" << "1.0e+21";
        QTest::newRow("negative large") << "-2.5e7" << "-25000000.0";
        QTest::newRow("ten thousandth") << "0.0001" << "0.0001";
        QTest::newRow("one millionth") << "1e-6" << "0.000001";
        QTest::newRow("below a millionth has exponent") << "9.5e-7" << "9.5e-07";
        QTest::newRow("zero fraction") << "0.0" << "0.0";
        QTest::newRow("false") << "false" << "false";
        QTest::newRow("null") << "null" << "null";
        QTest::newRow("list") << R"([1, "a", null])" << "[1, a, null]";
        QTest::newRow("object keeps order") << R"({"z": 1, "a": [2.0]})" << "{z: 1, a: [2.0]}";
    }
    void textForm() {
        QFETCH(QString, json);
        QFETCH(QString, text);
        QCOMPARE(textOf(Json::parse(json.toStdString())), text);
    }

    void readers_data() {
        QTest::addColumn<QString>("value"); // JSON text of the value under key "k"; empty = absent
        QTest::addColumn<qint64>("i");
        QTest::addColumn<bool>("b");
        QTest::addColumn<QString>("s");
        QTest::addColumn<bool>("snNull");
        QTest::newRow("absent") << "" << qint64(0) << false << "" << true;
        QTest::newRow("null") << "null" << qint64(0) << false << "" << true;
        QTest::newRow("int 12") << "12" << qint64(12) << false << "12" << false;
        QTest::newRow("text 12") << R"("12")" << qint64(12) << false << "12" << false;
        QTest::newRow("text -4") << R"("-4")" << qint64(-4) << false << "-4" << false;
        QTest::newRow("text with spaces") << R"(" 7 ")" << qint64(7) << false << " 7 " << false;
        QTest::newRow("text 12a") << R"("12a")" << qint64(0) << false << "12a" << false;
        QTest::newRow("3.0") << "3.0" << qint64(0) << false << "3.0" << false;
        QTest::newRow("2.5") << "2.5" << qint64(0) << false << "2.5" << false;
        QTest::newRow("empty text") << R"("")" << qint64(0) << false << "" << false;
        QTest::newRow("true") << "true" << qint64(0) << true << "true" << false;
        QTest::newRow("text true") << R"("true")" << qint64(0) << false << "true" << false;
        QTest::newRow("number 1") << "1" << qint64(1) << false << "1" << false;
        QTest::newRow("false") << "false" << qint64(0) << false << "false" << false;
    }
    void readers() {
        QFETCH(QString, value);
        Json object = Json::object();
        if (!value.isEmpty())
            object["k"] = Json::parse(value.toStdString());
        const Record r(object);
        QTEST(r.i("k"), "i");
        QTEST(r.b("k"), "b");
        QTEST(r.s("k"), "s");
        QTEST(!r.sn("k").has_value(), "snNull");
    }

    void lists() {
        const Record r(Json::parse(R"({"mixed": [1, {"a": 1}, null, [2], "x"], "o": {"x": 1}, "l": [1]})"));
        const auto items = r.list("mixed");
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].i("a"), 1);
        QVERIFY(r.list("absent").isEmpty());
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, r.list("o"));
        QVERIFY(!r.obj("l").has_value());
        QVERIFY(r.obj("o").has_value());
        QVERIFY(asList(JsonRef()).isEmpty());
        QVERIFY(asMap(JsonRef(Json::array())).isEmpty());
    }

    void handlesShareTheAnswer() {
        const Record r(Json::parse(R"({"items": [{"id": 1}], "n": 1})"));
        const auto items = r.list("items");
        QCOMPARE(&items[0].json(), &r.json()["items"][0]); // no copy of the row
        const Record changed = r.with("n", 2);
        QCOMPARE(r.i("n"), 1);
        QCOMPARE(changed.i("n"), 2);
    }
};

QTEST_GUILESS_MAIN(TestJson)
#include "test_json.moc"
