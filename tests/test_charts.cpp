// Bar chart and donut: the geometry they paint, and the bar chart's hover.

#include "dash/bar_chart.h"
#include "dash/donut.h"
#include "support/harness.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include <numbers>

using namespace Qt::StringLiterals;

namespace {

// Labels count from 1 while indexes count from 0: values[2] becomes label "3" with the long label
// "Day 3". The label checks and the tooltip text "Day 3: 2 new" further down rely on that offset.
QList<ChartPoint> _points(const QList<qint64>& values) {
    QList<ChartPoint> points;
    for (int i = 0; i < values.size(); ++i)
        points.append({QString::number(i + 1), values[i], u"Day %1"_s.arg(i + 1)});
    return points;
}

QList<Slice> _slices(const QList<qint64>& values) {
    QList<Slice> slices;
    for (int i = 0; i < values.size(); ++i)
        slices.append({u"Part %1"_s.arg(i + 1), values[i], QColor::fromHsv(40 * i, 200, 200)});
    return slices;
}

QFontMetricsF _tooltipMetrics() {
    return QFontMetricsF(BarChart::tooltipFont());
}

QFontMetricsF _labelMetrics() {
    return QFontMetricsF(BarChart::axisFont());
}

// Delivers the event straight to the widget before returning, so a test can check the hover on the
// next line without waiting. The pointer itself stays where it is; the scrolling case, which needs
// it to be over the chart, uses QTest::mouseMove instead.
void _moveMouse(QWidget* widget, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace

// Qt Test runs the private slots in the order declared here and feeds a slot from the one with the
// same name plus _data, once per row, so a new case has to be declared here under exactly matching
// names. Many cases call BarGeometry or DonutGeometry directly and compare numbers; those that
// build a BarChart or Donut check what the widgets make of them. With Q_OBJECT in a .cpp, the moc
// file must be included at the end.
class TestCharts : public QObject {
    Q_OBJECT
private slots:
    void niceMax_data();
    void niceMax();
    void gridLabels_data();
    void gridLabels();
    void gridLinesStandOnWholeEvenSteps();
    void allZeroChartHasFlatBars();
    void barGeometry();
    void barWidthLimits_data();
    void barWidthLimits();
    void labelStep_data();
    void labelStep();
    void sixtyPointLabels();
    void barLabelsStayInsideTheChart_data();
    void barLabelsStayInsideTheChart();
    void hoverIndex_data();
    void hoverIndex();
    void tooltipIsClampedToTheChart_data();
    void tooltipIsClampedToTheChart();
    void hoverDimsTheOtherBars();
    void pointerDrivesHover();
    void newPointsDropAStaleHover();
    void scrollingUnderAStillPointerMovesTheHover();
    void emptyChartSaysSo();

    void donutShares_data();
    void donutShares();
    void donutArcsAndGaps();
    void donutSingleSliceHasNoGap();
    void donutTinySliceKeepsMinimumSweep();
    void donutIgnoresNegativeParts();
    void emptyDonutIsOneGreyRing();
    void donutLegendBesideFrom420();
};

// The axis for a largest value: its top and the labels of its five lines,
// bottom to top. Every label is a whole number and the steps are equal, so a
// bar that reaches a line is worth what the line says.
void TestCharts::niceMax_data() {
    QTest::addColumn<double>("v");
    QTest::addColumn<double>("max");
    QTest::addColumn<QStringList>("labels");
    const auto l = [](std::initializer_list<const char*> texts) {
        QStringList out;
        for (const char* text : texts)
            out << QString::fromUtf8(text);
        return out;
    };
    // The smallest axis is four steps of 1. Zero and negative values land there too, so the top
    // stays above zero and can be divided by.
    QTest::newRow("nothing to show") << 0.0 << 4.0 << l({"0", "1", "2", "3", "4"});
    QTest::newRow("negative") << -3.0 << 4.0 << l({"0", "1", "2", "3", "4"});
    QTest::newRow("1") << 1.0 << 4.0 << l({"0", "1", "2", "3", "4"});
    QTest::newRow("3") << 3.0 << 4.0 << l({"0", "1", "2", "3", "4"});
    QTest::newRow("4") << 4.0 << 4.0 << l({"0", "1", "2", "3", "4"});
    QTest::newRow("5") << 5.0 << 8.0 << l({"0", "2", "4", "6", "8"});
    QTest::newRow("7") << 7.0 << 8.0 << l({"0", "2", "4", "6", "8"});
    // Steps of 2 end at 8 and the next step in use is 5, so 9 already needs a top of 20. A step of
    // 2.5 would reach 10 but put lines on 2.5 and 7.5, which are not whole.
    QTest::newRow("9") << 9.0 << 20.0 << l({"0", "5", "10", "15", "20"});
    QTest::newRow("12") << 12.0 << 20.0 << l({"0", "5", "10", "15", "20"});
    QTest::newRow("20") << 20.0 << 20.0 << l({"0", "5", "10", "15", "20"});
    QTest::newRow("21") << 21.0 << 40.0 << l({"0", "10", "20", "30", "40"});
    QTest::newRow("41") << 41.0 << 80.0 << l({"0", "20", "40", "60", "80"});
    // At this size a quarter of the top is whole, so a step of 25 comes into play: 4 * 20 = 80 is
    // short of 81 and 4 * 25 = 100 is enough, with no jump to 200.
    QTest::newRow("81") << 81.0 << 100.0 << l({"0", "25", "50", "75", "100"});
    QTest::newRow("101") << 101.0 << 200.0 << l({"0", "50", "100", "150", "200"});
    QTest::newRow("1000") << 1000.0 << 1000.0 << l({"0", "250", "500", "750", "1,000"});
    QTest::newRow("1001") << 1001.0 << 2000.0 << l({"0", "500", "1,000", "1,500", "2,000"});
    QTest::newRow("9,999") << 9999.0 << 10000.0 << l({"0", "2,500", "5,000", "7,500", "10,000"});
    // Long labels are shortened: 10,000 above is written out, 100,000 here becomes 100K and a
    // million 1.0M. Millions below ten keep one decimal, as in 7.5M, and 10M has none.
    QTest::newRow("250,000") << 250000.0 << 400000.0 << l({"0", "100K", "200K", "300K", "400K"});
    QTest::newRow("900,000") << 900000.0 << 1000000.0 << l({"0", "250K", "500K", "750K", "1.0M"});
    QTest::newRow("1.9 million") << 1900000.0 << 2000000.0 << l({"0", "500K", "1.0M", "1.5M", "2.0M"});
    QTest::newRow("9 million") << 9000000.0 << 10000000.0 << l({"0", "2.5M", "5.0M", "7.5M", "10M"});
}
void TestCharts::niceMax() {
    QFETCH(double, v);
    QFETCH(double, max);
    QFETCH(QStringList, labels);
    QCOMPARE(BarGeometry::_niceMax(v), max);
    QCOMPARE(BarGeometry::gridLabels(max), labels);
}

void TestCharts::gridLabels_data() {
    QTest::addColumn<double>("max");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("all zero") << 4.0 << QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    QTest::newRow("top 8") << 8.0 << QStringList{u"0"_s, u"2"_s, u"4"_s, u"6"_s, u"8"_s};
    QTest::newRow("top 100") << 100.0 << QStringList{u"0"_s, u"25"_s, u"50"_s, u"75"_s, u"100"_s};
}

void TestCharts::gridLabels() {
    QFETCH(double, max);
    QFETCH(QStringList, labels);
    QCOMPARE(BarGeometry::gridLabels(max), labels);
}

// For every largest value up to a hundred thousand, and then by ever larger
// steps: the axis reaches it, its lines stand on whole numbers an equal step
// apart, and the top is never more than two and a half times the value.
void TestCharts::gridLinesStandOnWholeEvenSteps() {
    QList<double> values;
    for (int v = 1; v <= 100000; ++v)
        values << v;
    // Flooring keeps the values whole. Up to 1e15, and for a top of 2.5 times that, a double still
    // holds whole numbers exactly (the limit is 2^53, about 9e15), so the checks below do not
    // suffer from rounding.
    for (double v = 100000; v < 1e15; v *= 1.37)
        values << std::floor(v);
    for (double v : values) {
        const double max = BarGeometry::_niceMax(v);
        const double step = BarGeometry::gridStep(v);
        QVERIFY2(max >= v, qPrintable(u"%1 tops at %2"_s.arg(v).arg(max)));
        // The exception for a top of 4 is needed for the value 1, where 2.5 * 1 is less than the
        // smallest axis. For 9 the top is 20, within 22.5.
        QVERIFY2(max <= 2.5 * v || max == 4, qPrintable(u"%1 tops at %2"_s.arg(v).arg(max)));
        QCOMPARE(max, 4 * step);
        QVERIFY2(step >= 1 && std::floor(step) == step, qPrintable(u"%1 steps by %2"_s.arg(v).arg(step)));
    }
}

void TestCharts::allZeroChartHasFlatBars() {
    // Three zeros still get the axis 0 to 4, so a bar's share of the top is 0 / 4 and not 0 / 0.
    // QCOMPARE on doubles allows a relative difference, which against 0.0 leaves no room: the
    // heights must be exactly zero.
    const auto chart = BarGeometry::layout(_points({0, 0, 0}), 500, 240, std::nullopt, {}, _tooltipMetrics(),
                                           _labelMetrics());
    QCOMPARE(chart.max, 4.0);
    QCOMPARE(chart.grid.size(), 5);
    QCOMPARE(chart.grid.first().label, u"0"_s);
    QCOMPARE(chart.grid.last().label, u"4"_s);
    for (const auto& bar : chart.bars)
        QCOMPARE(bar.rect.height(), 0.0);
}

void TestCharts::barGeometry() {
    // 4 points over 500 x 240: slot 114, bars 70.68 wide but capped at 46.
    const auto chart = BarGeometry::layout(_points({2, 5, 10, 0}), 500, 240, std::nullopt, {},
                                           _tooltipMetrics(), _labelMetrics());
    QCOMPARE(chart.max, 20.0);
    QCOMPARE(chart.baseline, 214.0);
    QCOMPARE(chart.plotHeight, 206.0);
    QCOMPARE(chart.labelY, 229.0);
    QCOMPARE(chart.grid[0].y, 214.0);
    QCOMPARE(chart.grid[4].y, 8.0);
    QCOMPARE(chart.grid[2].y, 111.0);
    QCOMPARE(chart.bars.size(), 4);
    // A centre is the 44 pixels for the axis labels, plus the slots before the bar, plus half a
    // slot: bar 3 gives 44 + 342 + 57 = 443.
    QCOMPARE(chart.bars[0].centre, 44 + 57.0);
    QCOMPARE(chart.bars[3].centre, 44 + 3 * 114 + 57.0);
    QCOMPARE(chart.bars[1].rect.width(), 46.0);
    QCOMPARE(chart.bars[1].rect.bottom(), 214.0);
    // A height is the value's share of the top times the plot height: 5 of 20 gives 51.5 pixels,
    // and 10 gives 103, which puts that bar's top at 214 - 103 = 111, the y of the middle line.
    QCOMPARE(chart.bars[1].rect.height(), 5 * 206.0 / 20);
    QCOMPARE(chart.bars[2].rect.top(), 214.0 - 10 * 206.0 / 20);
    QCOMPARE(chart.bars[2].rect.top(), chart.grid[2].y); // 10 reaches the line labelled 10
    QCOMPARE(chart.grid[2].label, u"10"_s);
    QCOMPARE(chart.bars[3].rect.height(), 0.0);
    QVERIFY(!chart.tooltip);
    for (const auto& bar : chart.bars)
        QVERIFY(!bar.dimmed);
}

void TestCharts::barWidthLimits_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("barWidth");
    // A bar takes 62% of its slot, kept between 3 and 46 pixels. One bar in 656 pixels of plot
    // would be about 407 wide and is cut to 46; 14 bars come to about 29, inside the limits; 300
    // bars would be 1.36 and are raised to 3, more than their slot of 2.19, so they overlap.
    QTest::newRow("one bar, capped at 46") << 1 << 700.0 << 46.0;
    QTest::newRow("14 bars in 700") << 14 << 700.0 << 0.62 * 656 / 14;
    QTest::newRow("300 bars, at least 3") << 300 << 700.0 << 3.0;
}

void TestCharts::barWidthLimits() {
    QFETCH(int, count);
    QFETCH(double, width);
    QFETCH(double, barWidth);
    const auto chart = BarGeometry::layout(_points(QList<qint64>(count, 1)), width, 240, std::nullopt, {},
                                           _tooltipMetrics(), _labelMetrics());
    QCOMPARE(chart.bars.first().rect.width(), barWidth);
    QCOMPARE(chart.bars.last().rect.width(), barWidth);
}

void TestCharts::labelStep_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("widest");
    QTest::addColumn<int>("step");
    // The step says that one bar in so many is labelled. This row and the next two agree with room
    // for ten labels: 60 / 10 = 6, 14 / 10 rounds up to 2, and ten bars need no skipping.
    QTest::newRow("60 in 700") << 60 << 700.0 << 0.0 << 6;
    QTest::newRow("14 in 700") << 14 << 700.0 << 0.0 << 2;
    QTest::newRow("10 in 700") << 10 << 700.0 << 0.0 << 1;
    QTest::newRow("narrower than one label") << 5 << 80.0 << 0.0 << 5;
    QTest::newRow("no points") << 0 << 700.0 << 0.0 << 1;
    QTest::newRow("labels narrower than a slot: the slot") << 60 << 700.0 << 40.0 << 6;
    QTest::newRow("labels 100 wide: room for 6") << 60 << 700.0 << 100.0 << 10;
}

