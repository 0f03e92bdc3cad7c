// The signed-in frame as a user meets it: the page area kept or started afresh,
// the page stack under the sidebar, the compact sidebar, the top bar and the way
// back from a child's profile.

#include "session/session.h"
#include "shell/shell.h"
#include "shell/shell_chrome.h"
#include "support/clock.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"
#include "ui/page_stack.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the signed-in frame by working it like a user: clicks on tiles and buttons, keys, resizes
// and dialogs, followed by a look at what is visible. Each test builds a Frame, which signs a
// session in with one of the JSON records here and shows a Shell over it. The shell's state picks
// the page, and a PageStack under the sidebar holds the root page and whatever is opened on top of
// it. Many tests hold QPointers to these widgets, because whether a widget survived or was
// replaced is the very thing being tested. Server answers are scripted per test, so requests can
// be counted and their headers read.
const char* twoSchools = R"({"id":7,"name":"Ada Lovelace King","roles":["learner"],"unread_notifications":2,
    "institutions":[
      {"type":"school","status":"approved","slug":"north","name":"North High","permissions":["inst.learning"]},
      {"type":"school","status":"approved","slug":"south","name":"South Academy","permissions":["inst.learning"]}]})";

// A child's profile used through a parent's sign-in. It also serves as the record with a single
// school, and its id 21 is how the tests tell that the child is still signed in.
const char* childRecord = R"({"id":21,"name":"Tom Smith","guardian_name":"Jane Smith","roles":["learner"],
    "acting_child_profile":true,
    "institutions":[{"type":"school","status":"approved","slug":"north","name":"North High","permissions":["inst.learning"]}]})";

// A frame on screen at the window's first size.
struct Frame {
    // Must stay above the shell: members are built in this order and destroyed in reverse, so the
    // session exists before the shell takes it and until after the shell is gone.
    SignedIn user;
    Shell shell;
    explicit Frame(const char* record)
        : user(Json::parse(record))
        , shell(user.session_) {
        // Wider than 980, so each test starts with the full sidebar.
        shell.resize(1280, 820);
        shell.show();
    }
    ShellState* state() const { return shell.state(); }
    // Looks the area up on each call. A refresh, another school or another key replaces it, so
    // tests that compare before and after keep a QPointer.
    PageStack* area() const { return state()->pageArea(); }
    // Gives null if no child has both this object name and this type.
    template <typename T = QWidget> T* find(const QString& name) const { return shell.findChild<T*>(name); }
    ShellChrome::NavTile* tile(const QString& key) const {
        return find<ShellChrome::NavTile>(u"nav:"_s + key);
    }
    // Opens a page on top of the root page, as a list opens one of its rows.
    QWidget* openOnTop(const QString& title) {
        // Every opened page gets the same object name, whatever its title, so a lookup by name is
        // clear only while one such page is open.
        auto* page = new QLabel(title);
        page->setObjectName(u"opened-page"_s);
        area()->push(page, title);
        return page;
    }
};

// Waits for a dialog over `window`, its type given by object name.
Dialog* dialogOver(QWidget* window, const QString& name) {
    // The wait sits in a lambda because QTRY_VERIFY leaves with a plain return on failure, which a
    // function returning a pointer does not allow. After a timeout the pointer is still null, and
    // a dialog with another name also gives null, so callers verify the result before using it.
    Dialog* dialog = nullptr;
    [&] { QTRY_VERIFY((dialog = Dialog::current(window)) != nullptr); }();
    return dialog && dialog->objectName() == name ? dialog : nullptr;
}

// Visibility is checked because click() would work on a hidden button too, which no user could
// press. A failed check leaves only this helper and marks the test as failed; the calling test
// runs on.
void press(QWidget* parent, const QString& name) {
    auto* button = parent->findChild<QAbstractButton*>(name);
    QVERIFY2(button, qPrintable(u"no button "_s + name));
    QVERIFY(button->isVisible());
    button->click();
}

} // namespace

