#include "dashboards/school_dash.h"
#include "records/paths.h"

#include "dash/bar_chart.h"
#include "dash/dash_body.h"
#include "dash/dash_row.h"
#include "dash/dash_text.h"
#include "dash/kpi.h"
#include "dash/labels.h"
#include "dash/meter.h"
#include "dash/panel.h"
#include "dash/tone.h"
#include "learning/live.h"
#include "platform/config.h"
#include "platform/platform.h"
#include "session/session.h"
#include "ui/elided_label.h"
#include "ui/text_role.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

// The answer of GET /schools/{slug}/dashboard with every list read once, so that
// a value of the wrong shape shows as a failed load rather than half a page.
struct SchoolDashboardPage::Answer {
    bool pending = false;
    Record school;
    QString webUrl;
    QList<Record> kpis;
    std::optional<qint64> openAlerts;
    std::optional<Record> staff;
    qint64 pendingInvites = 0;
    bool canManageMembers = false;
    QList<ChartPoint> submissions;
    QList<ChartPoint> tests;
    QList<ChartPoint> live;
    std::optional<Record> fees;
    QList<Record> feesByClass;
    QList<Record> classes;
    QList<Record> liveClasses;
    QList<Record> recent;
};

namespace {

const QColor feeGreen{0x12, 0x62, 0x45};
const QColor feeOrange{0xB9, 0x40, 0x0A};
const QColor classPurple{0x6B, 0x3B, 0x86};

QList<ChartPoint> _series(const Record& activity, std::string_view key) {
    QList<ChartPoint> points;
    for (const Record& item : activity.list(key))
        points.append(ChartPoint{item.s("label"), intOf(*item.value("n")), item.s("long")});
    return points;
}

QCoro::Task<SchoolDashboardPage::Answer> _fetch(Api* api, QString slug) {
    const QString path = schoolPath(slug) + u"/dashboard"_s;
    const JsonRef data = co_await api->get(path);
    const Record d = asMap(data);
    SchoolDashboardPage::Answer a;
    a.pending = d.b("pending");
    a.school = d.obj("school").value_or(Record());
    a.webUrl = d.s("web_url");
    a.kpis = d.list("kpis");
    if (!d.value("open_alerts").isNull())
        a.openAlerts = d.i("open_alerts");
    a.staff = d.obj("staff_attendance");
    a.pendingInvites = d.i("pending_invites");
    a.canManageMembers = d.obj("can").value_or(Record()).b("members");
    const Record activity = d.obj("activity").value_or(Record());
    a.submissions = _series(activity, "submissions");
    a.tests = _series(activity, "tests");
    a.live = _series(activity, "live");
    a.fees = d.obj("fees");
    if (a.fees)
        a.feesByClass = a.fees->list("by_class");
    a.classes = d.list("classes");
    a.liveClasses = d.list("live");
    a.recent = d.list("recent");
    co_return a;
}

QCoro::Task<> _openQuietly(QUrl address) {
    UrlOpener* opener = Platform::urlOpener();
    if (!opener)
        co_return;
    try {
        const bool opened = co_await opener->open(address);
        Q_UNUSED(opened); // nothing is shown when the browser cannot be opened
    } catch (...) {
    }
}

QLabel* _dashText(const QString& text, const ExactFont& font, const QColor& colour, bool wrap = false) {
    return textLabel(text, font, colour, wrap);
}

// A small figure: its label in muted grey, the value large in `colour` below it.
QWidget* _fig(const QString& label, const QString& value, const QColor& colour) {
    auto* fig = new QWidget;
    fig->setObjectName(u"fee-figure"_s);
    auto* column = new QVBoxLayout(fig);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_dashText(label, Brand::body(12.5), Brand::muted));
    column->addSpacing(4);
    auto* figure = _dashText(value, Brand::heading(19, QFont::ExtraBold), colour);
    figure->setObjectName(u"fee-value"_s);
    column->addWidget(figure);
    return fig;
}

