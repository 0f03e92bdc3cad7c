// A small form for the check of the accessibility bus, sound or broken on
// purpose, to show that the check finds what a screen reader would miss:
//
//   orlavi-bus-fixture [--break unnamed-button | unlabelled-field | unreached-error |
//                       unchecked-state | glyph-label | crammed-rows]
//
// It stops once (see tools/bus_stop.h) and ends.

#include "bus_stop.h"

#include "ui/accessible_role.h"
#include "ui/form_errors.h"
#include "ui/row_list.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QCoro::Task<> _run(QWidget* window) {
    co_await QCoro::sleepFor(300ms); // shown and laid out
    co_await BusStop::stop(u"form"_s, window);
    QApplication::quit();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BusStop::enable();
    const QString broken = app.arguments().size() > 2 && app.arguments().at(1) == u"--break"_s
                               ? app.arguments().at(2)
                               : QString();
    QWidget window;
    window.setWindowTitle(u"Fixture"_s);
    auto* column = new QVBoxLayout(&window);

    auto* label = new QLabel(u"Email"_s);
    auto* email = new QLineEdit;
    if (broken != u"unlabelled-field"_s)
        label->setBuddy(email);
    else
        label->setText(u"Your email"_s); // shown, but tied to nothing
    column->addWidget(label);
    column->addWidget(email);
    QLabel* error = fieldErrorLine();
    column->addWidget(error);
    showFieldError(error, u"Enter a valid email address."_s,
                   broken == u"unreached-error"_s ? nullptr : email);

    auto* tick = new QCheckBox(u"Keep me signed in"_s);
    tick->setChecked(true);
    column->addWidget(tick);
    if (broken == u"unchecked-state"_s) {
        // A painted tick box of its own that never tells its state.
        auto* painted = new QPushButton(u"Remember this computer"_s);
        painted->setCheckable(true);
        painted->setChecked(true);
        AccessibleRole::give(painted, QAccessible::CheckBox);
        column->addWidget(painted);
    }

    auto* refresh = new QToolButton;
    refresh->setIcon(Brand::icon(u"refresh"_s));
    if (broken != u"unnamed-button"_s)
        refresh->setAccessibleName(u"Refresh"_s);
    column->addWidget(refresh);
    if (broken == u"glyph-label"_s) {
        auto* glyph = new QLabel(u"chevron_right"_s);
        column->addWidget(glyph);
    }

    // A long list's rows: the title is the name, the lines under it the description.
    QList<Row> rows(2);
    rows[0].title = u"Marked: History timeline"_s;
    rows[0].subtitles = QStringList{u"You scored 44 out of 50."_s};
    rows[1].title = u"New work set: Essay"_s;
    rows[1].subtitles = QStringList{u"Fri 1 Jan, 12:30 pm"_s};
    QAbstractItemModel* model = nullptr;
    if (broken == u"crammed-rows"_s) {
        // Everything said in the name, as one run of words.
        auto* crammed = new QStandardItemModel(&window);
        for (const Row& row : rows) {
            auto* item = new QStandardItem(row.title);
            item->setData(row.subtitles, RowRole::subtitles);
            item->setData(row.title + u", "_s + row.subtitles.join(u", "_s), Qt::AccessibleTextRole);
            crammed->appendRow(item);
        }
        model = crammed;
    } else {
        auto* rowModel = new RowModel(&window);
        rowModel->setRows(rows);
        model = rowModel;
    }
    auto* list = new RowList(model);
    list->setAccessibleName(u"Alerts"_s);
    list->setClickable(true);
    list->setMinimumHeight(140);
    column->addWidget(list);

    auto* send = new QPushButton(u"Sign in"_s);
    column->addWidget(send);
    auto* later = new QPushButton(u"Send again"_s);
    later->setEnabled(false);
    column->addWidget(later);

    window.resize(420, 560);
    window.show();
    _run(&window);
    return QApplication::exec();
}
