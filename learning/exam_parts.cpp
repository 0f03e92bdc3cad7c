/*
 * Provides the parts an exam screen is put together from: labels, a message banner, a clock text
 * of steady width, a grid of question squares, and the question asked before unsaved answers are
 * lost. QuestionGrid owns a QuestionGridModel, which asks the caller's markOf for a question's
 * state whenever that state is read, and SquareDelegate paints what the model's roles return. The
 * marks are not stored, so the model's refresh() has to follow a change in them. The grid reports
 * a pick as a row counted from 0, while its texts count from 1.
 */
#include "learning/exam_parts.h"

#include "ui/announce.h"
#include "ui/dialogs.h"
#include "ui/steady_scroll.h"
#include "ui/text_color.h"
#include "ui/text_role.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ExamParts {

QLabel* label(const QString& text, const ExactFont& font, const QColor& colour, const QString& name) {
    auto* label = textLabel(text, font, colour, true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// Writes [3] as "question 3", [2, 5] as "questions 2 and 5" and [1, 4, 6] as "questions 1, 4 and
// 6". Numbers are printed as given, with nothing added. The list must not be empty, since
// takeLast() needs an element.
QString questionList(const QList<int>& positions) {
    QStringList numbers;
    for (int position : positions)
        numbers.append(QString::number(position));
    if (numbers.size() == 1)
        return u"question "_s + numbers.first();
    const QString last = numbers.takeLast();
    return u"questions "_s + numbers.join(u", "_s) + u" and "_s + last;
}

// --- Banner ---

Banner::Banner(const QString& objectName, QWidget* parent)
    : QLabel(parent) {
    setObjectName(objectName);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setFont(Brand::body(13.5, QFont::Medium));
    // The banner takes no room until say() gives it a text.
    hide();
    // Screen readers say a notification as it appears, wherever the focus is.
    Announce::mark(this, Announce::Kind::alert);
}

void Banner::say(const QString& text, const Tone& tone) {
    // Saying the same thing again neither restyles the banner nor announces it a second time, so
    // callers may repeat a message on each update. The same text in another tone does go through.
    if (text == this->text() && tone == tone_)
        return;
    tone_ = tone;
    setStyleSheet(u"QLabel { color: %1; background: %2; border-radius: 10px; padding: 10px 14px; }"_s.arg(
        Brand::css(tone.fg), Brand::css(tone.bg)));
    Announce::setText(this, text); // said now when on show, else as it appears
    // An empty text is how a caller takes the banner away.
    setVisible(!text.isEmpty());
}

// --- ClockFigures ---

ClockFigures::ClockFigures(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"exam-clock-text"_s);
    setFont(Brand::body(15, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The width kept for one character. A digit gets the width of the widest of 0 to 9, so the figures
// after it do not shift when a 1 turns into an 8; other characters, such as a colon, keep their
// own width.
qreal ClockFigures::_cell(QChar c) const {
    const QFontMetricsF metrics(font());
    if (!c.isDigit())
        return metrics.horizontalAdvance(c);
    qreal widest = 0;
    for (char d = '0'; d <= '9'; ++d)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(u'0' + (d - '0'))));
    return widest;
}

void ClockFigures::setText(const QString& text) {
    if (text == text_)
        return;
    // Digits share one cell width, so a text of the same length with its separators in place needs
    // the same room. "10:00" to "9:59" asks for a new layout, "9:59" to "9:58" only for a repaint.
    const bool resized = text.size() != text_.size();
    text_ = text;
    setAccessibleName(text);
    if (resized)
        updateGeometry();
    update();
}

void ClockFigures::setColour(const QColor& colour) {
    colour_ = colour;
    update();
}

QSize ClockFigures::sizeHint() const {
    qreal width = 0;
    for (QChar c : text_)
        width += _cell(c);
    // The 2 extra leave one pixel free on each side; paintEvent starts at x = 1 to match. Both add
    // up the same _cell() widths, and must go on doing so for the text to fit.
    return QSize(int(std::ceil(width)) + 2, QFontMetrics(font()).height());
}

void ClockFigures::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(colour_);
    qreal x = 1;
    for (QChar c : text_) {
        const qreal cell = _cell(c);
        painter.drawText(QRectF(x, 0, cell, height()), Qt::AlignCenter, QString(c));
        x += cell;
    }
}

// --- the question panel ---

QuestionGridModel::QuestionGridModel(int count, std::function<QuestionMark(int)> markOf, QObject* parent)
    : QAbstractListModel(parent)
    , count_(count)
    , markOf_(std::move(markOf)) {}

int QuestionGridModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a question has no rows beneath it.
    return parent.isValid() ? 0 : count_;
}