void TestCharts::labelStep() {
    QFETCH(int, count);
    QFETCH(double, width);
    QFETCH(double, widest);
    QFETCH(int, step);
    QCOMPARE(BarGeometry::labelStep(count, width, widest), step);
}

void TestCharts::sixtyPointLabels() {
    // The step for 60 bars in 700 is 6, which gives 0, 6 and so on to 54. Bar 59 is off that step
    // and is added as the last bar; 54 stays, since five slots of about 10.9 pixels leave room for
    // both labels.
    const auto chart = BarGeometry::layout(_points(QList<qint64>(60, 3)), 700, 240, std::nullopt, {},
                                           _tooltipMetrics(), _labelMetrics());
    QList<int> shown;
    for (const auto& label : chart.labels) {
        shown << label.index;
        QCOMPARE(label.text, QString::number(label.index + 1));
        if (label.index < 59)
            QCOMPARE(label.x, chart.bars[label.index].centre);
    }
    // The last bar's centre is closer to the edge than half its label: the label ends at the edge.
    QCOMPARE(chart.labels.last().x, 700 - _labelMetrics().horizontalAdvance(u"60"_s) / 2);
    QCOMPARE(shown, (QList<int>{0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 59}));
}

// Bar labels as wide as dates, at every chart width from narrow to a wide
// window's: each is whole inside the chart, none runs into the next, and the
// last bar is always labelled.
void TestCharts::barLabelsStayInsideTheChart_data() {
    QTest::addColumn<QStringList>("labels");
    QStringList days, dates, months;
    // Gives 22 to 31 and then 1 to 4, like days running over a month's end: i = 9 is 30 % 31 + 1 =
    // 31 and i = 10 is 31 % 31 + 1 = 1. One-digit and two-digit labels are so mixed.
    for (int i = 0; i < 14; ++i)
        days << QString::number((21 + i) % 31 + 1);
    const QDate first(2024, 12, 6);
    for (int i = 0; i < 30; ++i)
        dates << first.addDays(i).toString(u"d MMM"_s);
    for (int i = 0; i < 90; ++i)
        months << first.addDays(i).toString(u"d MMM yyyy"_s);
    QTest::newRow("14 days") << days;
    QTest::newRow("30 dates") << dates;
    QTest::newRow("90 dates with years") << months;
}

