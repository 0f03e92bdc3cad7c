// The dashboard kit's layout: body, header, figure grid and cards, split
// columns, panels, meters and period chips; and pictures of the gallery.

#include "dash/dash.h"
#include "dash/labels.h"
#include "dash_gallery.h"
#include "records/shapes.h"
#include "support/harness.h"
#include "support/visible_text.h"
#include "ui/elided_label.h"
#include "ui/theme.h"

#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A plain block of a fixed height, standing in for a card or a panel.
QWidget* _block(int height) {
    // The fixed height with a Preferred width lets a container stretch the block sideways but not
    // vertically, so the tests can state its exact height in any layout.
    auto* w = new QWidget;
    w->setFixedHeight(height);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return w;
}

// Lays `widget` out at `width` (its own height for that width) and shows it.
void _layOut(QWidget& widget, int width) {
    // heightForWidth gives -1 for a widget with no height-for-width layout; the floor of 1 keeps
    // the resize valid then.
    widget.resize(width, std::max(1, widget.heightForWidth(width)));
    widget.show();
    // A failed QVERIFY returns from this helper only. The calling test still runs on to its own
    // comparisons.
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Runs the layout and resize events still queued after the window shows, so geometry read by
    // the caller is settled.
    QCoreApplication::processEvents();
}

// Sends the event straight to `w`, with no hit-testing, so `at` may lie outside the widget. On
// release the held buttons are already empty, as Qt reports them in a real click: the left button
// is the cause of the event but no longer down.
void _press(QWidget* w, QEvent::Type type, QPoint at) {
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Takes the counter as a pointer parameter, which is copied into the coroutine's frame. A
// capturing lambda that was itself a coroutine would instead depend on the lambda object outliving
// the task.
QCoro::Task<> _count(int* calls) {
    ++*calls;
    co_return;
}

// The caller owns the card. An empty `onTap` gives a card that cannot be tapped, and the nullopt
// leaves out the change figure.
KpiCard* _card(const QString& value, std::function<void()> onTap = {}) {
    return new KpiCard(u"school"_s, Tone::blue, value, u"Students"_s, {u"+25 new in this period"_s},
                       std::nullopt, std::move(onTap));
}

} // namespace

// Qt Test runs the private slots in the order declared, and calls a slot ending in _data first to
// fill the table for the slot it is named after. Each test builds its own widgets, so none relies
// on what an earlier one left behind.
class TestDashLayout : public QObject {
    Q_OBJECT
private slots:
    void kpiColumns_data();
    void kpiColumns();
    void kpiGridPlacesCards();
    void kpiGridRowsShareHeight();
    void kpiCardShowsItsParts();
    void kpiCardValueEndsInEllipsis();
    void kpiCardFigureShrinksToFit();
    void kpiCardWithoutTapDoesNotReact();
    void kpiCardWithTapRunsIt();
    void changeChipColours_data();
    void changeChipColours();
    void changeChipShrinksToFit();
    void colsBreakAt1000_data();
    void colsBreakAt1000();
    void dashBodyColumn();
    void dashBodyBuiltHiddenFitsWhereItIsShown();
    void dashHeaderWrapsActions();
    void panelBodyMargins_data();
    void panelBodyMargins();
    void meterFill_data();
    void meterFill();
    void rangeChips();
    void rangeChipFillMoves();
    void emptyNote();
    void galleryPictures();
};

