/*
 * Takes the registration page from the request for its options, through the chooser and a kind's
 * form, to the request it posts and the dialog that follows. open() scripts the options and waits
 * for the form; choose() and pick() then work the widgets. Outgoing fields are read from the form
 * itself or from the request the server recorded, where sentFields() turns JSON and multipart
 * bodies into the same ordered list. Several tests depend on order: that of fields on screen, of
 * Tab stops and of keys sent.
 */
#include "api/api.h"
#include "session/session.h"
#include "sign_in/sign_up.h"
#include "support/accessible_events.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "support/scripted_server.h"
#include "support/visible_text.h"
#include "ui/dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// The words shown differ from the values sent: the card titled Educator has the kind professional,
// the learner level Secondary goes out as the id 2, and CV goes out as cv. Home school has no
// classes, which classFollowsTheStage needs to see the class field hide.
const QByteArray options = R"({"data":{
  "open": true,
  "kinds": [
    {"kind":"learner","title":"Learner","summary":"Learn with a school or on your own."},
    {"kind":"guardian","title":"Parent","summary":"Follow your child's learning."},
    {"kind":"professional","title":"Educator","summary":"Teach independently."},
    {"kind":"school","title":"School","summary":"Run your school on ORLAVI."},
    {"kind":"organisation","title":"Organisation","summary":"Training centres and NGOs."}],
  "learner_levels": [{"id":1,"name":"Primary"},{"id":2,"name":"Secondary"}],
  "child_levels": [
    {"id":10,"name":"Nursery","classes":["Nursery 1","Nursery 2"]},
    {"id":11,"name":"Primary","classes":["Primary 1","Primary 2","Primary 3"]},
    {"id":12,"name":"Home school","classes":[]}],
  "relationships": {"mother":"Mother","father":"Father","guardian":"Guardian"},
  "doc_types": {"certificate":"Teaching certificate","id":"Government ID","cv":"CV"},
  "school_categories": {"primary":"Primary school","secondary":"Secondary school"},
  "org_categories": {"ngo":"NGO","training":"Training centre"},
  "states": ["Lagos","Oyo", 3]
}})";

// With review false the answer leads to the welcome dialog; reviewStillSignsIn scripts true and
// gets the dialog for applications.
const QByteArray welcome =
    R"({"data":{"review":false,"message":"Your account is ready.","token":"new-token","user":{"id":41,"name":"Ada"}}})";

QString text(const Json& value) {
    return textOf(value);
}

} // namespace

// The registration page against a scripted service: loading, the chooser, each
// kind's form, the request it sends and what the answer does.
class TestSignUp : public QObject, PageFixture {
    Q_OBJECT

    SignUpPage* page = nullptr;

    // Searches the window rather than the page, and ends the run when the name is missing. Tests
    // that expect a widget to be absent must call findChild themselves.
    template <typename T> T* child(const QString& name) {
        T* found = window_->findChild<T*>(name);
        if (!found)
            qFatal("no %s named \"%s\"", T::staticMetaObject.className(), qPrintable(name));
        return found;
    }
    // The part after su- is the request's own key, so one key names the same field on the screen
    // and in the body sent.
    QLineEdit* line(const QString& key) { return child<QLineEdit>(u"su-"_s + key); }
    QComboBox* drop(const QString& key) { return child<QComboBox>(u"su-"_s + key); }
    QCheckBox* tick(const QString& key) { return child<QCheckBox>(u"su-"_s + key); }
    QPushButton* button(const QString& name) { return child<QPushButton>(name); }
    bool shows(const QString& text) { return showsText(window_, text); }

