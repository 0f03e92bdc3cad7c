// PageBody, PageTitle, Section (widget rows and model rows), the clickable row,
// Pill, ErrorPanel, the elided label, awaiting on behalf of a widget, the
// pull-down refresh, and the visible-text helper the page tests rely on.

#include "support/harness.h"
#include "support/visible_text.h"

#include "ui/elided_label.h"
#include "ui/error_panel.h"
#include "ui/form_errors.h"
#include "ui/page_body.h"
#include "ui/page_title.h"
#include "ui/pill.h"
#include "ui/row_list.h"
#include "ui/section.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Something for a refresh to wait on.
class Gate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Resumes a coroutine already waiting in waitFor(). A signal is not remembered, so opening
    // before the wait has begun would leave that wait hanging.
    void open() { emit opened(); }
signals:
    void opened();
};

// Finishes when the gate opens, which lets a test hold a refresh or retry in progress for as long
// as it needs. The QPointer goes null if the gate has been deleted, and the task then completes at
// once instead of touching a dead object.
QCoro::Task<> waitFor(QPointer<Gate> gate) {
    if (gate)
        co_await qCoro(gate.data(), &Gate::opened);
}

// Makes the labels without a parent, numbered from 1, so labels(3) reads "Row 1" to "Row 3". The
// layout they end up in gives them an owner. A count of 0 gives an empty list, which is how the
// tests ask for an empty section.
QList<QWidget*> labels(int count) {
    QList<QWidget*> rows;
    for (int i = 0; i < count; ++i)
        rows.append(new QLabel(u"Row %1"_s.arg(i + 1)));
    return rows;
}

// Counts dividers at any depth below the section. isVisible() is true only once the ancestors are
// shown too, so call this after showInWindow(); before that it would give 0.
int visibleDividers(const QWidget* section) {
    int count = 0;
    for (auto* divider : section->findChildren<QFrame*>(u"divider"_s))
        count += divider->isVisible();
    return count;
}

// Delivers one wheel event at the middle of the target, before returning. An angle of 120 is one
// click of a mouse wheel. With no phase the event looks like a plain mouse; a trackpad is imitated
// by passing pixels and the begin, update and end phases.
void wheel(QWidget* target, QPoint angle, QPoint pixels = {}, Qt::ScrollPhase phase = Qt::NoScrollPhase) {
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(pos, target->mapToGlobal(pos), pixels, angle, Qt::NoButton, Qt::NoModifier, phase,
                      false);
    // sendEvent() bypasses the event queue, so calls in a row arrive with practically no time
    // between them and form one burst. Tests that need a pause put a qWait() between the calls.
    QApplication::sendEvent(target, &event);
}

