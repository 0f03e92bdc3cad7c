/*
 * Builds one page that puts the dashboard widgets through their usual and awkward cases, with
 * every figure written in the code or worked out from a loop counter. makeDashGallery is the one
 * entry point: it calls the row builders, each of which returns a finished widget made without a
 * parent, and hands them as a list to DashBody. The two data makers return plain lists of points,
 * and the fortnight feeds two charts. The period chips are wired to answer a choice, so they
 * behave as they would on a real page.
 */
#include "dash_gallery.h"

#include "dash/dash.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QPointer>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Both texts are read as UTF-8, so a change may hold signs beyond ASCII. The direction words
// passed through here are "up", "down" and "flat".
FigureChange _change(const char* dir, const char* text) {
    return {QString::fromUtf8(dir), QString::fromUtf8(text)};
}

// Period chips that take the choice they report, as a page does.
RangeChips* _workingChips(const QStringList& keys, const QString& selected) {
    // The callback needs the chips, but has to be passed to their constructor before their address
    // is known. The shared holder bridges that: it starts null, is filled just after construction,
    // and outlives this function because the lambda keeps a copy of it.
    auto holder = std::make_shared<QPointer<RangeChips>>();
    auto* chips = new RangeChips(keys, selected, [holder](const QString& key) {
        // Null while the chips are still being built and again once they are deleted, so a report
        // at either time does nothing.
        if (*holder)
            (*holder)->setSelected(key);
    });
    *holder = chips;
    return chips;
}

// Fourteen points from "Mon 3 Mar" to "Sun 16 Mar". The loop's 14 must match the length of counts,
// since a larger bound would read past its end. The 0 on Sun 9 Mar gives the chart a day with
// nothing in it.
QList<ChartPoint> _fortnight() {
    const int counts[] = {12, 18, 9, 22, 31, 4, 0, 15, 27, 35, 19, 24, 8, 17};
    QList<ChartPoint> points;
    for (int i = 0; i < 14; ++i) {
        const int day = 3 + i;
        static const char* names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        points.append(
            {QString::number(day), counts[i], u"%1 %2 Mar"_s.arg(QLatin1String(names[i % 7])).arg(day)});
    }
    return points;
}

// Makes uneven but repeatable values, so the chart looks the same on each run. The remainder
// spreads them from 40 to 129, and every seventh point gets 120 more: i = 1 gives 77, while i = 7
// gives 40 + 79 + 120 = 239. At i = 30 the day goes back to 1 and the month becomes Feb.
QList<ChartPoint> _sixtyDays() {
    QList<ChartPoint> points;
    for (int i = 0; i < 60; ++i) {
        const int day = i % 30 + 1;
        const QString month = i < 30 ? u"Jan"_s : u"Feb"_s;
        points.append({QString::number(day), 40 + (i * 37) % 90 + (i % 7 == 0 ? 120 : 0),
                       u"%1 %2"_s.arg(day).arg(month)});
    }
    return points;
}

// Covers the optional parts of a card: the first four have a change, the fifth leaves out both
// change and callback, and the last two pass std::nullopt for the change just to reach the
// callback after it.
QWidget* _headlineGrid() {
    const QList<QWidget*> cards{
        new KpiCard(u"school"_s, Tone::blue, u"12,480"_s, u"Students"_s,
                    {u"+312 new in this period"_s, u"vs the period before"_s}, _change("up", "+4.2%")),
        new KpiCard(u"apartment"_s, Tone::purple, u"86"_s, u"Schools"_s,
                    {u"+2 new in this period"_s, u"vs the period before"_s}, _change("down", "-1.1%")),
        new KpiCard(u"co_present"_s, Tone::sky, u"1,250"_s, u"Teachers"_s,
                    {u"+0 new in this period"_s, u"vs the period before"_s}, _change("flat", "0%")),
        new KpiCard(u"family_restroom"_s, Tone::green, u"8,912"_s, u"Parents and guardians"_s,
                    {u"In this period"_s, u"vs the period before"_s}, _change("up", "+12.5% on last month")),
        new KpiCard(u"how_to_reg"_s, Tone::green, u"87.5%"_s, u"Live class attendance"_s,
                    {u"1.3M places marked"_s, u"present or late"_s}),
        new KpiCard(u"pending_actions"_s, Tone::amber, u"7"_s, u"Waiting for review"_s,
                    {u"5 schools and organisations"_s, u"2 educators"_s}, std::nullopt, [] {}),
        new KpiCard(u"block"_s, Tone::red, u"3"_s, u"Suspended accounts"_s, {u"Signed out and blocked"_s},
                    std::nullopt, [] {}),
    };
    return new KpiGrid(cards, 5);
}