void TestCharts::barLabelsStayInsideTheChart() {
    QFETCH(QStringList, labels);
    QList<ChartPoint> points;
    for (const QString& label : labels)
        points.append({label, 3, label});
    const QFontMetricsF metrics = _labelMetrics();
    for (int width = 240; width <= 1400; ++width) {
        const auto chart =
            BarGeometry::layout(points, width, 240, std::nullopt, {}, _tooltipMetrics(), metrics);
        QVERIFY(!chart.labels.isEmpty());
        QCOMPARE(chart.labels.last().index, int(points.size()) - 1);
        // Far left of the chart, so the first label passes the gap check without a case of its
        // own.
        double previousRight = -1e9;
        for (const auto& label : chart.labels) {
            const double half = metrics.horizontalAdvance(label.text) / 2;
            const QString where = u"%1 at %2 wide"_s.arg(label.text).arg(width);
            QVERIFY2(label.x - half >= 0 && label.x + half <= width,
                     qPrintable(where + u": cut at an edge"_s));
            QVERIFY2(label.x - half >= previousRight + BarGeometry::labelGap,
                     qPrintable(where + u": runs into the label before it"_s));
            previousRight = label.x + half;
        }
    }
}

void TestCharts::hoverIndex_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index"); // -1 for none
    // 10 points over 544: slots of 50 from x = 44.
    QTest::newRow("over the axis labels") << 20.0 << -1;
    // Slots are half-open: a slot owns its left edge but not its right. 93.9 is still slot 0, (94
    // - 44) / 50 = 1 starts slot 1, and 544 would be slot 10 of ten, so it counts as outside.
    QTest::newRow("just left of the plot") << 43.9 << -1;
    QTest::newRow("plot's left edge") << 44.0 << 0;
    QTest::newRow("end of first slot") << 93.9 << 0;
    QTest::newRow("start of second slot") << 94.0 << 1;
    QTest::newRow("last slot") << 543.0 << 9;
    QTest::newRow("right edge") << 544.0 << -1;
}