// The collection bar: 10 pixels high with round ends, green over the share collected.
class CollectedBar : public QWidget {
public:
    explicit CollectedBar(double fraction)
        : fraction_(std::clamp(fraction, 0.0, 1.0)) {
        setObjectName(u"fee-bar"_s);
        setProperty("fraction", fraction_);
        setFixedHeight(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    double fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF track(rect());
        p.setBrush(Brand::track);
        p.drawRoundedRect(track, 5, 5);
        if (fraction_ <= 0)
            return;
        p.setBrush(feeGreen);
        p.drawRoundedRect(QRectF(0, 0, std::max(10.0, track.width() * fraction_), track.height()), 5, 5);
    }

private:
    double fraction_;
};

// The share collected as sent: a number, or a text that reads as one; anything
// else counts as no figure.
std::optional<double> _percent(const Record& fees) {
    const JsonRef value = fees.value("percent_collected");
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        bool ok = false;
        const double n = textOf(*value).trimmed().toDouble(&ok);
        if (ok && std::isfinite(n))
            return n;
    }
    return std::nullopt;
}

QWidget* _fees(const Record& fees, const QList<Record>& byClass) {
    auto* body = new QWidget;
    body->setObjectName(u"fees"_s);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const auto text = [&fees](std::string_view key) { return fees.obj(key).value_or(Record()).s("text"); };
    auto* figures = new QHBoxLayout;
    figures->setSpacing(12);
    figures->addWidget(_fig(u"Billed"_s, text("billed"), Brand::ink), 1);
    figures->addWidget(_fig(u"Collected"_s, text("paid"), feeGreen), 1);
    figures->addWidget(_fig(u"Still owed"_s, text("outstanding"), feeOrange), 1);
    column->addLayout(figures);

    const std::optional<double> percent = _percent(fees);
    column->addSpacing(16);
    column->addWidget(new CollectedBar(percent ? *percent / 100.0 : 0.0));
    column->addSpacing(8);
    QString line = u"No invoices yet this term."_s;
    if (percent)
        line = textOf(*fees.value("percent_collected")) + u"% collected · "_s +
               QString::number(fees.i("paid_in_full")) + u" of "_s + QString::number(fees.i("invoices")) +
               u" invoices paid in full · "_s + QString::number(fees.i("overdue")) + u" overdue"_s;
    auto* summary = _dashText(line, Brand::body(13), Brand::muted, true);
    summary->setObjectName(u"fee-summary"_s);
    column->addWidget(summary);

    if (!byClass.isEmpty()) {
        column->addSpacing(14);
        for (const Record& item : byClass) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 4, 0, 4);
            row->setSpacing(0);
            row->addWidget(new ElidedLabel(item.s("class"), Brand::body(13.5), Brand::text), 1);
            row->addWidget(_dashText(item.obj("paid").value_or(Record()).s("text") + u" of "_s +
                                         item.obj("billed").value_or(Record()).s("text"),
                                     Brand::body(13.5, QFont::DemiBold), Brand::text));
            row->addSpacing(12);
            auto* owing =
                _dashText(QString::number(item.i("owing")) + u" owing"_s, Brand::body(12.5), Brand::muted);
            owing->setFixedWidth(90);
            owing->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(owing);
            column->addLayout(row);
        }
    }
    return body;
}

QWidget* _chart(const QList<ChartPoint>& points, const QColor& colour, int height, const QString& unit,
                const QString& name) {
    auto* chart = new BarChart(points, colour, height, unit);
    chart->setObjectName(name);
    return chart;
}

QWidget* _stack(const QList<QWidget*>& children, int spacing) {
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* child : children)
        column->addWidget(child);
    return holder;
}

// Meters of class sizes against the largest class (at least 1, so empty classes show empty bars).
QWidget* _classMeters(const QList<std::pair<QString, qint64>>& classes, const QColor& colour) {
    qint64 largest = 1;
    for (const auto& [label, students] : classes)
        largest = std::max(largest, students);
    QList<QWidget*> meters;
    for (const auto& [label, students] : classes)
        meters << new MeterRow(label, students, largest, std::nullopt, colour);
    return _stack(meters, 0);
}

} // namespace

