#pragma once
// One application waiting for the platform's review, of a school or organisation
// or of an independent educator: its details, documents, decisions and history.
//
//   co_await openReviewPage(this, session, u"institutions"_s, id);

#include "records/console.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class Loader;
class QPushButton;
class Session;

class ReviewPage : public QWidget {
    Q_OBJECT
public:
    // Any kind but "institutions" is an educator's application.
    ReviewPage(Session* session, QString kind, qint64 id, QWidget* parent = nullptr);

    Loader* loader() const { return loader_; }

    // Where documents are written before they are opened: a folder of this
    // program's own under the temporary folder, readable by this user only.
    // Empty when it cannot be made safely.
    static QString documentFolder();

private:
    QWidget* _build(const AdminApplication& application);
    QWidget* _details(const AdminApplication& a);
    QWidget* _decision(const AdminApplication& a);
    QWidget* _documents(const AdminApplication& a);
    QCoro::Task<> _decide(QString word);
    // Posts the decision; yields "" when it went through, else the service's message.
    QCoro::Task<QString> _post(QString word, QString reason, QString name, QString busyText);
    // While a decision is posted the decision buttons are off, the one pressed
    // saying so; the page takes no second decision.
    void _setBusy(bool busy, const QString& word = {}, const QString& text = {});
    QCoro::Task<> _openDocument(ServiceFile document);

    Session* session_;
    QString kind_;
    qint64 id_;
    Loader* loader_;
    std::optional<AdminApplication> decided_; // the answer of the last decision
    AdminApplication current_;                // the application on show
    QList<QPointer<QPushButton>> decisionButtons_;
    bool busy_ = false;
};

// Opens one application's review on top of `from`'s page; completes when it closes.
QCoro::Task<bool> openReviewPage(QWidget* from, Session* session, QString kind, qint64 id);
