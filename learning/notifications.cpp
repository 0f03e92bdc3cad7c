/*
 * Shows the account's alerts a page at a time and turns presses into reads and browser visits.
 * load() fetches a page and fills items_ and the row model, read() marks alerts at the service
 * first and then on screen, and open() does both for one row. A row's number in the model is also
 * its index in items_, so the two must change together. Changes of state end in _sync(), which
 * picks between the list and the error panel and sets the buttons.
 */
#include "learning/notifications.h"

#include "api/api_exception.h"
#include "platform/config.h"
#include "platform/platform.h"
#include "session/session.h"
#include "ui/copy_link.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// An already finished task, for callbacks that must return one although the page they belonged to
// is gone.
QCoro::Task<> _nothing() {
    co_return;
}

bool _isWeb(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http"_s || scheme == u"https"_s);
}

} // namespace

Row alertRow(const Alert& alert) {
    Row row;
    row.icon = alert.isRead ? u"notifications_none"_s : u"notifications_active"_s;
    row.iconColor = alert.isRead ? Brand::muted : Brand::blue;
    row.title = alert.title;
    row.strongTitle = !alert.isRead;
    row.subtitles = {alert.body, when(alert.createdAt)};
    // An alert without a body would otherwise show a blank line above its time; an empty QString
    // equals a null one, so both are dropped.
    row.subtitles.removeAll(QString());
    if (!alert.link.isEmpty())
        row.trailingIcon = u"open_in_new"_s;
    row.key = alert.id;
    return row;
}