KpiCard* kpiCardFor(const Record& item) {
    struct Look {
        const char* icon;
        const Tone* tone;
    };
    static const std::map<QString, Look> looks{
        {u"students"_s, {"school", &Tone::blue}},
        {u"teachers"_s, {"co_present", &Tone::sky}},
        {u"classes"_s, {"meeting_room", &Tone::purple}},
        {u"live"_s, {"videocam", &Tone::red}},
        {u"attendance"_s, {"how_to_reg", &Tone::green}},
        {u"assignments"_s, {"assignment", &Tone::amber}},
        {u"submissions"_s, {"assignment_turned_in", &Tone::green}},
        {u"tests"_s, {"quiz", &Tone::orange}},
        {u"to_mark"_s, {"rate_review", &Tone::amber}},
    };
    const auto found = looks.find(item.s("key"));
    const Look look = found != looks.end() ? found->second : Look{"insights", &Tone::ink};

    const JsonRef raw = item.value("value");
    QString value = u"–"_s;
    if (!raw.isNull()) {
        if (raw->is_number_integer())
            value = compact(intOf(*raw));
        else if (raw->is_number())
            value = compact(raw->get<double>());
        else
            value = textOf(*raw);
        value += item.s("suffix");
    }
    const QString note = item.s("note");
    auto* card = new KpiCard(QString::fromLatin1(look.icon), *look.tone, value, item.s("label"),
                             note.isEmpty() ? QStringList() : QStringList{note});
    card->setObjectName(u"kpi-"_s + item.s("key"));
    return card;
}

void openWebPage(const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return;
    _openQuietly(address);
}

SchoolDashboardPage::SchoolDashboardPage(Session* session, QString slug, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug)) {
    setObjectName(u"school-dashboard-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Loader(
        [api = &session_->api(), slug = slug_] { return _fetch(api, slug); },
        [this](const Answer& answer, Loader::Reload reload) { return _build(answer, std::move(reload)); },
        this));
}

QWidget* SchoolDashboardPage::_build(const Answer& a, Loader::Reload reload) {
    return a.pending ? _application(a) : _running(a, std::move(reload));
}

QWidget* SchoolDashboardPage::_application(const Answer& a) {
    const QString status = a.school.s("status");
    auto* header = new DashHeader(a.school.s("name"),
                                  u"Your application is "_s + QString(status).replace(u'_', u' ') + u"."_s);
    header->setObjectName(u"school-header"_s);
    const QString next =
        status == u"info_requested"_s
            ? u"ORLAVI asked for more information: "_s + a.school.s("decision_reason") + u"\nAdd it on "_s +
                  Config::siteHost() + u" and we will review again."_s
            : u"ORLAVI is checking your documents. We will email you as soon as there is a decision."_s;
    auto* text = _dashText(next, Brand::body(14), Brand::text, true);
    text->setObjectName(u"application-next"_s);
    auto* panel = new Panel(u"What happens next"_s, {}, text, nullptr, true);
    panel->setObjectName(u"application-panel"_s);
    auto* body = new DashBody({header, panel});
    body->setObjectName(u"school-application"_s);
    return body;
}