// The widths follow from a 16 px gap: n columns share the width less n - 1 gaps. For 1200 and five
// columns that is (1200 - 64) / 5 = 227.2.
void TestDashLayout::kpiColumns_data() {
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("maxColumns");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("cardWidth");
    QTest::newRow("1200, max 5") << 1200.0 << 5 << 5 << 227.2;
    QTest::newRow("229") << 229.0 << 5 << 1 << 229.0;
    // Five columns would leave (1000 - 64) / 5 = 187.2 each, which is too narrow, so four take
    // (1000 - 48) / 4 = 238.
    QTest::newRow("1000, max 5") << 1000.0 << 5 << 4 << 238.0;
    QTest::newRow("400") << 400.0 << 5 << 1 << 400.0;
    // Two columns get (460 - 16) / 2 = 222 each. At 400, in the row above, they would get only
    // 192, and one column is expected.
    QTest::newRow("460 fits two") << 460.0 << 5 << 2 << 222.0;
    // Here the maximum decides: five would have 307.2 each, but the cap of four gives (1600 - 48)
    // / 4 = 388.
    QTest::newRow("1600, max 4") << 1600.0 << 4 << 4 << 388.0;
    QTest::newRow("tiny") << 50.0 << 5 << 1 << 50.0;
    // The count stays at one or more even for a maximum of zero, so the width is never divided by
    // zero columns.
    QTest::newRow("max 0 still one") << 800.0 << 0 << 1 << 800.0;
}

void TestDashLayout::kpiColumns() {
    QFETCH(double, width);
    QFETCH(int, maxColumns);
    QFETCH(int, columns);
    QFETCH(double, cardWidth);
    const auto grid = DashGeometry::kpiColumns(width, maxColumns);
    QCOMPARE(grid.columns, columns);
    // QCOMPARE compares doubles with a small relative tolerance, so 227.2 need not match to the
    // last bit.
    QCOMPARE(grid.cardWidth, cardWidth);
}

void TestDashLayout::kpiGridPlacesCards() {
    QList<QWidget*> cards;
    for (int i = 0; i < 7; ++i)
        cards << _block(100);
    KpiGrid grid(cards, 5);
    _layOut(grid, 1200);
    QCOMPARE(grid.columns(), 5);
    // 227.2 wide each: whole-pixel edges rounded from the exact ones.
    const QList<int> lefts{0, 243, 486, 730, 973};
    // Each width is the difference of two rounded edges, not a rounded 227.2. The third card runs
    // from 486.4 to 713.6, so from 486 to 714, which makes it 228 wide.
    const QList<int> widths{227, 227, 228, 227, 227};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(cards[i]->x(), lefts[i]);
        QCOMPARE(cards[i]->width(), widths[i]);
        QCOMPARE(cards[i]->y(), 0);
    }
    // QRect::right() is the last pixel inside the rectangle, so one is added to get the edge. The
    // same holds for bottom() throughout these tests.
    QCOMPARE(cards[4]->geometry().right() + 1, 1200);
    // The short last row: same widths, from the left.
    QCOMPARE(cards[5]->geometry(), QRect(0, 116, 227, 100));
    QCOMPARE(cards[6]->geometry(), QRect(243, 116, 227, 100));
    // Two rows of 100 with a 16 px gap between them.
    QCOMPARE(grid.height(), 216);

    // The same grid is laid out again, so this also checks that it places its cards anew when the
    // width changes. With four columns the fifth card moves to the start of the second row.
    _layOut(grid, 1000);
    QCOMPARE(grid.columns(), 4);
    QCOMPARE(cards[1]->geometry(), QRect(254, 0, 238, 100));
    QCOMPARE(cards[4]->geometry(), QRect(0, 116, 238, 100));
}

void TestDashLayout::kpiGridRowsShareHeight() {
    QWidget* short1 = _block(80);
    QWidget* tall = _block(130);
    auto* loose = new QWidget; // takes what the row gives it
    // All three fit in one row at 1200, and the tallest, 130, sets the height of that row.
    KpiGrid grid({short1, tall, loose}, 5);
    _layOut(grid, 1200);
    QCOMPARE(short1->height(), 80); // a fixed height stays fixed
    QCOMPARE(loose->height(), 130);
    QCOMPARE(grid.height(), 130);
}

