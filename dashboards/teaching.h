#pragma once
// The teaching page of the `teaching` key: a teacher's figures, work to mark,
// classes, upcoming live classes and the AI assistant's drafts. Marking and the
// assistant live on the web site, which the rows open.

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class Session;
struct TeachingDashboard;

class TeachingPage : public QWidget {
    Q_OBJECT
public:
    explicit TeachingPage(Session* session, QWidget* parent = nullptr);

private:
    QWidget* _build(const TeachingDashboard& answer, std::function<QCoro::Task<>()> reload);

    Session* session_;
};
