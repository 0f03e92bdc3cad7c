// Bar chart and donut: the geometry they paint, and the bar chart's hover.

#include "dash/bar_chart.h"
#include "dash/donut.h"
#include "support/harness.h"

#include <QLabel>
#include <QMouseEvent>
#include <QtTest>

#include <numbers>

using namespace Qt::StringLiterals;

namespace {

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

void _moveMouse(QWidget* widget, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

} // namespace

class TestCharts : public QObject {
    Q_OBJECT
private slots:
    void niceMax_data();
    void niceMax();
    void gridLabels_data();
    void gridLabels();
    void allZeroChartHasFlatBars();
    void barGeometry();
    void barWidthLimits_data();
    void barWidthLimits();
    void labelStep_data();
    void labelStep();
    void sixtyPointLabels();
    void hoverIndex_data();
    void hoverIndex();
    void tooltipIsClampedToTheChart_data();
    void tooltipIsClampedToTheChart();
    void hoverDimsTheOtherBars();
    void pointerDrivesHover();
    void newPointsDropAStaleHover();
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

void TestCharts::niceMax_data() {
    QTest::addColumn<double>("v");
    QTest::addColumn<double>("max");
    QTest::newRow("1") << 1.0 << 1.0;
    QTest::newRow("3") << 3.0 << 5.0;
    QTest::newRow("7") << 7.0 << 10.0;
    QTest::newRow("10") << 10.0 << 10.0;
    QTest::newRow("12") << 12.0 << 20.0;
    QTest::newRow("25") << 25.0 << 25.0;
    QTest::newRow("26") << 26.0 << 50.0;
    QTest::newRow("51") << 51.0 << 100.0;
    QTest::newRow("1000") << 1000.0 << 1000.0;
    QTest::newRow("1001") << 1001.0 << 2000.0;
    QTest::newRow("0") << 0.0 << 4.0;
    QTest::newRow("negative") << -3.0 << 4.0;
}

void TestCharts::niceMax() {
    QFETCH(double, v);
    QFETCH(double, max);
    QCOMPARE(BarGeometry::_niceMax(v), max);
}

void TestCharts::gridLabels_data() {
    QTest::addColumn<double>("max");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("all zero") << 4.0 << QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    // 2.5 and 7.5 round away from zero.
    QTest::newRow("top value 7") << 10.0 << QStringList{u"0"_s, u"3"_s, u"5"_s, u"8"_s, u"10"_s};
    QTest::newRow("top 1") << 1.0 << QStringList{u"0"_s, u"0"_s, u"1"_s, u"1"_s, u"1"_s};
    QTest::newRow("top 250,000") << 250000.0
                                 << QStringList{u"0"_s, u"62,500"_s, u"125K"_s, u"188K"_s, u"250K"_s};
}

void TestCharts::gridLabels() {
    QFETCH(double, max);
    QFETCH(QStringList, labels);
    QCOMPARE(BarGeometry::gridLabels(max), labels);
}

void TestCharts::allZeroChartHasFlatBars() {
    const auto chart = BarGeometry::layout(_points({0, 0, 0}), 500, 240, std::nullopt, {}, _tooltipMetrics());
    QCOMPARE(chart.max, 4.0);
    QCOMPARE(chart.grid.size(), 5);
    QCOMPARE(chart.grid.first().label, u"0"_s);
    QCOMPARE(chart.grid.last().label, u"4"_s);
    for (const auto& bar : chart.bars)
        QCOMPARE(bar.rect.height(), 0.0);
}

void TestCharts::barGeometry() {
    // 4 points over 500 x 240: slot 114, bars 70.68 wide but capped at 46.
    const auto chart =
        BarGeometry::layout(_points({2, 5, 8, 0}), 500, 240, std::nullopt, {}, _tooltipMetrics());
    QCOMPARE(chart.max, 10.0);
    QCOMPARE(chart.baseline, 214.0);
    QCOMPARE(chart.plotHeight, 206.0);
    QCOMPARE(chart.labelY, 229.0);
    QCOMPARE(chart.grid[0].y, 214.0);
    QCOMPARE(chart.grid[4].y, 8.0);
    QCOMPARE(chart.grid[2].y, 111.0);
    QCOMPARE(chart.bars.size(), 4);
    QCOMPARE(chart.bars[0].centre, 44 + 57.0);
    QCOMPARE(chart.bars[3].centre, 44 + 3 * 114 + 57.0);
    QCOMPARE(chart.bars[1].rect.width(), 46.0);
    QCOMPARE(chart.bars[1].rect.bottom(), 214.0);
    QCOMPARE(chart.bars[1].rect.height(), 5 * 206.0 / 10);
    QCOMPARE(chart.bars[2].rect.top(), 214.0 - 8 * 206.0 / 10);
    QCOMPARE(chart.bars[3].rect.height(), 0.0);
    QVERIFY(!chart.tooltip);
    for (const auto& bar : chart.bars)
        QVERIFY(!bar.dimmed);
}

void TestCharts::barWidthLimits_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("barWidth");
    QTest::newRow("one bar, capped at 46") << 1 << 700.0 << 46.0;
    QTest::newRow("14 bars in 700") << 14 << 700.0 << 0.62 * 656 / 14;
    QTest::newRow("300 bars, at least 3") << 300 << 700.0 << 3.0;
}

void TestCharts::barWidthLimits() {
    QFETCH(int, count);
    QFETCH(double, width);
    QFETCH(double, barWidth);
    const auto chart = BarGeometry::layout(_points(QList<qint64>(count, 1)), width, 240, std::nullopt, {},
                                           _tooltipMetrics());
    QCOMPARE(chart.bars.first().rect.width(), barWidth);
    QCOMPARE(chart.bars.last().rect.width(), barWidth);
}

void TestCharts::labelStep_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("step");
    QTest::newRow("60 in 700") << 60 << 700.0 << 6;
    QTest::newRow("14 in 700") << 14 << 700.0 << 2;
    QTest::newRow("10 in 700") << 10 << 700.0 << 1;
    QTest::newRow("narrower than one label") << 5 << 80.0 << 5;
    QTest::newRow("no points") << 0 << 700.0 << 1;
}

