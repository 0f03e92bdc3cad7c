// Every kind of control looks different while it has the keyboard focus, and
// Enter works the program's forms and buttons.

#include "console/admin_common.h"
#include "dash/kpi.h"
#include "dash/range_chips.h"
#include "learning/file_chips.h"
#include "shell/shell_chrome.h"
#include "sign_in/sign_frame.h"
#include "support/harness.h"
#include "support/wait.h"
#include "ui/dialogs.h"
#include "ui/enter_key.h"
#include "ui/focus_ring.h"
#include "ui/row_list.h"
#include "ui/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

using MakeControl = std::function<QWidget*(QWidget* parent)>;

// A window with somewhere else to put the focus (a field at the top) and the
// control under test below it, on screen and active.
struct FocusBench {
    // Held by value and parent of both widgets below, so they are deleted with the bench and
    // nobody else may own them.
    QWidget window;
    QLineEdit* elsewhere;
    // Whatever the row's factory made. Tests that need more than a plain widget cast it
    // themselves.
    QWidget* control;

    // The field is made before the control, and Qt's default tab order follows creation. That is
    // what lets Tab lead from the field to the control and Backtab lead back again.
    explicit FocusBench(const MakeControl& make) {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(24, 24, 24, 24);
        elsewhere = new QLineEdit(&window);
        elsewhere->setObjectName(u"elsewhere"_s);
        layout->addWidget(elsewhere);
        control = make(&window);
        layout->addWidget(control);
        // Takes up the spare height, so the control isn't stretched to fill the window.
        layout->addStretch(1);
        window.resize(420, 260);
        window.show();
        // Only asks for activation. Tests must still wait until the window is active, because a
        // widget has the keyboard focus only inside an active window.
        window.activateWindow();
    }

    // The control and a little around it: a filled button's ring stands apart from it.
    QImage shot() {
        QApplication::processEvents();
        return window.grab(control->geometry().adjusted(-6, -6, 6, 6)).toImage();
    }
    // The control alone.
    QImage inside() {
        QApplication::processEvents();
        return control->grab().toImage();
    }
};

// The property name picks the variety of button; null leaves a plain one. It is set before the
// button is shown, because a style sheet that selects on a property does not notice later changes
// by itself.
QPushButton* _button(QWidget* parent, const char* property) {
    auto* button = new QPushButton(u"Send"_s, parent);
    if (property)
        button->setProperty(property, true);
    return button;
}

