#pragma once
// The hand-in part of an assignment's page: the text answer and/or files (as the
// assignment's `submission_type` allows), the files already handed in with
// remove and undo, newly picked or dropped files, and the one multipart post
// that hands it all in. The post shows its progress and can be cancelled;
// everything typed and picked stays when it fails. When the connection fails on
// the way, the assignment is fetched again first: work that reached the
// service is shown as handed in instead of being offered to send twice.
//
// What is typed or picked and not sent is a draft: leaving asks whether to
// keep it for the run (Drafts) or let it go, and the form opens with a kept
// draft again.
//
//   new HandInForm(session, slug, assignment, loader->reloader());
//   const bool mayGo = co_await form->confirmLeave();

#include "api/api_cancel.h"
#include "api/api_exception.h"
#include "api/upload_file.h"
#include "learning/drafts.h"
#include "records/work.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class FileChips;
class FormErrors;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class Section;
class Session;

class HandInForm : public QWidget {
    Q_OBJECT
public:
    using Done = std::function<QCoro::Task<>()>;

    HandInForm(Session* session, QString slug, Assignment assignment, Done onDone, QWidget* parent = nullptr);
    ~HandInForm() override;

    // The current hand-in (null when nothing is handed in) and the kind of work
    // accepted: "text", "file", anything else both.
    const std::optional<Submission>& submission() const { return assignment_.submission; }
    const QString& submissionType() const { return assignment_.submissionType; }

    // What the form holds now.
    const QList<UploadFile>& picked() const { return picked_; }
    const QList<qint64>& removed() const { return removed_; }
    bool isBusy() const { return busy_; }
    // Something typed, picked or marked that has not been handed in.
    bool hasDraft() const;
    // The form began from a draft kept earlier in this run.
    bool isRestored() const { return restored_; }

    // Marks a handed-in file for removal, or takes the mark off again.
    void toggleRemoved(qint64 id);
    // Adds files through the platform's file chooser.
    QCoro::Task<> pick();
    // Adds the files at these local paths (read off the interface thread), as a drop does.
    QCoro::Task<> addLocalFiles(QStringList paths);
    // Hands in the text, the removals and the picked files as one post.
    QCoro::Task<> submit();
    // Calls off a hand-in that is being sent.
    void cancel();
    // Whether the page may be left: asks while work is being sent, and what to
    // do with a draft; a kept draft goes on being kept. True lets the page go.
    QCoro::Task<bool> confirmLeave();
    // Asks, then lets the draft go and puts the form back as it was loaded.
    QCoro::Task<> discardDraft();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _sync();
    void _syncPicked();
    void _progress(qint64 sent, qint64 total);
    HandInDraft _draft() const;
    void _keepDraft();
    void _restore();
    bool _acceptsFiles() const;

    Session* session_;
    QString slug_;
    Assignment assignment_;
    Done onDone_;

    QList<UploadFile> picked_;
    QList<qint64> removed_; // in the order marked
    bool busy_ = false;
    ApiException::Fields errors_; // of the last failed hand-in; "_" for a message alone
    QPointer<ApiCancel> cancel_;
    Drafts* drafts_;
    bool restored_ = false;

    Section* section_ = nullptr;
    FormErrors* messages_ = nullptr;
    QPlainTextEdit* body_ = nullptr;
    QLabel* bodyError_ = nullptr;
    FileChips* handedIn_ = nullptr;
    QWidget* pickedRow_ = nullptr;
    QPushButton* addFiles_ = nullptr;
    QPushButton* send_ = nullptr;
    QLabel* percent_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QWidget* draftNote_ = nullptr;
};