void TestDashLayout::kpiCardShowsItsParts() {
    KpiCard card(u"school"_s, Tone::blue, u"1,250"_s, u"Teachers"_s,
                 {u"Server time"_s, u"vs the period before"_s}, FigureChange{u"up"_s, u"+4%"_s});
    _layOut(card, 240);
    QCOMPARE(visibleTexts(&card),
             (QStringList{u"+4%"_s, u"1,250"_s, u"Teachers"_s, u"Server time"_s, u"vs the period before"_s}));
    auto* box = card.findChild<ToneIconBox*>();
    QVERIFY(box);
    QCOMPARE(box->geometry(), QRect(20, 18, 40, 40));
    QCOMPARE(box->tone(), Tone::blue);
    // The figure starts 16 px below the icon box: 18 for the top margin, 40 for the box and 16 for
    // the gap make 74.
    QCOMPARE(card.valueLabel()->y(), 18 + 40 + 16);
    QCOMPARE(card.valueLabel()->x(), 20);
    // The figure's line has the full card width less 20 px on either side, so 200 of 240.
    QCOMPARE(card.valueLabel()->width(), 240 - 40);
    auto* chip = card.findChild<ChangeChip*>();
    QCOMPARE(chip->geometry().right() + 1, 240 - 20);
    QCOMPARE(chip->colour(), Tone::green.fg);
    auto* label = card.findChild<QLabel*>(u"kpi-label"_s);
    QCOMPARE(label->y(), card.valueLabel()->geometry().bottom() + 1 + 4);
    // findChildren returns labels in child order, so this takes the last one as the lowest line of
    // the card. The card's height must end 18 px below it.
    QCOMPARE(card.height(), card.findChildren<QLabel*>().last()->geometry().bottom() + 1 + 18);
}

void TestDashLayout::kpiCardValueEndsInEllipsis() {
    KpiCard card(u"insights"_s, Tone::ink, u"A figure far too long to fit on one line"_s, u"Label"_s);
    _layOut(card, 230);
    const QString shown = card.valueLabel()->shownText();
    QVERIFY2(shown.endsWith(u"…"_s), qPrintable(shown));
    // The tooltip carries the whole text only when the line was cut; the next test expects it
    // empty for a figure that fits.
    QCOMPARE(card.valueLabel()->toolTip(), u"A figure far too long to fit on one line"_s);
    QVERIFY(card.valueLabel()->fontMetrics().horizontalAdvance(shown) <= card.valueLabel()->width());
    // Cut only once drawn as small as a figure goes, on a line as high as a full-size figure's.
    QCOMPARE(card.valueLabel()->exactFont().exactPixelSize(), 18.0);
    QCOMPARE(card.valueLabel()->height(), QFontMetrics(Brand::body(26, QFont::ExtraBold)).height());
}

// A figure a little too long for its card is drawn smaller, whole, rather than cut.
void TestDashLayout::kpiCardFigureShrinksToFit() {
    KpiCard card(u"calendar_month"_s, Tone::blue, u"Sun 30 Nov 2025"_s, u"Joined"_s);
    _layOut(card, 230);
    ElidedLabel* value = card.valueLabel();
    QCOMPARE(value->shownText(), u"Sun 30 Nov 2025"_s);
    // The size that fits depends on the font's metrics, so only its range is held: below the full
    // 26 px and no smaller than 18.
    QVERIFY(value->exactFont().exactPixelSize() < 26);
    QVERIFY(value->exactFont().exactPixelSize() >= 18);
    QVERIFY(value->toolTip().isEmpty());
    // With room to spare it is drawn at its full size.
    _layOut(card, 400);
    // The size is worked out afresh for each width. A label that could only shrink would stay
    // small here after the 230 px layout.
    QCOMPARE(value->exactFont().exactPixelSize(), 26.0);
    QCOMPARE(value->shownText(), u"Sun 30 Nov 2025"_s);
}