    // Waits for form(), which is set for a closed registration too but stays null after a failed
    // load. Tests of a failed load therefore build the page themselves. The window is shown here
    // because init() asks the fixture not to show it.
    void open(QByteArray answer = options) {
        server_->on("GET", "/api/v1/auth/register-options", 200, answer);
        // window_ is the parent and owns the page, which is why cleanup() just clears the pointer.
        page = new SignUpPage(session_, window_);
        page->resize(window_->size());
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        QTRY_VERIFY(page->form());
    }
    void choose(const QString& kind) {
        child<QAbstractButton>(u"kind-"_s + kind)->click();
        QCOMPARE(page->kind(), std::optional<QString>(kind));
    }
    // Looks the entry up by its text, so a test does not depend on positions. The index is checked
    // first because setCurrentIndex(-1) would quietly clear the choice.
    void pick(QComboBox* combo, const QString& shown) {
        const int index = combo->findText(shown);
        QVERIFY2(index >= 0, qPrintable(shown));
        combo->setCurrentIndex(index);
    }
    // The stray spaces are part of the data: learnersRequest expects the name and email trimmed,
    // but the password sent with its trailing space. The phone is left empty, and the form sends
    // its key all the same.
    void fillCommon() {
        QTest::keyClicks(line(u"name"_s), u"  Ada Lovelace  "_s);
        QTest::keyClicks(line(u"email"_s), u" ada@example.org"_s);
        QTest::keyClicks(line(u"password"_s), u"secret1234 "_s);
        QTest::keyClicks(line(u"password_confirmation"_s), u"secret1234 "_s);
    }
    // Gives the fields in the order sent, which learnersRequest compares. Parts with a filename
    // are files and are left out; schoolWithADocumentSendsMultipart reads those from the request
    // itself.
    QList<QPair<QString, QString>> sentFields(const ScriptedServer::Request& request) {
        QList<QPair<QString, QString>> fields;
        if (request.header("Content-Type").startsWith("multipart/form-data")) {
            for (const auto& part : request.parts())
                if (!part.filename)
                    fields.append({part.name, QString::fromUtf8(part.body)});
        } else {
            const Json body = request.json();
            for (const auto& [key, value] : body.items())
                fields.append({qs(key), text(value)});
        }
        return fields;
    }
    QStringList keys(const QList<QPair<QString, QString>>& fields) {
        QStringList result;
        for (const auto& field : fields)
            result << field.first;
        return result;
    }
    // Returns the first match. The marker for a missing key sets it apart from a field sent empty,
    // such as the bio in educatorWithoutADocumentSendsJson.
    QString value(const QList<QPair<QString, QString>>& fields, const QString& key) {
        for (const auto& field : fields)
            if (field.first == key)
                return field.second;
        return u"(absent)"_s;
    }

private slots:
    void init() {
        setUp({.now = std::nullopt, .window = {1280, 820}, .stack = false, .show = false, .deadline = 2s});
    }
    void cleanup() {
        page = nullptr;
        tearDown();
    }

    // ---- options

    void pausedWhateverElseTheAnswerHolds_data() {
        // None of these answers opens registration: false, the text "true", a missing key and a
        // missing data object count alike, whatever kinds come with them. In options, which does
        // open it, the value is the JSON true.
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("open false") << QByteArray(R"({"data":{"open":false,"kinds":[{"kind":"learner"}]}})");
        QTest::newRow("open as text")
            << QByteArray(R"({"data":{"open":"true","kinds":[{"kind":"learner"}]}})");
        QTest::newRow("open absent, kinds unreadable") << QByteArray(R"({"data":{"kinds":"learner"}})");
        QTest::newRow("no data") << QByteArray(R"({})");
    }
    void pausedWhateverElseTheAnswerHolds() {
        QFETCH(QByteArray, answer);
        open(answer);
        QTRY_VERIFY(shows(u"Sign-ups are paused"_s));
        QVERIFY(shows(u"New accounts cannot be created at the moment. Please try again later."_s));
        QVERIFY(!window_->findChild<QAbstractButton*>(u"kind-learner"_s));
    }

    void failedLoadThenRetry() {
        server_->on("GET", "/api/v1/auth/register-options", ScriptedServer::Answer::dropped());
        page = new SignUpPage(session_, window_);
        window_->show();
        QTRY_VERIFY2(shows(u"Could not reach ORLAVI. Check your internet connection and try again."_s),
                     qPrintable(visibleText(window_)));
        QVERIFY(!page->form());
        // The dropped answer is cleared first, so the retry meets the new one.
        server_->clearScript();
        server_->on("GET", "/api/v1/auth/register-options", 200, options);
        button(u"retry"_s)->click();
        QTRY_VERIFY(page->form());
        QVERIFY(shows(u"Who is this account for?"_s));
        QVERIFY(!shows(u"Could not reach ORLAVI. Check your internet connection and try again."_s));
    }