QVariant QuestionGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count_)
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(row + 1);
    case Qt::AccessibleTextRole: {
        QString name = u"Question "_s + QString::number(row + 1);
        if (row == current_)
            name += u", on show"_s;
        // Asked anew on each read, so a screen reader gets the state as it is now. For row 2, on
        // show and unsaved, the name is "Question 3, on show, not saved".
        switch (markOf_(row)) {
        case QuestionMark::open:
            return name + u", not answered"_s;
        case QuestionMark::answered:
            return name + u", answered"_s;
        case QuestionMark::unsaved:
            return name + u", not saved"_s;
        }
        return name;
    }
    case markRole:
        // Passed as a plain int, which the delegate turns back into a QuestionMark.
        return int(markOf_(row));
    case currentRole:
        return row == current_;
    default:
        return {};
    }
}

void QuestionGridModel::setCurrent(int row) {
    if (row == current_)
        return;
    const int before = current_;
    current_ = row;
    // Both squares must be repainted: the old one loses its fill and the new one gains it.
    emit dataChanged(index(before), index(before));
    emit dataChanged(index(row), index(row));
}

void QuestionGridModel::refresh() {
    // Covers every row in one signal, as the model cannot tell which marks changed. Without
    // questions there is no first or last index to name.
    if (count_ > 0)
        emit dataChanged(index(0), index(count_ - 1));
}