QWidget* SchoolDashboardPage::_running(const Answer& a, Loader::Reload reload) {
    QList<QWidget*> children;

    // The header.
    QStringList period{a.school.s("session"), a.school.s("term")};
    period.removeAll(QString());
    QString subtitle = u"Here's how "_s + a.school.s("name") + u" is doing"_s;
    if (!period.isEmpty())
        subtitle += u" ("_s + period.join(u" · "_s) + u")"_s;
    subtitle += u"."_s;
    auto* manage =
        new QPushButton(Brand::icon(u"open_in_new"_s, Brand::blue, 18), u"Manage on the website"_s);
    manage->setObjectName(u"manage-on-website"_s);
    manage->setCursor(Qt::PointingHandCursor);
    connect(manage, &QPushButton::clicked, this, [address = a.webUrl] { openWebPage(QUrl(address)); });
    auto* header = new DashHeader(greeting() + u", "_s + firstName(session_->me()), subtitle, {manage});
    header->setObjectName(u"school-header"_s);
    children << header;

    // Figures.
    QList<QWidget*> cards;
    for (const Record& item : a.kpis)
        cards << kpiCardFor(item);
    auto* figures = new KpiGrid(cards, 4);
    figures->setObjectName(u"school-kpis"_s);
    children << figures;

    QList<QWidget*> more;
    if (a.staff) {
        auto* card = new KpiCard(u"badge"_s, Tone::sky,
                                 QString::number(a.staff->i("clocked_in_today")) + u" / "_s +
                                     QString::number(a.staff->i("total")),
                                 u"Staff clocked in today"_s, {u"Server time"_s});
        card->setObjectName(u"kpi-staff"_s);
        more << card;
    }
    if (a.openAlerts) {
        auto* card = new KpiCard(u"report"_s, *a.openAlerts < 1 ? Tone::green : Tone::red,
                                 QString::number(*a.openAlerts), u"Lesson alerts to follow up"_s,
                                 {u"From curriculum monitoring"_s});
        card->setObjectName(u"kpi-open-alerts"_s);
        more << card;
    }
    if (a.canManageMembers && (a.openAlerts || a.staff || a.pendingInvites > 0)) {
        auto* card = new KpiCard(u"mark_email_unread"_s, Tone::purple, QString::number(a.pendingInvites),
                                 u"Invitations not yet accepted"_s);
        card->setObjectName(u"kpi-invites"_s);
        more << card;
    }
    if (!more.isEmpty()) {
        auto* grid = new KpiGrid(more, 4);
        grid->setObjectName(u"school-more-kpis"_s);
        children << grid;
    }

    // Activity of the last 14 days.
    auto* work = new Panel(u"Work handed in"_s, u"Assignments handed in each day, the last 14 days."_s,
                           _chart(a.submissions, Brand::blue, 240, u" handed in"_s, u"chart-submissions"_s));
    work->setObjectName(u"school-work-chart"_s);
    auto* testsAndLive =
        new Panel(u"Tests and live classes"_s, u"Tests taken and live classes held, the last 14 days."_s,
                  _stack({_chart(a.tests, classPurple, 120, u" tests"_s, u"chart-tests"_s),
                          _chart(a.live, Brand::red, 120, u" live classes"_s, u"chart-live"_s)},
                         14));
    testsAndLive->setObjectName(u"school-tests-chart"_s);
    children << new Cols({work, testsAndLive}, {3, 2});

    // Fees and classes.
    QList<std::pair<QString, qint64>> classSizes;
    for (const Record& item : a.classes) {
        QString label = item.s("name");
        if (const QString teacher = item.s("class_teacher"); !teacher.isEmpty())
            label += u"  ·  "_s + teacher;
        classSizes.append({label, item.i("students")});
    }
    QWidget* classesBody = classSizes.isEmpty()
                               ? static_cast<QWidget*>(new EmptyNote(
                                     u"No classes yet. Add classes on the website."_s, u"inbox"_s))
                               : _classMeters(classSizes, classPurple);
    auto* classes = new Panel(u"Classes"_s, u"Students in each class this session."_s, classesBody);
    classes->setObjectName(u"school-classes"_s);
    QList<QWidget*> feeRow;
    if (a.fees) {
        auto* fees = new Panel(u"School fees"_s, a.fees->s("term") + u": how much has been collected?"_s,
                               _fees(*a.fees, a.feesByClass));
        fees->setObjectName(u"school-fees"_s);
        feeRow << fees;
    }
    feeRow << classes;
    children << new Cols(feeRow);

    // Live classes and recent activity.
    QWidget* liveBody = nullptr;
    if (a.liveClasses.isEmpty()) {
        liveBody = new EmptyNote(u"No live classes booked."_s, u"videocam_off"_s);
    } else {
        QList<QWidget*> tiles;
        for (const Record& item : a.liveClasses)
            tiles << new LiveTile(LiveClass::read(item));
        liveBody = dashRows(tiles);
    }
    auto* live = new Panel(u"Upcoming live classes"_s, {}, liveBody, nullptr, false);
    live->setObjectName(u"school-live"_s);

    QWidget* recentBody = nullptr;
    if (a.recent.isEmpty()) {
        recentBody = new EmptyNote(u"Nothing yet."_s, u"inbox"_s);
    } else {
        QList<QWidget*> rows;
        for (const Record& item : a.recent) {
            const QString actor = item.s("actor");
            auto* time = _dashText(relative(item.sn("created_at")), Brand::body(12.5), Brand::muted);
            rows << new DashRow(Brand::iconLabel(u"history"_s, Brand::muted, 20), item.s("label"),
                                actor.isEmpty() ? u"System"_s : actor, time, {}, true);
        }
        recentBody = dashRows(rows);
    }
    auto* recent = new Panel(u"Recent activity"_s, {}, recentBody, nullptr, false);
    recent->setObjectName(u"school-recent"_s);
    children << new Cols({live, recent});

    auto* body = new DashBody(children, std::move(reload));
    body->setObjectName(u"school-dashboard"_s);
    return body;
}