void TestCharts::hoverIndex() {
    QFETCH(double, x);
    QFETCH(int, index);
    const auto found = BarGeometry::hoverIndex(x, 544, 10);
    QCOMPARE(found.value_or(-1), index);
}

void TestCharts::tooltipIsClampedToTheChart_data() {
    QTest::addColumn<int>("hovered");
    QTest::newRow("first bar") << 0;
    QTest::newRow("middle bar") << 7;
    QTest::newRow("last bar") << 13;
}

void TestCharts::tooltipIsClampedToTheChart() {
    QFETCH(int, hovered);
    const double width = 600;
    QList<ChartPoint> points = _points(QList<qint64>(14, 12));
    points[hovered].longLabel = u"Tue 4 Mar"_s;
    const auto chart =
        BarGeometry::layout(points, width, 240, hovered, u" handed in"_s, _tooltipMetrics(), _labelMetrics());
    QVERIFY(chart.tooltip);
    const QString text = u"Tue 4 Mar: 12 handed in"_s;
    QCOMPARE(chart.tooltip->text, text);
    const QRectF box = chart.tooltip->box;
    QCOMPARE(box.width(), _tooltipMetrics().horizontalAdvance(text) + 16);
    QCOMPARE(box.height(), _tooltipMetrics().height() + 10);
    QCOMPARE(box.top(), 8.0);
    QCOMPARE(chart.tooltip->textTopLeft, QPointF(box.left() + 8, 13));
    // The box is centred on its bar unless that would take it over an edge of the chart. The first
    // centre is about 64 from the left and the last about 20 from the right, less than half the
    // box, so these two stop at 0 and at 600.
    if (hovered == 0)
        QCOMPARE(box.left(), 0.0);
    else if (hovered == 13)
        QCOMPARE(box.right(), width);
    else
        QCOMPARE(box.center().x(), chart.bars[hovered].centre);
}

