/*
 * Builds a school's dashboard page from one fetched answer. The page's Loader fetches it and
 * passes it to _build, which chooses between a notice about the school's application and the
 * running dashboard of figures, charts, fees, classes, live lessons and recent activity. The
 * helpers return widgets without a parent, which gain an owner when they are put into a layout,
 * panel or column. Status texts come from applicationNotice and figure cards from kpiCardFor,
 * while links go through openWebPage or _mailSupport, which check the address before opening it.
 */
#include "dashboards/school_dash.h"

#include "dash/bar_chart.h"
#include "dash/dash_body.h"
#include "dash/dash_text.h"
#include "dash/kpi.h"
#include "dash/labels.h"
#include "dash/layouts.h"
#include "dash/meter.h"
#include "dash/panel.h"
#include "dash/tone.h"
#include "learning/live.h"
#include "platform/config.h"
#include "platform/platform.h"
#include "records/dashboards.h"
#include "session/session.h"
#include "ui/copy_link.h"
#include "ui/elided_label.h"
#include "ui/text_role.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// Has no parent until a layout takes it, so a caller must add the label somewhere or delete it.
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
    // The clamp covers a share above the whole: 104 percent collected arrives as 1.04 and fills
    // the bar exactly.
    explicit CollectedBar(double fraction)
        : fraction_(std::clamp(fraction, 0.0, 1.0)) {
        setObjectName(u"fee-bar"_s);
        // Repeats the fraction as a dynamic property, so it can be read through a plain QWidget
        // pointer; this class is local to the file.
        setProperty("fraction", fraction_);
        setFixedHeight(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    double fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without this the painter's default pen would outline both shapes.
        p.setPen(Qt::NoPen);
        const QRectF track(rect());
        p.setBrush(Brand::track);
        p.drawRoundedRect(track, 5, 5);
        if (fraction_ <= 0)
            return;
        p.setBrush(Brand::green);
        // At least 10 pixels wide, the bar's own height, so a small share still has round ends: 1
        // percent of a 400-pixel track would be 4 pixels and is drawn as 10. A share of zero has
        // already returned above and draws no green.
        p.drawRoundedRect(QRectF(0, 0, std::max(10.0, track.width() * fraction_), track.height()), 5, 5);
    }

private:
    double fraction_;
};