// Tests share no widgets or session, as each makes its own Frame, so they can be run one at a time
// or in another order. Only backToParent has a data function.
class TestShellFrame : public QObject {
    Q_OBJECT
private slots:
    void pageAreaKeptWhileItsNameStays();
    void pageAreaAfreshOnRefreshSchoolAndKey();
    void selectingTheCurrentItemReturnsToTheRootPage();
    void backActionClosesTheOpenedPage();
    void keysForTheSidebarBackAndSearch();
    void compactSidebarKeepsOpenPages();
    void topBar();
    void topBarWithoutRole();
    void alertsAndAccountOpenTheirPages();
    void badgesAbove999();
    void schoolPickerOnlyWhereNeeded();
    void signOutAsksFirst();
    void childProfileBannerAndNoSignOut();
    void backToParent_data();
    void backToParent();
    void backToParentSucceeds();
};

void TestShellFrame::pageAreaKeptWhileItsNameStays() {
    Frame f(twoSchools);
    f.state()->select(u"assignments"_s);
    // A QPointer turns null when its widget is deleted, so the later checks cannot touch a dead
    // page area.
    QPointer<PageStack> area = f.area();
    QVERIFY(area);
    QPointer<QWidget> root = area->root();
    QPointer<QWidget> opened = f.openOnTop(u"Assignment"_s);
    // Depth counts the pages on top of the root, so the root alone is 0.
    QCOMPARE(area->depth(), 1);

    // A notification of the session (a new unread count, a refreshed record with
    // the same id), a resize and a rebuild on the same key keep everything.
    f.user.session_->setUnread(4);
    QCOMPARE(f.find<ShellChrome::BadgeButton>(u"alerts"_s)->count(), 4);
    // The record carries two unread notifications, which takes the badge from 4 back to 2; the
    // last check of this test relies on it.
    f.user.replaceUser(Json::parse(twoSchools));
    f.shell.resize(1100, 800);
    // North is the school already chosen, so this asks for a rebuild without any real change.
    f.state()->chooseSchool(u"north"_s);
    QCoreApplication::processEvents();
    // The addresses are compared: an equal looking area built anew would fail here.
    QCOMPARE(f.area(), area.data());
    QCOMPARE(area->root(), root.data());
    QVERIFY(opened);
    QCOMPARE(area->depth(), 1);
    QVERIFY(opened->isVisible());
    QVERIFY(f.find(u"sidebar"_s)->isVisible());
    QVERIFY(f.find(u"top-bar"_s)->isVisible());
    QCOMPARE(f.find<ShellChrome::BadgeButton>(u"alerts"_s)->count(), 2);
}

void TestShellFrame::pageAreaAfreshOnRefreshSchoolAndKey() {
    // Stands in for the current time so that the refresh stamp can be compared to the second.
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(9, 5, 7)));
    Frame f(twoSchools);
    f.state()->select(u"assignments"_s);
    QVERIFY(showsText(&f.shell, u"Refreshed 09:05:07"_s));

    // Refresh: a new page area, the opened page gone, the stamp updated.
    QPointer<PageStack> first = f.area();
    QPointer<QWidget> opened = f.openOnTop(u"Assignment"_s);
    // Moves the clock by 3661 seconds, from 09:05:07 to 10:06:08, so that hours, minutes and
    // seconds all change in the stamp.
    clock.advance(3600 + 60 + 1);
    press(&f.shell, u"refresh"_s);
    // Waits instead of checking at once, since the old area may be deleted only when events run.
    QTRY_VERIFY(!first);
    QTRY_VERIFY(!opened);
    QVERIFY(f.area());
    QCOMPARE(f.area()->depth(), 0);
    QCOMPARE(f.state()->refreshCount(), 1);
    QVERIFY(showsText(&f.shell, u"Refreshed 10:06:08"_s));

    // Another school from the picker: afresh, for that school.
    QPointer<PageStack> second = f.area();
    f.openOnTop(u"Assignment"_s);
    auto* picker = f.find<QComboBox>(u"school-picker"_s);
    QVERIFY(picker && picker->isVisible());
    QCOMPARE(picker->currentText(), u"North High"_s);
    // Emits the signal a user's choice would cause. That alone does not change the combo box's
    // current entry, so the text check below shows that the frame has moved the picker itself.
    picker->activated(1);
    QTRY_VERIFY(!second);
    QCOMPARE(f.state()->plan().slug, u"south"_s);
    QCOMPARE(picker->currentText(), u"South Academy"_s);
    QCOMPARE(f.area()->depth(), 0);

    // Another key from the sidebar: afresh; the school carries over.
    QPointer<PageStack> third = f.area();
    f.tile(u"live"_s)->click();
    QTRY_VERIFY(!third);
    QCOMPARE(f.state()->page(), u"live"_s);
    // The name is made of the page key, the school's slug and the number of refreshes: "live",
    // "south" from the picker and 1 from the refresh earlier in this test. A change in any of the
    // three gives a new area.
    QCOMPARE(f.state()->areaName(f.state()->plan()), u"live:south:1"_s);
    QVERIFY(f.tile(u"live"_s)->isSelected());
    QVERIFY(!f.tile(u"assignments"_s)->isSelected());
}

