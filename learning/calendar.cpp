#include "learning/calendar.h"

#include "session/session.h"
#include "ui/calendar_export.h"
#include "ui/exact_font.h"
#include "ui/text_role.h"
#include "ui/theme.h"
#include "ui/ui.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int barWidth = 6;
constexpr int barHeight = 36;
constexpr int barRadius = 3;
constexpr int maxSubtitleLines = 3;

// The text of an entry row starts after the bar and the row's inner margins.
int _textWidth(int rowWidth) {
    return rowWidth - barWidth - 3 * RowMetrics::paddingX;
}

// `paragraphs` wrapped at `width` on at most `maxLines` lines; the last line
// shown ends in an ellipsis when anything is left out.
QStringList _wrapped(const QStringList& paragraphs, int width, int maxLines) {
    const ExactText text{ExactFont(textFont(TextRole::subtitle))};
    QStringList lines;
    for (const QString& paragraph : paragraphs)
        lines << text.wrapped(paragraph, std::max(1, width));
    if (lines.size() <= maxLines)
        return lines;
    lines = lines.mid(0, maxLines);
    QString last = lines.last();
    while (!last.isEmpty() && text.advance(last + u"…"_s) > width)
        last.chop(1);
    lines.last() = last.trimmed() + u"…"_s;
    return lines;
}

// Entry rows: the category's bar at the left, then the ordinary row, its
// subtitle wrapped to the row's width on up to three lines. The bar's colour
// travels in the row's icon colour; a row with a description says so in its
// key and is at least three lines high.
class EntryDelegate : public RowDelegate {
public:
    explicit EntryDelegate(QListView* list)
        : RowDelegate(list)
        , list_(list) {}

    // The row at `index` as shown `rowWidth` wide.
    Row shownRow(const QModelIndex& index, int rowWidth) const {
        Row row = rowFor(index);
        row.subtitles = _wrapped(row.subtitles, _textWidth(rowWidth), maxSubtitleLines);
        return row;
    }
    int heightAt(const QModelIndex& index, int rowWidth) const {
        const Row row = shownRow(index, rowWidth);
        const int height = RowMetrics::heightFor(int(row.subtitles.size()));
        return row.key.toBool() ? std::max(height, RowMetrics::threeLines) : height;
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return {200, heightAt(index, list_->viewport()->width())};
    }
    // The lines as painted at the list's width (as given, before it has one).
    QStringList paintedTexts(const QModelIndex& index) const override {
        if (!list_->isVisible() || list_->viewport()->width() <= 0)
            return RowDelegate::paintedTexts(index);
        return rowTexts(shownRow(index, list_->viewport()->width()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect bar(option.rect.left() + RowMetrics::paddingX,
                        option.rect.center().y() - barHeight / 2 + 1, barWidth, barHeight);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(rowFor(index).iconColor);
        painter->drawRoundedRect(bar, barRadius, barRadius);
        painter->restore();
        QRect text = option.rect;
        text.setLeft(option.rect.left() + barWidth + RowMetrics::paddingX);
        paintRow(painter, text, shownRow(index, option.rect.width()));
        if (index.row() < index.model()->rowCount() - 1)
            painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1),
                              Brand::line);
    }

private:
    QListView* list_;
};