QWidget* _toneGrid() {
    struct Named {
        const char* name;
        // Points at the shared tone rather than copying it, so the tone must outlive this table.
        const Tone* tone;
        const char* icon;
    };
    const Named tones[] = {{"green", &Tone::green, "task_alt"},       {"amber", &Tone::amber, "assignment"},
                           {"orange", &Tone::orange, "quiz"},         {"red", &Tone::red, "videocam"},
                           {"blue", &Tone::blue, "school"},           {"sky", &Tone::sky, "badge"},
                           {"purple", &Tone::purple, "meeting_room"}, {"ink", &Tone::ink, "insights"}};
    QList<QWidget*> cards;
    int n = 0;
    for (const Named& t : tones) {
        ++n;
        // n counts from 1, so the eighth tone, ink, gets the overlong text, and adding a tone
        // before it moves that case to another card. The others grow with the square of n, from
        // 1371 to 49 * 1371 = 67179, to give compact numbers of different lengths.
        const QString value =
            n == 8 ? u"A figure far too long to fit on one line of its card"_s : compact(n * n * 1371);
        // Only the third and sixth cards, orange and sky, get a note, so cards with and without
        // one stand side by side.
        cards << new KpiCard(QLatin1String(t.icon), *t.tone, value, u"Tone "_s + QLatin1String(t.name),
                             n % 3 == 0 ? QStringList{u"A note under the label"_s} : QStringList{});
    }
    return new KpiGrid(cards, 4);
}

// Both grids are given 4 yet hold fewer cards, two on the left and three on the right, and they
// share one row.
QWidget* _narrowGrids() {
    auto card = [](const char* icon, const Tone& tone, const char* value, const char* label) {
        return new KpiCard(QLatin1String(icon), tone, QLatin1String(value), QLatin1String(label),
                           {u"Server time"_s});
    };
    auto* left = new KpiGrid({card("badge", Tone::sky, "14 / 18", "Staff clocked in today"),
                              card("report", Tone::red, "2", "Lesson alerts to follow up")},
                             4);
    auto* right = new KpiGrid({card("mark_email_unread", Tone::purple, "5", "Invitations not yet accepted"),
                               card("report", Tone::green, "0", "Lesson alerts to follow up"),
                               card("meeting_room", Tone::purple, "24", "Classes")},
                              4);
    return new Cols({left, right}, {1, 2});
}

QWidget* _chartsRow() {
    auto* bars = new BarChart(_fortnight(), Brand::blue, 240, u" handed in"_s);
    // Counting bars from 0, this is Wed 12 Mar, whose 35 is the highest value of the fortnight.
    bars->setHovered(9);
    auto* work = new Panel(u"Work handed in"_s, u"Assignments handed in each day, the last 14 days."_s, bars);

    const QColor mixColours[] = {Brand::blue, Brand::red, Brand::purple, Tone::sky.fg, Tone::green.fg};
    // The values add up to 22,954, so learners make up about 54%. The last slice is 0, to show a
    // type with no accounts beside types that have some.
    const QList<Slice> slices{{u"Learner"_s, 12480, mixColours[0]},
                              {u"Parent or guardian"_s, 8912, mixColours[1]},
                              {u"School or organisation staff"_s, 1250, mixColours[2]},
                              {u"Independent educator"_s, 312, mixColours[3]},
                              {u"ORLAVI staff"_s, 0, mixColours[4]}};
    auto* mix = new Panel(u"Accounts by type"_s, u"Who uses ORLAVI today (active accounts)."_s,
                          new Donut(slices, u"accounts"_s, 170));
    return new Cols({work, mix}, {3, 2});
}

QWidget* _smallChartsRow() {
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    // Without this the style's own layout margins would be added inside the panel.
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    // A fresh list, so scaling it leaves the other chart's points alone. Labels stay as they were
    // and only values shrink: 12 becomes 3 and 0 stays 0.
    QList<ChartPoint> tests = _fortnight();
    for (ChartPoint& p : tests)
        p.value = p.value / 4;
    auto* testChart = new BarChart(tests, Brand::purple, 120, u" tests"_s);
    testChart->setHovered(0); // pushed right so it starts at the chart's left edge
    stack->addWidget(testChart);
    // No points at all, unlike a chart whose points are all 0.
    stack->addWidget(new BarChart({}, Brand::red, 120, u" live classes"_s));
    auto* small = new Panel(u"Tests and live classes"_s,
                            u"Tests taken and live classes held, the last 14 days."_s, column);

    // Every slice is 0, so the total is 0 too and no share can be found by dividing by it.
    auto* none =
        new Panel(u"Accounts by type"_s, u"Nothing to share out yet."_s,
                  new Donut({{u"Learner"_s, 0, Brand::blue}, {u"Parent or guardian"_s, 0, Brand::red}},
                            u"accounts"_s, 170));
    return new Cols({small, none});
}