void TestCharts::hoverDimsTheOtherBars() {
    const auto chart =
        BarGeometry::layout(_points({1, 2, 3}), 400, 240, 1, {}, _tooltipMetrics(), _labelMetrics());
    QVERIFY(chart.bars[0].dimmed);
    QVERIFY(!chart.bars[1].dimmed);
    QVERIFY(chart.bars[2].dimmed);
}

void TestCharts::pointerDrivesHover() {
    BarChart chart(_points({4, 9, 2, 7}), Qt::blue, 240, u" new"_s);
    chart.resize(444, 240); // slots of 100 from x = 44
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    _moveMouse(&chart, QPointF(250, 100));
    QCOMPARE(chart.hovered(), std::optional<int>(2));
    QVERIFY(chart.paintedTexts().contains(u"Day 3: 2 new"_s));
    _moveMouse(&chart, QPointF(30, 100));
    QCOMPARE(chart.hovered(), std::nullopt);
    // Back over a bar first: without a hover set again, the Leave event would have nothing to
    // clear and the last checks would pass on their own.
    _moveMouse(&chart, QPointF(60, 100));
    QCOMPARE(chart.hovered(), std::optional<int>(0));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&chart, &leave);
    QCOMPARE(chart.hovered(), std::nullopt);
    QVERIFY(!chart.currentLayout().tooltip);
}

