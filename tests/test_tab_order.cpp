// Tab follows the reading order: the rule that compares two places on screen,
// the check that finds where a window's Tab chain breaks it, and the arranging
// that mends the chain, on small hand-made widget trees.

#include "support/harness.h"
#include "ui/tab_order.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A widget tree from lines "name parent kind x y w h", made in the order given
// (which is the order of its Tab chain). Kinds: b a button, c a container that
// takes no focus, f a container that takes the focus itself, h a hidden
// button, d a disabled button, s a scroll area (at x y w h) whose content
// "<name>.content" is scrolled 300 pixels down.
struct TabTree {
    std::unique_ptr<QWidget> root;
    QHash<QString, QWidget*> named;

    explicit TabTree(const QStringList& lines)
        : root(new QWidget) {
        root->setObjectName(u"root"_s);
        root->resize(800, 600);
        named.insert(u"root"_s, root.get());
        for (const QString& line : lines) {
            const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
            Q_ASSERT(f.size() == 7);
            QWidget* parent = named.value(f[1]);
            Q_ASSERT(parent);
            const QRect rect(f[3].toInt(), f[4].toInt(), f[5].toInt(), f[6].toInt());
            const QString kind = f[2];
            QWidget* w = nullptr;
            if (kind == u"s"_s) {
                auto* area = new QScrollArea(parent);
                area->setGeometry(rect);
                auto* content = new QWidget;
                content->setObjectName(f[0] + u".content"_s);
                area->setWidget(content);
                content->setGeometry(0, -300, rect.width(), 800);
                named.insert(content->objectName(), content);
                w = area;
            } else if (kind == u"c"_s || kind == u"f"_s) {
                w = new QWidget(parent);
                w->setFocusPolicy(kind == u"f"_s ? Qt::StrongFocus : Qt::NoFocus);
            } else {
                w = new QPushButton(f[0], parent);
                if (kind == u"h"_s)
                    w->hide();
                if (kind == u"d"_s)
                    w->setEnabled(false);
            }
            w->setObjectName(f[0]);
            w->setGeometry(rect);
            named.insert(f[0], w);
        }
    }

    static QStringList names(const QList<QWidget*>& widgets) {
        QStringList out;
        for (QWidget* w : widgets)
            out << w->objectName();
        return out;
    }
};

} // namespace

class TestTabOrder : public QObject {
    Q_OBJECT
private slots:
    void readsBefore_data() {
        QTest::addColumn<QRect>("a");
        QTest::addColumn<QRect>("b");
        QTest::addColumn<bool>("aFirst");
        QTest::addColumn<bool>("bFirst");
        QTest::newRow("one line, left first")
            << QRect(0, 0, 80, 30) << QRect(100, 0, 80, 30) << true << false;
        QTest::newRow("a line below") << QRect(300, 0, 80, 30) << QRect(0, 40, 80, 30) << true << false;
        // A link 20 high centred beside a button 40 high is on the button's line.
        QTest::newRow("small beside tall, centred")
            << QRect(200, 10, 60, 20) << QRect(0, 0, 100, 40) << false << true;
        // Half the shorter height overlapping: still one line.
        QTest::newRow("offset by half a height")
            << QRect(200, 0, 80, 30) << QRect(0, 15, 80, 30) << false << true;
        // Less than half: the higher one is read first, wherever it is.
        QTest::newRow("offset by more than half")
            << QRect(200, 0, 80, 30) << QRect(0, 16, 80, 30) << true << false;
        // Left edges 3 px apart are one column: the higher one first.
        QTest::newRow("a column, edges not aligned")
            << QRect(3, 0, 80, 30) << QRect(0, 30, 80, 30) << true << false;
        QTest::newRow("one line, edges 3 px apart")
            << QRect(3, 0, 80, 30) << QRect(0, 2, 80, 30) << true << false;
        QTest::newRow("one line, edges 5 px apart")
            << QRect(5, 0, 80, 30) << QRect(0, 2, 80, 30) << false << true;
        QTest::newRow("a column beside a tall box")
            << QRect(0, 0, 100, 400) << QRect(120, 300, 80, 30) << true << false;
        QTest::newRow("the same place") << QRect(0, 0, 80, 30) << QRect(0, 0, 80, 30) << false << false;
        QTest::newRow("an empty box above") << QRect(0, 0, 0, 0) << QRect(0, 10, 80, 30) << true << false;
    }