void TestDashLayout::kpiCardWithoutTapDoesNotReact() {
    std::unique_ptr<KpiCard> card(_card(u"3"_s));
    _layOut(*card, 240);
    QVERIFY(!card->isTappable());
    // Without a callback the card also stays out of the Tab order.
    QCOMPARE(card->focusPolicy(), Qt::NoFocus);
    _press(card.get(), QEvent::MouseButtonPress, QPoint(50, 50));
    QVERIFY(!card->isPressed());
    // An invalid colour means no wash is drawn over the card.
    QVERIFY(!card->wash().isValid());
    _press(card.get(), QEvent::MouseButtonRelease, QPoint(50, 50));
    QVERIFY(!card->wash().isValid());
}

void TestDashLayout::kpiCardWithTapRunsIt() {
    int taps = 0;
    // The callback holds `taps` by reference, so `taps` is declared before the card and outlives
    // it.
    std::unique_ptr<KpiCard> card(_card(u"3"_s, [&taps] { ++taps; }));
    _layOut(*card, 240);
    _press(card.get(), QEvent::MouseButtonPress, QPoint(50, 50));
    QVERIFY(card->isPressed());
    QVERIFY(card->wash().isValid());
    _press(card.get(), QEvent::MouseButtonRelease, QPoint(50, 50));
    // The tap runs on release. The event is sent synchronously, so the count can be read at once,
    // without waiting.
    QCOMPARE(taps, 1);
    QVERIFY(!card->isPressed());

    // Let go outside the card: no tap.
    _press(card.get(), QEvent::MouseButtonPress, QPoint(50, 50));
    // The card is 240 px wide, so x = 500 lies outside it.
    _press(card.get(), QEvent::MouseButtonRelease, QPoint(500, 50));
    QCOMPARE(taps, 1);

    // Return and Space each count as one tap, which brings the one mouse tap to three.
    QTest::keyClick(card.get(), Qt::Key_Return);
    QTest::keyClick(card.get(), Qt::Key_Space);
    QCOMPARE(taps, 3);
}

void TestDashLayout::changeChipColours_data() {
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("arrow");
    QTest::newRow("up") << u"up"_s << QColor(0x12, 0x62, 0x45) << u"north_east"_s;
    QTest::newRow("down") << u"down"_s << QColor(0xB4, 0x23, 0x18) << u"south_east"_s;
    QTest::newRow("flat") << u"flat"_s << QColor(0x5A, 0x60, 0x75) << QString();
    // The direction is matched with its case: "Up" gets the same colour as "flat" and no arrow.
    QTest::newRow("Up is not up") << u"Up"_s << QColor(0x5A, 0x60, 0x75) << QString();
}

void TestDashLayout::changeChipColours() {
    QFETCH(QString, dir);
    QFETCH(QColor, colour);
    QFETCH(QString, arrow);
    ChangeChip chip(dir, u"+3%"_s);
    QCOMPARE(chip.colour(), colour);
    QCOMPARE(chip.arrow(), arrow);
    const int textWidth = ExactText(Brand::body(12.5, QFont::Bold)).width(u"+3%"_s); // drawn at 12.5 px
    // The arrow adds 16 px to the text's own width. Without one the chip asks for the text's width
    // alone.
    QCOMPARE(chip.sizeHint().width(), arrow.isEmpty() ? textWidth : textWidth + 16);
}

void TestDashLayout::changeChipShrinksToFit() {
    // In a narrow card the chip gives way instead of pushing the icon box out.
    KpiCard card(u"school"_s, Tone::blue, u"12"_s, u"Students"_s, {},
                 FigureChange{u"up"_s, u"+12.5% on the month before last"_s});
    _layOut(card, 200);
    auto* chip = card.findChild<ChangeChip*>();
    auto* box = card.findChild<ToneIconBox*>();
    // This makes sure the text really is too long for the card; otherwise the two position checks
    // below would prove nothing about shrinking.
    QVERIFY(chip->width() < chip->sizeHint().width());
    QVERIFY(chip->x() >= box->geometry().right());
    QCOMPARE(chip->geometry().right() + 1, 200 - 20);
}

