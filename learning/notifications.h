#pragma once
// Alerts: the account's messages, newest first as the service sends them, a
// page at a time ("Show older alerts"). Opening one marks it read and follows
// its link in the browser; "Mark all as read" marks every one. Each marking
// hands the new unread count to the Session, so the badges follow.
//
// The rows are a model painted by the row delegate: thousands of loaded alerts
// scroll as smoothly as ten.

#include "records/learning.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class ErrorPanel;
class PageBody;
class PageTitle;
class QPushButton;
class QStackedLayout;
class RowList;
class RowModel;
class Section;
class Session;
struct Row;

// The row an alert shows as: a ringing blue bell while unread, a grey outline
// once read; the body and the time as two lines; an open-in-new mark for a link.
Row alertRow(const Alert& alert);

// Where an alert's link leads: a full web address as it is, a path on the site
// address; nothing for an empty link or one that is not http(s) on a site of its own.
std::optional<QUrl> alertAddress(const QString& link);

class NotificationsPage : public QWidget {
    Q_OBJECT
public:
    explicit NotificationsPage(Session* session, QWidget* parent = nullptr);
    ~NotificationsPage() override;

    const QList<Alert>& items() const { return items_; }
    std::optional<qint64> nextBefore() const { return nextBefore_; }
    bool isLoading() const { return loading_; }

    // The newest page replacing the list (reset), or the page older than
    // nextBefore appended to it.
    QCoro::Task<> load(bool reset = false);
    // Marks the alerts `ids` read, or every alert of the account when none are given.
    QCoro::Task<> read(std::optional<QList<qint64>> ids = std::nullopt);
    // What pressing the row of the alert at `index` does.
    void open(int index);

private:
    void _sync();
    void _showRows();

    Session* session_;
    QList<Alert> items_;
    std::optional<qint64> nextBefore_;
    bool loading_ = true;
    std::optional<QString> error_;

    QStackedLayout* stack_ = nullptr;
    PageBody* body_ = nullptr;
    PageTitle* title_ = nullptr;
    QPushButton* markAll_ = nullptr;
    Section* section_ = nullptr;
    RowList* list_ = nullptr;
    QPushButton* older_ = nullptr;
    QPointer<ErrorPanel> errorPanel_;
};