    void readsBefore() {
        QFETCH(QRect, a);
        QFETCH(QRect, b);
        QFETCH(bool, aFirst);
        QFETCH(bool, bFirst);
        QCOMPARE(TabOrder::readsBefore(a, b), aFirst);
        QCOMPARE(TabOrder::readsBefore(b, a), bFirst);
    }

    void trees_data() {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QString>("breakFrom"); // empty: Tab already follows the reading order
        QTest::addColumn<QString>("breakTo");
        QTest::addColumn<QStringList>("order"); // the Tab stops in reading order

        QTest::newRow("a line made left to right")
            << QStringList{u"a root b 0 0 80 30"_s, u"b root b 100 0 80 30"_s, u"c root b 200 0 80 30"_s}
            << QString() << QString() << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("a line made right to left")
            << QStringList{u"c root b 200 0 80 30"_s, u"b root b 100 0 80 30"_s, u"a root b 0 0 80 30"_s}
            << u"c"_s << u"b"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
        QTest::newRow("a button added to a row later")
            << QStringList{u"name root b 0 0 300 36"_s, u"send root b 0 60 100 36"_s,
                           u"clear root b 310 3 60 30"_s}
            << u"send"_s << u"clear"_s << QStringList{u"name"_s, u"clear"_s, u"send"_s};
        QTest::newRow("a form, left edges not aligned")
            << QStringList{u"email root b 2 0 300 36"_s, u"password root b 0 50 300 36"_s,
                           u"go root b 1 100 300 36"_s}
            << QString() << QString() << QStringList{u"email"_s, u"password"_s, u"go"_s};
        // A column of the sidebar is read before the page beside it, although the
        // page's first field is higher than the sidebar's last item.
        QTest::newRow("sidebar beside the page")
            << QStringList{u"side root c 0 0 200 600"_s,   u"home side b 0 0 200 40"_s,
                           u"work side b 0 40 200 40"_s,   u"alerts side b 0 80 200 40"_s,
                           u"page root c 200 0 600 600"_s, u"search page b 20 20 300 36"_s}
            << QString() << QString() << QStringList{u"home"_s, u"work"_s, u"alerts"_s, u"search"_s};
        QTest::newRow("the page made before the sidebar")
            << QStringList{u"page root c 200 0 600 600"_s, u"search page b 20 20 300 36"_s,
                           u"side root c 0 0 200 600"_s, u"home side b 0 0 200 40"_s}
            << u"search"_s << u"home"_s << QStringList{u"home"_s, u"search"_s};
        // Scrolled down: the content's controls are above the header in the
        // window's coordinates, but are read after it.
        QTest::newRow("a scrolled page under its header")
            << QStringList{u"refresh root b 0 0 80 30"_s, u"body root s 0 40 300 200"_s,
                           u"first body.content b 0 0 80 30"_s, u"second body.content b 0 400 80 30"_s}
            << QString() << QString() << QStringList{u"refresh"_s, u"body"_s, u"first"_s, u"second"_s};
        QTest::newRow("a scrolled page's controls made bottom up")
            << QStringList{u"body root s 0 40 300 200"_s, u"second body.content b 0 400 80 30"_s,
                           u"first body.content b 0 0 80 30"_s}
            << u"second"_s << u"first"_s << QStringList{u"body"_s, u"first"_s, u"second"_s};
        // A tall picture at the left, two buttons on one line at its right and a
        // field under them: the line is read before the field.
        QTest::newRow("a stack beside a tall box")
            << QStringList{u"tall root f 0 0 100 200"_s, u"left root b 120 0 80 30"_s,
                           u"field root b 120 50 200 30"_s, u"right root b 220 0 80 30"_s}
            << u"field"_s << u"right"_s << QStringList{u"tall"_s, u"left"_s, u"right"_s, u"field"_s};
        // A row that takes the focus comes before the buttons inside it.
        QTest::newRow("a focusable row and its button")
            << QStringList{u"row root f 0 0 400 60"_s, u"remove row b 300 10 80 40"_s} << QString()
            << QString() << QStringList{u"row"_s, u"remove"_s};
        QTest::newRow("a button over a row, made before the row")
            << QStringList{u"holder root c 0 0 400 60"_s, u"remove holder b 300 10 80 40"_s,
                           u"row holder f 0 0 400 60"_s}
            << u"remove"_s << u"row"_s << QStringList{u"row"_s, u"remove"_s};
        // Hidden and disabled controls are not visited, wherever they are.
        QTest::newRow("hidden and disabled out of place")
            << QStringList{u"b root b 100 0 80 30"_s, u"late root h 0 0 80 30"_s, u"off root d 0 100 80 30"_s,
                           u"a root b 100 50 80 30"_s}
            << QString() << QString() << QStringList{u"b"_s, u"a"_s};
    }