// Amounts are shown as the text they arrive with; nothing here adds, compares or formats money.
// The parts run from the three totals through the bar and its summary to one line per class, which
// is left out when there are no classes.
QWidget* _fees(const FeeCollection& fees) {
    auto* body = new QWidget;
    body->setObjectName(u"fees"_s);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Side by side in equal thirds while every amount fits its third, else
    // fewer to a line: an amount is never cut.
    auto* figures = new QWidget;
    figures->setObjectName(u"fee-figures"_s);
    auto* flow = new DashKit::FittingColumnsLayout(12, 12, figures);
    flow->addWidget(_fig(u"Billed"_s, fees.billed.text, Brand::ink));
    flow->addWidget(_fig(u"Collected"_s, fees.paid.text, Brand::green));
    flow->addWidget(_fig(u"Still owed"_s, fees.outstanding.text, Brand::orange));
    column->addWidget(figures);

    const std::optional<CollectedShare>& collected = fees.collected;
    column->addSpacing(16);
    // The share arrives as a percentage: 62.5 becomes 0.625. With no share at all the bar stays
    // empty.
    column->addWidget(new CollectedBar(collected ? collected->percent / 100.0 : 0.0));
    column->addSpacing(8);
    // Stands when there is no collected share, so the counts of invoices are not shown without a
    // percentage to go with them.
    QString line = u"No invoices yet this term."_s;
    if (collected)
        line = collected->text + u"% collected · "_s + QString::number(fees.paidInFull) + u" of "_s +
               QString::number(fees.invoices) + u" invoices paid in full · "_s +
               QString::number(fees.overdue) + u" overdue"_s;
    auto* summary = _dashText(line, Brand::body(13), Brand::muted, true);
    summary->setObjectName(u"fee-summary"_s);
    column->addWidget(summary);

    if (!fees.byClass.isEmpty()) {
        column->addSpacing(14);
        for (const ClassFees& item : fees.byClass) {
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 4, 0, 4);
            row->setSpacing(0);
            row->addWidget(new ElidedLabel(item.className, Brand::body(13.5), Brand::text), 1);
            row->addWidget(_dashText(item.paid.text + u" of "_s + item.billed.text,
                                     Brand::body(13.5, QFont::DemiBold), Brand::text));
            row->addSpacing(12);
            auto* owing =
                _dashText(QString::number(item.owing) + u" owing"_s, Brand::body(12.5), Brand::muted);
            // Each class row is a layout of its own, so nothing lines up between rows by itself.
            // The fixed width keeps the amounts before it ending at the same place whether the
            // count reads 3 or 120.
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

// The holder has no margins, so the children line up with whatever surrounds it; `spacing` falls
// between them, not before the first or after the last.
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
    // Found in a pass of its own because each bar needs the final maximum: classes of 40 and 20
    // students give bars of 1 and 0.5. The scale is relative to this list, not to a class's
    // capacity.
    qint64 largest = 1;
    for (const auto& [label, students] : classes)
        largest = std::max(largest, students);
    QList<QWidget*> meters;
    // With nullopt for the text, the row shows the student count itself in compact form.
    for (const auto& [label, students] : classes)
        meters << new MeterRow(label, students, largest, std::nullopt, colour);
    return _stack(meters, 0);
}

// A text of ours with one part a link, the rest (the service's reason among
// it) shown as it is, never read as markup.
QString _linkedHtml(const ApplicationNotice& notice) {
    // Takes the last occurrence because the reason comes earlier in the text and may contain the
    // same address; the first match could turn part of the reason into the link. The link must be
    // non-empty and occur in `next`, which holds for notices from applicationNotice.
    const qsizetype at = notice.next.lastIndexOf(notice.link);
    // Escaping comes before the line breaks are put in; the other way round the break tags would
    // be escaped too and show as text.
    const auto plain = [](const QString& text) { return text.toHtmlEscaped().replace(u'\n', u"<br>"_s); };
    // Both values go in through one arg call, which replaces the markers in a single pass, so a
    // percent sequence inside the encoded address is not mistaken for a marker. The address is
    // also HTML-escaped because it sits inside a quoted attribute.
    return plain(notice.next.left(at)) +
           u"<a href=\"%1\">%2</a>"_s.arg(notice.target.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                          plain(notice.link)) +
           plain(notice.next.mid(at + notice.link.size()));
}

// The support address as a bare mail link: nothing that would add headers or a body.
void _mailSupport(QWidget* context, const QUrl& address) {
    const QString to = address.path();
    // The configured address is trimmed here just as applicationNotice trims it when it builds the
    // link; without that, stray spaces in the setting would make the two differ and the click
    // would do nothing.
    if (address.scheme() != u"mailto"_s || to != Config::current().supportEmail.trimmed() ||
        !to.contains(u'@') || to.contains(u'?') || to.contains(u'&'))
        return;
    openAddress(context, address);
}

QLabel* _linkedText(const ApplicationNotice& notice) {
    auto* text = new QLabel;
    // Set outright so that QLabel does not guess the format from the content.
    text->setTextFormat(Qt::RichText);
    text->setText(_linkedHtml(notice));
    text->setFont(Brand::body(14));
    text->setWordWrap(true);
    // The keyboard flag lets the link be focused and followed without a mouse.
    text->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Gives screen readers the plain wording instead of the markup.
    text->setAccessibleName(notice.next);
    // Uses the stored target, copied because the notice does not outlive the call that built the
    // page, and ignores the address the signal carries. The label is the connection's context, so
    // the handler goes away with it.
    QObject::connect(text, &QLabel::linkActivated, text, [text, target = notice.target] {
        if (target.scheme() == u"mailto"_s)
            _mailSupport(text, target);
        else
            openWebPage(text, target);
    });
    return text;
}

} // namespace

