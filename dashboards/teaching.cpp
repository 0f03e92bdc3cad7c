/*
 * Builds a teacher's page from one fetched answer. The page itself holds just a Loader, given a
 * fetch and a builder; the builder hands the answer to _build, which makes the header, the figure
 * cards and four panels, with a helper function filling each panel. Each helper returns a note
 * when its list is empty, so a panel always has content. The reload callback travels from the
 * Loader through _build into the DashBody. Marking rows, draft rows and the assistant button do no
 * work here: they open the web site.
 */
#include "dashboards/teaching.h"

#include "dash/dash_body.h"
#include "dash/dash_text.h"
#include "dash/kpi.h"
#include "dash/labels.h"
#include "dash/meter.h"
#include "dash/panel.h"
#include "dash/tone.h"
#include "dashboards/school_dash.h"
#include "learning/live.h"
#include "platform/config.h"
#include "records/dashboards.h"
#include "session/session.h"
#include "ui/copy_link.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A path segment from the service, kept to one segment.
QString _segment(const QString& text) {
    // The slash is encoded too, so "a/b" becomes "a%2Fb" and cannot add a level to the address.
    return QString::fromUtf8(QUrl::toPercentEncoding(text));
}

QWidget* _toMark(const QList<WorkToMark>& items) {
    if (items.isEmpty())
        return new EmptyNote(u"All caught up. Nothing waiting to be marked."_s, u"task_alt"_s);
    QList<QWidget*> rows;
    for (const WorkToMark& item : items) {
        // Counts work handed in against the class size, while the pill below counts what still
        // waits: 12 submitted, 30 students and 5 waiting give "12 of 30 handed in" and "5 to
        // mark".
        const QString line = item.className + u" · "_s + QString::number(item.submitted) + u" of "_s +
                             QString::number(item.students) + u" handed in"_s;
        const QUrl address = Config::webUrl(u"/i/"_s + _segment(item.schoolSlug) + u"/assignments/"_s +
                                            QString::number(item.id));
        auto* row = RowWidget::inPanel(iconBadge(u"rate_review"_s, Tone::amber), item.title, line,
                                       new Pill(QString::number(item.waiting) + u" to mark"_s, Tone::warn));
        row->setObjectName(u"to-mark-row"_s);
        row->setClickable(true);
        // The address is captured by value because the lambda runs long after this loop has ended.
        // The row is also the connection's context, so the connection goes when the row does.
        QObject::connect(row, &RowWidget::clicked, row, [row, address] { openWebPage(row, address); });
        rows << row;
    }
    return rowColumn(rows);
}

QWidget* _classes(const QList<TeachingClass>& classes) {
    if (classes.isEmpty())
        return new EmptyNote(u"No classes yet."_s, u"inbox"_s);
    // The meters share one scale, so the largest class must be found before any row is made.
    // Classes of 12, 30 and 24 are drawn against 30. Starting at 1 keeps the scale above zero when
    // no class has students.
    qint64 largest = 1;
    for (const TeachingClass& item : classes)
        largest = std::max(largest, item.students);
    QList<QWidget*> rows;
    for (const TeachingClass& item : classes)
        rows << new MeterRow(item.name + u" · "_s + item.school, item.students, largest, std::nullopt,
                             Brand::sky);
    return rowColumn(rows, 0);
}

QWidget* _live(const QList<LiveClass>& live) {
    if (live.isEmpty())
        return new EmptyNote(u"No live classes booked."_s, u"videocam_off"_s);
    QList<QWidget*> tiles;
    for (const LiveClass& item : live) {
        auto* tile = new LiveTile(item);
        tile->setInset(RowSpacing::panel.inset); // in line with the panel's title, as its other rows
        tiles << tile;
    }
    return rowColumn(tiles);
}

