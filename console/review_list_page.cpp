/*
 * Lists the applications of one kind and lets the reviewer narrow them by status chip, by type for
 * institutions, and by search text. The constructor builds the filters and starts the first load.
 * _fetch turns the current filter state into one request, _row turns each item of the answer into
 * a list row, and _answered brings the chips up to date with the new counts. status_ is the single
 * record of the chosen status: chips write it, _fetch reads it. Opening a row waits on the review
 * page and may reload the list.
 */
#include "console/review_list_page.h"

#include "console/admin_common.h"
#include "console/review_page.h"
#include "dash/dash_body.h"
#include "dash/dash_text.h"
#include "session/session.h"
#include "ui/format.h"
#include "ui/theme.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// status is the word kept in status_ and sent with the request; label is what the chip shows.
struct StatusFilter {
    QString status;
    QString label;
};
// The order here is the order of the chips, and _syncChips pairs chip n with entry n, so both must
// come from this one list.
const QList<StatusFilter>& _statusFilters() {
    static const QList<StatusFilter> filters{
        {u"pending"_s, u"Waiting"_s},     {u"info_requested"_s, u"More info asked"_s},
        {u"approved"_s, u"Approved"_s},   {u"rejected"_s, u"Rejected"_s},
        {u"suspended"_s, u"Suspended"_s}, {u"all"_s, u"All"_s}};
    return filters;
}

// Works from the kind as passed to the constructor, because the base class is built before kind_
// exists.
AdminListPage::Look _reviewLook(const QString& kind) {
    AdminListPage::Look look;
    look.emptyText = u"Nothing here."_s;
    look.emptyIcon = u"inbox"_s;
    look.avatar = kind == u"institutions"_s ? Tone::purple : Tone::amber;
    look.clickable = true;
    look.listName = kind == u"institutions"_s ? u"Schools and organisations"_s : u"Educators"_s;
    return look;
}

QPushButton* _chip(const QString& status) {
    auto* chip = new QPushButton;
    chip->setObjectName(u"status-chip-"_s + status);
    chip->setCheckable(true);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setStyleSheet(u"QPushButton { border-radius: 16px; padding: 6px 14px; font-weight: 600; }"
                        "QPushButton:checked { background: %1; color: %2; border-color: %1; }"_s.arg(
                            Brand::css(Brand::ink), Brand::css(Brand::onFill)));
    return chip;
}

} // namespace

ReviewListPage::ReviewListPage(Session* session, QString kind, QWidget* parent)
    : AdminListOf(session, _reviewLook(kind), parent)
    , kind_(reviewKind(kind)) {
    setObjectName(u"review-list-page"_s);
    const bool schools = kind_ == u"institutions"_s;
    auto* header = new DashHeader(
        schools ? u"Schools and organisations"_s : u"Independent educators"_s,
        schools ? u"Approve new schools and CBT organisations, ask for more information, or suspend."_s
                : u"Check documents and approve educators before they can publish courses."_s);
    QList<QWidget*> filters;
    for (const StatusFilter& filter : _statusFilters()) {
        QPushButton* chip = _chip(filter.status);
        const QString status = filter.status;
        // A checkable button flips itself on every click, so _syncChips sets the checks again from
        // status_. That keeps one chip checked, even when the reviewer clicks the one already
        // chosen.
        connect(chip, &QPushButton::clicked, this, [this, status] {
            status_ = status;
            _syncChips();
            _restart();
        });
        chips_ << chip;
        filters << chip;
    }
    if (schools) {
        type_ = new FilterBox({{QString(), u"All types"_s},
                               {u"school"_s, u"Schools"_s},
                               {u"cbt_organisation"_s, u"CBT organisations"_s}});
        type_->setObjectName(u"type-filter"_s);
        // activated fires only when the user picks an entry, not when code changes the selection.
        connect(type_, &QComboBox::activated, this, [this] { _restart(); });
        filters << type_;
    }
    auto* search = searchField(
        schools ? u"Search name, state or representative"_s : u"Search name, email or subject"_s, 280);
    filters << search;
    _build(header, filterCard(filters), search);
    // The chips were made without text, so this gives them their labels and checks the default
    // "pending" before any answer is there. The load comes last because the request depends on the
    // filters built above.
    _syncChips();
    load();
}

QCoro::Task<ReviewQueue> ReviewListPage::_fetch() const {
    // type_ stays null for educators, so their request carries an empty type.
    ReviewQueueFilter filter{.status = status_,
                             .type = type_ ? type_->value() : QString(),
                             .search = _searchText(),
                             .page = page_};
    return fetchReviewQueue(&session()->api(), kind_, std::move(filter));
}

void ReviewListPage::_answered() {
    _syncChips();
}

void ReviewListPage::_syncChips() {
    // Until there is a result the counts are those of a default ReviewCounts. With 12 waiting, the
    // first chip reads "Waiting", two spaces, then "12". "all" is no status of its own, so its
    // number comes from a separate field.
    const ReviewCounts counts = result() ? result()->counts : ReviewCounts();
    for (int n = 0; n < chips_.size(); ++n) {
        const StatusFilter& filter = _statusFilters().at(n);
        const QString count =
            filter.status == u"all"_s ? QString::number(counts.all) : counts.of(filter.status);
        chips_[n]->setText(filter.label + u"  "_s + count);
        chips_[n]->setChecked(filter.status == status_);
    }
}

Row ReviewListPage::_row(const ApplicationRow& item) const {
    Row row;
    row.title = item.name;
    QStringList parts;
    if (kind_ == u"institutions"_s) {
        parts << typeLabel(item.type) << item.state << u"by "_s + item.representative;
        // Only approved institutions show their size, for example "120 students · 8 teachers".
        if (item.status == u"approved"_s)
            parts << QString::number(item.students) + u" students · "_s + QString::number(item.teachers) +
                         u" teachers"_s;
    } else {
        parts << item.email << item.expertise;
    }
    // A null QString compares equal to an empty one, so this drops blank parts too and leaves no
    // doubled separator.
    parts.removeAll(QString());
    row.subtitles = {parts.join(u" · "_s)};
    row.trailingText = when(item.createdAt, false);
    const PillLook pill = statusPillLook(item.status);
    row.pillLabel = pill.label;
    row.pillTone = pill.tone;
    row.trailingIcon = u"chevron_right"_s;
    row.key = item.id;
    return row;
}

QList<QPair<QString, QString>> ReviewListPage::_copyable(const ApplicationRow& item) const {
    QList<QPair<QString, QString>> texts;
    if (!item.email.isEmpty())
        texts.append({u"Copy email address"_s, item.email});
    if (!item.name.isEmpty())
        texts.append({u"Copy name"_s, item.name});
    return texts;
}

void ReviewListPage::_open(const ApplicationRow& item) {
    _openReview(item.id);
}

// Takes the id by value because the list item it came from may be gone by the time the page
// closes. The QPointer covers this list being destroyed during the wait. A false result, which
// also comes back when there is no page stack, leaves the list as it is.
QCoro::Task<> ReviewListPage::_openReview(qint64 id) {
    QPointer<ReviewListPage> self = this;
    const bool back = co_await openReviewPage(this, session(), kind_, id);
    if (!self || !back)
        co_return;
    co_await load();
}