void TestShellFrame::selectingTheCurrentItemReturnsToTheRootPage() {
    Frame f(twoSchools);
    f.tile(u"assignments"_s)->click();
    QPointer<PageStack> area = f.area();
    QPointer<QWidget> root = area->root();
    QPointer<QWidget> opened = f.openOnTop(u"Assignment"_s);
    // A second page on top, so the click below has to close more than one level.
    f.openOnTop(u"Attempt"_s);
    QCOMPARE(area->depth(), 2);
    QVERIFY(!root->isVisible());

    // A click on the selected tile takes the stack from depth 2 to 0 in one go. Unlike a refresh
    // it leaves the area, the root page and the refresh count alone.
    f.tile(u"assignments"_s)->click();
    QCOMPARE(area->depth(), 0);
    QTRY_VERIFY(!opened);
    QCOMPARE(f.area(), area.data());     // same page area
    QCOMPARE(area->root(), root.data()); // the root page was not built again
    QVERIFY(root->isVisible());
    QCOMPARE(f.state()->refreshCount(), 0);
}

void TestShellFrame::backActionClosesTheOpenedPage() {
    Frame f(twoSchools);
    QPointer<PageStack> area = f.area();
    f.openOnTop(u"Child"_s);
    f.openOnTop(u"Invoice"_s);
    // One title bar serves the whole stack: it shows the title of the topmost page, and stays
    // hidden while only the root is there.
    auto* titleBar = area->findChild<QWidget*>(u"page-title-bar"_s);
    QVERIFY(titleBar->isVisible());
    QVERIFY(showsText(titleBar, u"Invoice"_s));

    // Closes one page at a time, so Child shows again beneath Invoice.
    press(area, u"back"_s);
    QCOMPARE(area->depth(), 1);
    QVERIFY(showsText(titleBar, u"Child"_s));

    // Escape goes back too, and the mouse's back button.
    f.shell.activateWindow();
    // Keyboard focus belongs to the active window, so the key test waits until the system has made
    // this one active.
    QVERIFY(QTest::qWaitForWindowActive(&f.shell));
    auto* page = area->findChild<QLabel*>(u"opened-page"_s);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Escape);
    QCOMPARE(area->depth(), 0);
    QVERIFY(!titleBar->isVisible());

    f.openOnTop(u"Child"_s);
    // The click lands on the opened page itself, so the back button has to work from inside the
    // content and not only on the frame around it.
    QTest::mouseClick(area->findChild<QLabel*>(u"opened-page"_s), Qt::BackButton);
    QCOMPARE(area->depth(), 0);
    QVERIFY(f.find(u"top-bar"_s)->isVisible());
}