// Builds a model row in which the subtitles and the pill are optional. An empty pill label shows
// no pill, although the tone is set either way.
Row row(const QString& title, QStringList subtitles = {}, const QString& pill = {}) {
    Row r;
    r.icon = u"notifications"_s;
    r.title = title;
    r.subtitles = std::move(subtitles);
    r.pillLabel = pill;
    r.pillTone = Tone::warn;
    return r;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. init() and cleanup() run around each data row as well, so no row sees the
// window of the one before.
class TestBlocks : public QObject {
    Q_OBJECT

    QWidget* window_ = nullptr;

    // Puts the widget edge to edge in the test's window and waits until it is on screen, since
    // sizes, positions and isVisible() mean little before that. The layout hands the widget to the
    // window, so cleanup() deletes it. Call it once per test: a widget can hold one layout, and a
    // second would be refused.
    void showInWindow(QWidget* widget, QSize size = {1000, 700}) {
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(widget);
        window_->resize(size);
        window_->show();
        // QVERIFY returns from this helper alone. If the window is not exposed the failure is
        // recorded, but the calling test still goes on to its next line.
        QVERIFY(QTest::qWaitForWindowExposed(window_));
    }

private slots:
    void init() { window_ = new QWidget; }
    // Deletes whatever was laid out in the window, and the gates made as its children. Tests
    // therefore create widgets with new and leave them once they are shown.
    void cleanup() { delete window_; }

    // --- Section ---

    void sectionDividersAndEmptyText_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<int>("dividers");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no rows, default text")
            << 0 << QString() << 0 << QStringList{u"Work"_s, u"Nothing here yet."_s};
        QTest::newRow("no rows, own text")
            << 0 << u"No alerts yet."_s << 0 << QStringList{u"Work"_s, u"No alerts yet."_s};
        QTest::newRow("one row") << 1 << QString() << 0 << QStringList{u"Work"_s, u"Row 1"_s};
        // Three rows need two dividers, one fewer than the rows. The empty text given here must
        // not appear while there are rows.
        QTest::newRow("three rows") << 3 << u"unused"_s << 2
                                    << QStringList{u"Work"_s, u"Row 1"_s, u"Row 2"_s, u"Row 3"_s};
    }
    void sectionDividersAndEmptyText() {
        QFETCH(int, rows);
        QFETCH(QString, emptyText);
        QFETCH(int, dividers);
        QFETCH(QStringList, shown);
        // A null emptyText stands for the default wording, which the first data row expects to
        // read as "Nothing here yet."
        auto* section = new Section(u"Work"_s, labels(rows), emptyText);
        showInWindow(section);
        QCOMPARE(visibleTexts(section), shown);
        QCOMPARE(visibleDividers(section), dividers);

        if (rows == 0) {
            // The empty text sits 18 px in from every edge of the card.
            auto* empty = section->findChild<QLabel*>(u"section-empty"_s);
            // The label may hold part of the distance in its own margin, so its margin is taken
            // off first to get the area left for the text. The position is mapped to the card
            // because the label need not be its direct child.
            const QRect text = QRect(empty->mapTo(section->card(), QPoint()), empty->size())
                                   .marginsRemoved(QMargins(empty->margin(), empty->margin(), empty->margin(),
                                                            empty->margin()));
            QCOMPARE(text.left(), 18);
            QCOMPARE(text.top(), 18);
            // QRect::right() is the last pixel inside the rectangle, hence the - 1. In a card 400
            // wide whose text area ends at pixel 381, 400 - 1 - 381 gives 18.
            QCOMPARE(section->card()->width() - 1 - text.right(), 18);
            QCOMPARE(section->card()->height() - 1 - text.bottom(), 18);
        }

        // Each divider lies between two rows: below the one before, above the next.
        const auto rowWidgets = section->rows();
        // Divider i is matched with rows i and i + 1, which stays in range because there is one
        // divider fewer than there are rows. With no rows or a single row the loop has nothing to
        // do.
        const auto lines = section->findChildren<QFrame*>(u"divider"_s);
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY(lines[i]->geometry().top() >= rowWidgets[i]->geometry().bottom());
            QVERIFY(lines[i]->geometry().bottom() <= rowWidgets[i + 1]->geometry().top());
        }
    }

    // Replacing the rows of a section already on screen must take the old rows and dividers away
    // with them: three rows become one with no divider, then none, which brings the default empty
    // text back.
    void sectionRowsReplaced() {
        auto* section = new Section(u"Work"_s, labels(3));
        showInWindow(section);
        section->setRows(labels(1));
        QCOMPARE(visibleDividers(section), 0);
        QCOMPARE(visibleTexts(section), (QStringList{u"Work"_s, u"Row 1"_s}));
        section->setRows({});
        QCOMPARE(visibleTexts(section), (QStringList{u"Work"_s, u"Nothing here yet."_s}));
    }

    // The same section backed by a RowList. While the model is empty the section shows its empty
    // text, and filling the model afterwards swaps that for the list.
    void sectionOfModelRows() {
        auto* list = new RowList;
        auto* section = new Section(u"All alerts"_s, list, u"No alerts yet."_s);
        showInWindow(section);
        QCOMPARE(visibleTexts(section), (QStringList{u"All alerts"_s, u"No alerts yet."_s}));

        // The second row's first subtitle is empty on purpose. It must neither appear among the
        // texts nor add a line to the row's height.
        list->rowModel()->setRows({row(u"First"_s, {u"Body"_s, u"Tue 4 Mar, 3:05 pm"_s}),
                                   row(u"Second"_s, {QString(), u"Mon 3 Mar, 9:00 am"_s}, u"Late"_s),
                                   row(u"Third"_s)});
        // Polls while the event loop runs, since the list need not be visible the moment the model
        // changes.
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(visibleTexts(section),
                 (QStringList{u"All alerts"_s, u"First"_s, u"Body"_s, u"Tue 4 Mar, 3:05 pm"_s, u"Second"_s,
                              u"Mon 3 Mar, 9:00 am"_s, u"Late"_s, u"Third"_s}));

        // Three lines high with two subtitles, two with one (the empty one dropped),
        // one line without; the list is as tall as its rows.
        QCOMPARE(list->visualRect(list->model()->index(0, 0)).height(), RowMetrics::threeLines);
        QCOMPARE(list->visualRect(list->model()->index(1, 0)).height(), RowMetrics::twoLines);
        QCOMPARE(list->visualRect(list->model()->index(2, 0)).height(), RowMetrics::oneLine);
        QTRY_COMPARE(list->height(), RowMetrics::threeLines + RowMetrics::twoLines + RowMetrics::oneLine);

        // Dividers: under the first and the second row, none under the last.
        const QImage image = list->grab().toImage();
        // A row's divider is on its last pixel line, and rows count from 0. If the three heights
        // were 80, 60 and 40, the lines to look at would be 79, 139 and 179. These are widget
        // coordinates used as image pixels, so the test needs a device pixel ratio of 1.
        const int x = list->width() / 2;
        const int y1 = RowMetrics::threeLines - 1;
        const int y2 = y1 + RowMetrics::twoLines;
        const int y3 = y2 + RowMetrics::oneLine;
        QCOMPARE(image.pixelColor(x, y1), Brand::line);
        QCOMPARE(image.pixelColor(x, y2), Brand::line);
        // Looks just above the end of the last row as well as at its last pixel line, so a divider
        // drawn slightly higher would also be caught.
        QVERIFY(image.pixelColor(x, y3 - 2) != Brand::line);
        QVERIFY(image.pixelColor(x, y3) != Brand::line);
    }

    // The card's look comes from the app's style sheet: white inside a thin border,
    // showing through the list's rows.
    void sectionCardIsWhiteInItsBorderUnderTheList() {
        auto* list = new RowList;
        auto* section = new Section(u"All alerts"_s, list);
        list->rowModel()->setRows({row(u"First"_s), row(u"Second"_s)});
        showInWindow(section);
        QTRY_VERIFY(list->isVisible());
        QWidget* card = section->card();
        const QImage image = card->grab().toImage();
        // Half-way down the side, the first and last pixel columns show the border away from the
        // card's corners.
        const int middle = card->height() / 2;
        QCOMPARE(image.pixelColor(0, middle), Brand::cardBorder);
        QCOMPARE(image.pixelColor(card->width() - 1, middle), Brand::cardBorder);
        // The points are near the left and right ends of the first row, at half its height. They
        // are given in the list's coordinates and must be mapped, because the image is of the
        // whole card.
        for (const QPoint inRow :
             {QPoint(2, RowMetrics::oneLine / 2), QPoint(list->width() - 3, RowMetrics::oneLine / 2)})
            QCOMPARE(image.pixelColor(list->mapTo(card, inRow)), Brand::surface);
        QVERIFY(Brand::surface != Brand::background); // the window's colour would not pass for the card's
    }

    void clickableRowsReportTheRow() {
        auto* list = new RowList;
        list->setClickable(true);
        list->rowModel()->setRows({row(u"A"_s), row(u"B"_s)});
        showInWindow(new Section(u"S"_s, list));
        QSignalSpy activated(list, &RowList::rowActivated);
        // An item view takes its mouse events on the viewport, and visualRect() is in viewport
        // coordinates too, so a click sent to the list itself would miss the row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(1, 0)).center());
        QCOMPARE(activated.size(), 1);
        // The signal carries the row's index, counted from 0, so the second row reports 1.
        QCOMPARE(activated[0][0].toInt(), 1);
    }

    // One clickable row, painted or made of widgets: a click, Enter, Return and
    // Space report it while it is clickable, and nothing else does.
    void clickableRow_data() {
        QTest::addColumn<bool>("painted");
        QTest::addColumn<bool>("clickable");
        QTest::newRow("painted, clickable") << true << true;
        QTest::newRow("painted, not clickable") << true << false;
        QTest::newRow("widgets, clickable") << false << true;
        QTest::newRow("widgets, not clickable") << false << false;
    }
    void clickableRow() {
        QFETCH(bool, painted);
        QFETCH(bool, clickable);
        // The leading :: reaches the helper function, because the variable being declared here
        // already hides its name.
        auto* row = painted ? new RowWidget(::row(u"Maths"_s, {u"Today"_s}))
                            : new RowWidget({.title = RowWidget::titleLabel(u"Maths"_s),
                                             .subtitle = RowWidget::subtitleLabel(u"Today"_s),
                                             .trailing = new QPushButton(u"Open"_s)});
        row->setClickable(clickable);
        showInWindow(new Section(u"S"_s, {row}));
        QCOMPARE(row->focusPolicy(), clickable ? Qt::StrongFocus : Qt::NoFocus);
        QSignalSpy clicked(row, &RowWidget::clicked);
        // The click is sent to the row itself, near its left end and away from the button that the
        // widget version has at the right.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, row->height() / 2));
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(row, key);
        QTest::keyClick(row, Qt::Key_A);
        // One click and three keys make 4. The A key must add nothing, and a row that is not
        // clickable must stay at 0 through all five.
        QCOMPARE(clicked.size(), clickable ? 4 : 0);
        // The title first and the subtitle under it (the button reads on the title's
        // line); the two-line height of painted rows.
        const QStringList texts = visibleTexts(row);
        QCOMPARE(texts.first(), u"Maths"_s);
        QCOMPARE(texts.last(), u"Today"_s);
        QCOMPARE(row->height(), RowMetrics::twoLines);
        // A painted row draws its title and has no label for it, so the title label exists in the
        // widget version alone.
        QCOMPARE(row->findChild<QLabel*>(u"row-title"_s) != nullptr, !painted);
    }

    // Screen readers announce a row by its title, then its subtitles and pill (a painted
    // row's name and description, in a long list as one of its own), or by what its labels say.
    void rowsAreAnnouncedByWhatTheySay() {
        auto* painted = new RowWidget(row(u"Fractions worksheet"_s, {u"Due in 3 hours"_s}, u"Pending"_s));
        QCOMPARE(painted->accessibleName(), u"Fractions worksheet"_s);
        QCOMPARE(painted->accessibleDescription(), u"Due in 3 hours, Pending"_s);
        // Replacing the row must also clear the old description. A leftover "Due in 3 hours,
        // Pending" would be read out for a row that no longer shows it.
        painted->setRow(row(u"Essay"_s));
        QCOMPARE(painted->accessibleName(), u"Essay"_s);
        QCOMPARE(painted->accessibleDescription(), QString());
        // The list's model must give the same two strings through its accessibility roles as the
        // single painted row does, so both are announced alike.
        RowModel model;
        model.setRows({row(u"Fractions worksheet"_s, {u"Due in 3 hours"_s}, u"Pending"_s)});
        QCOMPARE(model.index(0).data(Qt::AccessibleTextRole).toString(), u"Fractions worksheet"_s);
        QCOMPARE(model.index(0).data(Qt::AccessibleDescriptionRole).toString(), u"Due in 3 hours, Pending"_s);

        auto* made =
            new RowWidget(RowWidget::Parts{.leading = Brand::iconLabel(u"school"_s, Brand::muted, 20),
                                           .title = RowWidget::titleLabel(u"North High"_s),
                                           .subtitle = RowWidget::subtitleLabel(u"Approved"_s)});
        auto* own = new RowWidget(RowWidget::Parts{.title = RowWidget::titleLabel(u"Ada"_s)});
        // This name is set before the row is shown, and it must survive whatever name the row
        // builds from its labels. The names of both widget rows are read after the window is up.
        own->setAccessibleName(u"Ada's child profile"_s);
        auto* root = new QWidget;
        auto* column = new QVBoxLayout(root);
        column->addWidget(painted);
        column->addWidget(made);
        column->addWidget(own);
        showInWindow(root);
        QCOMPARE(made->accessibleName(), u"North High, Approved"_s); // the icon's glyph name left out
        QCOMPARE(own->accessibleName(), u"Ada's child profile"_s);   // a name of its own is kept
    }

    // A button at the right of a row keeps its own click.
    void rowTrailingButtonKeepsItsClick() {
        auto* button = new QPushButton(u"Open"_s);
        auto* row = new RowWidget({.title = RowWidget::titleLabel(u"Maths"_s), .trailing = button});
        row->setClickable(true);
        showInWindow(new Section(u"S"_s, {row}));
        QSignalSpy rowClicked(row, &RowWidget::clicked);
        QSignalSpy buttonClicked(button, &QPushButton::clicked);
        // The row is clickable too, so this shows that a click on the button stops there and does
        // not reach the row as a second action.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(buttonClicked.size(), 1);
        QCOMPARE(rowClicked.size(), 0);
    }

    // --- ElidedLabel ---

    void elidedLabelCutsAndShowsTheWholeTextAsTooltip_data() {
        QTest::addColumn<int>("lines");
        QTest::newRow("one line") << 1;
        QTest::newRow("two lines") << 2;
    }
    void elidedLabelCutsAndShowsTheWholeTextAsTooltip() {
        QFETCH(int, lines);
        const QString text =
            u"Fractions sheet is due today; bring the worked answers to the lesson on Friday."_s;
        auto* label = new ElidedLabel(text, textFont(TextRole::subtitle), textColour(TextRole::subtitle));
        label->setMaxLines(lines);
        auto* box = new QWidget;
        // At 160 px the sentence is too long even for two lines, so both data rows end in an
        // ellipsis.
        box->setFixedWidth(160);
        (new QVBoxLayout(box))->addWidget(label);
        showInWindow(box, {160, 200});
        const QStringList shown = label->shownLines();
        QCOMPARE(shown.size(), lines);
        QVERIFY2(shown.last().endsWith(u'…'), qPrintable(shown.last()));
        // Cutting affects only what is painted. text(), the tooltip and the visible-text helper
        // still give the whole sentence, so page tests can compare full texts whatever the width.
        QCOMPARE(label->text(), text);
        QCOMPARE(label->toolTip(), text);
        QCOMPARE(visibleTexts(box), QStringList{text});
        if (lines > 1)
            QCOMPARE(label->heightForWidth(label->width()), lines * label->fontMetrics().lineSpacing());

        // Room enough: the whole text and no tooltip.
        label->setText(u"Short"_s);
        QCOMPARE(label->shownText(), u"Short"_s);
        QCOMPARE(label->toolTip(), QString());
    }

    // --- PageTitle, ErrorPanel, Pill ---

    void pageTitleWithoutSubtitleTakesNoSpaceForIt() {
        auto* title = new PageTitle(u"Alerts"_s, QString());
        auto* withSubtitle = new PageTitle(u"Alerts"_s, u"Messages from your schools and ORLAVI."_s);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->addWidget(title);
        layout->addWidget(withSubtitle);
        // The stretch takes the spare height of the window, so the two titles are not pulled
        // taller and the gap measured below is their own.
        layout->addStretch();
        showInWindow(column);

        QCOMPARE(visibleTexts(title), QStringList{u"Alerts"_s});
        // Without a subtitle the height is the title line plus 20 px, with neither the 4 px gap
        // nor an empty line added.
        QCOMPARE(title->sizeHint().height(), title->titleLabel()->sizeHint().height() + 20);
        QCOMPARE(visibleTexts(withSubtitle),
                 (QStringList{u"Alerts"_s, u"Messages from your schools and ORLAVI."_s}));
        // The distance from the title's bottom edge to the subtitle's top, both in the PageTitle's
        // coordinates. Using height() rather than the last pixel makes it the number of pixels
        // between them: a title ending at 40 and a subtitle starting at 44 give 4.
        const int gap = withSubtitle->subtitleLabel()->mapTo(withSubtitle, QPoint()).y() -
                        withSubtitle->titleLabel()
                            ->mapTo(withSubtitle, QPoint(0, withSubtitle->titleLabel()->height()))
                            .y();
        QCOMPARE(gap, 4);
        QVERIFY(withSubtitle->sizeHint().height() > title->sizeHint().height() + 4);
        QVERIFY(!title->subtitleLabel()->isVisible());
    }

    void pageTitleTrailingAtTheRightTop() {
        auto* button = new QPushButton(u"Mark all as read"_s);
        auto* title = new PageTitle(u"Alerts"_s, u"Sub"_s, button);
        showInWindow(title);
        // The button comes between title and subtitle because the helper reads line by line, and
        // the button is on the title's line.
        QCOMPARE(visibleTexts(title), (QStringList{u"Alerts"_s, u"Mark all as read"_s, u"Sub"_s}));
        QCOMPARE(button->geometry().top(), title->titleLabel()->geometry().top());
        QCOMPARE(button->geometry().right(), title->width() - 1);
    }

    void errorPanelButtonOnlyWithRetry_data() {
        QTest::addColumn<bool>("withRetry");
        QTest::newRow("with retry") << true;
        QTest::newRow("without retry") << false;
    }
    void errorPanelButtonOnlyWithRetry() {
        QFETCH(bool, withRetry);
        int retries = 0;
        // As a child of the window the gate is deleted by cleanup(), also when a check fails and
        // the test returns early.
        auto* gate = new Gate(window_);
        // Left as it is, this holds no function, and the panel must then have no button at all
        // rather than a disabled one.
        ErrorPanel::Retry retry;
        if (withRetry)
            retry = [&retries, gate] {
                ++retries;
                return waitFor(gate);
            };
        auto* panel = new ErrorPanel(u"Could not reach ORLAVI."_s, retry);
        showInWindow(panel);
        const QStringList shown = withRetry ? QStringList{u"Could not reach ORLAVI."_s, u"Try again"_s}
                                            : QStringList{u"Could not reach ORLAVI."_s};
        QCOMPARE(visibleTexts(panel), shown);
        QCOMPARE(panel->findChildren<QPushButton*>().size(), withRetry ? 1 : 0);
        if (!withRetry)
            return;
        // A retry in progress cannot be started twice.
        panel->retryButton()->click();
        // The first click starts a task that waits on the gate and disables the button. click()
        // does nothing on a disabled button, so the count stays at 1.
        panel->retryButton()->click();
        QCOMPARE(retries, 1);
        QVERIFY(!panel->retryButton()->isEnabled());
        // Completes the waiting task. The button is then polled, since it need not be enabled
        // again before open() returns.
        gate->open();
        QTRY_VERIFY(panel->retryButton()->isEnabled());
    }

    // --- form errors ---

    void formErrorsShowEachMessageOnce_data() {
        QTest::addColumn<int>("look");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("shown");
        const int lines = int(FormErrors::Look::lines), banner = int(FormErrors::Look::banner);
        QTest::newRow("lines: none") << lines << QStringList() << QStringList();
        // Four messages go in and two come out: the empty one is skipped, the repeat is dropped,
        // and the order of first appearance is kept.
        QTest::newRow("lines: repeated and empty messages")
            << lines << QStringList{u"Add a file."_s, u""_s, u"Too large."_s, u"Add a file."_s}
            << QStringList{u"Add a file."_s, u"Too large."_s};
        QTest::newRow("banner: one message")
            << banner << QStringList{u"Wrong password."_s} << QStringList{u"Wrong password."_s};
        // A single empty message counts as no message, so the banner must stay hidden instead of
        // showing an empty box.
        QTest::newRow("banner: none") << banner << QStringList{u""_s} << QStringList();
    }
    void formErrorsShowEachMessageOnce() {
        QFETCH(int, look);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, shown);
        auto* block = new FormErrors(FormErrors::Look(look));
        // Gives the line labels an object name, by which they are found and counted below.
        block->setLineName(u"form-line"_s);
        showInWindow(block);
        // Twice: the same messages again leave the same lines.
        block->setMessages(messages);
        block->setMessages(messages);
        QCOMPARE(block->isVisible(), !shown.isEmpty());
        QCOMPARE(block->text(), shown.join(u'\n'));
        if (FormErrors::Look(look) == FormErrors::Look::lines) {
            // The event loop has not run since the second setMessages(), so old line labels merely
            // waiting for deletion under the block would be counted here too.
            QCOMPARE(block->findChildren<QLabel*>(u"form-line"_s).size(), shown.size());
            QCOMPARE(visibleTexts(block), shown);
        }
        // An empty list hides the block again after it has shown something, in either look.
        block->setMessages({});
        QVERIFY(!block->isVisible());
    }

    void formBannerIsRedForErrorsAndBlueForNotices() {
        auto* banner = new FormErrors(FormErrors::Look::banner);
        showInWindow(banner);
        banner->setMessage(u"You have been signed out."_s, Tone::info);
        QCOMPARE(banner->tone(), Tone::info);
        banner->setMessage(u"These details do not match our records."_s, Tone::bad);
        QCOMPARE(banner->tone(), Tone::bad);
        const QImage shot = banner->grab().toImage();
        // Two pixels below the top edge, half-way across: a place for the banner's background,
        // above its text.
        QCOMPARE(shot.pixelColor(shot.width() / 2, 2), Tone::bad.bg);
        banner->setMessage(u"Check your email."_s, Tone::good); // not an error: a notice
        QCOMPARE(banner->tone(), Tone::info);
    }

    void fieldErrorsAreReadFromTheServiceFields() {
        // The fields form an ordered list in which a name may occur twice. Here "note" has two
        // messages, and "reason" repeats the text of the first.
        const ApiException::Fields errors{{u"note"_s, u"Say why."_s},
                                          {u"_"_s, u"Not sent."_s},
                                          {u"note"_s, u"Too long."_s},
                                          {u"reason"_s, u"Say why."_s}};
        // The first message for a name wins, so "Too long." is not returned, and a name without an
        // error gives an empty string.
        QCOMPARE(fieldError(errors, u"note"_s), u"Say why."_s);
        QCOMPARE(fieldError(errors, u"email"_s), QString());
        // Repeats are judged by the text and not by the field: of four entries, the "Say why."
        // under "reason" is dropped and three are left in order.
        QCOMPARE(distinctMessages(errors), (QStringList{u"Say why."_s, u"Not sent."_s, u"Too long."_s}));

        auto* editor = new QLineEdit;
        auto* line = fieldErrorLine();
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->addWidget(editor);
        column->addWidget(line);
        showInWindow(holder);
        QVERIFY(!line->isVisible());
        // One call shows the line and marks the editor through its "error" property. The call with
        // an empty message further down must undo both, or the field would stay marked after being
        // corrected.
        showFieldError(line, fieldError(errors, u"note"_s), editor);
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), u"Say why."_s);
        QVERIFY(editor->property("error").toBool());
        showFieldError(line, QString(), editor);
        QVERIFY(!line->isVisible());
        QVERIFY(!editor->property("error").toBool());
    }

    void pillPaintsItsTone_data() {
        QTest::addColumn<Tone>("tone");
        QTest::addColumn<QColor>("background");
        // The colours are written out instead of being taken from the tone's bg, so a change to
        // the palette makes this test fail.
        QTest::newRow("good") << Tone::good << QColor(0xE6F4EE);
        QTest::newRow("warn") << Tone::warn << QColor(0xFEF0E7);
        QTest::newRow("bad") << Tone::bad << QColor(0xFDEBEC);
        QTest::newRow("info") << Tone::info << QColor(0xE8EDFB);
        QTest::newRow("neutral") << Tone::neutral << QColor(0xF4F5FA);
    }
    void pillPaintsItsTone() {
        QFETCH(Tone, tone);
        QFETCH(QColor, background);
        // The pill needs no window: grab() paints a widget that is not shown. It has no layout to
        // size it either, so it is resized to its own hint first.
        Pill pill(u"Pending"_s, tone);
        pill.resize(pill.sizeHint());
        const QImage image = pill.grab().toImage();
        // Beside the text, inside the rounded ends.
        QCOMPARE(image.pixelColor(8, image.height() / 2), background);
        QVERIFY(image.pixelColor(0, 0) != background); // fully rounded: the corner is outside
        const ExactText text(Pill::font());
        // The hint is the text's size plus 20 px across and 6 px down. With the text centred that
        // leaves 10 px at each side, which is why x = 8 above is still clear of the letters.
        QCOMPARE(pill.sizeHint(), QSize(text.width(u"Pending"_s) + 20, text.lineHeight() + 6));
    }

    // --- PageBody and the pull-down refresh ---

    void pageBodyKeepsAddedContentAtTheTop() {
        auto* first = new QLabel(u"First"_s);
        auto* second = new QLabel(u"Second"_s);
        auto* third = new QLabel(u"Third"_s);
        auto* body = new PageBody(720);
        body->add(first);
        body->addSpacing(30);
        body->add(second);
        body->add(third, Qt::AlignRight);
        showInWindow(body, {1000, 700});
        const int spacing = body->column()->spacing();
        // The added spacing is an item of its own, so the column's normal spacing comes both
        // before and after it. With a spacing of 16 the second label would start 16 + 30 + 16 = 62
        // px below the first.
        QCOMPARE(second->y(), first->geometry().bottom() + 1 + spacing + 30 + spacing);
        QCOMPARE(third->y(), second->geometry().bottom() + 1 + spacing);
        QCOMPARE(third->geometry().right(), body->column()->contentsRect().right()); // aligned right
        QVERIFY(third->geometry().bottom() < 300); // the space left over stays below
    }

    void pageBodyColumnIsCappedAndCentred_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<bool>("capped");
        QTest::newRow("wide window: capped") << 1280 << true;
        QTest::newRow("narrow window: margins of 28") << 700 << false;
    }
    void pageBodyColumnIsCappedAndCentred() {
        QFETCH(int, windowWidth);
        QFETCH(bool, capped);
        auto* child = new QLabel(u"Content"_s);
        auto* body = new PageBody({child}, 720);
        showInWindow(body, {windowWidth, 600});
        // The viewport is the window less the scroll bar's room, kept beside it.
        QWidget* viewport = body->scrollArea()->viewport();
        // The 56 is the margin of 28 on both sides. The column fills what is left until that would
        // exceed 720.
        const int columnWidth = capped ? 720 : viewport->width() - 56;
        // Makes sure the window width really leads to the case the data row names, even if the
        // scroll bar's room changes.
        QVERIFY((viewport->width() - 56 > 720) == capped);
        const QRect inViewport(child->mapTo(viewport, QPoint(0, 0)), child->size());
        QCOMPARE(inViewport.width(), columnWidth);
        // One formula covers both cases. A viewport of 1270 with a column of 720 leaves 275 at the
        // left, and in the narrow case the 56 left over halves to 28.
        QCOMPARE(inViewport.left(), (viewport->width() - columnWidth) / 2);
        QCOMPARE(inViewport.top(), 24);
    }

    void pageBodyScrollsWithRoomBelow() {
        auto* last = new QLabel(u"Last"_s);
        auto* body = new PageBody(720);
        for (int i = 0; i < 40; ++i)
            body->add(new QLabel(u"Line %1"_s.arg(i)));
        body->add(last);
        showInWindow(body, {900, 400});
        QScrollBar* bar = body->scrollArea()->verticalScrollBar();
        // The 41 labels must be taller than the window, or there would be nothing to scroll and
        // the gap below would say nothing about the bottom margin.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // The label's bottom edge is mapped to the viewport after scrolling to the end, so what
        // lies between it and the viewport's bottom is the room kept below the content.
        const int bottomGap = body->scrollArea()->viewport()->height() -
                              last->mapTo(body->scrollArea()->viewport(), QPoint(0, last->height())).y();
        QCOMPARE(bottomGap, 40);
    }

    void pullDownRefresh_data() {
        // The gesture's first word chooses mouse wheel or trackpad. The rest is either a number,
        // of clicks or of pixels, or the name of a special case handled in the test.
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("two wheel clicks at the top") << u"wheel 2"_s << true;
        QTest::newRow("one wheel click at the top") << u"wheel 1"_s << false;
        QTest::newRow("wheel burst that reached the top from below") << u"wheel from below"_s << false;
        QTest::newRow("slow wheel clicks going on against the top")
            << u"wheel slowly past the top"_s << false;
        QTest::newRow("wheel clicks after a rest at the top") << u"wheel after a rest"_s << true;
        QTest::newRow("trackpad pulled past the threshold") << u"trackpad 160"_s << true;
        QTest::newRow("trackpad pulled a little") << u"trackpad 60"_s << false;
        QTest::newRow("trackpad pulled and pushed back") << u"trackpad back"_s << false;
    }
    void pullDownRefresh() {
        QFETCH(QString, gesture);
        QFETCH(bool, refreshes);
        int refreshCount = 0;
        auto* gate = new Gate(window_);
        // Sixty rows are taller than the 500 px window, so the page can be scrolled down first and
        // the wheel can arrive at the top from below.
        auto* body = new PageBody(labels(60), 720, [&refreshCount, gate] {
            ++refreshCount;
            return waitFor(gate);
        });
        showInWindow(body, {900, 500});
        RefreshArea* area = body->scrollArea();
        QWidget* viewport = area->viewport();
        QScrollBar* bar = area->verticalScrollBar();

        if (gesture.startsWith(u"wheel"_s)) {
            if (gesture == u"wheel from below"_s) {
                bar->setValue(100);
                // More clicks than the way up needs. Those left over push against the top but
                // belong to a burst that began below it, so they must not count as a pull.
                for (int i = 0; i < 6; ++i)
                    wheel(viewport, {0, 120});
                QCOMPARE(bar->value(), 0);
            } else if (gesture == u"wheel slowly past the top"_s) {
                // Click by click, each a burst of its own, up to the top and on.
                bar->setValue(150);
                // The 260 ms pauses separate the clicks, yet they are too short to count as a rest
                // at the top. Someone still scrolling up slowly must not set off a refresh.
                for (int i = 0; i < 9; ++i) {
                    wheel(viewport, {0, 120});
                    QTest::qWait(260);
                }
                QCOMPARE(bar->value(), 0);
            } else if (gesture == u"wheel after a rest"_s) {
                bar->setValue(100);
                for (int i = 0; i < 4; ++i)
                    wheel(viewport, {0, 120});
                QCOMPARE(bar->value(), 0);
                QTest::qWait(700); // at rest at the top, then a deliberate pull
                // The same two clicks that refresh a page which was at the top from the start.
                // After 700 ms at rest the earlier scrolling no longer counts against them.
                wheel(viewport, {0, 120});
                wheel(viewport, {0, 120});
            } else {
                // section(u' ', 1) is what follows the first space, so "wheel 2" gives 2 clicks.
                // The named cases have to be tested before this, as their words would convert to
                // 0.
                for (int i = 0; i < gesture.section(u' ', 1).toInt(); ++i)
                    wheel(viewport, {0, 120});
            }
            // A mouse wheel sends no end phase, so the end of the gesture shows only by the clicks
            // ceasing. The count is read once below, without polling, so this wait has to be long
            // enough.
            QTest::qWait(400); // the wheel has stopped
        } else {
            wheel(viewport, {}, {}, Qt::ScrollBegin);
            if (gesture == u"trackpad back"_s) {
                // Pulling 160 is past the threshold, but pushing back 120 leaves 40, less than the
                // 60 that does not refresh either. What counts is the pull at release, not the
                // furthest point reached.
                wheel(viewport, {0, 160}, {0, 160}, Qt::ScrollUpdate);
                wheel(viewport, {0, -120}, {0, -120}, Qt::ScrollUpdate);
            } else {
                const int pixels = gesture.section(u' ', 1).toInt();
                wheel(viewport, {0, pixels}, {0, pixels}, Qt::ScrollUpdate);
            }
            // Letting go decides the matter on the spot: no wait follows here, and the checks
            // below read the count directly.
            wheel(viewport, {}, {}, Qt::ScrollEnd);
        }

        QCOMPARE(refreshCount, refreshes ? 1 : 0);
        QCOMPARE(area->isRefreshing(), refreshes);
        if (refreshes) {
            // Spins until the refresh completes; F5 meanwhile starts nothing more.
            auto* indicator = area->findChild<QWidget*>(u"refresh-indicator"_s);
            QVERIFY(indicator->isVisible());
            // Asking again during a refresh must be ignored, so the count stays at 1 while the
            // first task still waits on the gate.
            area->refresh();
            QCOMPARE(refreshCount, 1);
            gate->open();
            // The end of the refresh and the hiding of the indicator are polled separately, as the
            // indicator may go a little later.
            QTRY_VERIFY(!area->isRefreshing());
            QTRY_VERIFY(!indicator->isVisible());
        } else {
            // A pull that did not refresh must go back to zero and not leave the page hanging
            // down. It is polled because that may take time.
            QTRY_COMPARE(area->pullDistance(), 0.0);
        }
    }

    // Without a refresh function the same clicks at the top must not even begin a pull, as the
    // page would seem to offer something it cannot do.
    void noGestureWithoutOnRefresh() {
        auto* body = new PageBody(labels(3), 720);
        showInWindow(body);
        for (int i = 0; i < 4; ++i)
            wheel(body->scrollArea()->viewport(), {0, 120});
        QCOMPARE(body->scrollArea()->pullDistance(), 0.0);
        QVERIFY(!body->scrollArea()->canRefresh());
    }

    void f5RefreshesThePageInFront_data() {
        QTest::addColumn<bool>("inFront");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden under another page") << false;
    }
    void f5RefreshesThePageInFront() {
        QFETCH(bool, inFront);
        int refreshCount = 0;
        auto* body = new PageBody(labels(2), 720, [&refreshCount] {
            // Counted in the outer, ordinary lambda. The inner one is a coroutine made from a
            // temporary, so it captures nothing: captures would be gone if it were resumed later.
            // It finishes at once, and no gate is needed.
            ++refreshCount;
            return []() -> QCoro::Task<> { co_return; }();
        });
        auto* other = new QLineEdit;
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->addWidget(body);
        layout->addWidget(other);
        showInWindow(column);
        // Hidden after the window is shown, as a page is when another one covers it. The body
        // still exists in the window, and F5 must pass it by.
        body->setVisible(inFront);
        window_->activateWindow();
        // Shortcuts act in the active window, so without this wait the key could be lost and the
        // test would fail for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(window_));
        other->setFocus(); // the key works wherever the focus is in the window
        QTest::keyClick(other, Qt::Key_F5);
        QCOMPARE(refreshCount, inFront ? 1 : 0);
    }

    // --- visible text ---

    void visibleTextReadsTopToBottomLeftToRight() {
        auto* root = new QWidget;
        auto* grid = new QGridLayout(root);
        grid->addWidget(new QLabel(u"top left"_s), 0, 0);
        grid->addWidget(new QPushButton(u"top right"_s), 0, 1);
        auto* placeholder = new QLineEdit;
        // An empty field reads as its placeholder, since that is what the user sees in it.
        placeholder->setPlaceholderText(u"Email"_s);
        grid->addWidget(placeholder, 1, 0);
        // Six letters must read as six bullets, so the helper gives what the screen shows and not
        // the password.
        auto* password = new QLineEdit(u"secret"_s);
        password->setEchoMode(QLineEdit::Password);
        grid->addWidget(password, 1, 1);
        auto* hidden = new QLabel(u"hidden"_s);
        grid->addWidget(hidden, 2, 0);
        // Hidden in its own right before the window is shown, so showing the window does not bring
        // it back.
        hidden->hide();
        grid->addWidget(Brand::iconLabel(u"school"_s, Brand::muted, 24), 2, 1);
        auto* rich = new QLabel(u"<b>bold</b> words"_s);
        rich->setTextFormat(Qt::RichText); // labels show their text as it is unless told
        grid->addWidget(rich, 3, 0);
        showInWindow(root);
        // Seven widgets give five texts: the hidden label and the icon, whose text is only a glyph
        // name, are left out, and the rich label reads without its tags.
        QCOMPARE(visibleTexts(root),
                 (QStringList{u"top left"_s, u"top right"_s, u"Email"_s, u"••••••"_s, u"bold words"_s}));
    }
};

// The generated file is included after this because Gate and TestBlocks declare Q_OBJECT in a
// source file. Without it their signals and meta-objects would be undefined at link time.
ORLAVI_TEST_MAIN(TestBlocks)
#include "test_blocks.moc"
