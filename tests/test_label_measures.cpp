// Labels keep what they measured for each width; what they answer must stay
// what Qt's own label (or a fresh label) answers however the label is changed
// afterwards: its text, font, margins, wrapping, line limit.

#include "runner/test_registry.h"
#include "support/harness.h"
#include "ui/elided_label.h"
#include "ui/measured_label.h"
#include "ui/theme.h"

#include <QLabel>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Measures labels in pairs and compares the answers: a MeasuredLabel with a QLabel set up alike,
// and an ElidedLabel already in use with a newly made one. Each data row carries a function on a
// QLabel, so the same change or set-up reaches both sides. Two of the tests measure before the
// change as well as after, so an answer kept too long shows up as a difference. No expected size
// is written down, so the tests do not depend on the fonts of the machine.
const QString longText =
    u"Fractions sheet is due today; bring the worked answers to the lesson on Friday morning."_s;

using Change = std::function<void(QLabel*)>;

// Everything a layout asks a label, at a few widths.
QList<QSize> measures(const QLabel& label) {
    QList<QSize> out{label.sizeHint(), label.minimumSizeHint()};
    // Each height is stored together with its width, so a differing entry shows which width it
    // belongs to.
    for (int width : {60, 140, 320, 900})
        out.append({width, label.heightForWidth(width)});
    return out;
}

} // namespace

class TestLabelMeasures : public QObject {
    Q_OBJECT
private slots:
    void aMeasuredLabelAnswersAsQtsLabel_data() {
        QTest::addColumn<Change>("change");
        QTest::newRow("unchanged") << Change([](QLabel*) {});
        QTest::newRow("text") << Change([](QLabel* l) { l->setText(u"Three words only"_s); });
        QTest::newRow("font") << Change([](QLabel* l) { l->setFont(Brand::body(18, QFont::Bold)); });
        QTest::newRow("contents margins") << Change([](QLabel* l) { l->setContentsMargins(12, 4, 20, 4); });
        QTest::newRow("margin") << Change([](QLabel* l) { l->setMargin(9); });
        QTest::newRow("indent") << Change([](QLabel* l) { l->setIndent(30); });
        // Reverses the wrapping the test switches on first, so heights kept for wrapped text must
        // not be used afterwards.
        QTest::newRow("no wrapping") << Change([](QLabel* l) { l->setWordWrap(false); });
        QTest::newRow("style sheet padding")
            << Change([](QLabel* l) { l->setStyleSheet(u"padding: 6px 14px;"_s); });
    }

    void aMeasuredLabelAnswersAsQtsLabel() {
        QFETCH(Change, change);
        QLabel plain(longText);
        MeasuredLabel measured(longText);
        // The cast gives both pointers one type for the list. It also means the setters are called
        // as QLabel's own; those are not virtual, so MeasuredLabel has to notice the change in
        // some other way.
        for (QLabel* label : {&plain, static_cast<QLabel*>(&measured)}) {
            label->setFont(Brand::body(14));
            label->setWordWrap(true);
        }
        // Besides checking the starting point, this makes the label keep its answers. Without it
        // the comparison after the change would have nothing outdated to catch.
        QCOMPARE(measures(measured), measures(plain));
        change(&plain);
        change(&measured);
        QCOMPARE(measures(measured), measures(plain));
    }