// A day's entries, as tall as its rows are at the width it is given: a
// description wraps onto more lines in a narrower window.
class DayList : public RowList {
public:
    DayList() {
        delegate_ = new EntryDelegate(this);
        setItemDelegate(delegate_);
        // Rows are measured again for every new width.
        setResizeMode(QListView::Adjust);
        QSizePolicy policy = sizePolicy();
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        const auto forget = [this] { measured_ = {-1, 0}; };
        connect(model(), &QAbstractItemModel::modelReset, this, forget);
        connect(model(), &QAbstractItemModel::rowsInserted, this, forget);
        connect(model(), &QAbstractItemModel::rowsRemoved, this, forget);
        connect(model(), &QAbstractItemModel::layoutChanged, this, forget);
        connect(model(), &QAbstractItemModel::dataChanged, this, forget);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        if (measured_.first == width)
            return measured_.second;
        // The rows span the viewport, which is the list less its frame.
        const int rowWidth = width - 2 * frameWidth();
        int height = 0;
        for (int r = 0; r < model()->rowCount(); ++r)
            height += delegate_->heightAt(model()->index(r, 0), rowWidth);
        measured_ = {width, height + 2 * frameWidth()};
        return measured_.second;
    }
    QSize sizeHint() const override { return {RowList::sizeHint().width(), heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        RowList::resizeEvent(event);
        if (event->oldSize().width() != event->size().width())
            updateGeometry();
    }

private:
    EntryDelegate* delegate_;
    mutable std::pair<int, int> measured_{-1, 0}; // the last width asked for, and its height
};

// Runs `work` once, just after the first frame that paints `widget` (it is
// owned by the widget: nothing runs once the widget is gone).
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget* widget, std::function<void()> work)
        : QObject(widget)
        , work_(std::move(work)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !scheduled_) {
            scheduled_ = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                work_();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<void()> work_;
    bool scheduled_ = false;
};

// Roughly what a day's section adds around its rows (title, gaps, border).
constexpr int sectionFrame = 70;

// Rows keep the colour in iconColor with no icon, so the plain row painter draws no glyph.
Row _rowFor(const CalendarEntry& entry) {
    Row row;
    row.iconColor = catColour(entry.cat);
    row.title = entry.title;
    row.subtitles = CalendarPage::subtitleOf(entry);
    row.key = !entry.desc.isEmpty();
    return row;
}

// Round buttons 40 high, shaded within their outline under the pointer (the
// style's own raised box is square).
QToolButton* _monthButton(const QString& name, const QString& icon, const QString& text, const QString& tip) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    QString look = u"QToolButton { border: none; border-radius: 20px; background: transparent; %1 }"
                   u" QToolButton:hover { background: %2; } QToolButton:pressed { background: %3; }"_s;
    if (icon.isEmpty()) {
        button->setText(text);
        button->setFont(Brand::body(14, QFont::DemiBold));
        look = look.arg(u"color: %1; padding: 0 14px;"_s.arg(Brand::css(Brand::blue)));
        button->setFixedHeight(40);
    } else {
        button->setIcon(Brand::icon(icon, Brand::text, 24));
        button->setIconSize(QSize(24, 24));
        button->setFixedSize(40, 40);
        look = look.arg(QString());
    }
    button->setStyleSheet(look.arg(Brand::css(Brand::blueSoft), Brand::css(Brand::blueSoftHover)));
    return button;
}

} // namespace

QColor catColour(const QString& cat) {
    static const std::map<QString, QColor> colours{
        {u"live"_s, Brand::red},        {u"exam"_s, Brand::purple},   {u"test"_s, Brand::purple},
        {u"assignment"_s, Brand::blue}, {u"holiday"_s, Brand::green}, {u"term"_s, Brand::ink},
    };
    const auto found = colours.find(cat);
    return found != colours.end() ? found->second : Brand::orange;
}

QStringList CalendarPage::subtitleOf(const CalendarEntry& entry) {
    QStringList items{entry.label};
    if (entry.time) {
        QString span = *entry.time;
        if (entry.endTime)
            span += u"–"_s + *entry.endTime;
        items << span;
    }
    if (!entry.end.isEmpty() && entry.end != entry.date)
        items << u"until "_s + dayText(entry.end);
    items << entry.className;
    items.removeAll(QString());

    QStringList lines;
    if (!items.isEmpty())
        lines << items.join(u" · "_s);
    if (!entry.desc.isEmpty())
        lines << entry.desc.split(u'\n');
    if (lines.size() > maxSubtitleLines) {
        lines = lines.mid(0, maxSubtitleLines);
        lines.last() += u"…"_s;
    }
    return lines;
}