    void trees() {
        QFETCH(QStringList, tree);
        QFETCH(QString, breakFrom);
        QFETCH(QString, breakTo);
        QFETCH(QStringList, order);
        TabTree t(tree);

        const auto found = TabOrder::firstBreak(t.root.get());
        if (breakFrom.isEmpty()) {
            QVERIFY2(!found,
                     qPrintable(found ? found->from->objectName() + u" -> "_s + found->to->objectName()
                                      : QString()));
        } else {
            QVERIFY(found);
            QCOMPARE(found->from->objectName(), breakFrom);
            QCOMPARE(found->to->objectName(), breakTo);
        }

        QCOMPARE(
            TabTree::names(TabOrder::readingOrder(t.root.get(), TabOrder::chain(t.root.get()))).join(u' '),
            order.join(u' '));

        // Arranged, Tab visits them in that order and the check finds nothing.
        TabOrder::arrange(t.root.get());
        QVERIFY(!TabOrder::firstBreak(t.root.get()));
        QCOMPARE(TabTree::names(TabOrder::chain(t.root.get())).join(u' '), order.join(u' '));
    }

    // Arranging leaves the hidden and disabled controls where Tab finds them once
    // they are shown or enabled: still in reading order.
    void shownLaterFindsItsPlace() {
        TabTree t({u"b root b 100 0 80 30"_s, u"off root d 0 0 80 30"_s, u"a root b 0 50 80 30"_s});
        TabOrder::arrange(t.root.get());
        t.named[u"off"_s]->setEnabled(true);
        QCOMPARE(TabTree::names(TabOrder::chain(t.root.get())).join(u' '), u"off b a"_s);
    }

    // A form shown puts the keyboard in its first field on screen, passing over
    // buttons and fields made earlier but placed later.
    void firstFieldTakesTheKeyboard() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* help = new QPushButton(u"Help"_s, &window);
        auto* form = new QWidget(&window);
        auto* row = new QHBoxLayout(form);
        auto* name = new QLineEdit(form);
        auto* agree = new QCheckBox(u"I agree"_s, form);
        row->addWidget(agree);
        row->addWidget(name);
        layout->addWidget(help);
        layout->addWidget(form);
        TabOrder::focusFirstFieldWhenShown(form);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_COMPARE(QApplication::focusWidget(), agree);
    }

    // A window on screen is arranged by itself after its layout has placed a
    // control that was made last but shows first.
    void windowsAreArrangedAsTheyChange() {
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* right = new QPushButton(u"Right"_s, &window);
        layout->addWidget(right);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* left = new QPushButton(u"Left"_s, &window);
        layout->insertWidget(0, left);
        left->show();
        QTRY_VERIFY(!TabOrder::firstBreak(&window));
        QCOMPARE(TabOrder::chain(&window), (QList<QWidget*>{left, right}));
        // And Tab itself goes that way.
        left->setFocus(Qt::TabFocusReason);
        QTest::keyClick(left, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), right);
    }
};

ORLAVI_TEST_MAIN(TestTabOrder)
#include "test_tab_order.moc"