void TestCharts::newPointsDropAStaleHover() {
    BarChart chart(_points({4, 9, 2, 7}), Qt::blue, 120, {});
    chart.resize(444, 120);
    // Index 3 is the fourth bar; once three points arrive it lies past the end and has no bar to
    // point at, so it goes. Index 1 further down still exists among two points and stays, though
    // the value there has changed.
    chart.setHovered(3);
    chart.setPoints(_points({1, 2, 3}));
    QCOMPARE(chart.hovered(), std::nullopt);
    QVERIFY(!chart.currentLayout().tooltip);

    chart.setHovered(1);
    chart.setPoints(_points({5, 6}));
    QCOMPARE(chart.hovered(), std::optional<int>(1));
}

// The page scrolls under a pointer that does not move: the tooltip follows
// what is under the pointer now, and goes when the chart has left it.
void TestCharts::scrollingUnderAStillPointerMovesTheHover() {
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(500, 400);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addSpacing(300);
    auto* chart = new BarChart(_points({4, 9, 2, 7}), Qt::blue, 240, u" new"_s);
    column->addWidget(chart);
    column->addSpacing(1000);
    area.setWidget(content);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.verticalScrollBar()->setValue(200); // the chart from 100 to 340 in the view
    QCoreApplication::processEvents();

    // Puts the pointer 120 below the chart's top, at 220 in the view, and leaves it there.
    // Scrolled to 250 the chart spans 50 to 290 and still covers it; at 500 it spans -200 to 40
    // and does not. The move may come through the event loop, hence the waiting check.
    QTest::mouseMove(chart, QPoint(60, 120));
    QTRY_COMPARE(chart->hovered(), std::optional<int>(0));
    area.verticalScrollBar()->setValue(250); // still under the pointer: the same bar
    QCoreApplication::processEvents();
    QCOMPARE(chart->hovered(), std::optional<int>(0));
    area.verticalScrollBar()->setValue(500); // the chart's bottom now above the pointer
    QCoreApplication::processEvents();
    QCOMPARE(chart->hovered(), std::nullopt);
    QVERIFY(!chart->currentLayout().tooltip);
    QVERIFY(!chart->paintedTexts().contains(u"Day 1: 4 new"_s));
}