CalendarPage::CalendarPage(Session* session, QString slug, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , slug_(std::move(slug)) {
    setObjectName(u"calendar-page"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const QDate today = currentTime().date();
    month_ = QDate(today.year(), today.month(), 1);
    _load();
}

void CalendarPage::showMonth(const QDate& day) {
    month_ = QDate(day.year(), day.month(), 1);
    _load();
}

// Each month has a Loader of its own: the one it replaces is gone with its fetch,
// so an answer for a month clicked past never shows.
void CalendarPage::_load() {
    if (loader_) {
        layout()->removeWidget(loader_);
        loader_->hide();
        loader_->deleteLater();
    }
    loader_ = new Loader([api = &session_->api(), slug = slug_,
                          first = month_] { return fetchCalendarMonth(api, slug, first); },
                         [this](const CalendarMonth& month, Loader::Reload reload) {
                             timeZone_ = month.timeZone;
                             return _build(month.entries, std::move(reload));
                         },
                         this);
    layout()->addWidget(loader_);
}

QWidget* CalendarPage::_title(const QList<CalendarEntry>& entries) {
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* previous = _monthButton(u"calendar-previous"_s, u"chevron_left"_s, {}, u"Previous month"_s);
    auto* today = _monthButton(u"calendar-today"_s, {}, u"Today"_s, u"Today"_s);
    auto* next = _monthButton(u"calendar-next"_s, u"chevron_right"_s, {}, u"Next month"_s);
    row->addWidget(previous);
    row->addWidget(today);
    row->addWidget(next);
    row->addSpacing(8);
    auto* exportMonth = exportMonthButton(!entries.isEmpty());
    row->addWidget(exportMonth);
    connect(exportMonth, &QPushButton::clicked, this,
            [this, entries] { exportCalendarMonth(this, session_, slug_, month_, entries, timeZone_); });
    connect(previous, &QToolButton::clicked, this, [this] { showMonth(month_.addMonths(-1)); });
    connect(today, &QToolButton::clicked, this, [this] { showMonth(currentTime().date()); });
    connect(next, &QToolButton::clicked, this, [this] { showMonth(month_.addMonths(1)); });
    return new PageTitle(monthName(month_.month()) + u' ' + QString::number(month_.year()),
                         u"School events, terms, live classes, tests and work due."_s, buttons);
}

QWidget* CalendarPage::_build(const QList<CalendarEntry>& entries, Loader::Reload reload) {
    // Made inside the loader that shows it and in the column they go into:
    // moving a month of built sections to another parent restyles every widget again.
    auto* body = new PageBody(980, std::move(reload), loader_);
    body->setObjectName(u"calendar-body"_s);
    body->add(_title(entries));
    if (entries.isEmpty()) {
        auto* none =
            new Section(u"This month"_s, QList<QWidget*>{}, u"Nothing on the calendar this month."_s);
        none->setObjectName(u"calendar-empty"_s);
        body->add(none);
        return body;
    }
    // Year-month-day texts sort in date order; a day keeps the answer's order.
    using Days = std::map<QString, QList<Row>>;
    auto days = std::make_shared<Days>();
    for (const CalendarEntry& entry : entries)
        (*days)[entry.date].append(_rowFor(entry));
    const QString today = _ymd(currentTime().date());
    QWidget* column = body->column()->parentWidget();
    auto addDay = [body, column, today](const QString& date, QList<Row> rows) {
        QString title = when(date + u"T12:00:00"_s, false);
        if (date == today)
            title += u"  (today)"_s;
        auto* list = new DayList;
        list->rowModel()->setRows(std::move(rows));
        auto* section = new Section(title, list, {}, column);
        section->setObjectName(u"calendar-day"_s);
        section->setProperty("date", date);
        body->add(section);
    };
    // The days that fill the first screen now, the rest once it is painted: a
    // month of hundreds of entries is shown without waiting for all of them.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenful = std::max(1200, screen ? screen->availableGeometry().height() : 0);
    int height = 0;
    auto day = days->begin();
    for (; day != days->end() && height < screenful; ++day) {
        for (const Row& row : day->second)
            height += RowMetrics::heightFor(int(row.subtitles.size()));
        height += sectionFrame;
        addDay(day->first, std::move(day->second));
    }
    if (day != days->end()) {
        const QString from = day->first;
        new AfterFirstPaint(body, [days, from, addDay] {
            for (auto rest = days->find(from); rest != days->end(); ++rest)
                addDay(rest->first, std::move(rest->second));
        });
    }
    return body;
}
