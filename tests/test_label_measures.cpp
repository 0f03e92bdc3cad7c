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

const QString longText =
    u"Fractions sheet is due today; bring the worked answers to the lesson on Friday morning."_s;

using Change = std::function<void(QLabel*)>;

// Everything a layout asks a label, at a few widths.
QList<QSize> measures(const QLabel& label) {
    QList<QSize> out{label.sizeHint(), label.minimumSizeHint()};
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
        QTest::newRow("no wrapping") << Change([](QLabel* l) { l->setWordWrap(false); });
        QTest::newRow("style sheet padding") << Change([](QLabel* l) { l->setStyleSheet(u"padding: 6px 14px;"_s); });
    }

    void aMeasuredLabelAnswersAsQtsLabel() {
        QFETCH(Change, change);
        QLabel plain(longText);
        MeasuredLabel measured(longText);
        for (QLabel* label : {&plain, static_cast<QLabel*>(&measured)}) {
            label->setFont(Brand::body(14));
            label->setWordWrap(true);
        }
        QCOMPARE(measures(measured), measures(plain));
        change(&plain);
        change(&measured);
        QCOMPARE(measures(measured), measures(plain));
    }

    void anElidedLabelMeasuresAsAFreshOne_data() {
        QTest::addColumn<Change>("change");
        QTest::newRow("text") << Change([](QLabel* l) { static_cast<ElidedLabel*>(l)->setText(u"Short"_s); });
        QTest::newRow("text through Qt's label") << Change([](QLabel* l) { l->setText(u"Short"_s); });
        QTest::newRow("font") << Change([](QLabel* l) { static_cast<ElidedLabel*>(l)->setFont(Brand::body(17.5)); });
        QTest::newRow("whole font") << Change([](QLabel* l) { l->setFont(Brand::body(20)); });
        QTest::newRow("line limit") << Change([](QLabel* l) { static_cast<ElidedLabel*>(l)->setMaxLines(2); });
        QTest::newRow("keeps its text whole") << Change([](QLabel* l) { static_cast<ElidedLabel*>(l)->setShrinks(false); });
        QTest::newRow("contents margins") << Change([](QLabel* l) { l->setContentsMargins(10, 2, 10, 2); });
    }

    void anElidedLabelMeasuresAsAFreshOne() {
        QFETCH(Change, change);
        const auto make = [] {
            auto* label = new ElidedLabel(longText, Brand::body(12.5), Qt::black);
            label->setMaxLines(0);
            return label;
        };
        std::unique_ptr<ElidedLabel> used(make());
        (void)measures(*used); // fills what it keeps
        (void)used->shownLines(200);
        change(used.get());
        std::unique_ptr<ElidedLabel> fresh(make());
        change(fresh.get());
        QCOMPARE(measures(*used), measures(*fresh));
        QCOMPARE(used->shownLines(200), fresh->shownLines(200));
    }
};

ORLAVI_TEST_MAIN(TestLabelMeasures)
#include "test_label_measures.moc"
