#pragma once
// The reason for a missed class: its state and, while the school still accepts
// one, the school's reasons, a note and "Send reason".
//
// Opened on top of the home page or a child page; the opener reloads when it
// closes by its back action (true), not when the user went back to the first page:
//
//   const bool back = co_await openAbsencePage(this, session, missed.id);
//   if (!self || !back) co_return;
//   reload();

#include "ui/page_stack.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

class Session;
struct Absence;

// A reason picked or a note typed and not sent is a draft: leaving the page
// asks whether to keep it for the run (Drafts) or let it go, and the page
// opens with a kept draft again; leaving while it is sent asks too.
class AbsencePage : public QWidget, public BackGuard {
    Q_OBJECT
public:
    AbsencePage(Session* session, qint64 id, QWidget* parent = nullptr);
    ~AbsencePage() override;

    // The title bar's text when the page is pushed: "Missed class".
    static QString title();

    QCoro::Task<bool> confirmBack() override;

signals:
    // The reason was accepted; the page then closes itself on its page stack.
    void sent();

private:
    class Form;
    QWidget* _build(const Absence& data);
    void _close();

    Session* session_;
    qint64 id_;
    QPointer<Form> form_; // while the missed class is open
};

// Pushes an AbsencePage for the missed class `id` on the page stack that holds
// `from`; completes when it has closed: true when sent or by the back action,
// false when dropped on the way back to the first page.
QCoro::Task<bool> openAbsencePage(QWidget* from, Session* session, qint64 id);