void TestCharts::labelStep() {
    QFETCH(int, count);
    QFETCH(double, width);
    QFETCH(int, step);
    QCOMPARE(BarGeometry::labelStep(count, width), step);
}

void TestCharts::sixtyPointLabels() {
    const auto chart =
        BarGeometry::layout(_points(QList<qint64>(60, 3)), 700, 240, std::nullopt, {}, _tooltipMetrics());
    QList<int> shown;
    for (const auto& label : chart.labels) {
        shown << label.index;
        QCOMPARE(label.x, chart.bars[label.index].centre);
        QCOMPARE(label.text, QString::number(label.index + 1));
    }
    QCOMPARE(shown, (QList<int>{0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 59}));
}

void TestCharts::hoverIndex_data() {
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("index"); // -1 for none
    // 10 points over 544: slots of 50 from x = 44.
    QTest::newRow("over the axis labels") << 20.0 << -1;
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
    const auto chart = BarGeometry::layout(points, width, 240, hovered, u" handed in"_s, _tooltipMetrics());
    QVERIFY(chart.tooltip);
    const QString text = u"Tue 4 Mar: 12 handed in"_s;
    QCOMPARE(chart.tooltip->text, text);
    const QRectF box = chart.tooltip->box;
    QCOMPARE(box.width(), _tooltipMetrics().horizontalAdvance(text) + 16);
    QCOMPARE(box.height(), _tooltipMetrics().height() + 10);
    QCOMPARE(box.top(), 8.0);
    QCOMPARE(chart.tooltip->textTopLeft, QPointF(box.left() + 8, 13));
    if (hovered == 0)
        QCOMPARE(box.left(), 0.0);
    else if (hovered == 13)
        QCOMPARE(box.right(), width);
    else
        QCOMPARE(box.center().x(), chart.bars[hovered].centre);
}

void TestCharts::hoverDimsTheOtherBars() {
    const auto chart = BarGeometry::layout(_points({1, 2, 3}), 400, 240, 1, {}, _tooltipMetrics());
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
    chart.setHovered(3);
    chart.setPoints(_points({1, 2, 3}));
    QCOMPARE(chart.hovered(), std::nullopt);
    QVERIFY(!chart.currentLayout().tooltip);

    chart.setHovered(1);
    chart.setPoints(_points({5, 6}));
    QCOMPARE(chart.hovered(), std::optional<int>(1));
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
    const auto ring = DonutGeometry::layout(_slices({1, 100000}), 170);
    QCOMPARE(ring.arcs.size(), 2);
    QCOMPARE(ring.arcs[0].sweep, 0.001);
    // The next part starts where the tiny one's true angle ends.
    QCOMPARE(ring.arcs[1].start, -std::numbers::pi / 2 + 2 * std::numbers::pi / 100001 + 0.015);
}

void TestCharts::donutIgnoresNegativeParts() {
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
