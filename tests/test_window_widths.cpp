// Pages in the real signed-in frame at every window width from the smallest
// (980) to a wide screen's (1920), the common laptop widths 1366 and 1440
// among them: what the user must read is shown whole, or, where its room is
// fixed, cut with the whole text a tooltip away.

#include "console/account_detail_page.h"
#include "console/admin_common.h"
#include "dash/kpi.h"
#include "learning/assignments.h"
#include "learning/file_chips.h"
#include "learning/live.h"
#include "session/session.h"
#include "shell/shell.h"
#include "shell/shell_chrome.h"
#include "support/harness.h"
#include "support/page_fixture.h"
#include "ui/elided_label.h"
#include "ui/loader.h"
#include "ui/page_stack.h"
#include "ui/row_list.h"
#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Every width from 980 to 1920 in steps of `step`, with 1366 and 1440.
QList<int> _widths(int step) {
    QList<int> widths;
    for (int width = 980; width <= 1920; width += step)
        widths << width;
    for (int common : {1366, 1440})
        if (!widths.contains(common))
            widths << common;
    return widths;
}

// Hides the tooltip at once (QToolTip::hideText lets it fade out later).
void _hideToolTip() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel"))
            top->hide();
}

// The first of `widget` and the widgets it lies in, up to the page that
// scrolls, that is not wholly inside its parent: what it holds is cut off
// there however far the page scrolls. Null when none is.
const QWidget* _outsideItsParent(const QWidget* widget) {
    for (const QWidget* w = widget; w->parentWidget(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        if (qobject_cast<const QAbstractScrollArea*>(parent->parentWidget())) {
            // The page's content in its scrolling view: it scrolls down, not across.
            const QRect inView(widget->mapTo(parent, QPoint()), widget->size());
            return inView.left() >= 0 && inView.right() < parent->width() ? nullptr : w;
        }
        if (!QRect(QPoint(), parent->size()).contains(w->geometry()))
            return w;
    }
    return nullptr;
}

// `widget`'s place in `window`'s coordinates.
QRect _inWindow(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

const char* schoolStaff = R"({"id": 5, "name": "Funmi Adeyemi", "roles": ["inst_owner"],
    "institutions": [{"type": "school", "status": "approved", "slug": "greenfield",
                      "name": "Greenfield Academy", "permissions": ["inst.dashboard"]}]})";

const char* learner = R"({"id": 7, "name": "Ada Okafor", "roles": ["learner"],
    "institutions": [{"type": "school", "status": "approved", "slug": "north",
                      "name": "North High", "permissions": ["inst.learning"]}]})";

const char* platformStaff = R"({"id": 10, "name": "Tunde Bakare", "roles": ["super_admin"],
    "platform_permissions": ["admin.dashboard", "admin.institutions.review", "admin.professionals.review",
                             "admin.users.view", "admin.audit.view"]})";

} // namespace

class TestWindowWidths : public QObject, PageFixture {
    Q_OBJECT

    Shell* shell_ = nullptr;

    // The signed-in frame of `user` filling the window.
    void _frame(const char* user) {
        signIn(Json::parse(user));
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        shell_ = new Shell(session_, window_);
        layout->addWidget(shell_);
    }

    // The window `width` wide, laid out as it is shown.
    void _resize(int width) {
        window_->resize(width, 820);
        // Until the layouts have settled: a layout that finds its content
        // grew asks its parent again, one event later.
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }

private slots:
    void init() { setUp({.window = {1280, 820}, .stack = false}); }
    void cleanup() {
        shell_ = nullptr;
        tearDown();
    }

