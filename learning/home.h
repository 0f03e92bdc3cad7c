#pragma once
// The learner's and parent's home: one dashboard built from GET /home. A learner
// sees the work due, the live classes coming up and their classes; a parent sees
// their children; everyone sees the missed classes still to explain and the
// latest alerts. Every figure and row leads to the page where the user acts on it.
//
// Shell root for "home" (the learner's kind of home): new HomePage(a.session, a.shell)

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class Loader;
class Session;
class Navigator;
struct HomeAnswer;

class HomePage : public QWidget {
    Q_OBJECT
public:
    HomePage(Session* session, Navigator* navigator, QWidget* parent = nullptr);
    ~HomePage() override;

    Loader* loader() const { return loader_; }

private:
    QWidget* _build(const HomeAnswer& answer);
    QWidget* _kpis(const HomeAnswer& answer);
    QWidget* _missedPanel(const HomeAnswer& answer);
    QWidget* _workAndLive(const HomeAnswer& answer);
    QWidget* _childrenPanel(const HomeAnswer& answer);
    QWidget* _alertsPanel(const HomeAnswer& answer);
    QWidget* _viewAll(const QString& text, const QString& objectName, const QString& key);
    void _go(const QString& key, std::optional<QString> schoolSlug = std::nullopt);
    QCoro::Task<> _openAbsence(qint64 id);

    Session* session_;
    QPointer<Navigator> navigator_;
    Loader* loader_;
};
