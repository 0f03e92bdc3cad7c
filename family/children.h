#pragma once
// A parent's family pages: the children list, one child's page, one invoice, and
// handing this computer to a child under the child's own profile.
//
//   shell root for "children":   new ChildrenPage(session)
//   from a home children row:    openChildPage(this, session, childId);
//   from an "Open profile" button: openChildProfile(this, session, childRecord);

#include "api/json.h"
#include "records/shapes.h"
#include "ui/loader.h"
#include "ui/pill.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class Session;

// The page of the page key "children": every child linked to the account.
class ChildrenPage : public QWidget {
    Q_OBJECT
public:
    explicit ChildrenPage(Session* session, QWidget* parent = nullptr);
    ~ChildrenPage() override;

private:
    QWidget* _build(const QList<Record>& children, Loader::Reload reload);

    struct Private;
    Private* d;
};

// One child: missed classes, upcoming live classes, work and school fees.
// Opened on top of the current page for the child's id.
class ChildPage : public QWidget {
    Q_OBJECT
public:
    ChildPage(Session* session, qint64 childId, QWidget* parent = nullptr);
    ~ChildPage() override;

    struct Data; // the child record with its lists

private:
    QWidget* _build(const Data& data, Loader::Reload reload);
    // The absence page on top; the page reloads when it closes.
    QCoro::Task<> _openAbsence(qint64 id, Loader::Reload reload);
    QCoro::Task<> _openInvoice(qint64 invoiceId);

    struct Private;
    Private* d;
};

// One school-fee invoice of a child, read-only.
class InvoicePage : public QWidget {
    Q_OBJECT
public:
    InvoicePage(Session* session, qint64 childId, qint64 invoiceId, QWidget* parent = nullptr);
    ~InvoicePage() override;

private:
    static QWidget* _build(const Record& invoice, Loader::Reload reload);

    struct Private;
    Private* d;
};

// Opens ChildPage for the child `childId` on the page stack of `from`, titled "Child".
// Completes when the child page closes.
QCoro::Task<> openChildPage(QWidget* from, Session* session, qint64 childId);
// Opens InvoicePage on the page stack of `from`, titled "Invoice"; completes when it closes.
QCoro::Task<> openInvoicePage(QWidget* from, Session* session, qint64 childId, qint64 invoiceId);

// Asks for the child's profile PIN and has the session open the child's profile.
// `child` is any map with `id` and `name` (a child summary or a child profile).
// Nothing is sent when the dialog is cancelled or closes empty; a service error
// shows as a notice while `context` is still shown.
QCoro::Task<> openChildProfile(QWidget* context, Session* session, Record child);

// The tone of an invoice's status pill: "paid" good, "partial" info, "overdue"
// bad, any other word (or none) warn.
Tone invoiceTone(const QString& status);