// Returns the subtitle, the longer text and, where there is something to follow, a link with its
// target. Whenever the link is non-empty it also occurs word for word in the longer text, and
// _linkedHtml relies on that to find it. An empty link tells _application to use a plain label.
ApplicationNotice applicationNotice(const QString& status, const QString& reason) {
    const QString checking =
        u"ORLAVI is checking your documents. We will email you as soon as there is a decision."_s;
    // The decision with its reason, or a full stop where none was given.
    const auto decided = [&reason](const QString& what) {
        // A given reason ends the sentence as it stands, with no full stop added: "Late documents"
        // gives "…: Late documents".
        return reason.isEmpty() ? what + u"."_s : what + u": "_s + reason;
    };
    const QString site = Config::current().site;
    const QString support = Config::current().supportEmail.trimmed();
    // Assembled from parts instead of parsed from a string, so a question mark in the setting
    // would be encoded as part of the path and not start a query.
    QUrl mail;
    mail.setScheme(u"mailto"_s);
    mail.setPath(support);
    // Without a support address both this sentence and the link stay empty, so the text never
    // invites the reader to write to nobody.
    const QString ask = support.isEmpty() ? QString() : u"\nFor questions, write to "_s + support + u"."_s;
    const QString askLink = support.isEmpty() ? QString() : support;

    // The site serves as both the visible link and its target, so the setting needs its http or
    // https scheme and a host; openWebPage ignores anything else.
    if (status == u"info_requested"_s)
        return {u"Your application needs more information."_s,
                decided(u"ORLAVI asked for more information"_s) + u"\nAdd it on "_s + site +
                    u" and we will review again."_s,
                site, QUrl(site)};
    if (status == u"rejected"_s)
        return {u"Your application was not approved."_s,
                decided(u"ORLAVI did not approve this application"_s) + ask, askLink, mail};
    if (status == u"suspended"_s)
        return {u"Your school is suspended."_s, decided(u"ORLAVI suspended this school"_s) + ask, askLink,
                mail};
    // Can be reached although the school is approved, because the answer's pending flag and not
    // this status picks the notice page.
    if (status == u"approved"_s)
        return {u"Your application is approved."_s,
                u"Your school is ready. Refresh to open its dashboard."_s,
                {},
                {}};
    // A missing status reads the same as a pending one.
    if (status.isEmpty() || status == u"pending"_s)
        return {u"Your application is waiting for review."_s, checking, {}, {}};
    // A status not handled above is still shown in readable form: "under_review" becomes "under
    // review". The replacement works on a copy, as replace changes the string it is called on.
    return {u"Your application is "_s + QString(status).replace(u'_', u' ') + u"."_s, checking, {}, {}};
}

KpiCard* kpiCardFor(const KpiItem& item) {
    struct Look {
        const char* icon;
        const Tone* tone;
    };
    // Built on the first call and kept for later ones. It holds pointers to the shared tones, not
    // copies of them.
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
    const auto found = looks.find(item.key);
    // A key missing from the table still gets a card, with a general icon and the ink tone, so a
    // new kind of figure needs no change here to appear.
    const Look look = found != looks.end() ? found->second : Look{"insights", &Tone::ink};

    QString value = u"–"_s;
    // A figure without a value keeps the dash, and the suffix is skipped so that no unit follows
    // it.
    if (item.hasValue()) {
        // The last branch takes whatever is left to be a QString. Another type added to the
        // variant needs a branch before it, or std::get throws.
        if (const auto* whole = std::get_if<qint64>(&item.value))
            value = compact(*whole);
        else if (const auto* real = std::get_if<double>(&item.value))
            value = compact(*real);
        else
            value = std::get<QString>(item.value);
        value += item.suffix;
    }
    auto* card = new KpiCard(QString::fromLatin1(look.icon), *look.tone, value, item.label,
                             item.note.isEmpty() ? QStringList() : QStringList{item.note});
    card->setObjectName(u"kpi-"_s + item.key);
    return card;
}

void openWebPage(QWidget* context, const QUrl& address) {
    const QString scheme = address.scheme().toLower();
    // Does nothing, without a message, unless the address is a full web address: "example.org"
    // alone parses as a path with neither scheme nor host and is ignored.
    if (!address.isValid() || address.host().isEmpty() || (scheme != u"https"_s && scheme != u"http"_s))
        return;
    openAddress(context, address);
}