void TestCharts::emptyChartSaysSo() {
    BarChart chart({}, Qt::blue, 120, {});
    chart.resize(300, 120);
    QCOMPARE(chart.height(), 120);
    QCOMPARE(chart.paintedTexts(), QStringList{u"No data for this period."_s});
    QImage image(chart.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    chart.render(&image, {}, {}, QWidget::DrawChildren); // paints without bars or grid
    QCOMPARE(image.pixelColor(10, 110), QColor(Qt::white));
}

void TestCharts::donutShares_data() {
    QTest::addColumn<QList<qint64>>("values");
    QTest::addColumn<QStringList>("shares");
    QTest::addColumn<qint64>("total");
    QTest::newRow("thirds") << QList<qint64>{1, 1, 1} << QStringList{u"33.3%"_s, u"33.3%"_s, u"33.3%"_s}
                            << qint64(3);
    QTest::newRow("one of three") << QList<qint64>{5, 0, 0} << QStringList{u"100.0%"_s, u"0.0%"_s, u"0.0%"_s}
                                  << qint64(5);
    QTest::newRow("all zero") << QList<qint64>{0, 0} << QStringList{u"0%"_s, u"0%"_s} << qint64(0);
    // 1 / 16 is 6.25% and 15 / 16 is 93.75%, both exact in binary and so true halves. Rounding up
    // gives 6.3 and 93.8, together 100.1: shares are rounded one by one and not made to add up.
    QTest::newRow("halves up") << QList<qint64>{1, 15} << QStringList{u"6.3%"_s, u"93.8%"_s} << qint64(16);
    QTest::newRow("two thirds") << QList<qint64>{2, 1} << QStringList{u"66.7%"_s, u"33.3%"_s} << qint64(3);
}

void TestCharts::donutShares() {
    QFETCH(QList<qint64>, values);
    QFETCH(QStringList, shares);
    QFETCH(qint64, total);
    const auto ring = DonutGeometry::layout(_slices(values), 170);
    QCOMPARE(ring.shares, shares);
    QCOMPARE(ring.total, total);

    Donut donut(_slices(values), u"accounts"_s);
    QCOMPARE(donut.ring()->paintedTexts(), (QStringList{QString::number(total), u"ACCOUNTS"_s}));
    QStringList legendShares;
    for (QLabel* label : donut.legend()->findChildren<QLabel*>(u"donut-share"_s))
        legendShares << label->text();
    QCOMPARE(legendShares, shares);
}

void TestCharts::donutArcsAndGaps() {
    const auto ring = DonutGeometry::layout(_slices({1, 1, 1}), 170);
    // The line is 16% of the size, 170 * 0.16 = 27.2. The circle runs along the middle of that
    // line, so it is inset by half of it, 13.6, which keeps the outer edge inside the square.
    QCOMPARE(ring.lineWidth, 27.2);
    QCOMPARE(ring.circle, QRectF(13.6, 13.6, 170 - 27.2, 170 - 27.2));
    QVERIFY(!ring.empty);
    QCOMPARE(ring.arcs.size(), 3);
    const double third = 2 * std::numbers::pi / 3;
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(ring.arcs[i].slice, i);
        // From the top, clockwise, each part shifted by half a gap and a gap shorter.
        QCOMPARE(ring.arcs[i].start, -std::numbers::pi / 2 + i * third + 0.015);
        QCOMPARE(ring.arcs[i].sweep, third - 0.03);
    }
}

