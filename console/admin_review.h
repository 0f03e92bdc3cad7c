#pragma once
// Applications waiting for the platform's review: the queue of one kind (schools
// and organisations, or independent educators) and one application with its
// details, documents, decisions and history.
//
// Shell roots for "admin.institutions" and "admin.professionals":
//   new ReviewListPage(a.session, u"institutions"_s)

#include "console/admin_common.h"

#include <QCoro/QCoroTask>

class FilterBox;
class Loader;
class QPushButton;

class ReviewListPage : public AdminListPage {
    Q_OBJECT
public:
    // Any kind but "institutions" is the educators' queue.
    ReviewListPage(Session* session, QString kind, QWidget* parent = nullptr);

    QString kind() const { return kind_; }
    QString status() const { return status_; }
    FilterBox* typeFilter() const { return type_; } // null for educators
    QList<QPushButton*> statusChips() const { return chips_; }

protected:
    QString _path() const override;
    Api::Query _query() const override;
    Row _row(const Record& item) const override;
    void _answered() override;
    void _open(const Record& item) override;

private:
    QCoro::Task<> _openReview(qint64 id);
    void _syncChips();

    QString kind_;
    QString status_ = QStringLiteral("pending");
    FilterBox* type_ = nullptr;
    QList<QPushButton*> chips_;
};

class ReviewPage : public QWidget {
    Q_OBJECT
public:
    ReviewPage(Session* session, QString kind, qint64 id, QWidget* parent = nullptr);

    Loader* loader() const { return loader_; }

    // Where documents are written before they are opened: a folder of this
    // program's own under the temporary folder, readable by this user only.
    // Empty when it cannot be made safely.
    static QString documentFolder();

private:
    QWidget* _build(const Record& application);
    QWidget* _details(const Record& a);
    QWidget* _decision(const Record& a);
    QWidget* _documents(const Record& a);
    QCoro::Task<> _decide(QString word);
    QCoro::Task<> _openDocument(Record document);

    Session* session_;
    QString kind_;
    qint64 id_;
    Loader* loader_;
    std::optional<Record> decided_; // the answer of the last decision
    Record current_;
};

// Opens one application's review on top of `from`'s page; completes when it closes.
QCoro::Task<bool> openReviewPage(QWidget* from, Session* session, QString kind, qint64 id);
