#pragma once
// The steps of the screenshot tour: which accounts sign in, which pages are
// visited, and how each picture is taken and listed.

#include "page_walk.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

class OrlaviApp;
class QWidget;
class Session;

using TourAccount = PageWalk::Account;

// The window widths of every picture: the first, the two most common laptop
// screens, and the smallest.
inline const QList<int> tourWidths{1280, 1366, 1440, 980};

class Tour {
public:
    Tour(QString site, QString demoBinary, QString db, QString outDir);
    ~Tour();

    // Runs every step; gives the number of steps that failed.
    QCoro::Task<int> run();
    void writeIndex() const;

private:
    QCoro::Task<> _signedOut();
    QCoro::Task<> _account(TourAccount account);
    QCoro::Task<> _rootPages(QString prefix);
    // Pages opened on top of root pages, and other states worth a picture.
    QCoro::Task<> _extras(QString email, QString prefix);
    // The calendar's months and the dashboards at their whole height (tour_dashboards.cpp).
    QCoro::Task<> _dashboards(QString email, QString prefix);
    QCoro::Task<> _tallDashboard(QString name, QString what);
    // The administration console's pages at full height, a decision and a suspension (tour_admin.cpp).
    QCoro::Task<> _console(QString email, QString prefix);
    // Tests and exams, taken and reviewed (tour_exams.cpp).
    QCoro::Task<> _exams(QString prefix);
    QCoro::Task<> _offlineAndErrors();
    // A learner's work and alerts (tour_assignments.cpp).
    QCoro::Task<> _assignments(QString prefix);
    QCoro::Task<> _openAssignment(QString title, QString name, QString what);
    void _backToList();
    // Delays the service's next answer to `method` `path` ("*" for any path).
    QCoro::Task<> _delayNext(QString method, QString path, int delayMs);
    // The window at 1280 wide, and the page on top at its full height.
    QCoro::Task<> _shootTall(QString name, QString what);
    QCoro::Task<> _gallery();
    // Presses the page's "Save as PDF" (`button`), shoots its notice and
    // pictures the PDF's first page (tour_printing.cpp).
    QCoro::Task<> _shootPdf(QString name, QString what, QString button);

    // A fresh window showing the app on a new session.
    void _newWindow();
    // Waits until no spinner shows (at most a few seconds) and paints settle.
    QCoro::Task<> _settle();
    // Saves the window at both sizes (or only at `sizes`) and lists it; when the
    // page scrolls at the first size, also one tall picture of all of it.
    QCoro::Task<> _shoot(QString name, QString what, QList<QSize> sizes = {});
    // Grows the window until nothing in it scrolls and saves it as `file`; false
    // when nothing scrolled at `size`.
    QCoro::Task<bool> _shootWhole(QSize size, QString file);
    // The question asked before signing out (answered "Cancel").
    QCoro::Task<> _signOutQuestion(QString prefix);
    // Clicks the visible button-like widget named `objectName`; false when there is none.
    bool _click(const QString& objectName);
    bool _clickFirst(const QString& objectNamePrefix);
    QCoro::Task<QString> _totp(QString email);
    QCoro::Task<> _fault(QString method, QString path, int status, QString body);
    void _fail(const QString& what);
    // Fails once for each focusable control without an accessible name on the page on show.
    void _checkNames(const QString& page);
    // Fails when Tab goes against the reading order on the page on show.
    void _checkTabOrder(const QString& page);

    QString site_;
    QString demoBinary_;
    QString db_;
    QString outDir_;
    QPointer<QWidget> window_;
    QPointer<OrlaviApp> app_;
    Session* session_ = nullptr;
    int counter_ = 0;
    int failures_ = 0;
    QSet<QString> unnamedSeen_;
    QSet<QString> tabFaultsSeen_;
    QStringList index_;
};