// Ctrl+1 to Ctrl+9 open the sidebar's items in order, Alt+Left goes back from an
// opened page, Ctrl+F goes to the search field of the page on show.
void TestShellFrame::keysForTheSidebarBackAndSearch() {
    Frame f(twoSchools);
    f.shell.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.shell));
    QStringList keys;
    // Collects the page keys in sidebar order; mid(4) drops the "nav:" prefix, so "nav:live"
    // becomes "live".
    for (auto* tile : f.shell.findChildren<ShellChrome::NavTile*>())
        keys.append(tile->objectName().mid(4));
    // Guards the at(2) below, which needs a third item.
    QVERIFY(keys.size() >= 3);
    QCOMPARE(f.state()->page(), keys.at(0));

    // Digits count from one and the list from zero, so Ctrl+3 opens the item at index 2.
    QTest::keyClick(&f.shell, Qt::Key_3, Qt::ControlModifier);
    QTRY_COMPARE(f.state()->page(), keys.at(2));
    QTRY_VERIFY(f.area()->isVisible());
    QTest::keyClick(&f.shell, Qt::Key_9, Qt::ControlModifier); // no ninth item: nothing happens
    QCOMPARE(f.state()->page(), keys.at(2));

    f.openOnTop(u"Child"_s);
    QCOMPARE(f.area()->depth(), 1);
    auto* page = f.area()->findChild<QLabel*>(u"opened-page"_s);
    page->setFocusPolicy(Qt::StrongFocus);
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(f.area()->depth(), 0);

    // Any line edit with the object name "search" will do as the page's search field, so the test
    // pushes a bare one.
    auto* search = new QLineEdit;
    search->setObjectName(u"search"_s);
    f.area()->push(search, u"Accounts"_s);
    QVERIFY(QTest::qWaitForWindowExposed(search));
    // Takes the focus off the field first, so that only Ctrl+F can be what puts it back there.
    f.find(u"top-bar"_s)->setFocus();
    QTest::keyClick(&f.shell, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(search->hasFocus());
}

void TestShellFrame::compactSidebarKeepsOpenPages() {
    Frame f(twoSchools);
    f.tile(u"assignments"_s)->click();
    QPointer<PageStack> area = f.area();
    QPointer<QWidget> opened = f.openOnTop(u"Assignment"_s);
    auto* sidebar = f.find(u"sidebar"_s);
    QCOMPARE(sidebar->width(), 256);
    QVERIFY(showsText(sidebar, u"Overview"_s));
    QVERIFY(showsText(sidebar, u"Tests and exams"_s));
    // With the label in view a tooltip would only repeat it; the compact sidebar below is where
    // tiles have one.
    QVERIFY(f.tile(u"exams"_s)->toolTip().isEmpty());

    // One pixel below the limit: 979 is compact and 980, further down, is not. Moving the limit
    // means changing both numbers.
    f.shell.resize(979, 660);
    QCoreApplication::processEvents();
    QVERIFY(f.shell.compact());
    QCOMPARE(sidebar->width(), 76);
    QVERIFY(!showsText(sidebar, u"Overview"_s));        // group titles give way to dividers
    QVERIFY(!showsText(sidebar, u"Tests and exams"_s)); // icons only
    QVERIFY(!sidebar->findChildren<QWidget*>(u"group-divider"_s).isEmpty());
    for (auto* tile : sidebar->findChildren<ShellChrome::NavTile*>())
        QCOMPARE(tile->toolTip(), tile->item().label);
    QVERIFY(f.tile(u"assignments"_s)->isSelected());
    // Crossing the limit changes the sidebar alone. The page area and the page opened on it must
    // stay, or resizing the window would lose the user's place.
    QCOMPARE(f.area(), area.data());
    QVERIFY(opened && opened->isVisible());

    f.shell.resize(980, 660);
    QCoreApplication::processEvents();
    QVERIFY(!f.shell.compact());
    QCOMPARE(sidebar->width(), 256);
    QVERIFY(showsText(sidebar, u"Tests and exams"_s));
    QCOMPARE(f.area(), area.data());
    QCOMPARE(area->depth(), 1);
    QVERIFY(opened && opened->isVisible());
}

void TestShellFrame::topBar() {
    // An evening time with zeros in it shows that the stamp uses the 24-hour clock and pads to two
    // digits.
    TestClock clock(QDateTime(QDate(2025, 3, 4), QTime(21, 0, 9)));
    Frame f(twoSchools);
    auto* bar = f.find(u"top-bar"_s);
    QCOMPARE(bar->height(), 64);
    // The order counts here: console label, refresh stamp, unread badge, account chip. The chip
    // keeps the first two words of the name, so "Ada Lovelace King" becomes "Ada Lovelace".
    QCOMPARE(visibleTexts(bar),
             (QStringList{u"LEARNING"_s, u"Refreshed 21:00:09"_s, u"2"_s, u"Ada Lovelace · Learner"_s}));
    QCOMPARE(f.find(u"account-chip"_s)->accessibleName(), u"Ada Lovelace, Learner"_s);
    QVERIFY(f.find(u"sign-out"_s)->isVisible());
    QCOMPARE(f.find(u"refresh"_s)->toolTip(), u"Refresh this page"_s);
    QCOMPARE(f.find(u"alerts"_s)->toolTip(), u"Alerts"_s);
    QCOMPARE(f.find(u"sign-out"_s)->toolTip(), u"Sign out"_s);
    QVERIFY(!f.find(u"child-banner"_s)->isVisible());
}