    // The spinner's end is said: the failure as its panel appears, the form
    // that replaces it as "Loaded".
    void theEndOfLoadingIsSaid() {
        server_->on("GET", "/api/v1/auth/register-options", ScriptedServer::Answer::dropped());
        // The log starts before the page exists, so the notice of the failed load cannot be
        // missed.
        AccessibleEventLog heard;
        page = new SignUpPage(session_, window_);
        window_->show();
        QTRY_COMPARE(
            heard.told().filter(u"shown"_s),
            QStringList{
                u"shown notification: Could not reach ORLAVI. Check your internet connection and try again."_s});
        server_->clearScript();
        server_->on("GET", "/api/v1/auth/register-options", 200, options);
        // Emptied before the retry, because the next comparison is with the whole filtered list:
        // it passes when one notice, Loaded, has been said and the old failure is not repeated.
        heard.clear();
        button(u"retry"_s)->click();
        QTRY_VERIFY(page->form());
        QTRY_COMPARE(heard.told().filter(u"shown"_s), QStringList{u"shown notification: Loaded"_s});
    }

    void chooserCardsInTheServiceOrder() {
        open();
        QVERIFY(shows(u"Create an account"_s));
        QVERIFY(shows(u"Children do not sign up themselves: a parent creates their profile."_s));
        const QStringList texts = visibleTexts(window_);
        QVERIFY(texts.indexOf(u"Learner"_s) < texts.indexOf(u"Parent"_s));
        QVERIFY(texts.indexOf(u"School"_s) < texts.indexOf(u"Organisation"_s));
        QCOMPARE(button(u"auth-back"_s)->text(), u"Back to sign in"_s);
        // The same button does two things: at the chooser it closes the page through closed(),
        // while on a form it goes back to the chooser.
        QSignalSpy closed(page, &SignUpPage::closed);
        button(u"auth-back"_s)->click();
        QCOMPARE(closed.size(), 1);
    }

    // ---- the form

