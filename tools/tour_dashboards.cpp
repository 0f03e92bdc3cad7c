// Tour pictures of the calendar's months and of the school and teaching
// dashboards at their whole height.

#include "tour_steps.h"

#include "dash/dash_body.h"
#include "session/session.h"
#include "shell/shell.h"
#include "ui/dialogs.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QPixmap>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {
// Pictures of a notice: the wide window only (a list outside the coroutines, see tour_steps.cpp).
const QList<QSize> _exportedSize{QSize(1280, 820)};
} // namespace

namespace {

// The whole address must match, in the same case. Accounts outside the list skip the tall
// pictures, where _tallDashboard would otherwise record a failure for want of a dashboard body.
bool _hasDashboard(const QString& email) {
    static const QStringList owners{u"daniel@orlavi.test"_s, u"funmi@orlavi.test"_s, u"chidi@orlavi.test"_s,
                                    u"musa@orlavi.test"_s, u"bola@orlavi.test"_s};
    return owners.contains(email);
}

} // namespace

// Takes one picture for each of tourWidths under a single number and index line. At number 12, the
// name "funmi-home" and a width of 1280 give "012-funmi-home-tall-1280.png". The window stays 820
// high, because the content is grabbed and not the window.
QCoro::Task<> Tour::_tallDashboard(QString name, QString what) {
    ++counter_;
    QStringList files;
    for (const int width : tourWidths) {
        if (!window_)
            co_return;
        window_->resize(width, 820);
        co_await _settle();
        if (!window_)
            co_return;
        // Looked up anew at each width: a pointer kept across the wait could outlive a body that
        // was rebuilt.
        auto* body = window_->findChild<DashBody*>();
        if (!body || !body->isVisible()) {
            _fail(name + u": no dashboard body"_s);
            co_return;
        }
        const QString file =
            u"%1-%2-tall-%3.png"_s.arg(counter_, 3, 10, QLatin1Char('0')).arg(name).arg(width);
        body->content()->grab().save(QDir(outDir_).filePath(file));
        files << file;
    }
    index_ << u"| %1 | %2 |"_s.arg(files.join(u", "_s), what);
}

// The address decides what is visited: tall dashboards for their owners, the calendar for two
// accounts, the live page for one of them. Other accounts pass through without a picture.
QCoro::Task<> Tour::_dashboards(QString email, QString prefix) {
    auto* shell = window_ ? window_->findChild<Shell*>() : nullptr;
    if (!shell)
        co_return;
    QPointer<ShellState> state = shell->state();

    if (_hasDashboard(email)) {
        state->go(u"home"_s);
        co_await _tallDashboard(prefix + u"-home"_s, prefix + u": the home dashboard at its whole height"_s);
        // The home pictures waited several times, so the state is tested again before it is used.
        if (email == u"chidi@orlavi.test"_s && state) {
            state->go(u"school:harmattan-hills"_s);
            co_await _tallDashboard(prefix + u"-second-school"_s,
                                    prefix + u": the second school's dashboard at its whole height"_s);
        }
    }

    // The calendar of the months around this one.
    if (state && (email == u"ada@orlavi.test"_s || email == u"ngozi@orlavi.test"_s)) {
        state->go(u"calendar"_s);
        co_await _settle();
        if (!_click(u"calendar-next"_s)) {
            _fail(prefix + u": no \"Next month\" on the calendar"_s);
            co_return;
        }
        co_await _shoot(prefix + u"-calendar-next"_s, prefix + u": the calendar of next month"_s);
        // "Previous" counts from the month on show. With May as this month, the calendar now
        // stands on June, and one step back would only reach May. Going to today first makes the
        // step land on April.
        if (_click(u"calendar-today"_s)) {
            co_await _settle();
            if (_click(u"calendar-previous"_s))
                co_await _shoot(prefix + u"-calendar-previous"_s, prefix + u": the calendar of last month"_s);
        }
        // The month into the user's own calendar, and a live class from the live page.
        setNoticeDuration(60'000);
        // The step above left the calendar on last month, so it is brought back before the month
        // is exported.
        if (_click(u"calendar-today"_s)) {
            co_await _settle();
            // Without this, "toast-open" below could press the button of an older notice.
            clearNotices(window_);
            if (_click(u"calendar-export-month"_s)) {
                co_await _settle();
                co_await QCoro::sleepFor(std::chrono::milliseconds(300));
                co_await _shoot(
                    prefix + u"-calendar-exported"_s,
                    prefix + u": this month exported as a calendar file, with Open and Show in folder"_s,
                    _exportedSize);
                _click(u"toast-open"_s); // the notice closes
            } else {
                _fail(prefix + u": no \"Export month\" on the calendar"_s);
            }
        }
        // The export waited several times, hence the new test of the state.
        if (state && email == u"ada@orlavi.test"_s) {
            state->go(u"live"_s);
            co_await _settle();
            clearNotices(window_);
            if (_click(u"live-add-to-calendar"_s)) {
                co_await _settle();
                co_await QCoro::sleepFor(std::chrono::milliseconds(300));
                co_await _shoot(prefix + u"-live-add-to-calendar"_s,
                                prefix +
                                    u": a live class added to the calendar, with Open and Show in folder"_s,
                                _exportedSize);
                _click(u"toast-open"_s); // the notice closes
            } else {
                _fail(prefix + u": no \"Add to calendar\" on the live classes"_s);
            }
        }
        setNoticeDuration(0);
        if (state)
            state->go(u"home"_s);
    }
}
