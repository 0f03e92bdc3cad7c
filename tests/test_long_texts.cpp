// Texts of any length stay whole where they are reached: a one-line label
// shows the start of a long text, cut between two characters as the reader
// sees them, with the whole text as its tooltip; a wrapped label lays all of
// it out; a long choice keeps its whole text as its tooltip and name.

#include "runner/test_registry.h"
#include "support/harness.h"
#include "ui/elided_label.h"
#include "ui/long_text.h"
#include "ui/measured_label.h"
#include "ui/theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QChar ellipsis(0x2026);

// `count` copies of `piece`.
QString _repeated(const QString& piece, qsizetype count) {
    QString out;
    out.reserve(piece.size() * count);
    for (qsizetype n = 0; n < count; ++n)
        out += piece;
    return out;
}

// Whether `at` falls between two characters of `text` as the reader sees them.
bool _betweenCharacters(const QString& text, qsizetype at) {
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(at);
    return characters.isAtBoundary();
}

// A paragraph of prose of about `size` characters.
QString _prose(qsizetype size) {
    return _repeated(u"Fractions are parts of a whole; écoute the learner's answers. "_s, size / 62 + 1)
        .left(size);
}

} // namespace

class TestLongTexts : public QObject {
    Q_OBJECT
private slots:
    void init() { QApplication::setFont(Brand::body(14)); }

    // Texts whose characters straddle the cut: where it falls, nothing is cut
    // inside a character.
    void aLineIsCutBetweenCharacters_data() {
        QTest::addColumn<QString>("text");
        const qsizetype cap = LongText::kOneLineChars;
        QTest::newRow("plain letters") << _repeated(u"a"_s, 5000);
        // 😀 is two code units: an odd start puts a pair across the cap.
        QTest::newRow("a pair of code units across the cut") << u"x"_s + _repeated(u"😀"_s, 3000);
        QTest::newRow("accents after a letter across the cut")
            << _repeated(u"a"_s, cap - 1) + u"e\u0301\u0302\u0303"_s + _repeated(u"b"_s, 100);
        QTest::newRow("a flag across the cut") << u"x"_s + _repeated(u"🇳🇬"_s, 1500);
        QTest::newRow("a family joined by zero-width joiners")
            << _repeated(u"a"_s, cap - 3) + _repeated(u"👩\u200D👩\u200D👧"_s, 40);
    }
    void aLineIsCutBetweenCharacters() {
        QFETCH(QString, text);
        const QString line = LongText::oneLine(text);
        QVERIFY(line.size() <= LongText::kOneLineChars);
        QVERIFY(line.size() > LongText::kOneLineChars - 16);
        QVERIFY(text.startsWith(line));
        QVERIFY2(_betweenCharacters(text, line.size()), qPrintable(QString::number(line.size())));

        const QString elided = LongText::oneLine(text, Qt::ElideRight);
        QCOMPARE(elided, line + ellipsis);
        const QString fromTheEnd = LongText::oneLine(text, Qt::ElideLeft);
        QVERIFY(fromTheEnd.startsWith(ellipsis));
        QVERIFY(text.endsWith(fromTheEnd.mid(1)));
        QVERIFY(_betweenCharacters(text, text.size() - (fromTheEnd.size() - 1)));
        const QString both = LongText::oneLine(text, Qt::ElideMiddle);
        const qsizetype gap = both.indexOf(ellipsis);
        QVERIFY(text.startsWith(both.left(gap)));
        QVERIFY(text.endsWith(both.mid(gap + 1)));
        QVERIFY(_betweenCharacters(text, gap));
    }

    void aShortTextIsLeftAlone() {
        const QString text = _repeated(u"😀"_s, LongText::kOneLineChars / 2);
        QCOMPARE(LongText::oneLine(text), text);
        QCOMPARE(LongText::oneLine(text, Qt::ElideMiddle), text);
    }

    // One character of thousands of stacked accents: the cut falls between code points.
    void oneEndlessCharacter() {
        const QString text = u"a"_s + _repeated(u"\u0301"_s, 5000);
        const QString line = LongText::oneLine(text);
        QVERIFY(!line.isEmpty() && text.startsWith(line));
        QVERIFY(!line.back().isHighSurrogate());
    }

