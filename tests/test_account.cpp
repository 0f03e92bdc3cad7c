// The account page: schools, children's profiles, devices and signing them out,
// the links, and signing this computer out; from the user record and the
// service's answers to what the user sees and what is sent.

#include "family/account.h"

#include "api/api.h"
#include "app/orlavi_app.h"
#include "family/child_profiles.h"
#include "family/children_page.h"
#include "platform/config.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/visible_text.h"
#include "support/wait.h"
#include "ui/dialogs.h"
#include "ui/loader.h"
#include "ui/page_title.h"
#include "ui/pill.h"
#include "ui/row_list.h"
#include "ui/section.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A parent who is also a teacher.
Json _parent(const Json& more = Json::object()) {
    // "guardian.children" is the right that brings up the block of children's profiles;
    // whoSeesTheProfilesAndSignOut() empties the list to take it away.
    Json me = Json::parse(R"({"id": 1, "name": "Pat Obi", "email": "pat@example.org",
        "personal_permissions": ["guardian.children"],
        "institutions": [{"type": "school", "status": "approved", "slug": "north", "name": "North High",
                          "role_names": ["Teacher", "Parent"]}]})");
    // Top-level keys are replaced whole: passing "institutions" swaps the entire list and does not
    // add a school to North High.
    me.update(more);
    return me;
}

// This PC (windows) and a phone; the clock reads 12:00 on Tue 4 Mar 2025.
const char* twoDevices = R"([
    {"id": 4, "platform": "windows", "device_name": "Study PC", "signed_in_at": "2025-03-03T09:00:00",
     "last_used_at": "2025-03-04T10:00:00", "app_version": "2.1.0", "current": true},
    {"id": 5, "platform": "android", "device_name": "Family tablet", "signed_in_at": "2024-12-24T18:30:00",
     "last_used_at": "2025-03-02T12:00:00", "app_version": "", "current": false}])";

} // namespace

// Pages here are built directly in window_, with no page stack. The loads are nested: the sign-in
// list comes first, and the profiles block asks for its own list after that has arrived. Tests
// that need a failing first answer, or the demo service, build the page themselves instead of
// calling _open().
class TestAccount : public QObject, PageFixture {
    Q_OBJECT

private:
    // Signs in and scripts both lists before the page is made, since the page fetches them by
    // itself. By default there are two devices and no profiles. Gives null if a loader is still
    // busy after 5 seconds, so callers check the pointer first.
    AccountPage* _open(const Json& me, const QByteArray& devices = dataAnswer(twoDevices),
                       const QByteArray& profiles = dataAnswer("[]")) {
        signIn(me);
        server_->on("GET", "/api/v1/sessions", 200, devices);
        server_->on("GET", "/api/v1/profiles", 200, profiles);
        // window_ is the parent and owns the page. No stack lays it out, so it is given the
        // window's size by hand.
        auto* page = new AccountPage(session_, window_);
        page->resize(window_->size());
        page->show();
        return _settled(page) ? page : nullptr;
    }
    // Every Loader on the page (the profiles block has its own) has finished.
    static bool _settled(QWidget* page) {
        // The loaders are searched for again at each poll, because the one in the profiles block
        // does not exist until the outer one has its data. A failed load counts as settled too.
        return QTest::qWaitFor(
            [page] {
                for (Loader* loader : page->findChildren<Loader*>())
                    if (loader->state() == Loader::State::loading)
                        return false;
                return true;
            },
            5000);
    }
    // The secret dialog in front of `window`: `typed` into its field, then Continue.
    static void _type(QWidget* window, const QString& typed) {
        // Takes the window as an argument because the demo test works in the app's own window, not
        // in window_.
        Dialog* dialog = Dialog::current(window);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit*>(u"secret"_s), typed);
        dialog->findChild<QPushButton*>(u"continue"_s)->click();
        // Returns once the dialog has closed, which suits an accepted secret. A refused one keeps
        // the dialog open, so that case is written out in its test.
        QTRY_VERIFY(!Dialog::current(window));
    }
    QStringList _dialog() const {
        // An empty list when no dialog is open lets callers poll with _dialog().value(0), which
        // then gives an empty text instead of failing on an index.
        Dialog* dialog = Dialog::current(window_);
        return dialog ? visibleTexts(dialog->card()) : QStringList();
    }
    // `button` is an object name, such as "cancel" or "action" for the button that agrees.
    // Returning after the dialog has gone means the next Dialog::current() cannot find this one
    // again.
    void _answer(const QString& button) {
        Dialog* dialog = Dialog::current(window_);
        QVERIFY(dialog);
        dialog->findChild<QPushButton*>(button)->click();
        QTRY_VERIFY(!Dialog::current(window_));
    }