    // The three fee figures side by side while they fit, else wrapped: at no
    // width is an amount cut or laid over its neighbour.
    void feeFiguresAreNeverCut() {
        server_->on("GET", "/api/v1/schools/greenfield/dashboard", 200, dataAnswer(R"({
            "school": {"name": "Greenfield Academy", "status": "approved", "session": "2026/27", "term": "Second term"},
            "kpis": [{"key": "students", "value": 237, "label": "Students"}],
            "fees": {"term": "Second term 2026/27", "percent_collected": 66,
                     "billed": {"text": "₦48,720,000.00"}, "paid": {"text": "₦25,740,000.00"},
                     "outstanding": {"text": "₦22,980,000.00"}, "paid_in_full": 130, "invoices": 236, "overdue": 42},
            "classes": [{"name": "JSS 2 Gold", "students": 80}]})"));
        _frame(schoolStaff);
        QVERIFY(waitLoaded(shell_));
        for (int width : _widths(2)) {
            _resize(width);
            auto* fees = shell_->findChild<QWidget*>(u"school-fees"_s);
            QVERIFY(fees && fees->isVisible());
            const QRect panel = _inWindow(fees, window_);
            const QList<QLabel*> values = fees->findChildren<QLabel*>(u"fee-value"_s);
            QCOMPARE(values.size(), 3);
            QList<QRect> placed;
            for (QLabel* value : values) {
                const QString where = u"%1 at %2 wide"_s.arg(value->text()).arg(width);
                QVERIFY2(value->width() >= value->sizeHint().width(), qPrintable(where + u": cut"_s));
                const QRect rect = _inWindow(value, window_);
                QVERIFY2(panel.contains(rect), qPrintable(where + u": outside its panel"_s));
                for (const QRect& other : std::as_const(placed))
                    QVERIFY2(!rect.intersects(other), qPrintable(where + u": over another figure"_s));
                placed << rect;
            }
        }
    }

    // A calendar entry's description wraps under its title on up to three
    // lines, the last cut with an ellipsis, in a row that grows to hold them
    // and is at least three lines high.
    void calendarDescriptionsWrap() {
        // Two lines at any of these widths, longer than one at the widest.
        const QString longer =
            u"Bring your PE kit, a packed lunch and a water bottle; the coach leaves the "
            u"school gate at half past seven and comes back by four, in good time for the buses home."_s;
        const QString longest = longer + u" "_s + longer + u" "_s + longer;
        server_->on("GET", "/api/v1/schools/north/calendar", 200,
                    dataAnswer(Json::array({
                        {{"date", "2025-03-10"}, {"cat", "trip"}, {"title", "Zoo trip"}, {"label", "Trip"}},
                        {{"date", "2025-03-10"},
                         {"cat", "trip"},
                         {"title", "Sports day"},
                         {"label", "Event"},
                         {"desc", longer.toStdString()}},
                        {{"date", "2025-03-10"},
                         {"cat", "trip"},
                         {"title", "Camp"},
                         {"label", "Trip"},
                         {"desc", longest.toStdString()}},
                    })));
        _frame(learner);
        shell_->state()->select(u"calendar"_s);
        QVERIFY(waitLoaded(shell_->state()->pageArea()->root()));
        for (int width : _widths(20)) {
            _resize(width);
            auto* list = shell_->findChild<RowList*>();
            QVERIFY(list && list->isVisible());
            const auto* delegate = dynamic_cast<const PaintsItemText*>(list->itemDelegate());
            const QStringList plain = delegate->paintedTexts(list->model()->index(0, 0));
            const QStringList wrapped = delegate->paintedTexts(list->model()->index(1, 0));
            const QStringList cut = delegate->paintedTexts(list->model()->index(2, 0));
            const QString where = u" at %1 wide"_s.arg(width);
            QCOMPARE(plain, (QStringList{u"Zoo trip"_s, u"Trip"_s}));
            // The title, the label, then the description whole on the two lines left.
            QVERIFY2(wrapped.size() == 4, qPrintable(wrapped.join(u" | "_s) + where));
            QCOMPARE(wrapped.mid(2).join(u' '), longer);
            // The title and three lines, the last one cut.
            QCOMPARE(cut.size(), 4);
            QVERIFY2(cut.last().endsWith(u"…"_s), qPrintable(cut.join(u" | "_s) + where));
            QVERIFY(longest.startsWith(cut.mid(2).join(u' ').chopped(1).trimmed()));
            // Each row is as tall as what it shows; one with a description at least three lines.
            const int rowsHigh[] = {list->visualRect(list->model()->index(0, 0)).height(),
                                    list->visualRect(list->model()->index(1, 0)).height(),
                                    list->visualRect(list->model()->index(2, 0)).height()};
            QCOMPARE(rowsHigh[0], RowMetrics::heightFor(1));
            QCOMPARE(rowsHigh[1],
                     std::max(RowMetrics::threeLines, RowMetrics::heightFor(int(wrapped.size()) - 1)));
            QCOMPARE(rowsHigh[2], RowMetrics::heightFor(3));
            // The list shows every row whole.
            QCOMPARE(list->height(), rowsHigh[0] + rowsHigh[1] + rowsHigh[2] + 2 * list->frameWidth());
        }
    }

