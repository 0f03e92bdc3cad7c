// Clickable rows are shaded while the pointer is over them, and only then (or
// while the keyboard's focus is on them): not after a click that left the
// focus on the row and the pointer elsewhere, not after the page scrolled the
// row away from a still pointer.

#include "support/harness.h"
#include "ui/row_list.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using MakeRow = std::function<QWidget*()>;
using Shaded = std::function<bool(QWidget*)>;

// A RowKind lets one test body run on two sorts of row. The _data slots call kinds(), which fills
// the table; QFETCH takes the RowKind out again, and the body builds its row with make, moves the
// pointer, and asks shaded about the result. make hides the row's type behind QWidget and shaded
// casts it back unchecked, so shaded must get a RowWidget.
struct RowKind {
    MakeRow make;
    Shaded shaded;
};

RowKind _panelRow() {
    return {[] {
                auto* row =
                    RowWidget::inPanel(nullptr, u"Fractions"_s, u"7B · 12 of 30 handed in"_s, nullptr);
                row->setClickable(true);
                return static_cast<QWidget*>(row);
            },
            [](QWidget* row) { return static_cast<RowWidget*>(row)->isShaded(); }};
}

RowKind _rowWidget() {
    return {[] {
                Row row;
                row.icon = u"description"_s;
                row.title = u"registration.pdf"_s;
                row.subtitles = {u"certificate · 1.2 MB"_s};
                auto* widget = new RowWidget(row);
                widget->setClickable(true);
                return static_cast<QWidget*>(widget);
            },
            [](QWidget* row) { return static_cast<RowWidget*>(row)->isShaded(); }};
}

} // namespace

// The macro has to stand at global scope, after the complete type, so it cannot move into the
// unnamed namespace above. It lets a RowKind travel through the test table as a column's value.
Q_DECLARE_METATYPE(RowKind)

class TestHoverShade : public QObject {
    Q_OBJECT

    static void kinds() {
        QTest::addColumn<RowKind>("kind");
        QTest::newRow("dashboard panel's row") << _panelRow();
        QTest::newRow("row of a section") << _rowWidget();
    }

private slots:
    void aClickedRowIsNotShadedOnceThePointerLeaves_data() { kinds(); }
    void aClickedRowIsNotShadedOnceThePointerLeaves() {
        QFETCH(RowKind, kind);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QWidget* row = kind.make();
        column->addWidget(row);
        auto* elsewhere = new QLabel(u"Elsewhere"_s);
        elsewhere->setMinimumHeight(120);
        column->addWidget(elsewhere);
        window.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseMove(row, row->rect().center());
        QTRY_VERIFY(kind.shaded(row));
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        // The click may leave the keyboard's focus on the row, so only the pointer moves here.
        // Once underMouse() is false the shade is checked at once, with no further wait.
        QTest::mouseMove(elsewhere, elsewhere->rect().center());
        QTRY_VERIFY(!row->underMouse());
        QVERIFY(!kind.shaded(row));
    }

    void aRowScrolledFromUnderAStillPointerIsNotShaded_data() { kinds(); }
    void aRowScrolledFromUnderAStillPointerIsNotShaded() {
        QFETCH(RowKind, kind);
        QScrollArea area;
        area.setWidgetResizable(true);
        area.resize(500, 300);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addSpacing(100);
        QWidget* row = kind.make();
        column->addWidget(row);
        // With the 100 above, this makes the content over 1100 high in an area of 300, so the
        // scroll bar reaches at least 800 and the value 400 below is not cut short.
        column->addSpacing(1000);
        area.setWidget(content);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        QTest::mouseMove(row, row->rect().center());
        QTRY_VERIFY(kind.shaded(row));
        area.verticalScrollBar()->setValue(400); // the row now far above the pointer
        // No mouse move is sent after scrolling: the row has to lose its shade from the scroll and
        // the events already waiting.
        QCoreApplication::processEvents();
        QVERIFY(!kind.shaded(row));
    }
};

ORLAVI_TEST_MAIN(TestHoverShade)
#include "test_hover_shade.moc"