private slots:
    // Without a stack there is no title bar or back action in the window, just the page.
    void init() { setUp({.window = {980, 820}, .stack = false}); }
    void cleanup() { tearDown(); }

    void wholePageOfAParent() {
        AccountPage* page = _open(_parent(), dataAnswer(twoDevices),
                                  dataAnswer(R"([{"id": 7, "name": "Ada", "level": "Year 9"}])"));
        QVERIFY(page);
        QCOMPARE(page->findChild<PageTitle*>()->titleLabel()->text(), u"Pat Obi"_s);
        QCOMPARE(page->findChild<PageTitle*>()->subtitleLabel()->text(), u"pat@example.org"_s);
        // Collects section titles in the order of the widget tree. isVisibleTo() leaves out
        // sections that are hidden within the page, whatever the state of the window around it.
        QStringList sections;
        for (Section* section : page->findChildren<Section*>())
            if (section->isVisibleTo(page))
                sections.append(section->titleLabel()->text());
        QCOMPARE(sections,
                 (QStringList{u"Your schools"_s, u"Children's profiles on this PC"_s,
                              u"Signed in on these devices"_s, u"Desktop notifications"_s, u"More"_s}));
        // Each inner list is one row's texts in reading order, here the title and then the
        // subtitle.
        QCOMPARE(sectionRows(page, u"more"_s),
                 (QList<QStringList>{{u"Open learn.example.org"_s, u"For things the app does not do yet"_s},
                                     {u"Help and support"_s, u"help@example.org"_s},
                                     {u"Keyboard shortcuts"_s,
                                      u"Ctrl+1 to Ctrl+9 the menu's items · Esc or "
                                      u"Alt+Left back · F5 refresh · Ctrl+F search · "
                                      u"Ctrl+P print · Enter sends a form or presses the focused "
                                      u"button · Ctrl+Enter sends from a box of several "
                                      u"lines · Esc closes a dialog · Tab goes in "
                                      u"screen order"_s},
                                     {u"App version"_s, u"2.1.0"_s}}));
        auto* signOut = page->findChild<QPushButton*>(u"sign-out-pc"_s);
        QVERIFY(signOut && signOut->isVisibleTo(page));
        QCOMPARE(signOut->text(), u"Sign out of this PC"_s);
        // visibleTexts() reads from top to bottom, so being last means the button stands below all
        // the sections.
        QCOMPARE(visibleTexts(page).constLast(), u"Sign out of this PC"_s);
        // The list of sign-ins is asked for without any query parameters.
        QVERIFY(server_->requestsTo(u"/api/v1/sessions"_s).first().query.isEmpty());
    }

    // A row's texts are the name, then the roles if there are some, then the pill. The pill shows
    // a status other than "approved", with underscores as spaces: "info_requested" becomes "info
    // requested".
    void schools_data() {
        QTest::addColumn<QByteArray>("institutions");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("roles as a list, approved: no pill")
            << QByteArray(
                   R"([{"name": "North High", "role_names": ["Teacher", "Parent"], "status": "approved"}])")
            << QList<QStringList>{{u"North High"_s, u"Teacher, Parent"_s}};
        QTest::newRow("roles as one text")
            << QByteArray(R"([{"name": "North High", "role_names": "School owner", "status": "approved"}])")
            << QList<QStringList>{{u"North High"_s, u"School owner"_s}};
        QTest::newRow("info requested: a pill with spaces")
            << QByteArray(R"([{"name": "Town Club", "type": "organisation", "role_names": [],
                 "status": "info_requested"}])")
            << QList<QStringList>{{u"Town Club"_s, u"info requested"_s}};
        // B stays before A, so the list is not sorted. B has no "role_names" and is approved,
        // which leaves the name as its single text.
        QTest::newRow("in the service's order")
            << QByteArray(R"([{"name": "B", "status": "approved"}, {"name": "A", "status": "pending"}])")
            << QList<QStringList>{{u"B"_s}, {u"A"_s, u"pending"_s}};
    }
    void schools() {
        QFETCH(QByteArray, institutions);
        QFETCH(QList<QStringList>, rows);
        AccountPage* page = _open(_parent({{"institutions", Json::parse(institutions.toStdString())}}));
        QVERIFY(page);
        QCOMPARE(sectionRows(page, u"schools"_s), rows);
        // The colours are not part of the texts, so they are read from the Row behind each widget.
        // The pill's tone is compared just where there is a pill.
        for (QWidget* row : page->findChild<Section*>(u"schools"_s)->rows()) {
            const Row& shown = qobject_cast<RowWidget*>(row)->row();
            QCOMPARE(shown.iconColor, Tone::info.fg);
            if (!shown.pillLabel.isEmpty())
                QCOMPARE(shown.pillTone, Tone::neutral);
        }
    }

    void noInstitutions_data() {
        // An empty byte array means that the key is left out altogether, as opposed to the JSON
        // values null and [].
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("absent") << QByteArray();
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("empty") << QByteArray("[]");
    }
    void noInstitutions() {
        QFETCH(QByteArray, value);
        Json me = _parent();
        // The fixture comes with a school, so the key is removed first and then put back with the
        // row's value, if it has one.
        me.erase("institutions");
        if (!value.isEmpty())
            me["institutions"] = Json::parse(value.toStdString());
        AccountPage* page = _open(me);
        QVERIFY(page);
        QVERIFY(showsText(page->findChild<Section*>(u"schools"_s), u"You are not part of a school yet."_s));
    }

    // Ben has no "level", so his row goes straight from the name to the button. Opening a profile
    // asks for a secret first, and cancelling that dialog must send nothing.
    void profiles() {
        AccountPage* page =
            _open(_parent(), dataAnswer(twoDevices),
                  dataAnswer(R"([{"id": 7, "name": "Ada", "level": "Year 9"}, {"id": 8, "name": "Ben"}])"));
        QVERIFY(page);
        QCOMPARE(server_->requestsTo(u"/api/v1/profiles"_s).size(), 1);
        auto* block = page->findChild<ChildProfiles*>();
        QCOMPARE(
            sectionRows(block, u"section"_s),
            (QList<QStringList>{{u"Ada"_s, u"Year 9"_s, u"Open profile"_s}, {u"Ben"_s, u"Open profile"_s}}));
        // Buttons follow the order of the rows: index 1 is Ben, whose id 8 is the one in the path
        // checked at the end.
        block->findChildren<QPushButton*>(u"open-profile"_s).at(1)->click();
        QTRY_COMPARE(_dialog().value(0), u"Open Ben's profile"_s);
        _answer(u"cancel"_s);
        // Leaves a request sent by mistake time to arrive before the check that there was none.
        QTest::qWait(50);
        QVERIFY(server_->requestsTo(u"/api/v1/profiles/8/open"_s).isEmpty());
    }

    void emptyProfilesTakeNoRoom() {
        AccountPage* page = _open(_parent(), dataAnswer(twoDevices), dataAnswer("[]"));
        QVERIFY(page);
        QCOMPARE(server_->requestsTo(u"/api/v1/profiles"_s).size(), 1);
        // The block exists and has asked for its list, yet with nothing in it the whole block is
        // hidden, its heading included, and no general empty text takes its place.
        QVERIFY(!page->findChild<ChildProfiles*>()->isVisibleTo(page));
        const QStringList texts = visibleTexts(page);
        QVERIFY(!texts.contains(u"Children's profiles on this PC"_s));
        QVERIFY(!texts.contains(u"Nothing here yet."_s));
    }

    // A failure in the profiles block stays inside it: the devices section is still shown, and the
    // retry loads just that block. The page is built here because _open() would script a
    // successful answer.
    void profilesFailureShowsItsPanelWithRetry() {
        signIn(_parent());
        server_->on("GET", "/api/v1/sessions", 200, dataAnswer(twoDevices));
        // The once() answer goes to the first request; the on() answer below is left for the
        // retry.
        server_->once("GET", "/api/v1/profiles", 403,
                      R"({"error": {"code": "forbidden", "message": "Not yours."}})");
        server_->on("GET", "/api/v1/profiles", 200, dataAnswer(R"([{"id": 7, "name": "Ada"}])"));
        auto* page = new AccountPage(session_, window_);
        page->resize(window_->size());
        page->show();
        QVERIFY(_settled(page));
        auto* block = page->findChild<ChildProfiles*>();
        QCOMPARE(visibleTexts(block), (QStringList{u"Not yours."_s, u"Try again"_s}));
        QVERIFY(showsText(page, u"Signed in on these devices"_s));
        // Searched for inside the block, so that it is the block's own retry button.
        block->findChild<QPushButton*>(u"retry"_s)->click();
        QTRY_VERIFY(showsText(block, u"Ada"_s));
    }

    // The profiles need the parent's right, and a child's profile loses both the profiles and
    // signing out even with that right. Only the boolean true marks a child's profile: the text
    // "true" leaves both in place.
    void whoSeesTheProfilesAndSignOut_data() {
        QTest::addColumn<QByteArray>("more");
        QTest::addColumn<bool>("profiles");
        QTest::addColumn<bool>("signOut");
        QTest::newRow("parent") << QByteArray("{}") << true << true;
        QTest::newRow("learner") << QByteArray(R"({"personal_permissions": []})") << false << true;
        QTest::newRow("child profile, even with the parent's right")
            << QByteArray(R"({"acting_child_profile": true})") << false << false;
        QTest::newRow("child profile flag given as text does not count")
            << QByteArray(R"({"acting_child_profile": "true"})") << true << true;
    }
    void whoSeesTheProfilesAndSignOut() {
        QFETCH(QByteArray, more);
        QFETCH(bool, profiles);
        QFETCH(bool, signOut);
        AccountPage* page = _open(_parent(Json::parse(more.toStdString())), dataAnswer(twoDevices),
                                  dataAnswer(R"([{"id": 7, "name": "Ada"}])"));
        QVERIFY(page);
        // Where the block is not wanted it is not created at all, so its list is not requested
        // either; merely hiding it would fail the count of 0.
        QCOMPARE(page->findChild<ChildProfiles*>() != nullptr, profiles);
        QCOMPARE(server_->requestsTo(u"/api/v1/profiles"_s).size(), profiles ? 1 : 0);
        QCOMPARE(showsText(page, u"Sign out of this PC"_s), signOut);
        // A child's profile leaves the desktop notes' settings alone, as it leaves signing out.
        QCOMPARE(showsText(page, u"Desktop notifications"_s), signOut);
    }

    // The expected texts follow from the fixed clock, 12:00 on 4 Mar 2025. Last used at 10:00 that
    // day gives "2 hours ago", and 12:00 on 2 Mar gives "2 days ago". A sign-in in 2024 shows its
    // year, one in 2025 does not.
    void devices() {
        AccountPage* page = _open(_parent());
        QVERIFY(page);
        QCOMPARE(
            sectionRows(page, u"devices"_s),
            (QList<QStringList>{
                {u"Study PC"_s, u"Signed in Mon 3 Mar · Last used 2 hours ago · App 2.1.0"_s, u"This PC"_s},
                // No app version: the subtitle ends after the last use.
                {u"Family tablet"_s, u"Signed in Tue 24 Dec 2024 · Last used 2 days ago"_s, u"Sign out"_s}}));
        auto rows = page->findChild<Section*>(u"devices"_s)->rows();
        // The icon follows the platform: "windows" has one of its own here, while "android" gets
        // the general devices_other.
        const Row& here = qobject_cast<RowWidget*>(rows.at(0))->row();
        QCOMPARE(here.icon, u"desktop_windows"_s);
        QCOMPARE(here.pillTone, Tone::info);
        // The sign-in in use carries the "This PC" pill in place of a button; ending it is left to
        // the button at the foot of the page.
        QVERIFY(!rows.at(0)->findChild<QPushButton*>());
        QCOMPARE(qobject_cast<RowWidget*>(rows.at(1))->row().icon, u"devices_other"_s);
    }

    // Null times become empty texts while the words around them stay, which gives the two spaces
    // after "Signed in" and the one at the end. The missing app version adds no part at all.
    void onlyThisPc() {
        AccountPage* page =
            _open(_parent(), dataAnswer(R"([{"id": 4, "platform": "macos", "device_name": "Mac",
            "signed_in_at": null, "last_used_at": null, "current": true}])"));
        QVERIFY(page);
        QCOMPARE(sectionRows(page, u"devices"_s),
                 (QList<QStringList>{{u"Mac"_s, u"Signed in  · Last used "_s, u"This PC"_s}}));
        QVERIFY(page->findChildren<QPushButton*>(u"device-sign-out"_s).isEmpty());
    }

    void noDevices() {
        // A null "data" is treated like an empty list and not as a failed load.
        AccountPage* page = _open(_parent(), dataAnswer(Json()));
        QVERIFY(page);
        QVERIFY(showsText(page->findChild<Section*>(u"devices"_s), u"No app sign-ins."_s));
    }

    // The sign-in list feeds the whole page, so its failure leaves just the message and the retry
    // button. The profiles were never asked for, because their block is created after that list
    // has arrived.
    void devicesFailureHidesTheWholePage() {
        signIn(_parent());
        server_->once("GET", "/api/v1/sessions", 400,
                      R"({"error": {"code": "x", "message": "Devices are resting."}})");
        server_->on("GET", "/api/v1/sessions", 200, dataAnswer(twoDevices));
        server_->on("GET", "/api/v1/profiles", 200, dataAnswer("[]"));
        auto* page = new AccountPage(session_, window_);
        page->resize(window_->size());
        page->show();
        QVERIFY(_settled(page));
        QCOMPARE(visibleTexts(page), (QStringList{u"Devices are resting."_s, u"Try again"_s}));
        QVERIFY(!page->findChild<QPushButton*>(u"sign-out-pc"_s));
        QVERIFY(server_->requestsTo(u"/api/v1/profiles"_s).isEmpty());
        page->findChild<QPushButton*>(u"retry"_s)->click();
        // The retry builds everything the failure held back, from the title down to the sign-out
        // button.
        QTRY_VERIFY(showsText(page, u"Pat Obi"_s));
        QVERIFY(showsText(page, u"Sign out of this PC"_s));
    }

    // Goes through the confirmation, the POST and the reload. The page is not expected to strike
    // out the row itself: it fetches the list again and shows what the service returns.
    void signOutAnotherDevice() {
        AccountPage* page =
            _open(_parent(), dataAnswer(twoDevices), dataAnswer(R"([{"id": 7, "name": "Ada"}])"));
        QVERIFY(page);
        server_->on("POST", "/api/v1/sessions/5/revoke", 200, R"({"data": null})");
        page->findChild<QPushButton*>(u"device-sign-out"_s)->click();
        QTRY_VERIFY(Dialog::current(window_));
        QCOMPARE(_dialog(),
                 (QStringList{u"Sign out that device?"_s, u"Family tablet will need to sign in again."_s,
                              u"Cancel"_s, u"Sign out"_s}));
        // Replaces the list while the dialog is still open, so that the reload after the POST
        // finds this PC alone. Scripted before _open(), it would have left no device to sign out.
        server_->on("GET", "/api/v1/sessions", 200, dataAnswer(Json::array({Json::parse(twoDevices).at(0)})));
        _answer(u"action"_s);
        // The second request for the list shows that the reload has begun; _settled() below then
        // waits for it to finish.
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/sessions"_s).size(), 2);
        const auto revoked = server_->requestsTo(u"/api/v1/sessions/5/revoke"_s);
        QCOMPARE(revoked.size(), 1);
        QCOMPARE(revoked.first().method, QByteArray("POST"));
        // The body must be an empty JSON object. On failure the body that was sent is printed.
        QVERIFY2(revoked.first().json() == Json::object(), revoked.first().body.constData());
        QVERIFY(_settled(page));
        QCOMPARE(sectionRows(page, u"devices"_s).size(), 1);
        QVERIFY(!showsText(page, u"Family tablet"_s));
        // The page was built again, the profiles block with it.
        QCOMPARE(server_->requestsTo(u"/api/v1/profiles"_s).size(), 2);
    }

    // Cancelled, or agreed to after the page went (the window moved on meanwhile).
    void cancelledConfirmationsSendNothing_data() {
        // `pageGoes` deletes the page while the question is open and then agrees to it. The
        // outcome must equal a plain cancel: no request, and the user still signed in.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("pageGoes");
        QTest::newRow("another device") << u"device-sign-out"_s << false;
        QTest::newRow("this PC") << u"sign-out-pc"_s << false;
        QTest::newRow("another device, agreed after the page went") << u"device-sign-out"_s << true;
        QTest::newRow("this PC, agreed after the page went") << u"sign-out-pc"_s << true;
    }
    void cancelledConfirmationsSendNothing() {
        QFETCH(QString, button);
        QFETCH(bool, pageGoes);
        AccountPage* page = _open(_parent());
        QVERIFY(page);
        // Counted after the page has finished loading, so whatever comes on top of it was caused
        // by the dialog.
        const qsizetype before = server_->requests().size();
        page->findChild<QPushButton*>(button)->click();
        QTRY_VERIFY(Dialog::current(window_));
        // The dialog is found through window_ and outlives the page, so it can still be agreed to.
        // The code waiting for its answer then has to notice that the page is gone.
        if (pageGoes)
            delete page;
        _answer(pageGoes ? u"action"_s : u"cancel"_s);
        QTest::qWait(100);
        QCOMPARE(server_->requests().size(), before);
        QVERIFY(session_->me());
    }

    // A refused revoke shows the service's message as a notice and does not reload: the list has
    // been requested once, the tablet is still there, and its button can be pressed again.
    void failedRevokeIsANoticeAndKeepsTheList() {
        AccountPage* page = _open(_parent());
        QVERIFY(page);
        server_->on("POST", "/api/v1/sessions/5/revoke", 404,
                    R"({"error": {"code": "not_found", "message": "That sign-in has already ended."}})");
        // Kept for the last check. Using the pointer there relies on the row not being rebuilt
        // after a failure.
        auto* button = page->findChild<QPushButton*>(u"device-sign-out"_s);
        button->click();
        QTRY_VERIFY(Dialog::current(window_));
        _answer(u"action"_s);
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"That sign-in has already ended."_s});
        QCOMPARE(server_->requestsTo(u"/api/v1/sessions"_s).size(), 1);
        QVERIFY(showsText(page, u"Family tablet"_s));
        QVERIFY(button->isEnabled());
    }

    void signOutOfThisPc() {
        AccountPage* page = _open(_parent());
        QVERIFY(page);
        server_->on("POST", "/api/v1/auth/logout", 200, R"({"data": null})");
        page->findChild<QPushButton*>(u"sign-out-pc"_s)->click();
        QTRY_VERIFY(Dialog::current(window_));
        QCOMPARE(_dialog(),
                 (QStringList{u"Sign out?"_s, u"You will need your email and password to sign in again."_s,
                              u"Cancel"_s, u"Sign out"_s}));
        _answer(u"action"_s);
        // Signing out has more than one effect: the user record goes, the service is told once,
        // and the stored token is removed, so the next start has nothing to sign in with.
        QTRY_VERIFY(!session_->me());
        QCOMPARE(server_->requestsTo(u"/api/v1/auth/logout"_s).size(), 1);
        QVERIFY(!platform_->store().values.contains(u"token"_s));
    }

    // `site` and `support` are the configured values, `row` is the object name of the row clicked,
    // and an empty `opened` means that nothing may be handed to the system.
    void links_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("support");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("opened");
        QTest::newRow("the site's dashboard") << u"https://learn.example.org"_s << u"help@example.org"_s
                                              << u"open-site"_s << u"https://learn.example.org/dashboard"_s;
        QTest::newRow("a loopback site") << u"http://127.0.0.1:8080"_s << u"help@example.org"_s
                                         << u"open-site"_s << u"http://127.0.0.1:8080/dashboard"_s;
        // A file: address is not a web page, so clicking the row must not pass it on.
        QTest::newRow("a site that is not a web page opens nothing")
            << u"file:///etc"_s << u"help@example.org"_s << u"open-site"_s << QString();
        QTest::newRow("mail to support") << u"https://learn.example.org"_s << u"help@example.org"_s
                                         << u"help"_s << u"mailto:help@example.org"_s;
        // In a mailto link the part after "?" sets further fields of the mail, here its body. Such
        // a support address is refused whole, not trimmed.
        QTest::newRow("a support address that would add to the mail opens nothing")
            << u"https://learn.example.org"_s << u"help@example.org?body=hi"_s << u"help"_s << QString();
    }
    void links() {
        QFETCH(QString, site);
        QFETCH(QString, support);
        QFETCH(QString, row);
        QFETCH(QString, opened);
        Config::set({site, support});
        AccountPage* page = _open(_parent());
        QVERIFY(page);
        auto* link = page->findChild<RowWidget*>(row);
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(40, link->height() / 2));
        QTest::qWait(50);
        // The list holds what the test platform was asked to open, so an unwanted second opening
        // would fail this as well.
        QCOMPARE(platform_->opener().opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
    }

    // Without a program for it, the address is offered to copy.
    void linksWithoutAProgram_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("copied");
        // The notice and the copied text differ in purpose: the first is a sentence, the second
        // just the address. For mail it is the plain address, without "mailto:".
        QTest::newRow("the site")
            << u"open-site"_s
            << u"Could not open your web browser. The link is https://learn.example.org/dashboard"_s
            << u"https://learn.example.org/dashboard"_s;
        QTest::newRow("help by mail")
            << u"help"_s << u"Could not open your mail program. Write to help@example.org."_s
            << u"help@example.org"_s;
    }
    void linksWithoutAProgram() {
        QFETCH(QString, row);
        QFETCH(QString, notice);
        QFETCH(QString, copied);
        Config::set({u"https://learn.example.org"_s, u"help@example.org"_s});
        // Makes the opener turn the request down, as a computer with no suitable program would.
        platform_->opener().refuse = true;
        AccountPage* page = _open(_parent());
        QVERIFY(page);
        auto* link = page->findChild<RowWidget*>(row);
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(40, link->height() / 2));
        QTRY_COMPARE(noticeTexts(page), QStringList{notice});
        QCOMPARE(copyOfferedAddress(page), copied);
    }

    // --- end to end against orlavi-demo ---

    void parentSignsAnotherDeviceOutAgainstTheDemo() {
        // From here the answers come from a running orlavi-demo and not from the scripts, so the
        // page is built by hand: _open() would sign in a made-up user and script both lists.
        QVERIFY2(!startDemo().isEmpty(), "orlavi-demo did not start");
        // done() throws a sign-in error on into the test, so a failure shows here and not later as
        // a missing page.
        TestWait::done(session_->signIn(u"ngozi@orlavi.test"_s, u"parent-2025"_s));
        auto* page = new AccountPage(session_, window_);
        page->resize(window_->size());
        page->show();
        QVERIFY(_settled(page));
        QCOMPARE(page->findChild<PageTitle*>()->titleLabel()->text(), u"Ngozi Bello"_s);
        QVERIFY(showsText(page->findChild<ChildProfiles*>(), u"Tolu Bello"_s));

        // This computer's sign-in is the current one; the others can be signed out.
        QList<QStringList> rows = sectionRows(page, u"devices"_s);
        // One entry is this computer and another is to be signed out, so fewer than two would
        // leave nothing to test.
        QVERIFY(rows.size() >= 2);
        QVERIFY2(rows.first().contains(u"This PC"_s), qPrintable(rows.first().join(u" | "_s)));
        int target = -1;
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).contains(u"Office laptop"_s))
                target = i;
        // Rules out two cases at once: -1, the laptop was not found, and 0, which is this PC.
        QVERIFY(target > 0);
        // The same index is used for the row's widget, as sectionRows() and rows() list the
        // section in one order.
        auto* row = page->findChild<Section*>(u"devices"_s)->rows().at(target);
        row->findChild<QPushButton*>(u"device-sign-out"_s)->click();
        QTRY_COMPARE(_dialog().value(1), u"Office laptop will need to sign in again."_s);
        _answer(u"action"_s);

        // Both halves are needed: while the list is loading its rows are not on show, so the
        // missing laptop alone could pass too early.
        QTRY_VERIFY(_settled(page) && !showsText(page, u"Office laptop"_s));
        const QList<QStringList> after = sectionRows(page, u"devices"_s);
        QCOMPARE(after.size(), rows.size() - 1);
        QVERIFY(!showsText(page, u"Office laptop"_s));
        QVERIFY(showsText(page, u"This PC"_s));
        // Fetched afresh, the list still does not show it.
        TestWait::done(page->findChild<Loader*>(u"account-loader"_s)->reload());
        // Checked once more after an explicit reload, which proves that the service has dropped
        // the sign-in and the page has not merely hidden it.
        QVERIFY(_settled(page));
        QVERIFY(!showsText(page, u"Office laptop"_s));
        QVERIFY(noticeTexts(window_).isEmpty());
    }

    // The parent hands the computer to a child and gets it back with the password.
    void childProfileAndBackAgainstTheDemo() {
        // Each change of user must replace the whole Shell, so the test holds the shells in
        // QPointers and waits for them to become null. It runs parent, child, a refused password,
        // then parent again.
        QVERIFY2(!startDemo().isEmpty(), "orlavi-demo did not start");
        TestWait::done(session_->restore()); // nothing stored yet: ready, signed out
        TestWait::done(session_->signIn(u"ngozi@orlavi.test"_s, u"parent-2025"_s));
        QVERIFY(session_->me() && session_->isParent());
        // Kept as JSON text, so the comparison at the end works the same for an id that is a
        // number or a string.
        const QVariant parentId = QString::fromStdString(session_->me()->value("id")->dump());

        // Made after the sign-in, so the parent's shell is there from the start and can be looked
        // up without waiting.
        OrlaviApp app(session_);
        app.resize(1280, 820);
        app.show();
        QPointer<Shell> parentShell = app.findChild<Shell*>();
        QVERIFY(parentShell);
        parentShell->state()->go(u"children"_s);
        ChildrenPage* children = nullptr;
        // The page is looked up again at each poll, and its loaders must have finished before its
        // buttons are counted.
        QTRY_VERIFY((children = parentShell->findChild<ChildrenPage*>()) && _settled(children));
        // Tolu has a PIN and no login of her own; her sister Kemi signs in herself.
        QCOMPARE(children->findChildren<QPushButton*>(u"open-profile"_s).size(), 1);
        QVERIFY(showsText(children, u"Kemi Bello"_s));

        // There is a single such button, as checked above, so the first one found is Tolu's.
        children->findChild<QPushButton*>(u"open-profile"_s)->click();
        QTRY_COMPARE(dialogTexts(&app).value(0), u"Open Tolu Bello's profile"_s);
        _type(&app, u"2468"_s);
        QTRY_VERIFY(session_->childProfile());
        QCOMPARE(session_->me()->s("name"), u"Tolu Bello"_s);
        // The parent's token is set aside in the store while the child uses the app; it must be
        // gone again at the end.
        QVERIFY(platform_->store().values.contains(u"parent_token"_s));

        // A fresh shell for the child: the purple banner, no sign-out.
        QTRY_VERIFY(!parentShell);
        // Looked up after the parent's shell has been deleted, otherwise findChild() could still
        // return the old one.
        QPointer<Shell> childShell = app.findChild<Shell*>();
        QVERIFY(childShell);
        QCOMPARE(childShell->state()->page(), u"home"_s);
        auto* banner = childShell->findChild<QWidget*>(u"child-banner"_s);
        QVERIFY(banner && banner->isVisible());
        QVERIFY2(showsText(banner, u"You are using Tolu Bello's profile."_s),
                 qPrintable(visibleText(banner)));
        // Either way of leaving it out passes: the button may be missing or merely hidden.
        auto* signOut = childShell->findChild<QWidget*>(u"sign-out"_s);
        QVERIFY(!signOut || !signOut->isVisible());

        // A wrong parent password keeps the child's profile and says why, under
        // the field of the dialog, which stays to be typed in again.
        childShell->findChild<QPushButton*>(u"back-to-parent"_s)->click();
        QTRY_VERIFY(Dialog::current(&app));
        // Typed and clicked here step by step, because _type() waits for the dialog to close and a
        // wrong password must leave it open.
        Dialog* passwordDialog = Dialog::current(&app);
        QTest::keyClicks(passwordDialog->findChild<QLineEdit*>(u"secret"_s), u"not-the-password"_s);
        passwordDialog->findChild<QPushButton*>(u"continue"_s)->click();
        QTRY_COMPARE(passwordDialog->findChild<QLabel*>(u"secret-error"_s)->text(),
                     u"That password is not right."_s);
        // The same dialog and the same shell as before: a refusal must not rebuild anything, or
        // the child would lose their place.
        QCOMPARE(Dialog::current(&app), passwordDialog);
        QVERIFY(session_->childProfile());
        QCOMPARE(app.findChild<Shell*>(), childShell.data());

        // The right one brings back the parent's own home.
        _type(&app, u"parent-2025"_s);
        // The password went into the same field as the refused one, so this also needs the old
        // text to be cleared or selected by then. me() is checked too, as being signed out would
        // not be a return to the parent.
        QTRY_VERIFY(session_->me() && !session_->childProfile());
        QCOMPARE(session_->me()->s("name"), u"Ngozi Bello"_s);
        // Compares the id as well as the name, so it is the same account as at the start.
        QCOMPARE(QVariant(QString::fromStdString(session_->me()->value("id")->dump())), parentId);
        QTRY_VERIFY(!childShell);
        auto* backShell = app.findChild<Shell*>();
        QVERIFY(backShell);
        QCOMPARE(backShell->state()->page(), u"home"_s);
        QVERIFY(!backShell->findChild<QWidget*>(u"child-banner"_s) ||
                !backShell->findChild<QWidget*>(u"child-banner"_s)->isVisible());
        QVERIFY(backShell->findChild<QWidget*>(u"sign-out"_s)->isVisible());
        // Once the parent is back there is no second token left in the store.
        QVERIFY(!platform_->store().values.contains(u"parent_token"_s));
    }
};

// The .moc include below supplies the meta-object code of the class, through which Qt Test finds
// the test slots and their _data partners by name.
ORLAVI_TEST_MAIN(TestAccount)
#include "test_account.moc"