void TestShellFrame::topBarWithoutRole() {
    // The smallest record: no roles, schools or unread count. The chip then shows the name with no
    // dot after it, and the bell paints no number.
    Frame f(R"({"id":3,"name":"Grace"})");
    QCOMPARE(f.find<QPushButton>(u"account-chip"_s)->text(), u"Grace"_s);
    QCOMPARE(f.find<ShellChrome::BadgeButton>(u"alerts"_s)->paintedTexts(), QStringList());
    QCOMPARE(ShellChrome::TopBar::chipText(u"Mary Ann Evans"_s, u"Parent"_s), u"Mary Ann · Parent"_s);
    // With neither name nor role the text is empty, not a lone dot.
    QCOMPARE(ShellChrome::TopBar::chipText(QString(), QString()), QString());
    // Said with a pause, not the dot's name.
    QCOMPARE(ShellChrome::TopBar::chipSpoken(u"Ada Okafor"_s, u"Student"_s), u"Ada Okafor, Student"_s);
    QCOMPARE(ShellChrome::TopBar::chipSpoken(u"Grace"_s, QString()), u"Grace"_s);
    QCOMPARE(f.find<QPushButton>(u"account-chip"_s)->accessibleName(), u"Grace"_s);
}

void TestShellFrame::alertsAndAccountOpenTheirPages() {
    Frame f(twoSchools);
    // Starts on a page that neither button leads to and that shows the school strip, so both page
    // changes and the hidden strip at the end are real changes.
    f.tile(u"exams"_s)->click();
    press(&f.shell, u"alerts"_s);
    QCOMPARE(f.state()->page(), u"notifications"_s);
    QVERIFY(f.tile(u"notifications"_s)->isSelected());
    press(&f.shell, u"account-chip"_s);
    QCOMPARE(f.state()->page(), u"account"_s);
    QVERIFY(f.tile(u"account"_s)->isSelected());
    QVERIFY(!f.find(u"school-strip"_s)->isVisible());
}

void TestShellFrame::badgesAbove999() {
    Frame f(twoSchools);
    // The count itself stays 1500 in the session; only the painted text is cut to "999+", the same
    // in the top bar and on the tile.
    f.user.session_->setUnread(1500);
    QCOMPARE(f.find<ShellChrome::BadgeButton>(u"alerts"_s)->paintedTexts(), QStringList{u"999+"_s});
    QCOMPARE(f.tile(u"notifications"_s)->paintedTexts(), (QStringList{u"Alerts"_s, u"999+"_s}));
    QCOMPARE(f.tile(u"home"_s)->paintedTexts(), QStringList{u"Dashboard"_s});
    // Zero removes the badge text altogether, it does not paint "0".
    f.user.session_->setUnread(0);
    QCOMPARE(f.tile(u"notifications"_s)->paintedTexts(), QStringList{u"Alerts"_s});
}

void TestShellFrame::schoolPickerOnlyWhereNeeded() {
    Frame two(twoSchools);
    auto* strip = two.find(u"school-strip"_s);
    QVERIFY(!strip->isVisible());
    // The pages that show one school at a time. With two schools in the record each of them needs
    // the strip, while home does not.
    for (const QString& key : {u"assignments"_s, u"exams"_s, u"live"_s, u"calendar"_s}) {
        two.tile(key)->click();
        QVERIFY2(strip->isVisible(), qPrintable(key));
        QVERIFY(showsText(strip, u"School:"_s));
    }
    two.tile(u"home"_s)->click();
    QVERIFY(!strip->isVisible());

    // With one school there is nothing to choose, so the strip stays hidden, yet the plan still
    // names that school.
    Frame one(childRecord);
    one.tile(u"assignments"_s)->click();
    QVERIFY(!one.find(u"school-strip"_s)->isVisible());
    QCOMPARE(one.state()->plan().slug, u"north"_s);
}

