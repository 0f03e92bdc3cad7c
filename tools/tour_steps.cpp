/*
 * Drives the desktop program through its pages against a demo service and records each one. run()
 * strings the steps together: the signed-out pages, each account in a window of its own, the
 * failing service, then the gallery. Most steps press controls by object name, wait in _settle and
 * end in _shoot, which pictures the page or, with BusStop enabled, halts there for a reader of the
 * accessibility tree. Failures are counted and noted, so the walk can go on. The window may vanish
 * during a wait, so steps test window_ again. Call writeIndex after run(), which gathers its
 * lines.
 */
#include "tour_steps.h"
#include "bus_stop.h"
#include "tour_accessibility.h"

#include "api/api.h"
#include "app/orlavi_app.h"
#include "dash_gallery.h"
#include "host/main_window.h"
#include "platform/config.h"
#include "platform/platform.h"
#include "session/session.h"
#include "shell/shell.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/spinner.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVBoxLayout>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The credential store of the whole tour, created by the constructor, so the steps below need a
// Tour to exist. It is emptied before each new sign-in: a token left by one account could
// otherwise sign the next window in.
PageWalk::MemoryStore* _store = nullptr;

const QSize wide(1280, 820);
const QSize narrow(980, 660);
// Size lists live outside the coroutines: g++ 12 cannot keep an initializer list
// alive across a co_await. Besides the first and the smallest window, the two
// most common laptop screens, where a page's columns sit side by side with
// little room to spare.
const QList<QSize> everySize{wide, QSize(1366, 768), QSize(1440, 900), narrow};
const QList<QSize> wideOnly{wide};
const QList<QSize> small{QSize(860, 660)};
const QList<QSize> compactWidth{QSize(900, 660)};
constexpr int tallest = 12000; // a tall picture is cut there