std::optional<QUrl> alertAddress(const QString& link) {
    if (link.isEmpty())
        return std::nullopt;
    // The prefix only chooses the branch. "httpfoo" comes in here too and is refused by _isWeb(),
    // as it has no scheme.
    if (link.startsWith(u"http"_s)) {
        const QUrl url(link, QUrl::StrictMode);
        return _isWeb(url) ? std::optional<QUrl>(url) : std::nullopt;
    }
    // A path on the site: whatever it holds, it must not lead to another host
    // ("@elsewhere.example/" after the site address would).
    const QUrl site(Config::current().site);
    // The check is made on the finished address, after joining, because only then does parsing
    // show which host, port and user part the link really produced.
    const QUrl url = Config::webUrl(link);
    if (!_isWeb(url) || url.host() != site.host() || url.port() != site.port() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

NotificationsPage::NotificationsPage(Session* session, QWidget* parent)
    : QWidget(parent)
    , session_(session) {
    setObjectName(u"notifications-page"_s);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    markAll_ = new QPushButton(u"Mark all as read"_s);
    markAll_->setObjectName(u"mark-all-read"_s);
    markAll_->setIcon(Brand::icon(u"done_all"_s, Brand::blue, 18));
    markAll_->setIconSize(QSize(18, 18));
    markAll_->setCursor(Qt::PointingHandCursor);
    connect(markAll_, &QPushButton::clicked, this, [this] { read(); });
    title_ = new PageTitle(u"Alerts"_s, u"Messages from your schools and ORLAVI."_s, markAll_);

    list_ = new RowList;
    list_->setObjectName(u"alerts-list"_s);
    list_->setClickable(true);
    connect(list_, &RowList::rowActivated, this, [this](int row) { open(row); });
    section_ = new Section(u"All alerts"_s, list_, u"Loading..."_s);
    section_->setObjectName(u"all-alerts"_s);

    auto* olderRow = new QWidget;
    auto* olderLine = new QHBoxLayout(olderRow);
    olderLine->setContentsMargins(0, 0, 0, 0);
    older_ = new QPushButton(u"Show older alerts"_s, olderRow);
    older_->setObjectName(u"show-older"_s);
    older_->setCursor(Qt::PointingHandCursor);
    connect(older_, &QPushButton::clicked, this, [this] { load(false); });
    olderLine->addStretch(1);
    olderLine->addWidget(older_);
    olderLine->addStretch(1);

    // The refresh callback may be called after the page is gone, so it holds a QPointer and not a
    // bare this.
    QPointer<NotificationsPage> self = this;
    PageBody::Refresh refresh = [self]() -> QCoro::Task<> { return self ? self->load(true) : _nothing(); };
    body_ = new PageBody({title_, section_, olderRow}, 980, std::move(refresh));
    stack_->addWidget(body_);

    _sync();
    load(true);
}

NotificationsPage::~NotificationsPage() = default;

QCoro::Task<> NotificationsPage::load(bool reset) {
    QPointer<NotificationsPage> self = this;
    loading_ = true;
    error_.reset();
    _sync();

    // Without a cursor the service gives the newest page; otherwise the page continues from where
    // the last one ended.
    const std::optional<qint64> before = reset ? std::nullopt : nextBefore_;
    std::optional<AlertList> page;
    std::optional<QString> failure;
    try {
        // The outcome goes into locals, since the page may be destroyed during the wait; members
        // are touched only after the check of self below.
        AlertList loaded = co_await fetchAlerts(&session_->api(), before);
        page = std::move(loaded);
    } catch (const ApiException& e) {
        failure = e.message();
    } catch (const std::exception&) {
        failure = u"Something went wrong. Try again."_s;
    }
    if (!self)
        co_return;
    if (page) {
        if (reset)
            items_.clear();
        items_.append(page->alerts);
        nextBefore_ = page->nextBefore;
        if (reset) {
            _showRows();
        } else {
            // Only the new rows are added to the model, in the order they were added to items_,
            // which keeps row numbers and indexes equal.
            QList<Row> rows;
            rows.reserve(page->alerts.size());
            for (const Alert& alert : std::as_const(page->alerts))
                rows.append(alertRow(alert));
            list_->rowModel()->append(rows);
        }
    } else {
        // items_ and nextBefore_ stay untouched on failure, so pressing "Show older alerts" again
        // asks for the same page.
        error_ = failure;
    }
    loading_ = false;
    _sync();
}

QCoro::Task<> NotificationsPage::read(std::optional<QList<qint64>> ids) {
    QPointer<NotificationsPage> self = this;
    // Kept in a local so that the new unread count still reaches the session when the page is
    // closed during the request.
    Session* session = session_;
    try {
        const qint64 unread = co_await markAlertsRead(&session->api(), ids);
        session->setUnread(unread);
    } catch (const ApiException& e) {
        if (self)
            toast(self, e.message());
        co_return;
    }
    if (!self)
        co_return;
    for (qsizetype index = 0; index < items_.size(); ++index) {
        Alert& alert = items_[index];
        // Without ids every loaded alert counts as marked. Those already read are skipped, so only
        // rows that change are replaced.
        if (alert.isRead || (ids && !ids->contains(alert.id)))
            continue;
        alert.isRead = true;
        list_->rowModel()->replace(int(index), alertRow(alert));
    }
    _sync();
}

void NotificationsPage::open(int index) {
    if (index < 0 || index >= items_.size())
        return;
    // A copy, because read() below works on items_ while the link is still needed here. That call
    // is not awaited: the browser opens without waiting for the service.
    const Alert alert = items_.at(index);
    if (!alert.isRead)
        read(QList<qint64>{alert.id});
    const std::optional<QUrl> address = alertAddress(alert.link);
    if (!address)
        return;
    openAddress(this, *address);
}

void NotificationsPage::_showRows() {
    QList<Row> rows;
    rows.reserve(items_.size());
    for (const Alert& alert : std::as_const(items_))
        rows.append(alertRow(alert));
    list_->rowModel()->setRows(std::move(rows));
}

void NotificationsPage::_sync() {
    // A failed load with nothing to show is the error panel; with alerts shown
    // the list stays as it was.
    if (error_ && items_.isEmpty()) {
        if (!errorPanel_) {
            QPointer<NotificationsPage> self = this;
            ErrorPanel::Retry retry = [self]() -> QCoro::Task<> {
                return self ? self->load(true) : _nothing();
            };
            errorPanel_ = new ErrorPanel(*error_, std::move(retry));
            stack_->addWidget(errorPanel_);
        }
        stack_->setCurrentWidget(errorPanel_);
        return;
    }
    if (errorPanel_) {
        stack_->removeWidget(errorPanel_);
        errorPanel_->hide();
        errorPanel_->deleteLater(); // its retry button may be what called us
    }
    stack_->setCurrentWidget(body_);

    const bool anyUnread =
        std::any_of(items_.cbegin(), items_.cend(), [](const Alert& a) { return !a.isRead; });
    markAll_->setVisible(anyUnread);
    section_->setEmptyText(loading_ ? u"Loading..."_s : u"No alerts yet."_s);
    // No cursor means there is no older page, so the whole line with the button goes, not just the
    // button.
    older_->parentWidget()->setVisible(nextBefore_.has_value());
    older_->setText(loading_ ? u"Loading..."_s : u"Show older alerts"_s);
    older_->setEnabled(!loading_);
}
