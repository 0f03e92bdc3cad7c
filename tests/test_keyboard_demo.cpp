// End to end with the keyboard alone: a learner signs in to a fresh orlavi-demo
// by typing and Enter, opens every sidebar page with Ctrl+1…9, and on each one
// Tab lands on a control that is on screen and shows that it has the focus.

#include "api/api.h"
#include "app/orlavi_app.h"
#include "session/session.h"
#include "shell/shell.h"
#include "support/demo_service.h"
#include "support/fake_platform.h"
#include "support/harness.h"
#include "ui/focus_ring.h"
#include "ui/page_stack.h"
#include "ui/row_list.h"
#include "ui/spinner.h"
#include "ui/tab_order.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Fields and drop-downs show the focus with their border, a list with the ring
// around its current row, everything else with the ring.
bool _showsFocus(QWidget* w) {
    if (auto* list = qobject_cast<RowList*>(w))
        return list->showsCurrent() && list->currentIndex().isValid();
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
        return true;
    return FocusRing::isShownOn(w);
}

bool _busy(QWidget* window) {
    for (auto* spinner : window->findChildren<Spinner*>())
        if (spinner->isVisible())
            return true;
    return false;
}

// Whether some of `w` is inside the visible part of every scrolling area around it.
bool _onScreen(QWidget* w) {
    QWidget* window = w->window();
    QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<QScrollArea*>(p) || p->objectName() == u"qt_scrollarea_viewport"_s)
            r &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return r.intersects(window->rect());
}

} // namespace

class TestKeyboardDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        demo_ = std::make_unique<DemoService>();
        site_ = demo_->site();
        QVERIFY2(!site_.isEmpty(), "the demo service did not start");
    }

    void cleanupTestCase() { demo_.reset(); }

    void learnerWithTheKeyboardOnly() {
        FakePlatform platform;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* session = new Session(new Api(new QNetworkAccessManager, site_, 20s), &window);
        session->restore();
        layout->addWidget(new OrlaviApp(session, &window));
        window.resize(1280, 820);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        // The sign-in form takes the keyboard in its first field.
        QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QLineEdit* email = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QTest::keyClicks(email, u"ada@orlavi.test"_s);
        QTest::keyClick(email, Qt::Key_Tab);
        QWidget* password = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(password) && password != email);
        QTest::keyClicks(password, u"learner-2025"_s);
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(window.findChild<Shell*>(), 20000);
        auto* shell = window.findChild<Shell*>();
        QTRY_VERIFY_WITH_TIMEOUT(!_busy(&window), 20000);

        const auto groups = shell->state()->plan().groups;
        QStringList keys;
        for (const auto& group : groups)
            for (const auto& item : group.items)
                keys << item.key;
        QVERIFY(keys.size() >= 5);
        for (int n = 0; n < std::min<qsizetype>(9, keys.size()); ++n) {
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
            QTest::keyClick(focus, Qt::Key(Qt::Key_1 + n), Qt::ControlModifier);
            QTRY_COMPARE(shell->state()->page(), keys[n]);
            QTRY_VERIFY_WITH_TIMEOUT(!_busy(&window), 20000);
            QTest::qWait(50);
            QVERIFY2(!TabOrder::firstBreak(&window), qPrintable(keys[n]));
            // Tab round the page: each stop is on screen and shows the focus.
            for (int tab = 0; tab < 30; ++tab) {
                QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
                QTest::keyClick(from, Qt::Key_Tab);
                QWidget* at = QApplication::focusWidget();
                QVERIFY2(at, qPrintable(keys[n]));
                const QString where = keys[n] + u": "_s + QString::fromLatin1(at->metaObject()->className()) +
                                      u'#' + at->objectName();
                QVERIFY2(at->isVisible(), qPrintable(where));
                QVERIFY2(_onScreen(at), qPrintable(where + u" is not scrolled into view"_s));
                QVERIFY2(_showsFocus(at), qPrintable(where + u" shows no focus"_s));
            }
        }
    }

private:
    std::unique_ptr<DemoService> demo_;
    QString site_;
};

ORLAVI_TEST_MAIN(TestKeyboardDemo)
#include "test_keyboard_demo.moc"