    // A one-line label shows the start of a long text, elided, with the whole
    // text as its tooltip; the text itself stays whole.
    void aLongLineShowsItsStart_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("a megabyte of prose") << _prose(1 << 20);
        QTest::newRow("a megabyte of one word") << _repeated(u"z"_s, 1 << 20);
    }
    void aLongLineShowsItsStart() {
        QFETCH(QString, text);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* elided = new ElidedLabel(text, Brand::body(12.5), Brand::text);
        auto* measured = new MeasuredLabel(text);
        measured->setTextFormat(Qt::PlainText);
        column->addWidget(elided);
        column->addWidget(measured);
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(elided->text(), text);
        const QString shown = elided->shownText();
        QVERIFY2(shown.endsWith(ellipsis), qPrintable(shown.right(20)));
        QVERIFY(shown.size() > 1);
        QVERIFY(text.startsWith(shown.chopped(1)));
        QCOMPARE(elided->toolTip(), text);

        // Qt's label laid out one line of it: as tall as one line, whatever the length.
        QCOMPARE(measured->text(), text);
        QVERIFY(measured->sizeHint().height() <= measured->fontMetrics().lineSpacing() * 2);
        measured->grab();
        QCOMPARE(measured->toolTip(), text);
    }

    // A wrapped label lays a long text out whole once it has its width on screen:
    // its height is what Qt's own label gives for the whole text.
    void aLongBodyWrapsWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selectable");
        QTest::newRow("prose") << _prose(30'000) << false;
        QTest::newRow("prose, selectable") << _prose(30'000) << true;
        QTest::newRow("paragraphs") << _repeated(_prose(600) + u"\n\n"_s, 50) << false;
        QTest::newRow("one long word") << _repeated(u"x"_s, 20'000) << false;
    }
    void aLongBodyWrapsWhole() {
        QFETCH(QString, text);
        QFETCH(bool, selectable);
        // In a page that scrolls, as every page's body does.
        QScrollArea window;
        window.setWidgetResizable(true);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* body = new MeasuredLabel(text);
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        if (selectable)
            body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(body);
        column->addStretch(1);
        window.setWidget(content);
        window.resize(520, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QLabel reference(text);
        reference.setTextFormat(Qt::PlainText);
        reference.setWordWrap(true);
        QTRY_COMPARE(body->height(), reference.heightForWidth(body->width()));
        QCOMPARE(body->text(), text);

        // At another width it is measured again.
        window.resize(360, 300);
        QTRY_COMPARE(body->height(), reference.heightForWidth(body->width()));
        QVERIFY(!body->grab().isNull());
        if (selectable) {
            // Still selectable, and what is selected is the text's own.
            body->setSelection(5, 40);
            QCOMPARE(body->selectedText(), text.mid(5, 40));
            QVERIFY(!body->grab().isNull());
            // Dragged over with the mouse, the first line is selected from its start.
            const int y = body->fontMetrics().height() / 2;
            QTest::mousePress(body, Qt::LeftButton, {}, QPoint(1, y));
            QMouseEvent move(QEvent::MouseMove, QPointF(body->width() - 2, y),
                             body->mapToGlobal(QPointF(body->width() - 2, y)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(body, &move);
            QTest::mouseRelease(body, Qt::LeftButton, {}, QPoint(body->width() - 2, y));
            QVERIFY2(body->selectedText().size() > 20, qPrintable(body->selectedText()));
            QVERIFY(text.startsWith(body->selectedText()));
        }
    }

    // A long choice (a reason, an answer's option) shows its start, and keeps the
    // whole text as its tooltip and accessible name.
    void aLongChoice() {
        const QString text = _prose(200'000);
        QRadioButton radio;
        LongText::setButtonText(&radio, text);
        QVERIFY(radio.text().endsWith(ellipsis));
        QVERIFY(text.startsWith(radio.text().chopped(1)));
        QCOMPARE(radio.toolTip(), text);
        QCOMPARE(radio.accessibleName(), text);

        QRadioButton shortOne;
        LongText::setButtonText(&shortOne, u"Ill or injured"_s);
        QCOMPARE(shortOne.text(), u"Ill or injured"_s);
        QVERIFY(shortOne.toolTip().isEmpty());
    }
};

ORLAVI_TEST_MAIN(TestLongTexts)
#include "test_long_texts.moc"