namespace {

// A 40 by 40 square at the top left of each 46 by 46 cell: the cells' right and
// bottom edges make the gap of 6 between squares.
class SquareDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(QuestionGrid::square + QuestionGrid::gap, QuestionGrid::square + QuestionGrid::gap);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The half-pixel inset puts a 1 wide outline on whole pixels: for a 40 square the box runs
        // from 0.5 to 39.5, and its stroke fills 0 to 40 without being cut off or blurred.
        const QRectF box(option.rect.x() + 0.5, option.rect.y() + 0.5, QuestionGrid::square - 1,
                         QuestionGrid::square - 1);
        const bool current = index.data(QuestionGridModel::currentRole).toBool();
        const auto mark = QuestionMark(index.data(QuestionGridModel::markRole).toInt());
        QColor fill = Brand::surface, border = Brand::line, number = Brand::ink;
        // The order matters: being current wins over the mark, so an unsaved question on show is
        // blue, and its thicker border and corner dot are what still tell it apart by state. An
        // open question keeps the colours set above.
        if (current) {
            fill = border = Brand::blue;
            number = Brand::onFill;
        } else if (mark == QuestionMark::unsaved) {
            fill = Tone::warn.bg;
            border = Tone::warn.fg;
            number = Tone::warn.fg;
        } else if (mark == QuestionMark::answered) {
            fill = border = Brand::blueSoft;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(border, current || mark == QuestionMark::unsaved ? 1.5 : 1));
        painter->setBrush(fill);
        painter->drawRoundedRect(box, 8, 8);
        if (mark == QuestionMark::unsaved) {
            // A dot in the corner says "not saved" without colour alone.
            painter->setPen(Qt::NoPen);
            // Changes with the fill, so that the dot also stands out on the blue of the current
            // square.
            painter->setBrush(current ? Brand::onFill : Tone::warn.fg);
            painter->drawEllipse(QPointF(box.right() - 7, box.top() + 7), 3, 3);
        }
        // The ring appears only when focus is being moved by keyboard, so a mouse click does not
        // draw it.
        if (option.state & QStyle::State_HasFocus && option.state & QStyle::State_KeyboardFocusChange) {
            painter->setPen(QPen(Brand::blue, 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(box.adjusted(-2, -2, 2, 2), 9, 9);
        }
        painter->setPen(number);
        painter->setFont(Brand::body(14, QFont::DemiBold));
        painter->drawText(box, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};

} // namespace

QuestionGrid::QuestionGrid(int count, std::function<QuestionMark(int)> markOf, QWidget* parent)
    : QListView(parent)
    , model_(new QuestionGridModel(count, std::move(markOf), this)) {
    setObjectName(u"question-grid"_s);
    setAccessibleName(u"Questions"_s);
    setModel(model_);
    setItemDelegate(new SquareDelegate(this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true); // the layout never asks each square its size
    setSpacing(0);
    setMovement(QListView::Static);
    // The square on show is marked through the model's currentRole, so the view's own selection is
    // not needed.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
    setStyleSheet(u"QListView { background: transparent; border: none; }"_s);
    viewport()->setAutoFillBackground(false);
    keepContentSteady(this);
    setFixedWidth(fullWidth());
    // Two signals lead to picked: clicked for the mouse and activated for the keyboard. Where the
    // platform activates items on a single click, one click sends both, so a listener has to
    // accept the same row twice.
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { emit picked(index.row()); });
    connect(this, &QListView::activated, this,
            [this](const QModelIndex& index) { emit picked(index.row()); });
}

int QuestionGrid::fullWidth() {
    // The theme's scroll bar is 10 wide; the view wraps a row that fills its width exactly.
    return perRow * (square + gap) + 10 + 2;
}

void QuestionGrid::setCurrent(int row) {
    // The model's row decides which square is painted as current, and the view's current index is
    // where arrow keys go on from; they are set together so that the two agree. This does not emit
    // picked, so a listener may call it in answer to a pick without starting a loop.
    model_->setCurrent(row);
    const QModelIndex index = model_->index(row);
    setCurrentIndex(index);
    scrollTo(index);
}

QRect QuestionGrid::squareOf(int row) const {
    // The cell includes the gap to its right and below, so only its top left corner is used. The
    // result is in viewport coordinates and moves as the grid scrolls.
    const QRect cell = visualRect(model_->index(row));
    return QRect(cell.topLeft(), QSize(square, square));
}

// --- losing answers ---

QCoro::Task<bool> askCloseAnyway(QWidget* context, int unsaved) {
    // Completes with true only when "Close anyway" is pressed, which accepts the dialog; "Keep
    // trying" rejects it, and a result other than accepted counts as staying.
    auto* dialog = new Dialog(context, u"Close without your answers?"_s, 420);
    dialog->setObjectName(u"close-anyway-question"_s);
    const QString body = unsaved == 1
                             ? u"1 answer has not reached ORLAVI. If you close now, it will be lost."_s
                             : QString::number(unsaved) +
                                   u" answers have not reached ORLAVI. If you close now, they will be "
                                   u"lost."_s;
    auto* text = label(body, Brand::body(14), Brand::muted, u"dialog-body"_s);
    text->setFixedWidth(420);
    dialog->content()->addWidget(text);
    QPushButton* anyway = dialog->addButton(u"Close anyway"_s, false, u"close-anyway"_s);
    setTextColor(anyway, Brand::errorRed);
    QObject::connect(anyway, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
    QPushButton* keep = dialog->addButton(u"Keep trying"_s, true, u"keep-trying"_s);
    QObject::connect(keep, &QPushButton::clicked, dialog, [dialog] { dialog->reject(); });
    dialog->open();
    // The focus starts on the choice that loses nothing, so a key pressed right after the dialog
    // appears does not throw the answers away.
    keep->setFocus(Qt::OtherFocusReason);
    const int result = co_await awaitDialog(dialog);
    co_return result == Dialog::accepted;
}

} // namespace ExamParts