    // The sidebar keeps its width: a label it cuts short is whole in the
    // tile's tooltip; a label shown whole has none.
    void sidebarLabelsCutShowWholeOnHover() {
        _frame(platformStaff);
        bool someCut = false;
        for (int width : _widths(40)) {
            _resize(width);
            const auto tiles = shell_->findChildren<ShellChrome::NavTile*>();
            QVERIFY(!tiles.isEmpty());
            for (const ShellChrome::NavTile* tile : tiles) {
                const QString label = tile->item().label;
                const bool cut = tile->shownLabel() != label;
                someCut |= cut;
                QCOMPARE(tile->toolTip(), cut ? label : QString());
            }
        }
        QVERIFY(someCut); // "Schools and organisations" does not fit
    }

    // The account page's keyboard shortcuts wrap onto as many lines as they
    // take: every key is shown, at every width.
    void accountShortcutsAreShownWhole() {
        server_->on("GET", "/api/v1/sessions", 200, dataAnswer("[]"));
        _frame(learner);
        shell_->state()->select(u"account"_s);
        QVERIFY(waitLoaded(shell_->state()->pageArea()->root()));
        for (int width : _widths(20)) {
            _resize(width);
            auto* row = shell_->findChild<QWidget*>(u"shortcuts"_s);
            QVERIFY(row && row->isVisible());
            auto* keys = row->findChild<QLabel*>(u"row-subtitle"_s);
            QVERIFY(keys && keys->isVisible());
            QVERIFY(keys->text().endsWith(u"Tab goes in screen order"_s));
            QVERIFY2(keys->height() >= keys->heightForWidth(keys->width()),
                     qPrintable(u"%1 high for %2 at %3 wide"_s.arg(keys->height())
                                    .arg(keys->heightForWidth(keys->width()))
                                    .arg(width)));
            QVERIFY(keys->heightForWidth(keys->width()) > keys->fontMetrics().height()); // on several lines
            QVERIFY(QRect(QPoint(), row->size()).contains(QRect(keys->mapTo(row, QPoint()), keys->size())));
        }
    }

