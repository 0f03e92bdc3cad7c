#pragma once
// One child's page: missed classes, upcoming live classes, work and school fees.
// Opened on top of the current page for the child's id.
//
//   from a children row or the home page:   openChildPage(this, session, childId);

#include "ui/loader.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class Session;
struct Child;

class ChildPage : public QWidget {
    Q_OBJECT
public:
    ChildPage(Session* session, qint64 childId, QWidget* parent = nullptr);
    ~ChildPage() override;

private:
    QWidget* _build(const Child& child, Loader::Reload reload);
    // The absence page on top; the page reloads when it closes.
    QCoro::Task<> _openAbsence(qint64 id, Loader::Reload reload);
    QCoro::Task<> _openInvoice(qint64 invoiceId);

    struct Private;
    Private* d;
};

// Opens ChildPage for the child `childId` on the page stack of `from`, titled "Child".
// Completes when the child page closes.
QCoro::Task<> openChildPage(QWidget* from, Session* session, qint64 childId);