void TestDashLayout::colsBreakAt1000_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sideBySide");
    QTest::newRow("999 stacks") << 999 << false;
    QTest::newRow("1000 side by side") << 1000 << true;
}

void TestDashLayout::colsBreakAt1000() {
    QFETCH(int, width);
    QFETCH(bool, sideBySide);
    QWidget* first = _block(200);
    QWidget* second = _block(120);
    Cols cols({first, second}, {3, 2});
    _layOut(cols, width);
    QCOMPARE(cols.sideBySide(), sideBySide);
    if (sideBySide) {
        // (1000 - 16) shared 3 : 2 is 590.4 and 393.6.
        QCOMPARE(first->geometry(), QRect(0, 0, 590, 200));
        // The edges are rounded, not the widths: the second column starts at 590.4 + 16 = 606.4,
        // so 606, and ends at 1000, which leaves 394. It keeps its own height of 120, and the
        // taller column sets the row's.
        QCOMPARE(second->geometry(), QRect(606, 0, 394, 120));
        QCOMPARE(cols.height(), 200);
    } else {
        QCOMPARE(first->geometry(), QRect(0, 0, width, 200));
        QCOMPARE(second->geometry(), QRect(0, 216, width, 120));
        // Stacked, the blocks take the full width whatever their weights, and the height is 200 +
        // 16 + 120.
        QCOMPARE(cols.height(), 336);
    }
    QCOMPARE(DashGeometry::colsWidths(1000, 2, {3, 2}), (QList<double>{590.4, 393.6}));
    // With no weights given the columns share equally: (1000 - 16) / 2.
    QCOMPARE(DashGeometry::colsWidths(1000, 2, {}), (QList<double>{492, 492}));
}

void TestDashLayout::dashBodyColumn() {
    QWidget* a = _block(50);
    QWidget* b = _block(70);
    DashBody body({a, b});
    body.resize(1700, 600);
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    // The content is the window less the scroll bar's room, kept beside it
    // (1690 here); less margins of 32 leaves 1626: the column is capped at 1440
    // and centred.
    QTRY_COMPARE(a->width(), 1440);
    // Half of what the cap leaves over goes on each side. With a content width of 1690 that is 32
    // + (1690 - 64 - 1440) / 2 = 125.
    const int left = 32 + (body.content()->width() - 64 - 1440) / 2;
    QVERIFY(body.content()->width() < 1700);
    QCOMPARE(a->geometry(), QRect(left, 28, 1440, 50));
    QCOMPARE(b->geometry(), QRect(left, 28 + 50 + 18, 1440, 70));
    // The column needs 28 + 50 + 18 + 70 + 48 = 214 px, less than the window, so the content is
    // stretched to the window's 600.
    QCOMPARE(body.content()->height(), std::max(600, 28 + 50 + 18 + 70 + 48));
    // The page's own background under the column's margins.
    QCOMPARE(body.grab().toImage().pixelColor(8, body.height() - 8), Brand::background);

    body.resize(1000, 600);
    // Below the cap the column fills the content between its two 32 px margins, with nothing left
    // to centre.
    QTRY_COMPARE(a->geometry(), QRect(32, 28, body.content()->width() - 64, 50));
    QVERIFY(!body.canRefresh());

    int refreshes = 0;
    DashBody refreshing({_block(10)}, [&refreshes] { return _count(&refreshes); });
    QVERIFY(refreshing.canRefresh());
    refreshing.refresh();
    // The refresh may run its coroutine later from the event loop, so the count is waited for, not
    // read at once.
    QTRY_COMPARE(refreshes, 1);
}