// How far the visible scrolling areas of `window` still scroll.
int _hiddenHeight(QWidget* window) {
    // The largest value is taken, not the sum, because areas side by side gain height together:
    // 300 and 500 hidden give 500. Item views and areas whose vertical bar is always off do not
    // count, so a long list does not stretch the window. 0 means that nothing is hidden.
    int hidden = 0;
    for (auto* area : window->findChildren<QAbstractScrollArea*>())
        if (area->isVisible() && !qobject_cast<QAbstractItemView*>(area) &&
            area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
            hidden = std::max(hidden, area->verticalScrollBar()->maximum());
    return hidden;
}

// Saved files (attachments, calendar files) go into a folder of the tour's
// own, never the Downloads of whoever runs it.
class TourFolders : public StandardFolders {
public:
    QString appSupport() const override {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    // _shootPdf lists this same folder, through Platform::folders(), before and after its press to
    // find the new file.
    QString downloads() const override { return downloads_.path(); }
    QString temp() const override { return QDir::tempPath(); }

private:
    // Deletes the folder and the files in it when this object is destroyed, so saved files last no
    // longer than it does.
    QTemporaryDir downloads_;
};

// Each run of other characters becomes one hyphen, so "school:harmattan-hills" gives
// "school-harmattan-hills" and "Tests & exams" gives "tests-exams". A run at either end leaves a
// hyphen there.
QString _slugName(QString text) {
    text.replace(QRegularExpression(u"[^A-Za-z0-9]+"_s), u"-"_s);
    return text.toLower();
}

} // namespace

// Puts the tour's own services in place before a window exists, so that the first session already
// finds the empty store and the temporary folder.
Tour::Tour(QString site, QString demoBinary, QString db, QString outDir)
    : site_(std::move(site))
    , demoBinary_(std::move(demoBinary))
    , db_(std::move(db))
    , outDir_(std::move(outDir)) {
    // Reads the member site_, because the parameter has been moved from by now.
    Config::set({site_, u"support@orlavi.test"_s, QString()});
    _store = new PageWalk::MemoryStore;
    Platform::setCredentialStore(_store);
    Platform::setUrlOpener(new PageWalk::NoOpener);
    Platform::setFolders(new TourFolders);
}

Tour::~Tour() {
    // The session and the app are children of the window and go with it.
    delete window_;
}

// Replaces the window together with its session and app, so pointers into the old ones are invalid
// afterwards. Callers fill or empty _store first, because restore() runs in here, and it runs
// before the app is built on the session.
void Tour::_newWindow() {
    delete window_;
    auto* api = new Api(new QNetworkAccessManager, site_);
    if (BusStop::enabled()) {
        // For a reader of the accessibility tree: the program's own window.
        static QSettings settings(QDir(outDir_).filePath(u"window.ini"_s), QSettings::IniFormat);
        // The settings are static so that the pointer given to the window stays valid after this
        // function returns.
        auto* main = new MainWindow(&settings);
        window_ = main;
        session_ = new Session(api, window_);
        session_->restore();
        app_ = new OrlaviApp(session_, window_);
        main->setCentralWidget(app_);
    } else {
        window_ = new QWidget;
        window_->setWindowTitle(u"ORLAVI"_s);
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        session_ = new Session(api, window_);
        session_->restore();
        app_ = new OrlaviApp(session_, window_);
        layout->addWidget(app_);
    }
    window_->resize(wide);
    // Needed before anything is looked up: until the window is shown its widgets do not count as
    // visible, and the searches skip them.
    window_->show();
}

QCoro::Task<> Tour::_settle() {
    co_await PageWalk::settle(window_);
}

// One call takes one number and adds one index line, however many sizes it covers. With the
// default sizes, "sign-in" at number 3 gives "003-sign-in-1280.png", then 1366, 1440 and 980, and
// "003-sign-in-1280-whole.png" if the page scrolls.
QCoro::Task<> Tour::_shoot(QString name, QString what, QList<QSize> sizes) {
    if (sizes.isEmpty())
        sizes = everySize;
    ++counter_;
    if (BusStop::enabled()) {
        // No pictures: one size, checked here and by the reader of the tree.
        if (!window_)
            co_return;
        window_->resize(sizes.first());
        co_await _settle();
        _checkNames(name);
        _checkTabOrder(name);
        // Awaited, so the walk does not leave this page before the stop is over.
        co_await BusStop::stop(name, window_);
        index_ << u"| (no picture) | %1 |"_s.arg(what);
        co_return;
    }
    QStringList files;
    for (const QSize& size : sizes) {
        if (!window_)
            co_return;
        window_->resize(size);
        co_await _settle();
        if (!window_)
            co_return;
        const QString file =
            u"%1-%2-%3.png"_s.arg(counter_, 3, 10, QLatin1Char('0')).arg(name).arg(size.width());
        window_->grab().save(QDir(outDir_).filePath(file));
        files << file;
        // Narrower windows lay pages out anew (the compact sidebar, wrapped rows).
        _checkTabOrder(name + u" at "_s + QString::number(size.width()));
        // True in the first round only: the next picture makes the list two long, or three if a
        // whole picture was added.
        if (files.size() == 1) { // the first size
            _checkNames(name);
            const QString whole =
                u"%1-%2-%3-whole.png"_s.arg(counter_, 3, 10, QLatin1Char('0')).arg(name).arg(size.width());
            // Leaves the window at `size` again when it has taken a picture, so the round for the
            // next size starts as usual.
            const bool tall = co_await _shootWhole(size, whole);
            if (tall)
                files << whole;
        }
    }
    // Reached only when all sizes are done; a window lost on the way leaves no line.
    index_ << u"| %1 | %2 |"_s.arg(files.join(u", "_s), what);
}

// True means that a picture was taken under `file`, and only then does the caller list it. A page
// that does not scroll gets none, since the normal picture already shows it all.
QCoro::Task<bool> Tour::_shootWhole(QSize size, QString file) {
    if (!window_ || _hiddenHeight(window_) <= 0)
        co_return false;
    // Taller until nothing scrolls: content that wraps or grows may need a few steps.
    QSize tall = size;
    // Each step adds what is still hidden, then measures again. From 820 with 500 hidden the
    // window grows to 1320; if the new layout still hides 40, to 1360; with 0 hidden the loop
    // ends. Four steps or the height limit end it as well, and whatever still scrolls then is cut
    // off.
    for (int step = 0; step < 4 && window_; ++step) {
        const int hidden = _hiddenHeight(window_);
        if (hidden <= 0 || tall.height() >= tallest)
            break;
        tall.setHeight(std::min(tallest, tall.height() + hidden));
        window_->resize(tall);
        co_await _settle();
    }
    if (!window_)
        co_return false;
    window_->grab().save(QDir(outDir_).filePath(file));
    // Back to the normal size before returning, because the steps that follow may press controls
    // without resizing first.
    window_->resize(size);
    co_await _settle();
    co_return true;
}

// Goes home first, since the steps before it may have ended on another page.
QCoro::Task<> Tour::_signOutQuestion(QString prefix) {
    if (!window_)
        co_return;
    auto* shell = window_->findChild<Shell*>();
    if (!shell)
        co_return;
    shell->state()->go(u"home"_s);
    co_await _settle();
    if (!_click(u"sign-out"_s)) {
        _fail(u"learner: no sign-out button in the top bar"_s);
        co_return;
    }
    co_await _settle();
    co_await _shoot(prefix + u"-sign-out-question"_s, u"learner: the question before signing out"_s,
                    wideOnly);
    // The question must be refused, not accepted: _account still goes on with this session
    // afterwards.
    if (!_click(u"cancel"_s))
        _fail(u"learner: the sign-out question has no \"Cancel\""_s);
    co_await _settle();
}

bool Tour::_click(const QString& objectName) {
    return PageWalk::click(window_, objectName);
}

bool Tour::_clickFirst(const QString& prefix) {
    return PageWalk::clickFirst(window_, prefix);
}

// The set lasts for the whole tour, so a control that appears on many pages, such as one in the
// top bar, adds one failure and not one for each page.
void Tour::_checkNames(const QString& page) {
    for (const QString& control : unnamedControls(window_)) {
        if (unnamedSeen_.contains(control))
            continue; // told once, on the first page that shows it
        unnamedSeen_.insert(control);
        _fail(page + u": a control without an accessible name: "_s + control);
    }
}

// The fault's text is the key: the same text at another width or on another page is passed over,
// while a different text counts as a new failure. An empty text means that the order is in place.
void Tour::_checkTabOrder(const QString& page) {
    const QString fault = tabOrderFault(window_);
    if (fault.isEmpty() || tabFaultsSeen_.contains(fault))
        return; // told once, on the first page that shows it
    tabFaultsSeen_.insert(fault);
    _fail(page + u": "_s + fault);
}

// Does not stop anything: the caller decides whether to go on. The line joins index_ among the
// pictures, so it stands in the index where the walk had got to.
void Tour::_fail(const QString& what) {
    ++failures_;
    std::fprintf(stderr, "orlavi-tour: %s\n", qPrintable(what));
    index_ << u"| (failed) | %1 |"_s.arg(what);
}

QCoro::Task<QString> Tour::_totp(QString email) {
    co_return co_await PageWalk::totp(demoBinary_, db_, email);
}

// Asks the service to answer one request of this method and path with the given status and body.
// It must finish before that request is sent, and no other matching request may come in between,
// since "times" is 1.
QCoro::Task<> Tour::_fault(QString method, QString path, int status, QString body) {
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(site_ + u"/_demo/faults"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    const Json payload = {{"method", method.toStdString()},
                          {"path", path.toStdString()},
                          {"status", status},
                          {"body", body.toStdString()},
                          {"times", 1}};
    QNetworkReply* reply = net.post(request, QByteArray::fromStdString(payload.dump()));
    co_await qCoro(reply, &QNetworkReply::finished);
    reply->deleteLater();
}

// The order matters at the end: _gallery throws away the app's window and builds one without a
// session, so nothing that needs an account can follow it. The result is the number of failures, 0
// if there were none.
QCoro::Task<int> Tour::run() {
    co_await _signedOut();
    for (const TourAccount& account : PageWalk::accounts())
        co_await _account(account);
    co_await _offlineAndErrors();
    if (!BusStop::enabled()) // a page for developers only
        co_await _gallery();
    co_return failures_;
}

// Starts with an empty store, so that no stored token can lead past the sign-in page.
QCoro::Task<> Tour::_signedOut() {
    _store->values.clear();
    _newWindow();
    co_await _settle();
    co_await _shoot(u"sign-in"_s, u"Sign-in page"_s);
    co_await _shoot(u"sign-in-small"_s, u"Sign-in page below 900 wide: the logo above the form"_s, small);
    if (!_click(u"go-sign-up"_s)) {
        _fail(u"no \"go-sign-up\" button on the sign-in page"_s);
        co_return;
    }
    co_await _settle();
    co_await _shoot(u"sign-up-chooser"_s, u"Registration: the chooser"_s);
    QStringList kinds;
    // Names are gathered before the first press, not pointers: opening a form may rebuild the
    // chooser, and _click looks each name up afresh. The icons inside the choices share the prefix
    // and are left out, as are names already found.
    for (auto* widget : window_->findChildren<QWidget*>())
        if (widget->objectName().startsWith(u"kind-"_s) && widget->objectName() != u"kind-icon"_s &&
            !kinds.contains(widget->objectName()))
            kinds << widget->objectName();
    for (const QString& kind : kinds) {
        if (!_click(kind))
            continue;
        co_await _settle();
        // mid(5) drops the five characters of "kind-", so "kind-school" would be described as
        // "school" while the file name keeps the whole.
        co_await _shoot(u"sign-up-"_s + kind, u"Registration: the form of "_s + kind.mid(5));
        _click(u"auth-back"_s); // back to the chooser
        co_await _settle();
    }
}

QCoro::Task<> Tour::_account(TourAccount account) {
    _store->values.clear();
    _newWindow();
    co_await _settle();
    const QString prefix = _slugName(account.email.section(u'@', 0, 0));
    // An ApiException ends this account only. It is recorded, and run() goes on with the next one.
    try {
        // Named, not a temporary: with g++ 12 a temporary function object in this
        // co_await expression corrupted the heap.
        const std::function<QCoro::Task<>()> shootCode = [this, prefix, account]() -> QCoro::Task<> {
            co_await _settle();
            co_await _shoot(prefix + u"-code"_s, account.label + u": the two-step code page"_s);
        };
        co_await PageWalk::signIn(session_, account, demoBinary_, db_, shootCode);
    } catch (const ApiException& e) {
        _fail(account.email + u": sign-in failed: "_s + e.message());
        co_return;
    }
    // Signing in can return without an exception and still leave no user, and the pages below need
    // one.
    if (!session_->me()) {
        _fail(account.email + u": not signed in"_s);
        co_return;
    }
    co_await _rootPages(prefix + u"-"_s);
    if (!window_)
        co_return;
    auto* shell = window_->findChild<Shell*>();
    if (shell) {
        shell->state()->go(u"home"_s);
        co_await _shoot(prefix + u"-compact"_s,
                        account.label + u": the shell below 980 wide (compact sidebar)"_s, compactWidth);
    }
    // After the root pages, because these steps hand in work and sit tests, which changes what the
    // root pages show.
    co_await _extras(account.email, prefix);
    co_await _console(account.email, prefix);
}

// The prefix comes with its hyphen, unlike in the steps after it: "ada-" and the key "home" give
// the picture "ada-home", and chopped(1) takes the hyphen off for the description.
QCoro::Task<> Tour::_rootPages(QString prefix) {
    // The walk over the pages lies in PageWalk, which gets this function to take the pictures. It
    // holds its own copy of the prefix.
    const std::function<QCoro::Task<>(QString, QString)> shoot =
        [this, prefix](QString key, QString label) -> QCoro::Task<> {
        if (key == u"home"_s)
            co_await _shoot(prefix + u"home"_s, prefix.chopped(1) + u": home"_s);
        else
            co_await _shoot(prefix + _slugName(key), prefix.chopped(1) + u": "_s + label);
    };
    const bool walked = co_await PageWalk::rootPages(window_, shoot);
    if (!walked)
        _fail(prefix + u": no shell"_s);
}

// The dashboards step decides for itself what each account gets; beyond it, only a learner and a
// parent have more to show. The state is a QPointer because each of these steps waits many times.
QCoro::Task<> Tour::_extras(QString email, QString prefix) {
    auto* shell = window_ ? window_->findChild<Shell*>() : nullptr;
    if (!shell)
        co_return;
    QPointer<ShellState> state = shell->state();
    co_await _dashboards(email, prefix);
    if (!state)
        co_return;
    if (email == u"ada@orlavi.test"_s) {
        co_await _assignments(prefix);
        // A missed class from the home page, then a send that the service refuses.
        state->go(u"home"_s);
        co_await _settle();
        if (!_clickFirst(u"missed-row"_s)) {
            _fail(u"learner: no missed class on the home page"_s);
            co_return;
        }
        co_await _settle();
        co_await _shoot(prefix + u"-absence"_s, u"learner: a missed class, before sending a reason"_s);
        // The order of the two sends matters: the refused one leaves the page open, so the
        // accepted one can follow from the same page, which then closes. The && keeps
        // "send-reason" from being pressed when the reason was not found.
        if (_click(u"reason-other"_s) && _click(u"send-reason"_s)) {
            co_await _settle();
            co_await _shoot(prefix + u"-absence-refused"_s,
                            u"learner: the reason \"Other\" sent without a note, refused by the service"_s);
        } else {
            _fail(u"learner: could not send the reason \"Other\""_s);
        }
        // A reason the service takes: the page closes with a notice.
        setNoticeDuration(60'000);
        if (_clickFirst(u"reason-"_s) && _click(u"send-reason"_s)) {
            co_await _settle();
            co_await QCoro::sleepFor(300ms);
            co_await _shoot(prefix + u"-absence-sent"_s,
                            u"learner: a reason sent, and the notice that says so"_s, wideOnly);
        } else {
            _fail(u"learner: could not send a reason"_s);
        }
        setNoticeDuration(0);
        if (auto* stack = window_->findChild<PageStack*>())
            stack->popToRoot();
        co_await _exams(prefix);
        co_await _signOutQuestion(prefix);
    } else if (email == u"ngozi@orlavi.test"_s) {
        state->go(u"children"_s);
        co_await _settle();
        if (_clickFirst(u"child-row"_s)) {
            co_await _settle();
            co_await _shoot(prefix + u"-child"_s, u"parent: a child's page"_s);
            if (PageWalk::openRow(window_, u"fees-list"_s)) {
                co_await _settle();
                co_await _shoot(prefix + u"-invoice"_s, u"parent: an invoice"_s);
                co_await _shootPdf(prefix + u"-invoice-pdf"_s, u"parent: the invoice as PDF"_s,
                                   u"invoice-save-pdf"_s);
            } else {
                _fail(u"parent: no school fees on the child's page"_s);
            }
            if (auto* stack = window_->findChild<PageStack*>())
                stack->popToRoot();
        } else {
            _fail(u"parent: no child on the children page"_s);
        }
        // The child's profile on this computer, opened with the PIN.
        if (!state)
            co_return;
        // Starts again from the list of children, since the part above may have gone several pages
        // deep.
        state->go(u"children"_s);
        co_await _settle();
        if (!_clickFirst(u"open-profile"_s)) {
            _fail(u"parent: no \"Open profile\" button"_s);
            co_return;
        }
        co_await _settle();
        co_await _shoot(prefix + u"-pin"_s, u"parent: the PIN dialog of a child profile"_s, wideOnly);
        // The dialog belongs to the window, so its field is found from there.
        auto* secret = window_->findChild<QLineEdit*>(u"secret"_s);
        if (!secret) {
            _fail(u"parent: no PIN field"_s);
            co_return;
        }
        secret->setText(u"2468"_s);
        _click(u"continue"_s);
        co_await _settle();
        co_await QCoro::sleepFor(300ms);
        // Settled a second time after a pause, because the profile's pages can only start to load
        // once the PIN has been taken.
        co_await _settle();
        co_await _shoot(prefix + u"-child-profile"_s,
                        u"the shell inside a child profile: banner, no sign-out"_s);
        // Looked up anew: `shell` and `state` from the top belong to the parent's view and may be
        // gone now.
        if (auto* childShell = window_->findChild<Shell*>()) {
            childShell->state()->go(u"account"_s);
            co_await _settle();
            co_await _shoot(prefix + u"-child-profile-account"_s,
                            u"the account page inside a child profile"_s, wideOnly);
        }
    }
}

QCoro::Task<> Tour::_offlineAndErrors() {
    // A stored token and a service that cannot be reached: the offline panel.
    const QString realSite = site_;
    // _newWindow hands site_ to the new Api, so changing it here reaches this one window. It is
    // put back afterwards, because the next window and _fault use it too.
    site_ = u"http://127.0.0.1:9"_s;
    _store->values.clear();
    // Without a token the program would show the sign-in page, as in _signedOut. The token's value
    // plays no part, since no service answers.
    _store->values.insert(u"token"_s, u"stale-token"_s);
    _newWindow();
    co_await _settle();
    co_await _shoot(u"offline"_s, u"The offline panel at start"_s);
    site_ = realSite;

    // A page whose service call fails: the error panel with "Try again".
    _store->values.clear();
    _newWindow();
    co_await _settle();
    const TourAccount learner = PageWalk::accounts().first();
    try {
        co_await session_->signIn(learner.email, learner.password);
    } catch (const ApiException& e) {
        _fail(u"error panel: sign-in failed: "_s + e.message());
        co_return;
    }
    // Asked for after signing in, because the home page may load then and would use up the one
    // failure. refresh() makes the page call the service again, and that call meets it.
    co_await _fault(u"GET"_s, u"/api/v1/home"_s, 500, u"<html>Internal error</html>"_s);
    if (auto* shell = window_->findChild<Shell*>())
        shell->state()->refresh();
    co_await _settle();
    co_await _shoot(u"error-panel"_s, u"A page whose service call failed: the error panel"_s, wideOnly);
}

QCoro::Task<> Tour::_gallery() {
    // Every part of the dashboard kit with representative data, at full height.
    delete window_;
    // session_ and app_ went with the old window and are not replaced, so this step must not use
    // them.
    window_ = new QWidget;
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeDashGallery(window_));
    window_->show();
    ++counter_;
    QStringList files;
    for (const int width : tourWidths) {
        window_->resize(width, 820);
        co_await _settle();
        if (!window_)
            co_return;
        auto* area = window_->findChild<QScrollArea*>();
        // The widget inside the scrolling area is grabbed, so the picture has its full height
        // whatever the window shows. Without such an area the window itself is pictured.
        const QPixmap picture = area && area->widget() ? area->widget()->grab() : window_->grab();
        const QString file = u"%1-dash-gallery-%2.png"_s.arg(counter_, 3, 10, QLatin1Char('0')).arg(width);
        picture.save(QDir(outDir_).filePath(file));
        files << file;
    }
    index_ << u"| %1 | The dashboard kit: every component with representative data, at full height |"_s.arg(
        files.join(u", "_s));
}

// The entries of index_ are finished table rows in the order of the walk, so they are written as
// they stand under the heading. An index from an earlier run is replaced; if the file cannot be
// opened, nothing is written.
void Tour::writeIndex() const {
    QFile file(QDir(outDir_).filePath(u"index.md"_s));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    out << "# ORLAVI desktop: screenshot tour\n\n| pictures | what they show |\n|---|---|\n";
    for (const QString& line : index_)
        out << line << "\n";
}