QWidget* _metersRow() {
    auto* rows = new QWidget;
    auto* stack = new QVBoxLayout(rows);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    struct Feature {
        const char* label;
        // The number behind the meter; the figure shown is text, written out separately, so the
        // two must be changed together.
        qint64 now;
        const char* text;
        bool money;
        const char* dir;
        const char* change;
    };
    const Feature features[] = {
        {"Assignments set", 412, "412", false, "up", "+18%"},
        {"Work handed in", 3180, "3,180", false, "up", "+6.4%"},
        {"Tests taken", 905, "905", false, "down", "-3.2%"},
        {"Live classes held", 0, "0", false, "flat", "0%"},
        {"Fees collected", 0, "₦4,250,000", true, "up", "+21%"},
    };
    for (const Feature& f : features) {
        auto* chip = new ChangeChip(QLatin1String(f.dir), QString::fromUtf8(f.change));
        // One width for all, so that the chips line up from row to row whatever their text.
        chip->setFixedWidth(84);
        // The 3180 is the largest count in the table, which makes the rows comparable: 412 is
        // about 13% of it. Raise it if a feature gets a larger count. Money cannot be measured
        // against counts, so that row passes 0 and relies on its text, which is read as UTF-8 for
        // the naira sign.
        stack->addWidget(new MeterRow(QLatin1String(f.label), f.money ? 0 : f.now, 3180,
                                      QString::fromUtf8(f.text), f.money ? Tone::green.fg : Brand::blue,
                                      chip));
    }
    // A maximum of 0, then a value above its maximum: the two cases where value divided by maximum
    // is no usable share. Neither row is given a text or a chip.
    stack->addWidget(new MeterRow(u"Five of nothing"_s, 5, 0, std::nullopt, Brand::purple));
    stack->addWidget(new MeterRow(u"Twelve of ten"_s, 12, 10, std::nullopt, Brand::purple));
    auto* use = new Panel(u"Feature use"_s,
                          u"How much schools actually use ORLAVI, against the period before."_s, rows);

    auto* viewAll = new QPushButton(u"View all"_s);
    viewAll->setFlat(true);
    auto* waiting =
        new Panel(u"Waiting for review"_s, u"Oldest applications first."_s,
                  new EmptyNote(u"Nothing is waiting. Every application has a decision."_s, u"task_alt"_s),
                  viewAll, false);
    return new Cols({use, waiting}, {3, 2});
}

QWidget* _chipsPanel() {
    auto* body = new QWidget;
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    auto* changes = new QHBoxLayout;
    changes->setSpacing(24);
    changes->addWidget(new ChangeChip(u"up"_s, u"+12.5%"_s));
    changes->addWidget(new ChangeChip(u"down"_s, u"-3 since last week"_s));
    changes->addWidget(new ChangeChip(u"same"_s, u"No change"_s));
    changes->addStretch(1);
    stack->addLayout(changes);

    auto* pills = new QHBoxLayout;
    pills->setSpacing(8);
    // The first and last words differ only in their capital, to show how statusPill treats each
    // spelling.
    for (const char* status :
         {"approved", "pending", "info_requested", "rejected", "live", "in_review", "Approved"})
        pills->addWidget(statusPill(QLatin1String(status)));
    pills->addStretch(1);
    stack->addLayout(pills);

    stack->addWidget(_workingChips({u"today"_s, u"7d"_s, u"30d"_s, u"90d"_s, u"12m"_s}, u"today"_s));

    return new Panel(u"Chips and pills"_s, u"Change against the period before, status words, periods."_s,
                     body);
}

QWidget* _signupsPanel() {
    // The subtitle describes labels for sixty points, so reword it if _sixtyDays changes its
    // count.
    return new Panel(u"New accounts over time"_s,
                     u"Sixty days: a label under every sixth bar and the last."_s,
                     new BarChart(_sixtyDays(), Brand::blue, 240, u" new"_s));
}

} // namespace

// The list is in page order, from the header down, so a new row goes where it should appear. The
// object name lets other code find the page with findChild or a style sheet.
QWidget* makeDashGallery(QWidget* parent) {
    auto* chips = _workingChips({u"today"_s, u"7d"_s, u"30d"_s, u"90d"_s}, u"30d"_s);
    auto* website =
        new QPushButton(Brand::icon(u"open_in_new"_s, Brand::blue, 18), u"Manage on the website"_s);
    auto* header = new DashHeader(u"Good morning, Ada"_s,
                                  u"Here's how Greenfield Academy is doing (2024/2025 · First term)."_s,
                                  {chips, website});
    auto* body = new DashBody({header, _headlineGrid(), _toneGrid(), _narrowGrids(), _chartsRow(),
                               _smallChartsRow(), _metersRow(), _signupsPanel(), _chipsPanel()},
                              {}, parent);
    body->setObjectName(u"dash-gallery"_s);
    return body;
}