// A page is built out of sight and moved into a parent with a style sheet of
// its own before it shows: once shown it still fills the width it is given,
// and its wrapped text takes the height it needs there.
void TestDashLayout::dashBodyBuiltHiddenFitsWhereItIsShown() {
    auto* text =
        new QLabel(QString(u"Every lesson this week starts ten minutes later than usual. "_s).repeated(6));
    text->setWordWrap(true);
    auto* body = new DashBody({text});
    QWidget window;
    window.setObjectName(u"holder"_s);
    // The #holder selector keeps the white background to the window itself, so the page inside
    // gets a styled parent without being restyled.
    window.setStyleSheet(u"#holder { background: white; }"_s);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout also makes `window` the parent of `body`, and so its owner. The page is deleted
    // with the window at the end of the test.
    column->addWidget(body); // moved while hidden
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(body->content()->width(), body->viewport()->width());
    QCOMPARE(text->width(), body->content()->width() - 64);
    QCOMPARE(text->height(), text->heightForWidth(text->width()));
    // Guards the comparison above: it shows the text did wrap onto more than three lines, so a
    // height for a single line would not pass.
    QVERIFY(text->height() > 3 * text->fontMetrics().height());
}

void TestDashLayout::dashHeaderWrapsActions() {
    auto* action = _block(36);
    action->setFixedWidth(300);
    DashHeader header(u"Good morning, Ada"_s, u"Here's what's happening on ORLAVI today."_s, {action});
    QCOMPARE(visibleTexts(&header),
             (QStringList{u"Good morning, Ada"_s, u"Here's what's happening on ORLAVI today."_s}));
    const int titlesWidth = header.titleBlock()->sizeHint().width();

    // The narrowest width at which titles and actions still share a line: the titles' own width, a
    // 16 px gap and the 300 px action. One pixel less, tried further down, moves the actions
    // below.
    _layOut(header, titlesWidth + 16 + 300);
    QWidget* titles = header.titleBlock();
    QWidget* actions = header.actionsBlock();
    QCOMPARE(actions->geometry().right() + 1, header.width());
    QCOMPARE(titles->x(), 0);
    // The actions are centred on the titles' height. Both halves are whole-number divisions, so
    // the comparison is made in whole pixels.
    QCOMPARE(actions->y() + actions->height() / 2, titles->y() + titles->height() / 2);
    QCOMPARE(header.height(), std::max(titles->height(), actions->height()) + 22);

    _layOut(header, titlesWidth + 16 + 299);
    QCOMPARE(titles->pos(), QPoint(0, 0));
    QCOMPARE(actions->pos(), QPoint(0, titles->height() + 12));
    QCOMPARE(header.height(), titles->height() + 12 + actions->height() + 22);

    auto* title = header.findChild<QLabel*>(u"dash-title"_s);
    auto* subtitle = header.findChild<QLabel*>(u"dash-subtitle"_s);
    QCOMPARE(subtitle->y(), title->geometry().bottom() + 1 + 4);
    QCOMPARE(title->font().pixelSize(), 28);
    // QFont keeps letter spacing in steps of 1/64 px, so -0.6 comes back as about -0.594 and is
    // compared with a tolerance.
    QVERIFY(qAbs(title->font().letterSpacing() + 0.6) < 0.02);
}

void TestDashLayout::panelBodyMargins_data() {
    QTest::addColumn<bool>("padded");
    QTest::addColumn<QMargins>("margins"); // left, gap under the header, right, bottom
    QTest::newRow("padded") << true << QMargins(22, 16, 22, 20);
    QTest::newRow("unpadded") << false << QMargins(0, 10, 0, 0);
}

void TestDashLayout::panelBodyMargins() {
    QFETCH(bool, padded);
    QFETCH(QMargins, margins);
    QWidget* child = _block(100);
    Panel panel(u"Work handed in"_s, u"The last 14 days."_s, child, nullptr, padded);
    _layOut(panel, 500);
    auto* title = panel.findChild<QLabel*>(u"panel-title"_s);
    auto* subtitle = panel.findChild<QLabel*>(u"panel-subtitle"_s);
    // The title's text itself is in capitals. A font set to draw capitals would leave text() as it
    // was given.
    QCOMPARE(title->text(), u"WORK HANDED IN"_s);
    QCOMPARE(title->pos(), QPoint(22, 20));
    QCOMPARE(subtitle->y(), title->geometry().bottom() + 1 + 4);
    QCOMPARE(child->x(), margins.left());
    // Padded, the child is 500 - 44 = 456 wide; unpadded it reaches both edges of the panel. The
    // header keeps its 22 px inset either way.
    QCOMPARE(child->width(), 500 - margins.left() - margins.right());
    QCOMPARE(child->y(), subtitle->geometry().bottom() + 1 + margins.top());
    QCOMPARE(panel.height(), child->geometry().bottom() + 1 + margins.bottom());
}