    void eachKindsFieldsInOrder_data() {
        // The fields column lists what is visible at first, so child_class is missing from the
        // guardian's row: it appears once a stage with classes is chosen. Tick boxes are checked
        // apart. The kinds with a document field have the button Send application, the others
        // Create account.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("button");
        const QStringList common{u"name"_s, u"email"_s, u"phone"_s, u"password"_s,
                                 u"password_confirmation"_s};
        QTest::newRow("learner") << "learner"
                                 << "Learner account" << (QStringList{u"education_level"_s} + common)
                                 << "Create account";
        QTest::newRow("guardian") << "guardian"
                                  << "Parent account"
                                  << (QStringList{u"child_name"_s, u"child_level"_s, u"relationship"_s} +
                                      common)
                                  << "Create account";
        QTest::newRow("educator") << "professional"
                                  << "Educator account"
                                  << (QStringList{u"headline"_s, u"expertise"_s, u"bio"_s} + common +
                                      QStringList{u"doc_type"_s, u"document"_s})
                                  << "Send application";
        QTest::newRow("school") << "school"
                                << "School account"
                                << (QStringList{u"org_name"_s, u"category"_s, u"state"_s, u"lga"_s,
                                                u"address"_s, u"registration_number"_s, u"org_email"_s,
                                                u"org_phone"_s, u"position"_s} +
                                    common + QStringList{u"document"_s})
                                << "Send application";
        QTest::newRow("organisation") << "organisation"
                                      << "Organisation account"
                                      << (QStringList{u"org_name"_s, u"category"_s, u"state"_s, u"address"_s,
                                                      u"org_email"_s, u"org_phone"_s, u"position"_s} +
                                          common + QStringList{u"document"_s})
                                      << "Send application";
    }
    void eachKindsFieldsInOrder() {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QStringList, fields);
        QFETCH(QString, button);
        open();
        choose(kind);
        QVERIFY(shows(title));
        // this-> is needed because the fetched column named button hides the method.
        QCOMPARE(this->button(u"auth-back"_s)->text(), u"Choose a different account"_s);
        QCOMPARE(this->button(u"create-account"_s)->text(), button);
        // The fields on show, top to bottom.
        QList<QWidget*> shown;
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->objectName().startsWith(u"su-"_s) && w->isVisible() && !qobject_cast<QCheckBox*>(w))
                shown << w;
        // Positions are mapped to the window because the widgets may have different parents, whose
        // own coordinates cannot be compared. Two fields must not share a height, as std::sort
        // promises no order between equals.
        std::sort(shown.begin(), shown.end(), [this](QWidget* a, QWidget* b) {
            return a->mapTo(window_, QPoint()).y() < b->mapTo(window_, QPoint()).y();
        });
        QStringList names;
        for (QWidget* w : shown)
            names << w->objectName().mid(3);
        QCOMPARE(names, fields);
        QVERIFY(tick(u"adult"_s)->isVisible());
        QVERIFY(tick(u"terms"_s)->isVisible());
        // findChild gives null for the other four kinds, where tick() would end the run.
        QCOMPARE(bool(window_->findChild<QCheckBox*>(u"su-child_consent"_s)), kind == u"guardian"_s);
    }

    void classFollowsTheStage() {
        open();
        choose(u"guardian"_s);
        auto* classes = drop(u"child_class"_s);
        QVERIFY(!classes->isVisible()); // no stage yet
        pick(drop(u"child_level"_s), u"Primary"_s);
        QTRY_VERIFY(classes->isVisible());
        QVERIFY(shows(u"Class (optional)"_s));
        QCOMPARE(classes->count(), 3);
        pick(classes, u"Primary 2"_s);

        pick(drop(u"child_level"_s), u"Nursery"_s);
        QCOMPARE(classes->count(), 2);
        // Primary 2 sat at index 1, and Nursery has an entry at index 1 as well. Keeping the index
        // would silently choose Nursery 2, so -1 is what shows that the class was cleared.
        QCOMPARE(classes->currentIndex(), -1); // another stage empties the class
        QCOMPARE(classes->itemText(0), u"Nursery 1"_s);

        pick(drop(u"child_level"_s), u"Home school"_s);
        QVERIFY(!classes->isVisible());
        // The class chosen earlier must not go out with a stage that has no classes. The stage
        // itself is sent as its id, 12 for Home school, not as its name.
        QVERIFY(!page->form()->requestFields().contains({u"child_class"_s, u"Primary 2"_s}));
        QVERIFY(page->form()->requestFields().contains({u"child_level"_s, u"12"_s}));
    }

    void eyeShowsBothPasswords() {
        open();
        choose(u"learner"_s);
        auto* eye = page->findChild<QAction*>(u"show-password"_s);
        QVERIFY(eye);
        // One action serves both fields, so the password and its confirmation show or hide
        // together.
        QCOMPARE(page->findChildren<QAction*>(u"show-password"_s).size(), 1);
        eye->trigger();
        QCOMPARE(line(u"password"_s)->echoMode(), QLineEdit::Normal);
        QCOMPARE(line(u"password_confirmation"_s)->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->toolTip(), u"Hide password"_s);
        eye->trigger();
        QCOMPARE(line(u"password_confirmation"_s)->echoMode(), QLineEdit::Password);
    }

    void termsAndPrivacyOpenTheSite() {
        open();
        choose(u"learner"_s);
        // The links sit in a label beside the tick box, not in the box itself. Emitting the signal
        // directly stands for a click on a link, without having to find where the link is drawn.
        auto* label = tick(u"terms"_s)->parentWidget()->findChild<QLabel*>();
        emit label->linkActivated(u"terms"_s);
        emit label->linkActivated(u"privacy"_s);
        QTRY_COMPARE(platform_->opener().opened.size(), 2);
        QCOMPARE(platform_->opener().opened[0], QUrl(u"https://learn.example.org/terms"_s));
        QCOMPARE(platform_->opener().opened[1], QUrl(u"https://learn.example.org/privacy"_s));
        QVERIFY(!tick(u"terms"_s)->isChecked()); // a link does not tick the box
    }

    // ---- the request

    void learnersRequest() {
        server_->on("POST", "/api/v1/auth/register", 200, welcome);
        open();
        choose(u"learner"_s);
        pick(drop(u"education_level"_s), u"Secondary"_s);
        fillCommon();
        tick(u"terms"_s)->click();
        tick(u"adult"_s)->click();
        tick(u"adult"_s)->click(); // unticked again: not sent
        button(u"create-account"_s)->click();
        QCOMPARE(button(u"create-account"_s)->text(), u"Creating your account..."_s);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/auth/register").size(), 1);

        const auto& request = server_->last();
        QVERIFY(request.header("Content-Type").startsWith("application/json"));
        const auto fields = sentFields(request);
        // The comparison covers the exact order of the body. education_level comes after the
        // common fields here although the form shows it above them; phone is present though left
        // empty, and adult is missing because its box ended unticked.
        QCOMPARE(keys(fields), (QStringList{u"kind"_s, u"name"_s, u"email"_s, u"phone"_s, u"password"_s,
                                            u"password_confirmation"_s, u"education_level"_s, u"terms"_s,
                                            u"device_name"_s, u"platform"_s, u"app_version"_s}));
        QCOMPARE(value(fields, u"kind"_s), u"learner"_s);
        QCOMPARE(value(fields, u"name"_s), u"Ada Lovelace"_s); // trimmed
        QCOMPARE(value(fields, u"email"_s), u"ada@example.org"_s);
        QCOMPARE(value(fields, u"password"_s), u"secret1234 "_s); // as typed
        QCOMPARE(value(fields, u"education_level"_s), u"2"_s);
        QCOMPARE(value(fields, u"terms"_s), u"1"_s);
        QCOMPARE(value(fields, u"device_name"_s), Api::deviceName());
        QCOMPARE(value(fields, u"platform"_s), u"macos"_s);
        QCOMPARE(value(fields, u"app_version"_s), u"2.1.0"_s);

        QTRY_VERIFY(Dialog::current(window_));
        QVERIFY(showsText(Dialog::current(window_), u"Welcome to ORLAVI"_s));
    }

    // Enter sends the form from a field or a tick box, as the button does.
    void enterSendsTheForm_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("a field") << u"su-email"_s;
        QTest::newRow("a tick box") << u"su-terms"_s;
    }
    void enterSendsTheForm() {
        QFETCH(QString, from);
        server_->on("POST", "/api/v1/auth/register", 200, welcome);
        open();
        choose(u"learner"_s);
        pick(drop(u"education_level"_s), u"Secondary"_s);
        fillCommon();
        tick(u"terms"_s)->click();
        // Looked up as a plain QWidget because one row names a line edit and the other a tick box.
        auto* target = window_->findChild<QWidget*>(from);
        QVERIFY2(target, qPrintable(from));
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return);
        QTRY_COMPARE(server_->requestsTo(u"/api/v1/auth/register").size(), 1);
        // Return must send the form without toggling the box it was pressed in: a 1 here shows
        // that the terms are still ticked.
        QCOMPARE(value(sentFields(server_->last()), u"terms"_s), u"1"_s);
    }

    void educatorWithoutADocumentSendsJson() {
        server_->on(
            "POST", "/api/v1/auth/register", 422,
            R"({"error":{"code":"invalid","message":"Some fields need attention.",)"
            R"("fields":{"document":"Attach a supporting document.","email":"This email is already registered."}}})");
        open();
        choose(u"professional"_s);
        QVERIFY(shows(u"PDF, JPG or PNG"_s));
        QVERIFY(shows(u"A teaching certificate, government ID or CV."_s));
        pick(drop(u"doc_type"_s), u"CV"_s);
        QTest::keyClicks(line(u"headline"_s), u" Maths teacher "_s);
        fillCommon();
        button(u"create-account"_s)->click();
        // The button gets its own text back once the answer is handled, so the request is on
        // record and the errors can be checked without waiting.
        QTRY_COMPARE(button(u"create-account"_s)->text(), u"Send application"_s);

        const auto& request = server_->last();
        // Without a file the body stays JSON, even for a kind that has a document field.
        QVERIFY(request.header("Content-Type").startsWith("application/json"));
        const auto fields = sentFields(request);
        QCOMPARE(value(fields, u"headline"_s), u"Maths teacher"_s);
        QCOMPARE(value(fields, u"doc_type"_s), u"cv"_s);
        QCOMPARE(value(fields, u"bio"_s), QString()); // shown, so sent, empty

        // Field errors under their fields, the sentence in the red box.
        QCOMPARE(child<FormErrors>(u"form-error"_s)->text(), u"Please check the highlighted fields."_s);
        QVERIFY(shows(u"Attach a supporting document."_s));
        QVERIFY(shows(u"This email is already registered."_s));
        // When the answer names fields, the page's own sentence takes the place of the service's
        // message. That message is shown when no fields are named, as in
        // refusalWithoutFieldErrorsShowsTheMessage.
        QVERIFY(!shows(u"Some fields need attention."_s));
        QVERIFY(line(u"email"_s)->property("error").toBool());
        QVERIFY(!line(u"name"_s)->property("error").toBool());
    }

    void schoolWithADocumentSendsMultipart() {
        // The 400 ms delay keeps the request running long enough for the progress bar and its text
        // to be seen.
        server_->on(
            "POST", "/api/v1/auth/register",
            ScriptedServer::Answer::of(
                200,
                R"({"data":{"review":true,"message":"We will email you.","token":"t-school","user":{"id":50}}})")
                .after(400ms));
        // The chooser answers from this list, so the file has to be in it before the button is
        // pressed. Its 1536 bytes are 1.5 KB, which the page shows as 2 KB.
        platform_->chooser().answers.append({UploadFile{u"approval.pdf"_s, QByteArray(1536, 'x')}});
        open();
        choose(u"school"_s);
        QTest::keyClicks(line(u"org_name"_s), u"Hill School "_s);
        pick(drop(u"category"_s), u"Secondary school"_s);
        pick(drop(u"state"_s), u"Oyo"_s);
        fillCommon();
        button(u"su-document"_s)->click();
        QTRY_VERIFY(page->form()->document().has_value());
        QCOMPARE(platform_->chooser().calls.first().extensions,
                 (QStringList{u"pdf"_s, u"jpg"_s, u"jpeg"_s, u"png"_s}));
        QVERIFY(!platform_->chooser().calls.first().multiple);
        QVERIFY(shows(u"approval.pdf (2 KB)"_s));
        QCOMPARE(button(u"su-document"_s)->text(), u"Change file"_s);
        button(u"create-account"_s)->click();
        // The document's upload shows its progress; the button keeps its busy text.
        QTRY_VERIFY(child<QProgressBar>(u"upload-progress"_s)->isVisible());
        QTRY_VERIFY(
            child<QLabel>(u"upload-progress-text"_s)->text().startsWith(u"Uploading the document: "_s));
        QCOMPARE(button(u"create-account"_s)->text(), u"Creating your account..."_s);

        QTRY_VERIFY(Dialog::current(window_));
        const auto& request = server_->last();
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data"));
        const auto fields = sentFields(request);
        QCOMPARE(keys(fields).first(), u"kind"_s);
        QCOMPARE(value(fields, u"org_name"_s), u"Hill School"_s);
        QCOMPARE(value(fields, u"category"_s), u"secondary"_s);
        QCOMPARE(value(fields, u"state"_s), u"Oyo"_s);
        QCOMPARE(keys(fields).indexOf(u"org_name"_s), 1); // the kind's fields first, in the order shown
        // sentFields() leaves files out, so the document is picked from the parts here: one part,
        // under the field's key, with its name and bytes unchanged.
        QList<ScriptedServer::Part> files;
        for (const auto& part : request.parts())
            if (part.filename)
                files << part;
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].name, u"document"_s);
        QCOMPARE(*files[0].filename, u"approval.pdf"_s);
        QCOMPARE(files[0].body, QByteArray(1536, 'x'));
    }

    void fieldsOfAnEarlierKindAreSentToo() {
        server_->on("POST", "/api/v1/auth/register", 200, welcome);
        open();
        choose(u"professional"_s);
        QTest::keyClicks(line(u"headline"_s), u"Tutor"_s);
        QTest::keyClicks(line(u"name"_s), u"Ada"_s);
        button(u"auth-back"_s)->click();
        QVERIFY(!page->kind());
        choose(u"learner"_s);
        QCOMPARE(line(u"name"_s)->text(), u"Ada"_s); // kept
        // What was typed for the educator is still in the form and goes along with the learner's
        // fields, right after the kind. requestFields() gives the list without anything being
        // posted.
        const auto fields = page->form()->requestFields();
        QCOMPARE(fields[0], qMakePair(u"kind"_s, u"learner"_s));
        QCOMPARE(fields[1], qMakePair(u"headline"_s, u"Tutor"_s));
    }

    void refusalWithoutFieldErrorsShowsTheMessage() {
        server_->on("POST", "/api/v1/auth/register", 429,
                    R"({"error":{"code":"throttled","message":"Too many attempts. Wait a minute."}})");
        open();
        choose(u"learner"_s);
        // The form is sent with nothing filled in: the page leaves the judging to the service,
        // whose answer names no fields here, so its message is shown as it stands.
        button(u"create-account"_s)->click();
        QTRY_COMPARE(child<FormErrors>(u"form-error"_s)->text(), u"Too many attempts. Wait a minute."_s);
        QVERIFY(button(u"create-account"_s)->isEnabled());
    }

    // ---- leaving, the keyboard and the mouse wheel

    void leavingWhileTheRequestRunsDropsItsAnswer_data() {
        QTest::addColumn<bool>("escape"); // Escape, or the back button
        QTest::newRow("back button") << false;
        QTest::newRow("escape") << true;
    }
    void leavingWhileTheRequestRunsDropsItsAnswer() {
        QFETCH(bool, escape);
        server_->on("POST", "/api/v1/auth/register", ScriptedServer::Answer::of(200, welcome).after(500ms));
        open();
        // The spy listens to the network manager because the page, once left, gives no sign that
        // the answer came.
        QNetworkAccessManager* network = session_->api().findChild<QNetworkAccessManager*>();
        QVERIFY(network);
        QSignalSpy answered(network, &QNetworkAccessManager::finished);
        choose(u"learner"_s);
        button(u"create-account"_s)->click();
        QCOMPARE(button(u"create-account"_s)->text(), u"Creating your account..."_s);
        QVERIFY(button(u"auth-back"_s)->isEnabled());
        if (escape)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else
            button(u"auth-back"_s)->click();
        QVERIFY(!page->kind()); // back at the chooser at once
        // Leaving frees the page at once, while the delayed answer is still on its way.
        QVERIFY(!page->busy());
        QSignalSpy closed(page, &SignUpPage::closed);
        button(u"auth-back"_s)->click(); // and on to sign-in
        QCOMPARE(closed.size(), 1);

        // The checks that follow are about something not happening, so they prove nothing until
        // the answer has really arrived. processEvents() then lets handlers that were queued by it
        // run.
        QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
        QCoreApplication::processEvents();
        QVERIFY(!Dialog::current(window_)); // no welcome for a form that was left
        // The answer carried a user, who must not be signed in once the form was left.
        QVERIFY(!session_->me());
    }

    void focusAndTabFollowTheScreen_data() {
        QTest::addColumn<QString>("before"); // a kind shown first, whose editors are kept
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("tabs"); // from the first field on
        // Qt tabs through widgets in the order they were made unless told otherwise, and editors
        // kept from the kind before are older than the new ones. su-name, kept from the learner's
        // form, would then come ahead of su-child_name.
        QTest::newRow("parent after learner")
            << "learner"
            << "guardian" << QStringList{u"su-child_name"_s,    u"su-child_level"_s,
                                         u"su-relationship"_s,  u"su-name"_s,
                                         u"su-email"_s,         u"su-phone"_s,
                                         u"su-password"_s,      u"su-password_confirmation"_s,
                                         u"su-child_consent"_s, u"su-adult"_s,
                                         u"su-terms"_s};
        QTest::newRow("organisation after school")
            << "school"
            << "organisation"
            << QStringList{u"su-org_name"_s, u"su-category"_s,  u"su-state"_s,
                           u"su-address"_s,  u"su-org_email"_s, u"su-org_phone"_s,
                           u"su-position"_s, u"su-name"_s,      u"su-email"_s,
                           u"su-phone"_s,    u"su-password"_s,  u"su-password_confirmation"_s,
                           u"su-document"_s, u"su-adult"_s,     u"su-terms"_s};
    }
    void focusAndTabFollowTheScreen() {
        QFETCH(QString, before);
        QFETCH(QString, kind);
        QFETCH(QStringList, tabs);
        open();
        choose(before);
        button(u"auth-back"_s)->click();
        choose(kind);
        QStringList visited;
        // The focus is recorded before Tab is pressed, so the first entry shows that choosing a
        // kind puts the focus in its first field. The password's eye is not a stop here:
        // su-password leads straight to su-password_confirmation.
        for (int i = 0; i < tabs.size(); ++i) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            visited << focus->objectName();
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(visited, tabs);
    }

    void theWheelScrollsPastADropDown() {
        open();
        choose(u"guardian"_s);
        auto* stage = drop(u"child_level"_s);
        pick(stage, u"Primary"_s);
        QCOMPARE(stage->focusPolicy(), Qt::StrongFocus); // the wheel does not give it the focus
        // The focus is moved away first, since the result depends on it: an unfocused drop-down
        // leaves the wheel to the page.
        line(u"child_name"_s)->setFocus();
        const QPoint middle(stage->width() / 2, stage->height() / 2);
        // One notch down is an angle of -120. Sent with sendEvent, the event has been handled when
        // the call returns, and isAccepted() then tells whether the drop-down took it.
        QWheelEvent down(middle, stage->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(stage, &down);
        QCOMPARE(stage->currentText(), u"Primary"_s); // unchanged, and the class kept
        QVERIFY(!down.isAccepted());                  // passed on to the page, which scrolls

        stage->setFocus(); // a focused drop-down takes the wheel
        QWheelEvent again(middle, stage->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(stage, &again);
        // Primary is the second of the three stages, so one notch moves on to Home school, the
        // last.
        QCOMPARE(stage->currentText(), u"Home school"_s);
    }

    void serviceTextIsNotMarkup() {
        QByteArray marked = options;
        marked.replace(R"("title":"Learner")", R"("title":"<b>Learner</b>")");
        marked.replace(R"("summary":"Teach independently.")", R"("summary":"Teach <i>independently</i>.")");
        open(marked);
        choose(u"learner"_s);
        // Back and in again, so that labels made or filled on a second visit are checked too.
        button(u"auth-back"_s)->click();
        choose(u"learner"_s);
        QStringList shown;
        for (QLabel* label : window_->findChildren<QLabel*>()) {
            if (!label->text().contains(u"<b>"_s) && !label->text().contains(u"<i>"_s))
                continue;
            shown << label->text();
            // QLabel guesses the format by default and would render these tags. Plain text has to
            // be set for the title to appear with its tags as written.
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
        }
        shown.sort();
        // Three labels are expected: the card's title, the form's heading built from it, and the
        // educator's summary. The list is sorted because findChildren follows the widget tree, and
        // comparing it whole rules out doubles from the second visit.
        QCOMPARE(shown, (QStringList{u"<b>Learner</b>"_s, u"<b>Learner</b> account"_s,
                                     u"Teach <i>independently</i>."_s}));
    }

    void reviewStillSignsIn() {
        server_->on("POST", "/api/v1/auth/register", 200,
                    R"({"data":{"review":true,"message":"We check every application.","token":"t-edu",)"
                    R"("user":{"id":77,"name":"Grace"}}})");
        open();
        choose(u"professional"_s);
        QSignalSpy closed(page, &SignUpPage::closed);
        button(u"create-account"_s)->click();
        QTRY_VERIFY(Dialog::current(window_));
        Dialog* dialog = Dialog::current(window_);
        QVERIFY(showsText(dialog, u"Application sent"_s));
        QVERIFY(showsText(dialog, u"We check every application."_s));
        // The answer with the token has arrived, but the session takes it over when Continue is
        // pressed; until then nobody is signed in.
        QVERIFY(!session_->me()); // not before "Continue"
        dialog->findChild<QPushButton*>(u"continue"_s)->click();
        QTRY_VERIFY((session_->me() != nullptr));
        QCOMPARE(closed.size(), 1);
        QCOMPARE(session_->me()->i("id"), qint64(77));
        QCOMPARE(session_->api().token(), std::optional<QString>(u"t-edu"_s));
        // Saving the token may finish after the user is set, so the stored value is awaited.
        QTRY_COMPARE(platform_->store().values.value(u"token"_s), u"t-edu"_s);
    }
};

// As Q_OBJECT stands in a .cpp, moc's code for the class is included below it; Qt Test finds the
// private slots to run through that code.
ORLAVI_TEST_MAIN(TestSignUp)
#include "test_sign_up.moc"
