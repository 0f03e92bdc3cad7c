#pragma once
// The applications of one kind waiting for the platform's review: schools and
// organisations, or independent educators, filtered by review status, by type
// (organisations only) and by a search, page by page.
//
// Shell roots for "admin.institutions" and "admin.professionals":
//   new ReviewListPage(a.session, u"institutions"_s)

#include "console/admin_list_page.h"

#include <QCoro/QCoroTask>

class FilterBox;
class QPushButton;

class ReviewListPage : public AdminListOf<ReviewQueue> {
    Q_OBJECT
public:
    // Any kind but "institutions" is the educators' queue.
    ReviewListPage(Session* session, QString kind, QWidget* parent = nullptr);

    QString kind() const { return kind_; }
    QString status() const { return status_; }
    FilterBox* typeFilter() const { return type_; } // null for educators
    QList<QPushButton*> statusChips() const { return chips_; }

protected:
    QCoro::Task<ReviewQueue> _fetch() const override;
    Row _row(const ApplicationRow& item) const override;
    void _answered() override;
    void _open(const ApplicationRow& item) override;
    QList<QPair<QString, QString>> _copyable(const ApplicationRow& item) const override;

private:
    QCoro::Task<> _openReview(qint64 id);
    void _syncChips();

    QString kind_;
    QString status_ = QStringLiteral("pending");
    FilterBox* type_ = nullptr;
    QList<QPushButton*> chips_;
};
