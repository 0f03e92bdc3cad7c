// The tour's visit to a learner's work and alerts: the assignments list, an
// assignment of each kind before and after handing in, marked work, a closed
// assignment, a hand-in on its way, and the alerts before and after "Show older
// alerts". Pages that scroll are also saved at their full height.

#include "tour_steps.h"

#include "api/json.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "ui/dialogs.h"
#include "ui/page_stack.h"
#include "ui/refresh_area.h"
#include "ui/row_list.h"

#include <QAbstractButton>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPlainTextEdit>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {
// Pictures of a notice: the wide window only (a list outside the coroutines, see tour_steps.cpp).
const QList<QSize> _noticeSize{QSize(1280, 820)};
} // namespace

namespace {

// The window sizes for _shoot: with one entry a step gets a single wide picture, where an empty
// list would stand for every size.
const QList<QSize> _wide{QSize(1280, 820)};

// The files "chosen" during the tour: a scan of a few megabytes and a note.
class TourChooser : public FileChooser {
public:
    // The arguments are ignored: whichever page asks gets the same two files, and the coroutine
    // never suspends, so no dialog holds up the tour.
    QCoro::Task<QList<UploadFile>> choose(QWidget*, QStringList, bool) override {
        // 6 * 1024 * 1024 is 6,291,456 bytes. The loop fills them with 0 to 252 over and over, so
        // byte 253 is 0 again.
        QByteArray scan(6 * 1024 * 1024, '\0');
        for (qsizetype k = 0; k < scan.size(); ++k)
            scan[k] = char(k % 253);
        co_return QList<UploadFile>{UploadFile{u"labelled-map.jpg"_s, scan},
                                    UploadFile{u"key.txt"_s, "Red: roads. Blue: water."}};
    }
};

// The visible row of the list whose title is `title`.
RowWidget* _rowTitled(QWidget* window, const QString& title) {
    // The rows share one object name, so the title tells them apart and has to match exactly.
    // Hidden rows are passed over. The first match wins, and the caller must be ready for null.
    for (auto* row : window->findChildren<RowWidget*>(u"assignment-row"_s))
        if (row->isVisible() && row->row().title == title)
            return row;
    return nullptr;
}

// The scrolling area of what is on top: the pushed page, else the root page.
RefreshArea* _topArea(QWidget* window) {
    // A window without a PageStack is searched as a whole. The loop does not stop at the first
    // visible area but keeps the last one, so that a page lying over the root page wins. Null
    // means that nothing on show scrolls.
    auto* stack = window->findChild<PageStack*>();
    QWidget* top = stack ? stack : window;
    RefreshArea* found = nullptr;
    for (auto* area : top->findChildren<RefreshArea*>())
        if (area->isVisible())
            found = area;
    return found;
}

} // namespace

// Takes the usual wide picture through _shoot, then grabs the content widget of the top scrolling
// area by itself, which includes what is scrolled out of view without resizing the window.
// counter_ is not raised again, so both pictures share a number: at 7, the name "ada-assignments"
// gives "007-ada-assignments-1280.png" and "007-ada-assignments-tall.png".
QCoro::Task<> Tour::_shootTall(QString name, QString what) {
    co_await _shoot(name, what, _wide);
    // The window may have gone while _shoot waited, so it is tested again before use.
    if (!window_)
        co_return;
    RefreshArea* area = _topArea(window_);
    if (!area || !area->widget())
        co_return;
    const QString file = u"%1-%2-tall.png"_s.arg(counter_, 3, 10, QLatin1Char('0')).arg(name);
    area->widget()->grab().save(QDir(outDir_).filePath(file));
    index_ << u"| %1 | %2, at full height |"_s.arg(file, what);
}

