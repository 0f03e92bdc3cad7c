#include "learning/notifications.h"

#include "platform/config.h"
#include "platform/platform.h"
#include "session/session.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The text form of a value, "" when absent or null.
QString _textOr(const Record& record, std::string_view key) {
    const JsonRef value = record.value(key);
    return value.isNull() ? QString() : textOf(*value);
}

QCoro::Task<> _nothing() {
    co_return;
}

bool _isWeb(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http"_s || scheme == u"https"_s);
}

} // namespace

AlertItem AlertItem::from(const Record& record) {
    AlertItem alert;
    alert.id = record.i("id");
    alert.title = _textOr(record, "title");
    alert.body = _textOr(record, "body");
    const JsonRef created = record.value("created_at");
    if (!created.isNull())
        alert.createdAt = textOf(*created);
    const JsonRef read = record.value("read");
    alert.read = read->is_boolean() && read->get<bool>();
    alert.link = record.s("link");
    return alert;
}

Row alertRow(const AlertItem& alert) {
    Row row;
    row.icon = alert.read ? u"notifications_none"_s : u"notifications_active"_s;
    row.iconColor = alert.read ? Brand::muted : Brand::blue;
    row.title = alert.title;
    row.strongTitle = !alert.read;
    row.subtitles = {alert.body, when(alert.createdAt)};
    row.subtitles.removeAll(QString());
    if (!alert.link.isEmpty())
        row.trailingIcon = u"open_in_new"_s;
    row.key = alert.id;
    return row;
}

std::optional<QUrl> alertAddress(const QString& link) {
    if (link.isEmpty())
        return std::nullopt;
    if (link.startsWith(u"http"_s)) {
        const QUrl url(link, QUrl::StrictMode);
        return _isWeb(url) ? std::optional<QUrl>(url) : std::nullopt;
    }
    // A path on the site: whatever it holds, it must not lead to another host
    // ("@elsewhere.example/" after the site address would).
    const QUrl site(Config::current().site);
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

    Api::Query query;
    if (!reset && nextBefore_)
        query.append({u"before"_s, QString::number(*nextBefore_)});
    Api& api = session_->api();
    const QString path = u"/notifications"_s;

    std::optional<QList<AlertItem>> page;
    std::optional<qint64> next;
    std::optional<QString> failure;
    try {
        const Record answer = co_await api.getFull(path, query);
        QList<AlertItem> alerts;
        for (const Record& item : asList(answer.value("data")))
            alerts.append(AlertItem::from(item));
        page = std::move(alerts);
        const JsonRef cursor = asMap(answer.value("meta")).value("next_before");
        if (cursor->is_number_integer())
            next = intOf(*cursor);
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
        items_.append(*page);
        nextBefore_ = next;
        if (reset) {
            _showRows();
        } else {
            QList<Row> rows;
            rows.reserve(page->size());
            for (const AlertItem& alert : std::as_const(*page))
                rows.append(alertRow(alert));
            list_->rowModel()->append(rows);
        }
    } else {
        error_ = failure;
    }
    loading_ = false;
    _sync();
}

QCoro::Task<> NotificationsPage::read(std::optional<QList<qint64>> ids) {
    QPointer<NotificationsPage> self = this;
    Json body = Json::object();
    if (ids) {
        Json list = Json::array();
        for (qint64 id : *ids)
            list.push_back(id);
        body["ids"] = std::move(list);
    }
    Api& api = session_->api();
    Session* session = session_;
    const QString path = u"/notifications/read"_s;
    try {
        const JsonRef data = co_await api.post(path, std::move(body));
        session->setUnread(asMap(data).i("unread"));
    } catch (const ApiException& e) {
        if (self)
            toast(self, e.message());
        co_return;
    }
    if (!self)
        co_return;
    for (qsizetype index = 0; index < items_.size(); ++index) {
        AlertItem& alert = items_[index];
        if (alert.read || (ids && !ids->contains(alert.id)))
            continue;
        alert.read = true;
        list_->rowModel()->replace(int(index), alertRow(alert));
    }
    _sync();
}

void NotificationsPage::open(int index) {
    if (index < 0 || index >= items_.size())
        return;
    const AlertItem alert = items_.at(index);
    if (!alert.read)
        read(QList<qint64>{alert.id});
    const std::optional<QUrl> address = alertAddress(alert.link);
    if (!address)
        return;
    if (UrlOpener* opener = Platform::urlOpener())
        opener->open(*address);
}

void NotificationsPage::_showRows() {
    QList<Row> rows;
    rows.reserve(items_.size());
    for (const AlertItem& alert : std::as_const(items_))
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
        std::any_of(items_.cbegin(), items_.cend(), [](const AlertItem& a) { return !a.read; });
    markAll_->setVisible(anyUnread);
    section_->setEmptyText(loading_ ? u"Loading..."_s : u"No alerts yet."_s);
    older_->parentWidget()->setVisible(nextBefore_.has_value());
    older_->setText(loading_ ? u"Loading..."_s : u"Show older alerts"_s);
    older_->setEnabled(!loading_);
}