void TestShellFrame::signOutAsksFirst() {
    Frame f(twoSchools);
    f.user.server_->on("POST", "/api/v1/auth/logout", 200, R"({"data":null})");

    press(&f.shell, u"sign-out"_s);
    Dialog* dialog = dialogOver(&f.shell, u"confirm"_s);
    QVERIFY(dialog);
    QVERIFY(showsText(dialog, u"Sign out?"_s));
    QVERIFY(showsText(dialog, u"You will need your email and password to sign in again."_s));
    press(dialog, u"cancel"_s);
    // Gives a request sent by mistake time to reach the scripted server; without the wait the
    // count of 0 would prove little.
    QTest::qWait(50);
    QVERIFY(f.user.session_->me());
    QCOMPARE(f.user.server_->requestsTo(u"/api/v1/auth/logout").size(), 0);

    press(&f.shell, u"sign-out"_s);
    dialog = dialogOver(&f.shell, u"confirm"_s);
    QVERIFY(dialog);
    press(dialog, u"action"_s);
    // The user record goes away once the sign-out is through, so the wait is on that and the
    // request is counted afterwards.
    QTRY_VERIFY(!f.user.session_->me());
    QCOMPARE(f.user.server_->requestsTo(u"/api/v1/auth/logout").size(), 1);
}

void TestShellFrame::childProfileBannerAndNoSignOut() {
    Frame f(childRecord);
    auto* banner = f.find(u"child-banner"_s);
    QVERIFY(banner->isVisible());
    QCOMPARE(visibleTexts(banner),
             (QStringList{u"You are using Tom Smith's profile."_s, u"Back to Jane Smith"_s}));
    // Sign out is hidden in a child's profile; the banner's button, which asks for the parent's
    // password, is the way out.
    QVERIFY(!f.find(u"sign-out"_s)->isVisible());
    QCOMPARE(f.find<QPushButton>(u"account-chip"_s)->text(), u"Tom Smith · Learner"_s);

    // Without the parent's name the button says "parent".
    Json noGuardian = Json::parse(childRecord);
    // Only the name is removed. The record still has the same id and is still a child's profile,
    // so the banner's button changes its text in place.
    noGuardian.erase("guardian_name");
    f.user.replaceUser(noGuardian);
    QCOMPARE(f.find<QPushButton>(u"back-to-parent"_s)->text(), u"Back to parent"_s);
}

void TestShellFrame::backToParent_data() {
    QTest::addColumn<QString>("how"); // cancel, escape, empty, wrong
    // How many return requests the server should see. Cancel, Escape and an empty password must be
    // settled in the dialog, so they expect 0.
    QTest::addColumn<int>("requests");
    // The notice expected over the shell; an empty string means that none may be showing.
    QTest::addColumn<QString>("notice");
    QTest::newRow("cancel") << u"cancel"_s << 0 << QString();
    QTest::newRow("escape") << u"escape"_s << 0 << QString();
    QTest::newRow("empty password") << u"empty"_s << 0 << QString();
    // A wrong password stays in the dialog, under its field, to be typed again.
    QTest::newRow("wrong password") << u"wrong"_s << 1 << QString();
}