// Every kind of control the ring marks, as rows of a table; with `fields`, also
// those that mark their focus themselves (text fields, drop-downs).
void _addControlRows(bool fields) {
    QTest::addColumn<MakeControl>("make");
    QTest::newRow("primary button") << MakeControl([](QWidget* p) { return _button(p, "primary"); });
    QTest::newRow("outlined button") << MakeControl([](QWidget* p) { return _button(p, nullptr); });
    QTest::newRow("flat button") << MakeControl([](QWidget* p) { return _button(p, "flat"); });
    QTest::newRow("red button") << MakeControl([](QWidget* p) {
        auto* button = _button(p, nullptr);
        Brand::fillButton(button, Brand::Accent::red);
        return button;
    });
    QTest::newRow("button with a colour of its own") << MakeControl([](QWidget* p) {
        auto* button = new QPushButton(u"Suspend"_s, p);
        button->setStyleSheet(u"QPushButton { background: #B42318; color: white; border: none; }"_s);
        return button;
    });
    QTest::newRow("sign-in button") << MakeControl(
        [](QWidget* p) { return AuthStyle::primaryButton(u"Sign in"_s, p); });
    QTest::newRow("link") << MakeControl(
        [](QWidget* p) { return AuthStyle::linkButton(u"Forgot password?"_s, p); });
    QTest::newRow("icon button") << MakeControl([](QWidget* p) {
        auto* button = new QToolButton(p);
        button->setIcon(Brand::icon(u"arrow_back"_s, Brand::ink, 22));
        button->setAutoRaise(true);
        button->setFixedSize(36, 36);
        return button;
    });
    QTest::newRow("tick box") << MakeControl([](QWidget* p) { return new QCheckBox(u"Remember me"_s, p); });
    QTest::newRow("ticked box") << MakeControl([](QWidget* p) {
        auto* box = new QCheckBox(u"Remember me"_s, p);
        box->setChecked(true);
        return box;
    });
    QTest::newRow("radio button") << MakeControl([](QWidget* p) { return new QRadioButton(u"Ill"_s, p); });
    QTest::newRow("row") << MakeControl([](QWidget* p) {
        Row row;
        row.icon = u"assignment"_s;
        row.title = u"Essay on rivers"_s;
        auto* w = new RowWidget(row, nullptr, p);
        w->setClickable(true);
        return w;
    });
    QTest::newRow("list of rows") << MakeControl([](QWidget* p) {
        auto* list = new RowList(nullptr, p);
        Row row;
        row.title = u"Essay on rivers"_s;
        list->rowModel()->setRows({row, row});
        list->setMinimumHeight(140);
        return list;
    });
    QTest::newRow("sidebar item") << MakeControl([](QWidget* p) {
        return new ShellChrome::NavTile(NavItem{u"home"_s, u"Home"_s, u"dashboard"_s}, false, false, p);
    });
    QTest::newRow("selected sidebar item") << MakeControl([](QWidget* p) {
        return new ShellChrome::NavTile(NavItem{u"home"_s, u"Home"_s, u"dashboard"_s}, true, false, p);
    });
    QTest::newRow("range chip") << MakeControl([](QWidget* p) { return new RangeChip(u"30d"_s, false, p); });
    QTest::newRow("selected range chip")
        << MakeControl([](QWidget* p) { return new RangeChip(u"30d"_s, true, p); });
    QTest::newRow("file chip") << MakeControl([](QWidget* p) {
        auto* chip = new FileChip(u"description"_s, u"notes.pdf"_s, p);
        chip->setPressable(true);
        return chip;
    });
    QTest::newRow("dashboard row") << MakeControl([](QWidget* p) {
        auto* row = RowWidget::inPanel(nullptr, u"Greenfield Academy"_s, u"312 learners"_s, nullptr,
                                       RowSpacing::panel, p);
        row->setClickable(true);
        return row;
    });
    QTest::newRow("figure card") << MakeControl([](QWidget* p) {
        return new KpiCard(
            u"groups"_s, Tone::neutral, u"312"_s, u"Learners"_s, {}, std::nullopt, [] {}, p);
    });
    if (!fields)
        return;
    QTest::newRow("text field") << MakeControl([](QWidget* p) { return new QLineEdit(p); });
    QTest::newRow("drop-down") << MakeControl([](QWidget* p) {
        auto* combo = new QComboBox(p);
        combo->addItems({u"All"_s, u"Open"_s});
        return combo;
    });
}

} // namespace

// Lets Qt Test keep the factory in a data column. The macro has to stand outside any namespace and
// before the first use of the type in a column.
Q_DECLARE_METATYPE(MakeControl)