    // A plain text, wrapped or not, is measured without Qt's label, shaped
    // once: the answers are Qt's own, for texts, fonts and settings of every
    // kind the pages show.
    void aPlainTextMeasuresAsQtsLabel_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QFont>("font");
        QTest::addColumn<Change>("setUp");
        // For rows that need no more than text, font and wrapping.
        const Change none = [](QLabel*) {};
        const QFont body = Brand::body(14), small = Brand::body(12, QFont::Medium),
                    title = Brand::heading(24), half = Brand::body(12.5), bold = Brand::body(16, QFont::Bold);
        QTest::newRow("sentence") << longText << body << none;
        QTest::newRow("sentence, small medium") << longText << small << none;
        QTest::newRow("sentence, heading") << longText << title << none;
        QTest::newRow("sentence, half size") << longText << half << none;
        QTest::newRow("short") << u"Due today"_s << bold << none;
        QTest::newRow("one long word")
            << u"Supercalifragilisticexpialidocious-and-then-some"_s << body << none;
        QTest::newRow("empty") << QString() << body << none;
        // Mixes a bare line feed with a carriage return and line feed, so both kinds of break must
        // count as Qt counts them.
        QTest::newRow("line breaks") << u"First line\nsecond line, a little longer\r\nthird"_s << body
                                     << none;
        // This row has tabs and runs of spaces together; the next two have them apart, so a
        // failure shows which of them is measured differently.
        QTest::newRow("tabs and spaces") << u"  Name:\tAdaeze   Okonkwo  "_s << small << none;
        QTest::newRow("spaces") << u"  Name: Adaeze   Okonkwo  "_s << small << none;
        QTest::newRow("tab") << u"Name:\tAdaeze"_s << small << none;
        // Arabic followed by a Latin word and digits, so one line holds text in both directions.
        QTest::newRow("right to left")
            << u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645 \u0641\u064A \u0627\u0644\u0645\u062F\u0631\u0633\u0629 Lagos 2025"_s
            << body << none;
        QTest::newRow("margins, indent, centred") << longText << body << Change([](QLabel* l) {
            l->setContentsMargins(6, 3, 9, 2);
            l->setMargin(4);
            l->setIndent(12);
            l->setAlignment(Qt::AlignCenter);
        });
        QTest::newRow("top aligned with an indent") << longText << half << Change([](QLabel* l) {
            l->setIndent(7);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        });
        QTest::newRow("frame") << longText << body
                               << Change([](QLabel* l) { l->setFrameStyle(QFrame::Box); });
        // The limit of 180 lies among the widths asked for, so some of them are below it and some
        // above.
        QTest::newRow("narrow maximum")
            << longText << body << Change([](QLabel* l) { l->setMaximumWidth(180); });
        QTest::newRow("minimum size")
            << u"Hi"_s << body << Change([](QLabel* l) { l->setMinimumSize(90, 40); });
        QTest::newRow("style sheet padding")
            << longText << small << Change([](QLabel* l) { l->setStyleSheet(u"padding: 5px 11px;"_s); });
    }

    void aPlainTextMeasuresAsQtsLabel() {
        QFETCH(QString, text);
        QFETCH(QFont, font);
        QFETCH(Change, setUp);
        // Every row runs both wrapped and on one line, with new labels each time so that nothing
        // is carried over.
        for (const bool wrap : {true, false}) {
            QLabel plain(text);
            MeasuredLabel measured(text);
            for (QLabel* label : {&plain, static_cast<QLabel*>(&measured)}) {
                // Without this QLabel would guess from the text whether it is rich text.
                label->setTextFormat(Qt::PlainText);
                label->setFont(font);
                label->setWordWrap(wrap);
                // Applied last, so a row can override the settings made before it.
                setUp(label);
            }
            QList<QSize> expected{plain.sizeHint(), plain.minimumSizeHint()};
            QList<QSize> actual{measured.sizeHint(), measured.minimumSizeHint()};
            // Covers the extremes as well as usual widths: 0 and 1 have no room for a letter, and
            // at 5000 the long sentence fits on one line.
            for (int width : {0, 1, 24, 60, 97, 140, 233, 320, 641, 900, 5000}) {
                expected.append({width, plain.heightForWidth(width)});
                actual.append({width, measured.heightForWidth(width)});
            }
            QVERIFY2(actual == expected, wrap ? "wrapped" : "on one line");
        }
    }

    void anElidedLabelMeasuresAsAFreshOne_data() {
        QTest::addColumn<Change>("change");
        // The cast picks ElidedLabel's own setText. The next row calls QLabel's on the same
        // object, and since that one is not virtual the two are separate ways in.
        QTest::newRow("text") << Change([](QLabel* l) { static_cast<ElidedLabel*>(l)->setText(u"Short"_s); });
        QTest::newRow("text through Qt's label") << Change([](QLabel* l) { l->setText(u"Short"_s); });
        QTest::newRow("font") << Change(
            [](QLabel* l) { static_cast<ElidedLabel*>(l)->setFont(Brand::body(17.5)); });
        QTest::newRow("whole font") << Change([](QLabel* l) { l->setFont(Brand::body(20)); });
        QTest::newRow("line limit") << Change(
            [](QLabel* l) { static_cast<ElidedLabel*>(l)->setMaxLines(2); });
        QTest::newRow("keeps its text whole")
            << Change([](QLabel* l) { static_cast<ElidedLabel*>(l)->setShrinks(false); });
        QTest::newRow("contents margins") << Change([](QLabel* l) { l->setContentsMargins(10, 2, 10, 2); });
    }

    void anElidedLabelMeasuresAsAFreshOne() {
        QFETCH(Change, change);
        const auto make = [] {
            // Both labels come from here, so they differ only in whether they were measured before
            // the change.
            auto* label = new ElidedLabel(longText, Brand::body(12.5), Qt::black);
            label->setMaxLines(0);
            return label;
        };
        std::unique_ptr<ElidedLabel> used(make());
        (void)measures(*used); // fills what it keeps
        (void)used->shownLines(200);
        change(used.get());
        // Gets the change before it is first measured, so its answers cannot come from an earlier
        // state.
        std::unique_ptr<ElidedLabel> fresh(make());
        change(fresh.get());
        QCOMPARE(measures(*used), measures(*fresh));
        // Asks at 200 again, the width used before the change, where lines kept from the old state
        // would show.
        QCOMPARE(used->shownLines(200), fresh->shownLines(200));
    }
};

ORLAVI_TEST_MAIN(TestLabelMeasures)
#include "test_label_measures.moc"