void TestShellFrame::backToParent() {
    QFETCH(QString, how);
    QFETCH(int, requests);
    QFETCH(QString, notice);

    Frame f(childRecord);
    // Puts the parent's token where the session keeps it during a child's profile, as the fixture
    // signs in with the child's token only.
    f.user.platform_->store().values[u"parent_token"_s] = u"parent-token"_s;
    // Scripted for every row, so a request that should not have been sent still gets an answer and
    // is counted.
    f.user.server_->on("POST", "/api/v1/profiles/return", 422,
                       R"({"error":{"code":"invalid_password","message":"That password is not right."}})");
    QPointer<Shell> shell = &f.shell;

    press(&f.shell, u"back-to-parent"_s);
    Dialog* dialog = dialogOver(&f.shell, u"ask-secret"_s);
    QVERIFY(dialog);
    QVERIFY(showsText(dialog, u"Back to the parent account"_s));
    QVERIFY(showsText(dialog, u"A parent enters their ORLAVI password to leave this profile."_s));
    auto* field = dialog->findChild<QLineEdit*>(u"secret"_s);
    QVERIFY(field);
    QCOMPARE(field->echoMode(), QLineEdit::Password);

    if (how == u"cancel"_s) {
        press(dialog, u"cancel"_s);
    } else if (how == u"escape"_s) {
        QTest::keyClick(field, Qt::Key_Escape);
    } else {
        if (how == u"wrong"_s)
            QTest::keyClicks(field, u"not-it"_s);
        press(dialog, u"continue"_s);
    }
    const auto returns = [&] { return f.user.server_->requestsTo(u"/api/v1/profiles/return"); };
    // A row that expects a request waits for it. The fixed pause after it is for the others, and
    // also catches a second request.
    if (requests)
        QTRY_COMPARE(returns().size(), requests);
    QTest::qWait(100);
    QCOMPARE(returns().size(), requests);
    if (requests) {
        QCOMPARE(returns().first().json()["password"], Json("not-it"));
        QVERIFY(dialog);
        // The message under the field is the server's own text from the 422 answer, and the field
        // is emptied for another try.
        QTRY_COMPARE(dialog->findChild<QLabel*>(u"secret-error"_s)->text(), u"That password is not right."_s);
        QVERIFY(dialog->isVisible());
        QVERIFY(field->text().isEmpty());
        // The banner's button is off while its dialog is open, so a second dialog cannot be
        // started; it comes back after the cancel.
        QVERIFY(!f.find<QPushButton>(u"back-to-parent"_s)->isEnabled());
        press(dialog, u"cancel"_s);
    }
    QCOMPARE(noticeTexts(&f.shell), notice.isEmpty() ? QStringList() : QStringList{notice});
    // Still the child, with the parent's token kept aside and the button usable again.
    QCOMPARE(f.user.session_->me()->i("id"), 21);
    QVERIFY(f.user.session_->childProfile());
    QCOMPARE(f.user.platform_->store().values.value(u"parent_token"_s), u"parent-token"_s);
    // Waits, because the button is enabled again only after the closed dialog has been dealt with.
    QTRY_VERIFY(f.find<QPushButton>(u"back-to-parent"_s)->isEnabled());
}

void TestShellFrame::backToParentSucceeds() {
    Frame f(childRecord);
    f.user.platform_->store().values[u"parent_token"_s] = u"parent-token"_s;
    f.user.server_->on("POST", "/api/v1/profiles/return", 200, R"({"data":null})");
    f.user.server_->on(
        "GET", "/api/v1/me", 200,
        R"({"data":{"id":5,"name":"Jane Smith","roles":["guardian"],"personal_permissions":["guardian.children"]}})");

    press(&f.shell, u"back-to-parent"_s);
    Dialog* dialog = dialogOver(&f.shell, u"ask-secret"_s);
    QVERIFY(dialog);
    QTest::keyClicks(dialog->findChild<QLineEdit*>(u"secret"_s), u"parent pass"_s);
    // Return in the field submits the dialog, so this test covers the keyboard where backToParent
    // presses the button.
    QTest::keyClick(dialog->findChild<QLineEdit*>(u"secret"_s), Qt::Key_Return);

    // Id 5 comes from the scripted /me answer, so seeing it means that both requests are done and
    // the parent's record is in place of the child's.
    QTRY_COMPARE(f.user.session_->me()->i("id"), 5);
    const auto returns = f.user.server_->requestsTo(u"/api/v1/profiles/return");
    QCOMPARE(returns.size(), 1);
    QCOMPARE(returns.first().json()["password"], Json("parent pass"));
    // The two requests use different tokens. The return is asked for with the child's own token,
    // and the record is then loaded with the parent's token from the store.
    QCOMPARE(returns.first().header("Authorization"), QByteArray("Bearer user-token"));
    QCOMPARE(f.user.server_->requestsTo(u"/api/v1/me").first().header("Authorization"),
             QByteArray("Bearer parent-token"));
    // Once the parent is signed in, the token kept aside has done its work and must not remain
    // under that key.
    QVERIFY(!f.user.platform_->store().values.contains(u"parent_token"_s));
    QVERIFY(noticeTexts(&f.shell).isEmpty());
}

ORLAVI_TEST_MAIN(TestShellFrame)
#include "test_shell_frame.moc"