QWidget* _drafts(const QList<AiDraft>& drafts) {
    if (drafts.isEmpty())
        return new EmptyNote(u"No drafts yet."_s, u"auto_awesome"_s, nullptr, Brand::IconStyle::outlined);
    QList<QWidget*> rows;
    for (const AiDraft& draft : drafts) {
        // replace() changes the string in place, so it works on a copy of the kind: "lesson_plan"
        // reads "lesson plan" and the draft keeps its own value.
        const QString line = QString(draft.kind).replace(u'_', u' ') + u" · "_s + relative(draft.createdAt);
        const bool reviewed = draft.reviewed;
        const QUrl address = Config::webUrl(u"/teach/materials/"_s + QString::number(draft.id));
        auto* row = RowWidget::inPanel(
            Brand::iconLabel(u"auto_awesome"_s, Brand::purple, 24), draft.title, line,
            new Pill(reviewed ? u"Reviewed"_s : u"Not reviewed"_s, reviewed ? Tone::good : Tone::warn));
        row->setObjectName(u"draft-row"_s);
        row->setClickable(true);
        QObject::connect(row, &RowWidget::clicked, row, [row, address] { openWebPage(row, address); });
        rows << row;
    }
    return rowColumn(rows);
}

} // namespace

TeachingPage::TeachingPage(Session* session, QWidget* parent)
    : QWidget(parent)
    , session_(session) {
    setObjectName(u"teaching-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The fetch keeps a pointer to the session's api, and the builder keeps the page, so the
    // session must outlive the page. The layout makes the Loader a child of the page.
    layout->addWidget(new Loader([api = &session_->api()] { return fetchTeaching(api); },
                                 [this](const TeachingDashboard& answer, Loader::Reload reload) {
                                     return _build(answer, std::move(reload));
                                 },
                                 this));
}

// Takes the reload callback by value and moves it into the body at the end, so it must not be used
// after that. Sections appear in the list in the order they are appended.
QWidget* TeachingPage::_build(const TeachingDashboard& a, Loader::Reload reload) {
    QList<QWidget*> children;

    // School names are joined with commas: "Hillside" and "Lakeview" give "Your teaching at
    // Hillside, Lakeview."
    const QString subtitle = a.schools.isEmpty() ? u"You do not teach a class yet."_s
                                                 : u"Your teaching at "_s + a.schools.join(u", "_s) + u"."_s;
    auto* assistant =
        new QPushButton(Brand::icon(u"auto_awesome"_s, Brand::blue, 18), u"AI teaching assistant"_s);
    assistant->setObjectName(u"teaching-assistant"_s);
    assistant->setCursor(Qt::PointingHandCursor);
    connect(assistant, &QPushButton::clicked, this,
            [this] { openWebPage(this, Config::webUrl(u"/teach"_s)); });
    auto* header = new DashHeader(greeting() + u", "_s + signedInFirstName(*session_), subtitle, {assistant});
    header->setObjectName(u"teaching-header"_s);
    children << header;

    QList<QWidget*> cards;
    for (const KpiItem& item : a.kpis)
        cards << kpiCardFor(item);
    auto* figures = new KpiGrid(cards, 5);
    figures->setObjectName(u"teaching-kpis"_s);
    children << figures;

    auto* toMark = new Panel(u"Work to mark"_s, u"Assignments with work handed in and not yet marked."_s,
                             _toMark(a.toMark), nullptr, false);
    toMark->setObjectName(u"teaching-to-mark"_s);
    auto* classes = new Panel(u"Your classes"_s, u"Students in each class."_s, _classes(a.classes));
    classes->setObjectName(u"teaching-classes"_s);
    children << new Cols({toMark, classes}, {3, 2});

    auto* live = new Panel(u"Your upcoming live classes"_s, {}, _live(a.live), nullptr, false);
    live->setObjectName(u"teaching-live"_s);
    auto* drafts =
        new Panel(u"AI drafts"_s,
                  a.assistantAvailable ? u"Notes, quizzes and lesson plans you made with the assistant."_s
                                       : u"The assistant is available to teachers with a class."_s,
                  _drafts(a.drafts), nullptr, false);
    drafts->setObjectName(u"teaching-drafts"_s);
    children << new Cols({live, drafts});

    auto* body = new DashBody(children, std::move(reload));
    body->setObjectName(u"teaching-body"_s);
    return body;
}