    // A row of the accounts list whose texts are cut short (a long address
    // and the kind after it, in a narrow window) shows them whole on hover;
    // a row shown whole shows no tooltip.
    void accountRowsCutShowWholeOnHover() {
        server_->on("GET", "/api/v1/admin/users", 200, R"({"data": [
            {"id": 1, "name": "Ada Okafor", "email": "ada@orlavi.test", "account_type": "learner",
             "last_login_at": "2025-03-04T11:59:00", "status": "active"},
            {"id": 2, "name": "Adaeze Abubakar", "email": "adaeze.abubakar.389@people.orlavi.test",
             "account_type": "guardian", "last_login_at": "2024-09-04T11:00:00", "status": "active"}],
            "meta": {"page": 1, "pages": 1, "total": 2}})");
        _frame(platformStaff);
        shell_->state()->select(u"admin.users"_s);
        auto* list = shell_->findChild<RowList*>(u"rows-list"_s);
        QVERIFY(list);
        QTRY_COMPARE(list->model()->rowCount(), 2);
        for (int width : _widths(20)) {
            _resize(width);
            QVERIFY(list->isVisible());
            for (int r = 0; r < 2; ++r) {
                const QModelIndex index = list->model()->index(r, 0);
                const Row row = rowAt(index);
                const QRect item = list->visualRect(index);
                const QRect text =
                    item.adjusted(AvatarRowDelegate::avatarSize + RowMetrics::iconGap, 0, 0, 0);
                const bool cut = shownRowTexts(text, row) != rowTexts(row);
                if (width == 980 && r == 1)
                    QVERIFY2(cut, "the long address and kind fit after all"); // the case met
                _hideToolTip();
                QHelpEvent help(QEvent::ToolTip, item.center(), list->viewport()->mapToGlobal(item.center()));
                QCoreApplication::sendEvent(list->viewport(), &help);
                const QString where = u"row %1 at %2 wide"_s.arg(r).arg(width);
                QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(),
                         cut ? rowTexts(row).join(u'\n') : QString());
            }
        }
        _hideToolTip();
    }

    // The console's search fields keep their widths: a hint they cut short is
    // whole in the field's tooltip; one that fits has none.
    void searchHintsCutShowWholeOnHover_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("cut");
        QTest::newRow("schools and organisations, 280 wide")
            << u"admin.institutions"_s << u"Search name, state or representative"_s << true;
        QTest::newRow("educators, 280 wide")
            << u"admin.professionals"_s << u"Search name, email or subject"_s << false;
        QTest::newRow("accounts, 320 wide") << u"admin.users"_s << u"Search by name or email"_s << false;
    }
    void searchHintsCutShowWholeOnHover() {
        QFETCH(QString, page);
        QFETCH(QString, hint);
        QFETCH(bool, cut);
        _frame(platformStaff);
        shell_->state()->select(page);
        _resize(1280);
        auto* search = shell_->findChild<QLineEdit*>(u"search"_s);
        QVERIFY(search && search->isVisible());
        QCOMPARE(search->placeholderText(), hint);
        QCOMPARE(search->toolTip(), cut ? hint : QString());
    }

    // File chips of every length in the assignment page, handed in and newly
    // picked: each is on show where Tab reaches it, a name too long for the
    // line is cut with the whole name a hover away, and every chip keeps its
    // outline.
    void fileChipsAreShownWholeOrWithTheirNames() {
        const std::string longName =
            "Term 2 science project - final report with all the appendices, photographs and the "
            "teacher's comments from the first draft.pdf";
        Json assignment =
            Json::parse(R"({"id": 5, "title": "Science project", "due_at": "2025-03-05T15:05:00",
            "max_score": 20, "allow_late": false, "instructions": "Hand in the report.", "open": true,
            "status": "open", "submission_type": "file", "submission": null})");
        Json files = Json::array();
        int id = 1;
        for (const std::string& name :
             {std::string("a.png"), longName, std::string("photos-of-the-experiment.zip"),
              std::string("b.txt"), std::string("notes on the method used.docx")})
            files.push_back(
                {{"id", id}, {"name", name}, {"size", 2048 * id}, {"url", "/x/" + std::to_string(id++)}});
        assignment["files"] = files;
        assignment["submission"] = Json::parse(R"({"submitted_at": "2025-03-03T09:30:00", "late": false,
            "revision": 1, "marked": false, "score": null, "feedback": "", "body": "", "can_change": true})");
        assignment["submission"]["files"] = files;
        server_->on("GET", "/api/v1/schools/north/assignments/5", 200, dataAnswer(assignment));
        _frame(learner);
        auto* page = new AssignmentPage(session_, u"north"_s, 5);
        shell_->state()->pageArea()->push(page, u"Assignment"_s);
        QVERIFY(waitLoaded(page));
        QList<UploadFile> picked;
        for (const QString& name :
             {u"short.pdf"_s, QString::fromStdString(longName), u"essay draft 3.docx"_s, u"key.txt"_s})
            picked << UploadFile{name, QByteArray(24, 'x')};
        platform_->chooser().answers.append(picked);
        auto* add = page->findChild<QPushButton*>(u"add-files"_s);
        QVERIFY(add);
        add->click();
        QTRY_COMPARE(page->findChildren<FileChip*>(u"picked-file"_s).size(), 4);

        for (int width : _widths(20)) {
            _resize(width);
            const QList<FileChip*> chips = page->findChildren<FileChip*>();
            QCOMPARE(chips.size(), 5 + 5 + 5 + 4); // the task's, your work's, the form's and the picked files
            for (FileChip* chip : chips) {
                const QString where = u"%1 at %2 wide"_s.arg(chip->text()).arg(width);
                QVERIFY2(chip->isVisible(), qPrintable(where));
                const QWidget* outside = _outsideItsParent(chip);
                QVERIFY2(!outside, qPrintable(where + u": cut off by "_s +
                                              (outside ? outside->objectName() : QString())));
                auto* text = chip->findChild<ElidedLabel*>(u"file-chip-text"_s);
                QVERIFY2(text, qPrintable(where));
                if (text->shownText() != chip->text()) {
                    QVERIFY2(text->toolTip() == chip->text(),
                             qPrintable(where + u": cut with no way to read it"_s));
                    QVERIFY2(chip->width() == chip->parentWidget()->width(),
                             qPrintable(where + u": cut in a chip narrower than its line, as "_s +
                                        text->shownText()));
                }
                // The outline: the chip's own border colour at the middle of its left edge.
                const QImage picture = chip->grab().toImage();
                const QColor edge = picture.pixelColor(0, picture.height() / 2);
                QVERIFY2(std::abs(edge.red() - Brand::line.red()) +
                                 std::abs(edge.green() - Brand::line.green()) +
                                 std::abs(edge.blue() - Brand::line.blue()) <=
                             12,
                         qPrintable(where + u": no outline, "_s + edge.name()));
            }
        }
    }

    // An account's figures: the date it joined fits its card, drawn smaller
    // where the card is narrow, at every width; a figure still too long would
    // be whole in its tooltip.
    void accountFiguresAreShownWhole() {
        server_->on("GET", "/api/v1/admin/users/15", 200, dataAnswer(Json::parse(R"({"name": "Ada Okafor",
            "email": "ada@orlavi.test", "account_type": "learner", "status": "active", "can_suspend": true,
            "created_at": "2024-11-30T19:08:00", "last_login_at": "2025-03-04T11:59:00", "mfa": false,
            "email_verified": true, "app_devices": 3, "suspended_reason": "", "roles": [], "history": []})")));
        _frame(platformStaff);
        auto* page = new AccountDetailPage(session_, 15);
        shell_->state()->pageArea()->push(page, u"Account"_s);
        QVERIFY(waitLoaded(page));
        for (int width : _widths(20)) {
            _resize(width);
            const QList<KpiCard*> cards = page->findChildren<KpiCard*>();
            QCOMPARE(cards.size(), 4);
            for (KpiCard* card : cards) {
                ElidedLabel* value = card->valueLabel();
                QVERIFY2(value->shownText() == value->text(),
                         qPrintable(
                             u"%1 shows %2 at %3 wide"_s.arg(value->text(), value->shownText()).arg(width)));
            }
        }
    }

    // A live class's row on the school dashboard whose line is cut short
    // shows its texts whole on hover; a row shown whole shows no tooltip.
    void liveRowsCutShowWholeOnHover() {
        server_->on("GET", "/api/v1/schools/greenfield/dashboard", 200, dataAnswer(R"({
            "school": {"name": "Greenfield Academy", "status": "approved"},
            "live": [{"id": 1, "title": "Mathematics: solving for x", "status": "scheduled",
                      "starts_at": "2025-03-04T19:33:00", "duration_minutes": 45, "class": "JSS 2 Gold",
                      "host": "Daniel Eze Okonkwo-Adebayo", "school_slug": "greenfield"},
                     {"id": 2, "title": "Art", "status": "scheduled", "starts_at": "2025-03-04T19:33:00",
                      "duration_minutes": 30, "school_slug": "greenfield"}]})"));
        _frame(schoolStaff);
        QVERIFY(waitLoaded(shell_));
        for (int width : {1366, 1920}) {
            _resize(width);
            const QList<LiveTile*> tiles = shell_->findChildren<LiveTile*>();
            QCOMPARE(tiles.size(), 2);
            for (int i = 0; i < 2; ++i) {
                _hideToolTip();
                QHelpEvent help(QEvent::ToolTip, QPoint(40, 20), tiles[i]->mapToGlobal(QPoint(40, 20)));
                QCoreApplication::sendEvent(tiles[i], &help);
                const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
                // The first row's line does not fit beside the panel's other column at 1366.
                const bool cut = width == 1366 && i == 0;
                QCOMPARE(shown, cut ? rowTexts(tiles[i]->row()).join(u'\n') : QString());
            }
        }
        _hideToolTip();
    }
};

ORLAVI_TEST_MAIN(TestWindowWidths)
#include "test_window_widths.moc"