// Asks the service's fault address to hold back one request of this method and path by delayMs.
// "times" is 1, so call it right before the press that is to be slowed: an earlier matching
// request would take the delay instead. Awaiting the reply keeps that press from overtaking the
// order.
QCoro::Task<> Tour::_delayNext(QString method, QString path, int delayMs) {
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(site_ + u"/_demo/faults"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    const Json payload = {
        {"method", method.toStdString()}, {"path", path.toStdString()}, {"delay_ms", delayMs}, {"times", 1}};
    QNetworkReply* reply = net.post(request, QByteArray::fromStdString(payload.dump()));
    co_await reply;
    reply->deleteLater();
}

// The list must be on show, because only visible rows are searched. With an empty name the page is
// opened but not pictured, which serves for a second visit. A missing title is recorded as a
// failure and the tour goes on.
QCoro::Task<> Tour::_openAssignment(QString title, QString name, QString what) {
    if (!window_)
        co_return;
    RowWidget* row = _rowTitled(window_, title);
    if (!row) {
        _fail(u"learner: no assignment \"%1\" in the list"_s.arg(title));
        co_return;
    }
    // Emitting the row's own signal runs what is connected to it, with no mouse event and no need
    // for the row to be scrolled into view.
    emit row->clicked();
    co_await _settle();
    if (!name.isEmpty())
        co_await _shootTall(name, what);
}

// Returns at once, without waiting for the list to come back, so callers settle before they look
// for the next row.
void Tour::_backToList() {
    if (auto* stack = window_ ? window_->findChild<PageStack*>() : nullptr)
        stack->back();
}

// The pages that are only looked at come first, then the three hand-ins, because these change the
// list. The list is therefore pictured at both ends, and the alerts come last.
QCoro::Task<> Tour::_assignments(QString prefix) {
    auto* shell = window_ ? window_->findChild<Shell*>() : nullptr;
    if (!shell)
        co_return;
    // Set before a page is opened, so that "add-files" further down receives the two prepared
    // files.
    Platform::setFileChooser(new TourChooser);
    // A QPointer turns null if the state is destroyed during the many waits below, which is what
    // the test before the alerts relies on.
    QPointer<ShellState> state = shell->state();
    state->go(u"assignments"_s);
    co_await _settle();
    co_await _shootTall(prefix + u"-assignments"_s, u"learner: the assignments list"_s);

    // Each kind of work before handing in, marked work and closed work.
    co_await _openAssignment(u"Map skills: Lagos"_s, prefix + u"-assignment-file"_s,
                             u"learner: files only, teacher's files (one with a name to clean)"_s);
    // The long duration keeps the notice on show through the waits and the picture. Older notices
    // are cleared so that "toast-open" belongs to the new one.
    setNoticeDuration(60'000);
    clearNotices(window_);
    if (_click(u"assignment-add-to-calendar"_s)) {
        co_await _settle();
        co_await QCoro::sleepFor(std::chrono::milliseconds(300));
        co_await _shoot(prefix + u"-assignment-add-to-calendar"_s,
                        u"learner: the deadline added to the calendar, with Open and Show in folder"_s,
                        _noticeSize);
        _click(u"toast-open"_s); // the notice closes
    } else {
        _fail(u"learner: no \"Add to calendar\" on the assignment page"_s);
    }
    setNoticeDuration(0);
    _backToList();
    co_await _settle();
    co_await _openAssignment(u"History timeline"_s, prefix + u"-assignment-marked"_s,
                             u"learner: marked, with the mark, feedback and version 3"_s);
    co_await _shootPdf(prefix + u"-assignment-marked-pdf"_s, u"learner: the marked work as PDF"_s,
                       u"assignment-save-pdf"_s);
    _backToList();
    co_await _settle();
    co_await _openAssignment(u"Spelling test corrections"_s, prefix + u"-assignment-unreleased"_s,
                             u"learner: marked late, the mark not yet released"_s);
    _backToList();
    co_await _settle();
    co_await _openAssignment(u"Art portfolio"_s, prefix + u"-assignment-closed"_s,
                             u"learner: closed by the teacher"_s);
    _backToList();
    co_await _settle();
    co_await _openAssignment(u"Fractions worksheet"_s, prefix + u"-assignment-past"_s,
                             u"learner: the deadline passed, late work not accepted"_s);
    _backToList();
    co_await _settle();

    // Text only: before, refused when empty, on its way, and after.
    co_await _openAssignment(u"Book review: Things Fall Apart"_s, prefix + u"-assignment-text"_s,
                             u"learner: a written answer only, before handing in"_s);
    // _openAssignment has no result to test, so a window lost in there has to be noticed here,
    // before window_ is used directly.
    if (!window_)
        co_return;
    _click(u"hand-in"_s);
    co_await _settle();
    co_await _shoot(prefix + u"-assignment-text-empty"_s,
                    u"learner: an empty hand-in, refused by the service"_s, _wide);
    if (auto* answer = window_->findChild<QPlainTextEdit*>(u"answer"_s))
        answer->setPlainText(u"Okonkwo is strong but afraid of looking weak, like his father.\n\n"
                             u"Two examples: he works his farm without rest, and he will not show fear."_s);
    // Asked for only now: the empty hand-in above is a request too and could have used up the
    // single delay.
    co_await _delayNext(u"POST"_s, u"*"_s, 2500);
    _click(u"hand-in"_s);
    // The picture must fall inside the delay: 600 ms after the press, a request held for 2500 ms
    // is still on its way. The second sleep brings the total to at least 3100 ms, so the delay is
    // over before the page is settled and pictured again.
    co_await QCoro::sleepFor(600ms);
    co_await _shoot(prefix + u"-assignment-text-sending"_s, u"learner: the hand-in on its way"_s, _wide);
    co_await QCoro::sleepFor(2500ms);
    co_await _settle();
    co_await _shootTall(prefix + u"-assignment-text-after"_s,
                        u"learner: a written answer after handing in"_s);
    _backToList();
    co_await _settle();

    // Files only: two files picked (one of 6 MB), their progress, then handed in.
    co_await _openAssignment(u"Map skills: Lagos"_s, QString(), QString());
    _click(u"add-files"_s);
    co_await _settle();
    co_await _shootTall(prefix + u"-assignment-file-picked"_s, u"learner: files only, two files picked"_s);
    co_await _delayNext(u"POST"_s, u"*"_s, 2500);
    _click(u"hand-in"_s);
    // The same timing as for the written answer: 800 ms lies within the 2500 ms delay, and 800 +
    // 2500 = 3300 ms lies beyond it.
    co_await QCoro::sleepFor(800ms);
    co_await _shoot(prefix + u"-assignment-file-sending"_s,
                    u"learner: files on their way, with the progress"_s, _wide);
    co_await QCoro::sleepFor(2500ms);
    co_await _settle();
    co_await _shootTall(prefix + u"-assignment-file-after"_s, u"learner: files only, after handing in"_s);
    _backToList();
    co_await _settle();

    // Both kinds: work handed in twice, a file marked for removal, then changed.
    co_await _openAssignment(u"Science fair plan"_s, prefix + u"-assignment-both"_s,
                             u"learner: text and files, version 2, may still change"_s);
    if (window_)
        for (auto* action : window_->findChildren<QAbstractButton*>(u"file-chip-action"_s))
            if (action->isVisible()) {
                // One file is enough. Leaving the loop at once also avoids the rest of the list,
                // whose buttons may be replaced when the click redraws the chips.
                action->click();
                break;
            }
    co_await _settle();
    co_await _shootTall(prefix + u"-assignment-both-removing"_s,
                        u"learner: a handed-in file marked for removal"_s);
    _click(u"hand-in"_s);
    co_await QCoro::sleepFor(800ms);
    co_await _settle();
    co_await _shootTall(prefix + u"-assignment-both-after"_s, u"learner: the changed work, version 3"_s);
    _backToList();
    co_await _settle();
    co_await _shootTall(prefix + u"-assignments-after"_s, u"learner: the list after handing in"_s);

    // Alerts: the first page, then with the older ones.
    if (!state)
        co_return;
    state->go(u"notifications"_s);
    co_await _settle();
    co_await _shootTall(prefix + u"-alerts"_s, u"learner: alerts, the first page"_s);
    _click(u"show-older"_s);
    co_await _settle();
    co_await _shootTall(prefix + u"-alerts-older"_s, u"learner: alerts after \"Show older alerts\""_s);
    // Pressed last, after both pictures of the alerts, since it changes how they look.
    _click(u"mark-all-read"_s);
    co_await _settle();
    co_await _shoot(prefix + u"-alerts-read"_s, u"learner: alerts after \"Mark all as read\""_s, _wide);
    // Takes the prepared files away again, so that later steps do not pick them.
    Platform::setFileChooser(nullptr);
}