class TestFocusVisible : public QObject {
    Q_OBJECT
private slots:
    void focusedLooksDifferent_data() { _addControlRows(true); }
    void focusedLooksDifferent() {
        QFETCH(MakeControl, make);
        FocusBench bench(make);
        QVERIFY(QTest::qWaitForWindowActive(&bench.window));
        bench.elsewhere->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(bench.elsewhere->hasFocus());
        const QImage unfocused = bench.shot();
        bench.control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(bench.control->hasFocus());
        const QImage focused = bench.shot();
        QVERIFY2(focused != unfocused, "the focused control looks the same as the unfocused one");
        // And back: nothing is left behind when the focus goes.
        bench.elsewhere->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!bench.control->hasFocus());
        QCOMPARE(bench.shot(), unfocused);
    }

    // Focus the program moves while the mouse is in use (a page's first control
    // as the page opens) leaves every control looking as it did: nothing of its
    // own shows the focus then, any more than the ring does.
    void programFocusAfterTheMouseShowsNothing_data() { _addControlRows(false); }
    void programFocusAfterTheMouseShowsNothing() {
        QFETCH(MakeControl, make);
        FocusBench bench(make);
        QVERIFY(QTest::qWaitForWindowActive(&bench.window));
        QTest::mouseClick(bench.elsewhere, Qt::LeftButton);
        QTRY_VERIFY(bench.elsewhere->hasFocus());
        const QImage unfocused = bench.shot();
        bench.control->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(bench.control->hasFocus());
        QVERIFY(!FocusRing::isShownOn(bench.control));
        QCOMPARE(bench.shot(), unfocused);
    }

    // A button filled with a colour shows the ring alone, a little apart from it:
    // nothing of the button itself changes (no light band inside its edge).
    void filledButtonsShowTheRingAroundThem_data() {
        QTest::addColumn<MakeControl>("make");
        QTest::newRow("primary button") << MakeControl([](QWidget* p) { return _button(p, "primary"); });
        QTest::newRow("red button") << MakeControl([](QWidget* p) {
            auto* button = new QPushButton(u"Suspend"_s, p);
            Brand::fillButton(button, Brand::Accent::red);
            return button;
        });
        QTest::newRow("button with a colour of its own") << MakeControl([](QWidget* p) {
            auto* button = new QPushButton(u"Suspend"_s, p);
            button->setStyleSheet(u"QPushButton { background: #B42318; color: white; border: none; }"_s);
            return button;
        });
        QTest::newRow("sign-in button")
            << MakeControl([](QWidget* p) { return AuthStyle::primaryButton(u"Sign in"_s, p); });
        QTest::newRow("chosen range chip")
            << MakeControl([](QWidget* p) { return new RangeChip(u"30d"_s, true, p); });
        QTest::newRow("decision button") << MakeControl([](QWidget* p) {
            auto* button = colouredButton(u"Approve"_s, u"check_circle"_s, Brand::Accent::green, true);
            button->setParent(p);
            return button;
        });
    }

    void filledButtonsShowTheRingAroundThem() {
        QFETCH(MakeControl, make);
        FocusBench bench(make);
        QVERIFY(QTest::qWaitForWindowActive(&bench.window));
        bench.elsewhere->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(bench.elsewhere->hasFocus());
        const QImage plain = bench.inside();
        QTest::keyClick(bench.elsewhere, Qt::Key_Tab); // a real Tab: the style marks keyboard focus too
        QTRY_VERIFY(FocusRing::isShownOn(bench.control));
        QCOMPARE(bench.inside(), plain);
        // The ring: blue, three pixels out from the button's left edge, level with its middle.
        const QImage around = bench.shot();
        QCOMPARE(around.pixelColor(6 - 3, around.height() / 2), Brand::blue);
        QVERIFY(around.pixelColor(6 - 1, around.height() / 2) != Brand::blue); // a gap
    }

    // A filled button that fills the box it is in (the decisions of an
    // application) is ringed in the nearest box around it with room, whole.
    void ringAroundAFilledButtonFillingItsBox() {
        QWidget window;
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(20, 20, 20, 20);
        auto* box = new QWidget(&window);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        auto* before = new QLineEdit(&window);
        outer->addWidget(before);
        auto* button = _button(box, "primary");
        column->addWidget(button);
        outer->addWidget(box);
        window.resize(400, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(before->hasFocus());
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(FocusRing::isShownOn(button));
        QApplication::processEvents();
        const QRect at(button->mapTo(&window, QPoint(0, 0)), button->size());
        const QImage shot = window.grab().toImage();
        // Blue three pixels out on every side.
        QCOMPARE(shot.pixelColor(at.left() - 3, at.center().y()), Brand::blue);
        QCOMPARE(shot.pixelColor(at.right() + 3, at.center().y()), Brand::blue);
        QCOMPARE(shot.pixelColor(at.center().x(), at.top() - 3), Brand::blue);
        QCOMPARE(shot.pixelColor(at.center().x(), at.bottom() + 3), Brand::blue);
    }

    // After a mouse action no ring shows: a click on a control that had one
    // takes it away, and a click that hides the focused control (Qt then hands
    // the focus on "by Tab") shows none on the next. A key brings it back.
    void noRingAfterAMouseAction() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QPushButton(u"Hide me"_s, &window);
        auto* second = new QPushButton(u"Next"_s, &window);
        layout->addWidget(first);
        layout->addWidget(second);
        QObject::connect(first, &QPushButton::clicked, first, &QWidget::hide);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Shift);
        second->setFocus(Qt::TabFocusReason);
        first->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(FocusRing::isShownOn(first));
        QTest::mousePress(first, Qt::LeftButton);
        QVERIFY(!FocusRing::isShownOn(first));
        QTest::mouseRelease(first, Qt::LeftButton);
        QTRY_VERIFY(second->hasFocus());
        QVERIFY(!FocusRing::isShownOn(second));
        QTest::keyClick(second, Qt::Key_Right);
        QVERIFY(FocusRing::isShownOn(second));
    }

    // A click gives a button the focus without the ring, as elsewhere on the
    // desktop; Tab afterwards shows it.
    void noRingAfterAClick() {
        FocusBench bench([](QWidget* p) { return _button(p, "primary"); });
        QVERIFY(QTest::qWaitForWindowActive(&bench.window));
        // The reason Qt gives when a click moves the focus, so no real click is needed and the
        // button isn't pressed.
        bench.control->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(bench.control->hasFocus());
        QVERIFY(!FocusRing::isShownOn(bench.control));
        // Leaves towards the field, which comes before the button in the tab order, so that the
        // Tab below brings the focus in by keyboard.
        QTest::keyClick(bench.control, Qt::Key_Backtab);
        QTRY_VERIFY(bench.elsewhere->hasFocus());
        QTest::keyClick(bench.elsewhere, Qt::Key_Tab);
        QTRY_VERIFY(bench.control->hasFocus());
        QVERIFY(FocusRing::isShownOn(bench.control));
    }

    // A dialog in a window of its own (the file chooser, the print dialog)
    // opened with the keyboard and closed with Escape: the ring is back on the
    // control that opened it.
    void theRingComesBackAfterADialogWindow() {
        FocusBench bench([](QWidget* p) { return _button(p, nullptr); });
        QVERIFY(QTest::qWaitForWindowActive(&bench.window));
        bench.elsewhere->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bench.elsewhere, Qt::Key_Tab);
        QTRY_VERIFY(FocusRing::isShownOn(bench.control));
        auto* dialog = new QDialog(&bench.window);
        auto* field = new QLineEdit(dialog);
        dialog->resize(200, 80);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_VERIFY(field->hasFocus());
        QVERIFY(!FocusRing::isShownOn(bench.control));
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->isVisible());
        bench.window.activateWindow(); // as the program does when its dialog windows close
        QVERIFY(QTest::qWaitForWindowActive(&bench.window));
        QTRY_VERIFY(bench.control->hasFocus());
        QTRY_VERIFY(FocusRing::isShownOn(bench.control));
        delete dialog;
    }

    // Focus moved by the program (a dialog giving it back to the button that
    // opened it) shows the ring only while the keyboard is in use.
    void programFocusFollowsTheLastInput() {
        FocusBench bench([](QWidget* p) { return _button(p, "primary"); });
        QVERIFY(QTest::qWaitForWindowActive(&bench.window));
        // Makes the mouse the last input used. The focus reason on the next line says nothing
        // about mouse or keyboard, so the ring can only be decided by this click.
        QTest::mouseClick(bench.elsewhere, Qt::LeftButton);
        bench.control->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(bench.control->hasFocus());
        QVERIFY(!FocusRing::isShownOn(bench.control));
        // Shift alone types nothing and moves no focus, but it makes the keyboard the last input.
        QTest::keyClick(bench.control, Qt::Key_Shift);
        // The button already has the focus, and setting it again would send no focus event. It has
        // to go away and come back for the ring to be decided anew.
        bench.elsewhere->setFocus(Qt::OtherFocusReason);
        bench.control->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(bench.control->hasFocus());
        QVERIFY(FocusRing::isShownOn(bench.control));
    }

    // Enter presses the focused button of any kind but a tick box or radio button.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<MakeControl>("make");
        QTest::newRow("button") << MakeControl([](QWidget* p) { return _button(p, nullptr); });
        QTest::newRow("icon button") << MakeControl([](QWidget* p) { return new QToolButton(p); });
        QTest::newRow("sidebar item") << MakeControl([](QWidget* p) {
            return new ShellChrome::NavTile(NavItem{u"home"_s, u"Home"_s, u"dashboard"_s}, false, false, p);
        });
    }

    void enterPressesTheFocusedButton() {
        QFETCH(MakeControl, make);
        FocusBench bench(make);
        QVERIFY(QTest::qWaitForWindowActive(&bench.window));
        // The common base of Qt's buttons, which provides clicked. A control that does not derive
        // from it gives null and fails on the next line.
        auto* button = qobject_cast<QAbstractButton*>(bench.control);
        QVERIFY(button);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        button->setFocus(Qt::TabFocusReason);
        // Qt has two keys for Enter: Key_Return on the main block and Key_Enter on the keypad, the
        // latter sent with the keypad modifier as a real one is. Both must press the button.
        QTest::keyClick(button, Qt::Key_Return);
        // The spy keeps counting, so 1 is expected after the first key and 2 after the second. The
        // wait allows for a click that comes a moment after the key.
        QTRY_COMPARE(clicked.size(), 1);
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(clicked.size(), 2);
    }

    // A form sent with Enter from its fields, tick boxes and radio buttons; a
    // box of several lines keeps Enter for a new line and sends with Ctrl+Enter;
    // a focused other button is pressed instead; nothing goes while the send
    // button is disabled.
    void enterSendsAForm_data() {
        // Holds the object name of the control that gets the key. It has to match a name given in
        // the test, where it is looked up with findChild.
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        // Key and modifiers travel as plain ints and are turned back into Qt's types when the key
        // is sent.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("cancelled");
        QTest::newRow("Enter in a field")
            << u"name"_s << int(Qt::Key_Return) << int(Qt::NoModifier) << 1 << 0;
        QTest::newRow("keypad Enter in a field")
            << u"name"_s << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1 << 0;
        QTest::newRow("Enter on a tick box")
            << u"agree"_s << int(Qt::Key_Return) << int(Qt::NoModifier) << 1 << 0;
        QTest::newRow("Enter on a radio button")
            << u"ill"_s << int(Qt::Key_Return) << int(Qt::NoModifier) << 1 << 0;
        QTest::newRow("Enter on a drop-down")
            << u"kind"_s << int(Qt::Key_Return) << int(Qt::NoModifier) << 1 << 0;
        // Neither button may be clicked: the box takes the key as text, which the test also checks
        // in its content.
        QTest::newRow("Enter in a box of lines")
            << u"note"_s << int(Qt::Key_Return) << int(Qt::NoModifier) << 0 << 0;
        QTest::newRow("Ctrl+Enter in a box of lines")
            << u"note"_s << int(Qt::Key_Return) << int(Qt::ControlModifier) << 1 << 0;
        // The focused button takes the key for itself: one click on Cancel and none on Send, not
        // both.
        QTest::newRow("Enter on another button")
            << u"cancel"_s << int(Qt::Key_Return) << int(Qt::NoModifier) << 0 << 1;
        // Shift is not accepted as a way to send, so this key does nothing to either button.
        QTest::newRow("Shift+Enter in a field")
            << u"name"_s << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 0 << 0;
    }

    void enterSendsAForm() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, sent);
        QFETCH(int, cancelled);
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* name = new QLineEdit(&form);
        name->setObjectName(u"name"_s);
        auto* agree = new QCheckBox(u"I agree"_s, &form);
        agree->setObjectName(u"agree"_s);
        auto* ill = new QRadioButton(u"Ill"_s, &form);
        ill->setObjectName(u"ill"_s);
        auto* kind = new QComboBox(&form);
        kind->setObjectName(u"kind"_s);
        kind->addItems({u"One"_s, u"Two"_s});
        auto* note = new QPlainTextEdit(&form);
        note->setObjectName(u"note"_s);
        auto* cancel = new QPushButton(u"Cancel"_s, &form);
        cancel->setObjectName(u"cancel"_s);
        auto* send = new QPushButton(u"Send"_s, &form);
        // The type is spelled out because the list mixes different widget classes, from which no
        // common element type could be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{name, agree, ill, kind, note, cancel, send})
            layout->addWidget(w);
        submitOnEnter(&form, send);
        // Sending is measured as clicks on the button, so the form's Enter handling must go
        // through the button.
        QSignalSpy sends(send, &QPushButton::clicked);
        QSignalSpy cancels(cancel, &QPushButton::clicked);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        auto* target = form.findChild<QWidget*>(focus);
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Several rows expect a count of 0, which can't be waited for, so the pause is fixed and
        // long enough for a late click to be counted.
        QTest::qWait(250); // a pressed button clicks after its short animation
        QCOMPARE(sends.size(), sent);
        QCOMPARE(cancels.size(), cancelled);
        // Sending with Ctrl+Enter must leave no line break behind, so the box is empty when sent
        // is 1; a plain Enter leaves exactly one break.
        if (focus == u"note"_s)
            QCOMPARE(note->toPlainText(), sent ? QString() : u"\n"_s);

        // The spy goes on counting from before, so the expected number stays the row's own: 1 must
        // remain 1 and 0 must remain 0, although Enter in this field would send the form if the
        // button were enabled.
        send->setEnabled(false);
        name->setFocus(Qt::TabFocusReason);
        QTest::keyClick(name, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(sends.size(), sent);
    }

    // In a dialog Enter presses its main button and Escape cancels it.
    void dialogKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("agreed");
        QTest::newRow("Enter") << int(Qt::Key_Return) << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }

    void dialogKeys() {
        QFETCH(int, key);
        QFETCH(bool, agreed);
        QWidget window;
        window.resize(600, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ConfirmText text{.title = u"Sign out?"_s, .body = u"Sure?"_s, .action = u"Sign out"_s};
        // The answer comes later, once a key has closed the dialog. Waiting for it at this point
        // would block before any key was sent.
        auto answer = confirm(&window, std::move(text));
        Dialog* dialog = Dialog::current(&window);
        QVERIFY(dialog);
        // The focus may land on the dialog itself or on a widget inside it; either will do, but a
        // key sent earlier could still go to the window behind.
        QTRY_VERIFY(dialog->hasFocus() || dialog->isAncestorOf(QApplication::focusWidget()));
        // Sent to the widget with the focus, as a real key press is, so the dialog has to receive
        // it from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // Escape is an answer too: the wait ends with false and doesn't run out after 5 seconds.
        QCOMPARE(TestWait::result(std::move(answer), std::chrono::seconds(5)), agreed);
    }

    // A dialog asking for a reason: Enter starts a new line in it, Ctrl+Enter
    // sends it, Escape drops it.
    void reasonDialogKeys() {
        QWidget window;
        window.resize(700, 500);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ReasonAsk ask{.title = u"Suspend account?"_s,
                      .body = u"Tell them why."_s,
                      .label = u"Reason"_s,
                      .action = u"Suspend"_s,
                      .accent = Brand::Accent::red};
        auto answer = askReason(&window, ask);
        auto* field = window.findChild<QPlainTextEdit*>(u"reason"_s);
        QVERIFY(field);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, u"Spam"_s);
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, u"again"_s);
        QVERIFY(Dialog::current(&window));
        QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(TestWait::result(std::move(answer), std::chrono::seconds(5)),
                 std::optional<QString>(u"Spam\nagain"_s));

        auto dropped = askReason(&window, ask);
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == u"reason"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(TestWait::result(std::move(dropped), std::chrono::seconds(5)), std::nullopt);
    }
};

// Provides this test program's entry point. The .moc include below it is needed because the
// Q_OBJECT class is defined in this .cpp file.
ORLAVI_TEST_MAIN(TestFocusVisible)
#include "test_focus_visible.moc"
