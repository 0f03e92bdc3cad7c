#pragma once
// One school-fee invoice of a child, read-only: what it is for, what has been
// paid and what is still owed, and every payment the school recorded.
// Opened on top of the child page.

#include "ui/loader.h"
#include "ui/pill.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class Session;
struct Invoice;

class InvoicePage : public QWidget {
    Q_OBJECT
public:
    InvoicePage(Session* session, qint64 childId, qint64 invoiceId, QWidget* parent = nullptr);
    ~InvoicePage() override;

private:
    static QWidget* _build(const Invoice& invoice, Loader::Reload reload);

    struct Private;
    Private* d;
};

// The tone of an invoice's status pill: "paid" good, "partial" info, "overdue"
// bad, any other word (or none) warn.
Tone invoiceTone(const QString& status);

// Opens InvoicePage on the page stack of `from`, titled "Invoice"; completes when it closes.
QCoro::Task<> openInvoicePage(QWidget* from, Session* session, qint64 childId, qint64 invoiceId);
