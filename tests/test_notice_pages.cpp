// Notices belong to the page that raised them: they go when it closes (the one
// on show at once, so that the next page's own shows without waiting), never
// more than one waits.

#include "console/admin_accounts.h"
#include "console/admin_review.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "ui/dialogs.h"
#include "ui/page_stack.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace notices {

Json application() {
    return Json::parse(R"({"name": "Premier Vocational Institute", "status": "pending",
        "created_at": "2025-03-01T09:00:00", "type": "school", "state": "Lagos", "representative": "Musa",
        "choices": ["approve", "reject"], "documents": [], "history": []})");
}

Json account(const char* status) {
    Json a = Json::parse(R"({"name": "Kemi Bello", "email": "kemi@x.test", "account_type": "learner",
        "can_suspend": true, "created_at": "2024-09-01T08:00:00", "last_login_at": null, "roles": [],
        "history": []})");
    a["status"] = status;
    return a;
}

} // namespace notices

class TestNoticePages : public QObject, PageFixture {
    Q_OBJECT

    Dialog* _dialog() {
        Dialog* dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = Dialog::current(window_)) != nullptr; }, 5000);
        return dialog;
    }

    // Presses the dialog's main button, typing `reason` first when it asks for one.
    void _agree(const QString& reason = {}) {
        Dialog* dialog = _dialog();
        QVERIFY(dialog);
        if (auto* field = dialog->findChild<QPlainTextEdit*>(u"reason"_s))
            QTest::keyClicks(field, reason);
        dialog->findChild<QPushButton*>(u"action"_s)->click();
        QTRY_VERIFY(!Dialog::current(window_));
    }

private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    // "Decision saved" on the review page, then back, then the next account
    // suspended: its own notice shows at once, the decision's is gone.
    void aClosedPagesNoticeMakesWay() {
        stack_->setRoot(new QWidget);
        server_->on("GET", "/api/v1/admin/institutions/4", 200, dataAnswer(notices::application()));
        Json decided = notices::application();
        decided["status"] = "approved";
        decided["choices"] = Json::array();
        server_->on("POST", "/api/v1/admin/institutions/4/decide", 200, dataAnswer(decided));
        stack_->push(new ReviewPage(session_, u"institutions"_s, 4), u"Application"_s);
        QVERIFY(waitLoaded(stack_->findChild<ReviewPage*>()));
        stack_->findChild<QPushButton*>(u"decide-approve"_s)->click();
        _agree();
        QTRY_COMPARE(noticeTexts(window_),
                     QStringList{u"Decision saved. Premier Vocational Institute has been told."_s});

        stack_->back();
        QTRY_COMPARE(stack_->depth(), 0);
        QTRY_COMPARE(noticeTexts(window_), QStringList());

        server_->on("GET", "/api/v1/admin/users/15", 200, dataAnswer(notices::account("active")));
        server_->on("POST", "/api/v1/admin/users/15/status", 200, dataAnswer(notices::account("suspended")));
        stack_->push(new AccountDetailPage(session_, 15), u"Account"_s);
        QVERIFY(waitLoaded(stack_->findChild<AccountDetailPage*>()));
        stack_->findChild<QPushButton*>(u"suspend"_s)->click();
        _agree(u"Shared answers in a test"_s);
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"Account suspended. They have been signed out."_s});
    }

    // A notice waiting behind another goes with its page too.
    void aWaitingNoticeGoesWithItsPage() {
        auto* root = new QWidget;
        stack_->setRoot(root);
        toast(root, u"From the list."_s);
        auto* page = new QWidget;
        stack_->push(page, u"On top"_s);
        toast(page, u"From the page on top."_s);
        QCOMPARE(noticeTexts(window_), (QStringList{u"From the list."_s, u"From the page on top."_s}));
        stack_->back();
        QTRY_COMPARE(noticeTexts(window_), QStringList{u"From the list."_s});
    }

    // Two notices show one after the other; with more, never more than one
    // waits: the one on show makes way.
    void neverMoreThanOneWaits_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("two") << 2 << QStringList{u"Notice 1"_s, u"Notice 2"_s};
        QTest::newRow("three") << 3 << QStringList{u"Notice 2"_s, u"Notice 3"_s};
        QTest::newRow("five") << 5 << QStringList{u"Notice 4"_s, u"Notice 5"_s};
    }

    void neverMoreThanOneWaits() {
        QFETCH(int, count);
        QFETCH(QStringList, texts);
        auto* root = new QWidget;
        stack_->setRoot(root);
        for (int n = 1; n <= count; ++n)
            toast(root, u"Notice %1"_s.arg(n));
        QCOMPARE(noticeTexts(window_), texts);
        // One notice on screen at a time.
        const auto shownNotices = [this] {
            int shown = 0;
            for (QWidget* notice : window_->findChildren<QWidget*>(u"toast"_s))
                shown += notice->isVisible();
            return shown;
        };
        QTRY_COMPARE(shownNotices(), 1);
    }

    // A rebuilt part of the page (the hand-in form after handing in) keeps the
    // page's notice: it belongs to the page, not to the part that asked.
    void aRebuiltPartKeepsThePagesNotice() {
        auto* root = new QWidget;
        auto* part = new QWidget(root);
        stack_->setRoot(root);
        toast(part, u"Handed in. Well done."_s);
        delete part;
        QTest::qWait(20);
        QCOMPARE(noticeTexts(window_), QStringList{u"Handed in. Well done."_s});
    }
};

ORLAVI_TEST_MAIN(TestNoticePages)
#include "test_notice_pages.moc"
