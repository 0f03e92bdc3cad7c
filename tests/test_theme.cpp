// The theme applied to the whole application: the rules every drop-down,
// label and scroll area follows, tick boxes in the brand's blue, scroll bars
// that keep their room.

#include "support/harness.h"
#include "ui/drop_down.h"
#include "ui/steady_scroll.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool holdsColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 6 && std::abs(c.green() - colour.green()) < 6 &&
                std::abs(c.blue() - colour.blue()) < 6)
                return true;
        }
    return false;
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void aDropDownWithoutFocusLeavesTheWheelToThePage() {
        QScrollArea area;
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        auto* field = new QLineEdit; // holds the focus
        column->addWidget(field);
        auto* combo = new QComboBox; // a plain one: the rule holds for every drop-down
        combo->addItems({u"Nursery"_s, u"Primary"_s, u"Secondary"_s});
        combo->setCurrentIndex(1);
        column->addWidget(combo);
        column->addSpacing(2000);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(400, 300);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus); // the wheel does not give it the focus
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());

        const QPoint middle = combo->rect().center();
        QWheelEvent notch(middle, combo->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &notch);
        QCOMPARE(combo->currentIndex(), 1);
        QVERIFY(!notch.isAccepted()); // goes on to the scroll area

        combo->setFocus();
        QTRY_VERIFY(combo->hasFocus());
        QWheelEvent focused(middle, combo->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &focused);
        QCOMPARE(combo->currentIndex(), 2);
    }

    // The theme draws no arrow; a DropDown paints its own at the right, greyed when disabled.
    void aDropDownShowsItsArrow() {
        DropDown box(20, 10);
        box.addItems({u"Greenfield Academy"_s});
        box.resize(260, 40);
        const auto arrowIn = [&box](const QColor& colour) {
            const QImage drawn = box.grab().toImage(); // inside the box's border
            return holdsColour(drawn.copy(box.width() - 30, 4, 20, box.height() - 8), colour) &&
                   !holdsColour(drawn.copy(box.width() - 60, 4, 25, box.height() - 8), colour);
        };
        QVERIFY(arrowIn(Brand::muted));
        box.setEnabled(false);
        QVERIFY(arrowIn(Brand::line));
    }

    // The list opens below the field with every choice in view, not as a menu
    // laid over the field (which cut it short, with a scroller, in this theme).
    void aDropDownListOpensBelowWithEveryChoice() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* box = new DropDown;
        box->addItems({u"Greenfield Academy"_s, u"Riverside College"_s, u"Harmattan Hills"_s});
        column->addWidget(box);
        column->addStretch(1);
        window.resize(400, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        QVERIFY(list->window()->geometry().top() >= box->mapToGlobal(QPoint(0, box->height())).y() - 1);
        for (int row = 0; row < box->count(); ++row)
            QVERIFY(list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0))));
        box->hidePopup();
    }

    void labelsShowTextAsItIs() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* plain = new QLabel(u"<b>North</b> High"_s);
        auto* rich = new QLabel(u"<a href=\"terms\">terms</a>"_s);
        rich->setTextFormat(Qt::RichText); // asked for on purpose
        column->addWidget(plain);
        column->addWidget(rich);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(plain->textFormat(), Qt::PlainText);
        QCOMPARE(rich->textFormat(), Qt::RichText);
    }

    // A label's colour holds wherever the label goes: moved to a parent with a
    // style sheet of its own, restyled, or on a button (whose labels would
    // otherwise take the button's text colour).
    void aLabelKeepsItsColour_data() {
        QTest::addColumn<bool>("onButton");
        QTest::addColumn<bool>("recolouredWhileShown");
        QTest::newRow("coloured when made") << false << false;
        QTest::newRow("recoloured while shown") << false << true;
        QTest::newRow("on a button") << true << false;
    }

    void aLabelKeepsItsColour() {
        QFETCH(bool, onButton);
        QFETCH(bool, recolouredWhileShown);
        const QColor wanted(0xC0, 0x30, 0x90);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QWidget* first = onButton ? new QPushButton : new QWidget;
        first->setMinimumSize(300, 80);
        auto* firstLayout = new QVBoxLayout(first);
        auto* second = new QWidget;
        second->setObjectName(u"second"_s);
        second->setStyleSheet(u"#second { background: white; }"_s);
        auto* secondLayout = new QVBoxLayout(second);
        column->addWidget(first);
        column->addWidget(second);

        auto* label = new QLabel(u"IIII"_s);
        label->setFont(Brand::body(40, QFont::Black));
        setLabelColour(label, recolouredWhileShown ? QColor(Qt::darkGreen) : wanted);
        firstLayout->addWidget(label);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (recolouredWhileShown)
            setLabelColour(label, wanted);
        QVERIFY(holdsColour(label->grab().toImage(), wanted));

        secondLayout->addWidget(label); // moves it
        label->show();
        second->setStyleSheet(u"#second { background: #FAFAFA; }"_s); // restyles it
        QTRY_VERIFY(label->isVisible());
        const QImage moved = label->grab().toImage();
        QVERIFY(holdsColour(moved, wanted));
        QVERIFY(!holdsColour(moved, Qt::darkGreen));
    }

    void tickBoxesAndRadiosInBrandBlue_data() {
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("checked");
        QTest::newRow("tick box, ticked") << false << true;
        QTest::newRow("tick box, empty") << false << false;
        QTest::newRow("radio, chosen") << true << true;
        QTest::newRow("radio, not chosen") << true << false;
    }
    void tickBoxesAndRadiosInBrandBlue() {
        QFETCH(bool, radio);
        QFETCH(bool, checked);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        QAbstractButton* button = radio ? static_cast<QAbstractButton*>(new QRadioButton)
                                        : static_cast<QAbstractButton*>(new QCheckBox);
        button->setChecked(checked);
        column->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->clearFocus();
        const QImage picture = button->grab().toImage();
        QCOMPARE(holdsColour(picture, Brand::blue), checked);
    }

    void anIdleScrollBarShowsNoHandle() {
        // The bar keeps its room (the content does not move when the page grows)
        // and is marked idle while there is nothing to scroll.
        QScrollArea area;
        auto* content = new QWidget;
        content->setMinimumHeight(100);
        area.setWidget(content);
        area.setWidgetResizable(true);
        area.resize(400, 300);
        keepContentSteady(&area);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const int width = area.viewport()->width();
        QTRY_VERIFY(area.verticalScrollBar()->property("idle").toBool());
        content->setMinimumHeight(1000);
        QTRY_VERIFY(!area.verticalScrollBar()->property("idle").toBool());
        QCOMPARE(area.viewport()->width(), width);
    }

    // Qt's style sheet keeps what it works out for a widget it draws until the
    // widget goes, but never learns that a viewport went. Viewports are left to
    // the area's own background instead, whenever the area is styled anew.
    void aViewportIsLeftToItsAreasBackground_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("an area shown") << u"shown"_s;
        QTest::newRow("an area restyled while shown") << u"restyled"_s;
        QTest::newRow("a drop-down's open list") << u"list"_s;
    }
    void aViewportIsLeftToItsAreasBackground() {
        QFETCH(QString, how);
        const QColor behind(0xC0, 0x30, 0x30);
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette red = window.palette();
        red.setColor(QPalette::Window, behind);
        window.setPalette(red);
        auto* column = new QVBoxLayout(&window);
        auto* area = new QScrollArea;
        area->setWidget(new QWidget);
        area->setWidgetResizable(true);
        column->addWidget(area);
        auto* combo = new QComboBox;
        combo->addItems({u"Nursery"_s, u"Primary"_s});
        column->addWidget(combo);
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAbstractScrollArea* watched = area;
        QColor expected = behind; // the theme's scroll areas are see-through
        if (how == u"restyled"_s) {
            window.setStyleSheet(u"QWidget { color: black; }"_s); // the area is polished again, still shown
            QVERIFY(area->isVisible());
        } else if (how == u"list"_s) {
            combo->showPopup();
            watched = combo->view();
            QTRY_VERIFY(watched->isVisible());
            expected = Qt::white;
        }
        QVERIFY(!watched->viewport()->testAttribute(Qt::WA_StyledBackground));
        // What shows at the viewport's far corner, drawn with everything under it.
        QWidget* top = watched->window();
        const QImage drawn = top->grab().toImage();
        const QWidget* viewport = watched->viewport();
        const QPoint corner = viewport->mapTo(top, QPoint(viewport->width() - 4, viewport->height() - 4));
        QCOMPARE(drawn.pixelColor(corner), expected);
        if (how == u"list"_s)
            combo->hidePopup();
    }

    // A glyph icon is drawn at the size and screen scale asked for, never
    // larger than it was made, and greyed when disabled.
    void aGlyphIconIsDrawnAtTheSizeAskedFor_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("side"); // in device pixels
        QTest::newRow("its own size") << 22 << 1.0 << 22;
        QTest::newRow("smaller") << 16 << 1.0 << 16;
        QTest::newRow("larger than made") << 32 << 1.0 << 22;
        QTest::newRow("on a screen at 2x") << 22 << 2.0 << 44;
        QTest::newRow("at 1.5x") << 22 << 1.5 << 33;
    }
    void aGlyphIconIsDrawnAtTheSizeAskedFor() {
        QFETCH(int, asked);
        QFETCH(qreal, scale);
        QFETCH(int, side);
        const QIcon icon = Brand::icon(u"school"_s, Brand::blue, 22);
        const QPixmap pm = icon.pixmap(QSize(asked, asked), scale);
        QCOMPARE(pm.size(), QSize(side, side));
        QCOMPARE(pm.devicePixelRatio(), scale);
        QCOMPARE(icon.actualSize(QSize(asked, asked)), QSize(std::min(asked, 22), std::min(asked, 22)));
        const QImage drawn = pm.toImage();
        QVERIFY(holdsColour(drawn, Brand::blue));
        QVERIFY(drawn.pixelColor(0, 0).alpha() == 0); // the glyph's own shape, not a filled square
        // The same glyph at another size is drawn afresh, not scaled: a 2x
        // pixmap holds as many solid pixels as four 1x ones, within the edges.
        if (scale == 2.0) {
            auto solid = [](const QImage& image) {
                int count = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        count += image.pixelColor(x, y).alpha() > 200;
                return count;
            };
            const int once = solid(icon.pixmap(QSize(22, 22), 1.0).toImage());
            QVERIFY(std::abs(solid(drawn) - 4 * once) < once);
        }
        const QImage disabled = icon.pixmap(QSize(asked, asked), scale, QIcon::Disabled).toImage();
        QCOMPARE(disabled.size(), drawn.size());
        QVERIFY(!holdsColour(disabled, Brand::blue));
    }
};

ORLAVI_TEST_MAIN(TestTheme)
#include "test_theme.moc"