void TestCharts::donutSingleSliceHasNoGap() {
    const auto ring = DonutGeometry::layout(_slices({5, 0, 0}), 170);
    QCOMPARE(ring.arcs.size(), 1);
    QCOMPARE(ring.arcs[0].start, -std::numbers::pi / 2);
    QCOMPARE(ring.arcs[0].sweep, 2 * std::numbers::pi);
}

void TestCharts::donutTinySliceKeepsMinimumSweep() {
    // One part in 100001 is about 0.00006 radians, far less than the gap of 0.03, so taking the
    // gap off would leave a negative sweep. The floor of 0.001 keeps a sliver to paint.
    const auto ring = DonutGeometry::layout(_slices({1, 100000}), 170);
    QCOMPARE(ring.arcs.size(), 2);
    QCOMPARE(ring.arcs[0].sweep, 0.001);
    // The next part starts where the tiny one's true angle ends.
    QCOMPARE(ring.arcs[1].start, -std::numbers::pi / 2 + 2 * std::numbers::pi / 100001 + 0.015);
}

void TestCharts::donutIgnoresNegativeParts() {
    // A negative part counts as 0: the total is 3 + 1 = 4 and not 2. It keeps its place in shares
    // but gets no arc, so the two lists differ in length and an arc has to name its slice by
    // index.
    const auto ring = DonutGeometry::layout(_slices({3, -2, 1}), 170);
    QCOMPARE(ring.total, qint64(4));
    QCOMPARE(ring.arcs.size(), 2);
    QCOMPARE(ring.shares, (QStringList{u"75.0%"_s, u"0.0%"_s, u"25.0%"_s}));
    double turned = 0;
    for (const auto& arc : ring.arcs)
        turned += arc.sweep + 0.03;
    QCOMPARE(turned, 2 * std::numbers::pi);
}

void TestCharts::emptyDonutIsOneGreyRing() {
    const auto ring = DonutGeometry::layout(_slices({0, 0, 0}), 170);
    QVERIFY(ring.empty);
    QVERIFY(ring.arcs.isEmpty());

    Donut donut(_slices({0, 0, 0}), u"accounts"_s);
    donut.resize(500, 200);
    QImage image(donut.ring()->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    donut.ring()->render(&image, {}, {}, QWidget::DrawChildren);
    // The top of the ring, halfway through its line.
    QCOMPARE(image.pixelColor(85, 13), QColor(0xE9, 0xEB, 0xF3));
    QCOMPARE(donut.ring()->paintedTexts(), (QStringList{u"0"_s, u"ACCOUNTS"_s}));
}

void TestCharts::donutLegendBesideFrom420() {
    Donut donut(_slices({4, 3, 2}), u"accounts"_s, 170);
    donut.resize(420, donut.heightForWidth(420));
    donut.show();
    QVERIFY(QTest::qWaitForWindowExposed(&donut));
    // At 420 the legend gets 420 - 170 - 28 = 222 pixels beside the ring; one pixel less and it
    // moves under the ring at the full 419. The positions may be set after show or resize has
    // returned, so the first check in either half waits for them.
    QTRY_COMPARE(donut.legend()->x(), 170 + 28);
    QCOMPARE(donut.legend()->width(), 420 - 170 - 28);
    QCOMPARE(donut.ring()->pos(), QPoint(0, (donut.height() - 170) / 2));

    donut.resize(419, donut.heightForWidth(419));
    QTRY_COMPARE(donut.legend()->x(), 0);
    QCOMPARE(donut.legend()->y(), 170 + 16);
    QCOMPARE(donut.legend()->width(), 419);
    QCOMPARE(donut.ring()->pos(), QPoint((419 - 170) / 2, 0));
}

ORLAVI_TEST_MAIN(TestCharts)
#include "test_charts.moc"