// The fraction is held between 0 and 1, and a total of zero or less gives 0 instead of a division.
// The text still shows the real value: 12 of 10 fills the bar but reads "12".
void TestDashLayout::meterFill_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<QString>("text");
    QTest::newRow("5 of 0") << qint64(5) << qint64(0) << 0.0 << u"5"_s;
    QTest::newRow("12 of 10") << qint64(12) << qint64(10) << 1.0 << u"12"_s;
    QTest::newRow("5 of 10") << qint64(5) << qint64(10) << 0.5 << u"5"_s;
    QTest::newRow("below zero") << qint64(-3) << qint64(10) << 0.0 << u"-3"_s;
    QTest::newRow("negative total") << qint64(3) << qint64(-10) << 0.0 << u"3"_s;
    QTest::newRow("compact text") << qint64(125000) << qint64(250000) << 0.5 << u"125K"_s;
}

void TestDashLayout::meterFill() {
    QFETCH(qint64, value);
    QFETCH(qint64, total);
    QFETCH(double, fraction);
    QFETCH(QString, text);
    QCOMPARE(DashGeometry::meterFraction(value, total), fraction);
    MeterRow row(u"Classes"_s, value, total, std::nullopt, Qt::blue);
    _layOut(row, 400);
    QCOMPARE(row.valueText(), text);
    // The bar spans the row's whole 400 px, so half full is 200.
    QCOMPARE(row.bar()->filledWidth(), fraction * 400);
    QCOMPARE(row.bar()->height(), 7);
    // The bar is 7 px high with 8 px left under it, down to the bottom of the row.
    QCOMPARE(row.bar()->y() + 7 + 8, row.height());
    QCOMPARE(visibleTexts(&row), (QStringList{u"Classes"_s, text}));
}

void TestDashLayout::rangeChips() {
    QStringList chosen;
    RangeChips chips({u"today"_s, u"7d"_s, u"30d"_s}, u"7d"_s,
                     [&chosen](const QString& key) { chosen << key; });
    _layOut(chips, 600);
    // The captions are made from the keys, which the callback later receives unchanged: "7d" is
    // shown as "7D" but reported as "7d".
    QCOMPARE(visibleTexts(&chips), (QStringList{u"Today"_s, u"7D"_s, u"30D"_s}));
    const auto list = chips.chips();
    QCOMPARE(list[1]->x(), list[0]->geometry().right() + 1 + 6);
    QCOMPARE(list[0]->height(), list[0]->fontMetrics().height() + 18);
    QCOMPARE(list[0]->width(), list[0]->fontMetrics().horizontalAdvance(u"Today"_s) + 28);

    QTest::mouseClick(list[2], Qt::LeftButton);
    QTest::mouseClick(list[1], Qt::LeftButton); // the chosen one reports too
    QCOMPARE(chosen, (QStringList{u"30d"_s, u"7d"_s}));
    // The chips keep no choice of their own.
    QVERIFY(list[1]->isChosen());
    // A click only reports its key. The mark moves when setSelected is called, so whoever handles
    // the callback has to do that.
    QVERIFY(!list[2]->isChosen());

    // Short of width they wrap.
    _layOut(chips, list[0]->width() + 6 + list[1]->width() + 3);
    // The width holds the first two chips and 3 px more, less than the 6 px gap, so the third
    // starts a new line.
    QCOMPARE(list[2]->pos(), QPoint(0, list[0]->height() + 6));
}