SchoolDashboardPage::SchoolDashboardPage(Session* session, QString slug, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug)) {
    setObjectName(u"school-dashboard-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The fetch captures the API's address and its own copy of the slug, so it reads no member of
    // the page when it runs. The session has to outlive the page, since its address and the API's
    // are kept, not copies.
    layout->addWidget(
        new Loader([api = &session_->api(), slug = slug_] { return fetchSchoolDashboard(api, slug); },
                   [this](const SchoolDashboard& answer, Loader::Reload reload) {
                       return _build(answer, std::move(reload));
                   },
                   this));
}

// The pending flag alone decides, whatever the status text says. The reload callback goes to the
// running dashboard; the notice page is built without one.
QWidget* SchoolDashboardPage::_build(const SchoolDashboard& a, Loader::Reload reload) {
    return a.pending ? _application(a) : _running(a, std::move(reload));
}

QWidget* SchoolDashboardPage::_application(const SchoolDashboard& a) {
    const ApplicationNotice notice = applicationNotice(a.school.status, a.school.decisionReason);
    auto* header = new DashHeader(a.school.name, notice.subtitle);
    header->setObjectName(u"school-header"_s);
    // Rich text is used just when there is a link to show; otherwise the notice goes through the
    // ordinary text label.
    QLabel* text = notice.link.isEmpty() ? _dashText(notice.next, Brand::body(14), Brand::text, true)
                                         : _linkedText(notice);
    text->setObjectName(u"application-next"_s);
    auto* panel = new Panel(u"What happens next"_s, {}, text, nullptr, true);
    panel->setObjectName(u"application-panel"_s);
    auto* body = new DashBody({header, panel});
    body->setObjectName(u"school-application"_s);
    return body;
}

QWidget* SchoolDashboardPage::_running(const SchoolDashboard& a, Loader::Reload reload) {
    QList<QWidget*> children;

    // The header.
    QStringList period{a.school.session, a.school.term};
    // Drops a missing session or term so that no separator is left dangling: an empty session with
    // "Second term" gives "(Second term)", and with both empty the brackets are left out as well.
    period.removeAll(QString());
    QString subtitle = u"Here's how "_s + a.school.name + u" is doing"_s;
    if (!period.isEmpty())
        subtitle += u" ("_s + period.join(u" · "_s) + u")"_s;
    subtitle += u"."_s;
    auto* manage =
        new QPushButton(Brand::icon(u"open_in_new"_s, Brand::blue, 18), u"Manage on the website"_s);
    manage->setObjectName(u"manage-on-website"_s);
    manage->setCursor(Qt::PointingHandCursor);
    // Copies the address because `a` is a reference to an answer that need not exist any more when
    // the button is clicked.
    connect(manage, &QPushButton::clicked, this,
            [this, address = a.webUrl] { openWebPage(this, QUrl(address)); });
    auto* header = new DashHeader(greeting() + u", "_s + signedInFirstName(*session_), subtitle, {manage});
    header->setObjectName(u"school-header"_s);
    children << header;

    // Figures.
    QList<QWidget*> cards;
    // Cards keep the order of the answer, in a grid of at most four columns.
    for (const KpiItem& item : a.kpis)
        cards << kpiCardFor(item);
    auto* figures = new KpiGrid(cards, 4);
    figures->setObjectName(u"school-kpis"_s);
    children << figures;

    // Collects the figures that not every answer carries; each card below depends on its own field
    // being present.
    QList<QWidget*> more;
    if (a.staff) {
        auto* card =
            new KpiCard(u"badge"_s, Tone::sky,
                        QString::number(a.staff->clockedInToday) + u" / "_s + QString::number(a.staff->total),
                        u"Staff clocked in today"_s, {u"Server time"_s});
        card->setObjectName(u"kpi-staff"_s);
        more << card;
    }
    // Tests whether the count was sent, not whether it is above zero: no count means no card, 0
    // gives a green card and 1 or more a red one.
    if (a.openAlerts) {
        auto* card = new KpiCard(u"report"_s, *a.openAlerts < 1 ? Tone::green : Tone::red,
                                 QString::number(*a.openAlerts), u"Lesson alerts to follow up"_s,
                                 {u"From curriculum monitoring"_s});
        card->setObjectName(u"kpi-open-alerts"_s);
        more << card;
    }
    // A count of zero invitations is shown beside another card but not as the only one: with no
    // staff or alert figures the card needs at least one pending invitation. Someone who cannot
    // manage members never sees it.
    if (a.canManageMembers && (a.openAlerts || a.staff || a.pendingInvites > 0)) {
        auto* card = new KpiCard(u"mark_email_unread"_s, Tone::purple, QString::number(a.pendingInvites),
                                 u"Invitations not yet accepted"_s);
        card->setObjectName(u"kpi-invites"_s);
        more << card;
    }
    // Skips the grid altogether when no card was made, instead of adding an empty one to the page.
    if (!more.isEmpty()) {
        auto* grid = new KpiGrid(more, 4);
        grid->setObjectName(u"school-more-kpis"_s);
        children << grid;
    }

    // Activity of the last 14 days.
    auto* work = new Panel(u"Work handed in"_s, u"Assignments handed in each day, the last 14 days."_s,
                           _chart(a.submissions, Brand::blue, 240, u" handed in"_s, u"chart-submissions"_s));
    work->setObjectName(u"school-work-chart"_s);
    // The two charts ask for 120 pixels each with 14 between them, 254 together, which keeps this
    // panel close in height to the 240-pixel chart beside it.
    auto* testsAndLive =
        new Panel(u"Tests and live classes"_s, u"Tests taken and live classes held, the last 14 days."_s,
                  _stack({_chart(a.tests, Brand::purple, 120, u" tests"_s, u"chart-tests"_s),
                          _chart(a.live, Brand::red, 120, u" live classes"_s, u"chart-live"_s)},
                         14));
    testsAndLive->setObjectName(u"school-tests-chart"_s);
    // Splits the width three to two when side by side: 1000 pixels to share become 600 and 400.
    children << new Cols({work, testsAndLive}, {3, 2});

    // Fees and classes.
    QList<std::pair<QString, qint64>> classSizes;
    for (const SchoolClass& item : a.classes) {
        QString label = item.name;
        // The teacher becomes part of the label, as a meter row has a single text beside its
        // figure.
        if (!item.classTeacher.isEmpty())
            label += u"  ·  "_s + item.classTeacher;
        classSizes.append({label, item.students});
    }
    QWidget* classesBody = classSizes.isEmpty()
                               ? static_cast<QWidget*>(new EmptyNote(
                                     u"No classes yet. Add classes on the website."_s, u"inbox"_s))
                               : _classMeters(classSizes, Brand::purple);
    auto* classes = new Panel(u"Classes"_s, u"Students in each class this session."_s, classesBody);
    classes->setObjectName(u"school-classes"_s);
    // Fees come first when the answer has them. Without them the classes panel is the row's only
    // child and need not share the width.
    QList<QWidget*> feeRow;
    if (a.fees) {
        auto* fees =
            new Panel(u"School fees"_s, a.fees->term + u": how much has been collected?"_s, _fees(*a.fees));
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
        for (const LiveClass& item : a.liveClasses) {
            auto* tile = new LiveTile(item);
            tile->setInset(RowSpacing::panel.inset); // in line with the panel's title, as its other rows
            tiles << tile;
        }
        liveBody = rowColumn(tiles);
    }
    // Unpadded because the tiles bring the panel's inset themselves; padding the body as well
    // would indent them twice.
    auto* live = new Panel(u"Upcoming live classes"_s, {}, liveBody, nullptr, false);
    live->setObjectName(u"school-live"_s);

    QWidget* recentBody = nullptr;
    if (a.recent.isEmpty()) {
        recentBody = new EmptyNote(u"Nothing yet."_s, u"inbox"_s);
    } else {
        QList<QWidget*> rows;
        // An entry without an actor is credited to "System", so the second line of a row is not
        // left blank.
        for (const ActivityEntry& item : a.recent) {
            // The wording of the age is fixed when the row is built and changes when the page is
            // built again.
            auto* time = _dashText(relative(item.createdAt), Brand::body(12.5), Brand::muted);
            rows << RowWidget::inPanel(Brand::iconLabel(u"history"_s, Brand::muted, 20), item.label,
                                       item.actor.isEmpty() ? u"System"_s : item.actor, time,
                                       RowSpacing::compactPanel);
        }
        recentBody = rowColumn(rows);
    }
    auto* recent = new Panel(u"Recent activity"_s, {}, recentBody, nullptr, false);
    recent->setObjectName(u"school-recent"_s);
    children << new Cols({live, recent});

    // The callback is moved on here, its last use, so nothing after this line may call it.
    auto* body = new DashBody(children, std::move(reload));
    body->setObjectName(u"school-dashboard"_s);
    return body;
}