void TestDashLayout::rangeChipFillMoves() {
    RangeChips chips({u"today"_s, u"30d"_s}, u"30d"_s, {});
    RangeChip* today = chips.chips()[0];
    QCOMPARE(today->fill(), Brand::surface);
    QCOMPARE(today->textColour(), Brand::ink);
    QCOMPARE(chips.chips()[1]->fill(), Brand::red);
    QCOMPARE(chips.chips()[1]->textColour(), QColor(Qt::white));
    QCOMPARE(chips.chips()[1]->border(), Brand::red);

    // Started before the change, so the time measured covers the whole fade. A slow machine can
    // only lengthen it, which keeps the lower bound of 180 ms from failing by chance.
    QElapsedTimer clock;
    clock.start();
    chips.setSelected(u"today"_s);
    QCOMPARE(chips.selected(), u"today"_s);
    // selected() answers with the new key at once while the colour follows over time; no events
    // have run yet, so the old fill is still there.
    QCOMPARE(today->fill(), Brand::surface); // not there at once
    QTRY_COMPARE_WITH_TIMEOUT(today->fill(), Brand::red, 2000);
    QVERIFY(clock.elapsed() >= 180);
    QCOMPARE(today->border(), Brand::red);
    // Waited for separately, as the chip losing the mark fades on its own and may finish a moment
    // later.
    QTRY_COMPARE(chips.chips()[1]->fill(), Brand::surface);
    QCOMPARE(chips.chips()[1]->border(), Brand::line);
}

void TestDashLayout::emptyNote() {
    EmptyNote note(u"No live classes booked."_s, u"videocam_off"_s);
    _layOut(note, 400);
    QVERIFY(showsText(&note, u"No live classes booked."_s));
    // Taken in child order: the icon first, then the text.
    const auto labels = note.findChildren<QLabel*>();
    QCOMPARE(labels[0]->y(), 26);
    QCOMPARE(labels[0]->size(), QSize(30, 30));
    // Top margin 26, icon 30 and gap 8 put the text at 64.
    QCOMPARE(labels[1]->y(), 26 + 30 + 8);
    QCOMPARE(note.height(), labels[1]->geometry().bottom() + 1 + 26);
}

void TestDashLayout::galleryPictures() {
    // Pictures of every component for a person to look at; the checks only make
    // sure the page laid out fully at both widths.
    const QString folder = QDir(qEnvironmentVariable("TMPDIR", QDir::tempPath())).filePath(u"orlavi-dash"_s);
    QDir().mkpath(folder);
    for (int width : {1280, 980}) {
        // A fresh gallery for each width, deleted at the end of the pass, so the second picture
        // owes nothing to the first layout.
        std::unique_ptr<QWidget> gallery(makeDashGallery());
        auto* body = qobject_cast<DashBody*>(gallery.get());
        QVERIFY(body);
        // The whole page in one picture: no scroll bar taking width.
        body->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        body->resize(width, 820);
        body->show();
        QVERIFY(QTest::qWaitForWindowExposed(body));
        // The full height is asked for only once the page is shown, then the window is made that
        // tall so that grab() takes in the whole page without scrolling.
        const int height = body->content()->heightForWidth(width);
        body->resize(width, height);
        QCoreApplication::processEvents();
        QTRY_COMPARE(body->content()->height(), height);
        const QString path = QDir(folder).filePath(u"gallery-%1.png"_s.arg(width));
        QVERIFY(body->grab().save(path));
        qInfo("%s", qPrintable(path));
        QVERIFY(showsText(body, u"No data for this period."_s));
        // The columns get the page less its two 32 px margins: 1280 leaves 1216, side by side, and
        // 980 leaves 916, stacked. The two widths so picture both arrangements.
        QCOMPARE(body->findChildren<Cols*>().first()->sideBySide(), width - 64 >= 1000);
    }
}

ORLAVI_TEST_MAIN(TestDashLayout)
#include "test_dash_layout.moc"
