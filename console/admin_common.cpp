/*
 * Holds the building blocks that console pages put together: functions that turn stored keys,
 * times and audit entries into display text, painted rows with their models and delegates, and
 * ready-made controls. An audit entry becomes a Row through activityRow, which a RowList then
 * paints with the compact delegate. For avatar rows the model answers one extra role with the
 * letter, and the delegate reads it back while painting. askReason is a coroutine: it builds its
 * dialog, opens it and resumes with the typed text or nothing.
 */
#include "console/admin_common.h"

#include "dash/card.h"
#include "dash/layouts.h"
#include "records/console.h"
#include "ui/accessible_role.h"
#include "ui/dialogs.h"
#include "ui/form_errors.h"
#include "ui/format.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

QString typeLabel(const QString& word) {
    static const QList<QPair<QString, QString>> table{
        {u"school"_s, u"School"_s},
        {u"cbt_organisation"_s, u"CBT organisation"_s},
        {u"learner"_s, u"Learner"_s},
        {u"guardian"_s, u"Parent or guardian"_s},
        {u"professional"_s, u"Independent educator"_s},
        {u"institution_staff"_s, u"School or organisation staff"_s},
        {u"platform_staff"_s, u"ORLAVI staff"_s},
        {u"managed_child"_s, u"Child (parent-managed)"_s},
    };
    // The match is exact and case-sensitive. A word outside the table still gets readable text:
    // "exam_board" would come out as "exam board", without a capital.
    for (const auto& [key, label] : table)
        if (key == word)
            return label;
    return spacedWords(word);
}

QString spacedWords(const QString& key) {
    // replace() edits the string in place, so it works on a copy and the caller's key keeps its
    // "_".
    QString text = key;
    return text.replace(u'_', u' ');
}

QString joinPresent(const QStringList& parts, const QString& separator) {
    QStringList present = parts;
    present.removeAll(QString());
    return present.join(separator);
}

QString lastSignIn(const std::optional<QString>& at, const QString& prefix, const QString& never) {
    if (!at || at->trimmed().isEmpty())
        return never;
    const QString ago = relative(*at);
    // A time for which relative() has no text also reads as never, so the prefix is not left
    // standing alone.
    return ago.isEmpty() ? never : prefix + ago;
}

QString reviewKind(const QString& kind) {
    return kind == u"institutions"_s ? kind : u"professionals"_s;
}

// --- activity ---

QString activitySubtitle(const AuditEntry& entry) {
    // An entry without an actor is shown as done by "System". With actor "Ada", type
    // "managed_child" and id 12 the line reads "Ada · managed child #12"; with an empty type the
    // id is left out too.
    QString text = entry.actor.value_or(u"System"_s);
    if (!entry.targetType.isEmpty())
        text += u" · "_s + spacedWords(entry.targetType) + u" #"_s + entry.targetId;
    return text;
}

Row activityRow(const AuditEntry& entry) {
    Row row;
    row.icon = u"history"_s;
    row.title = entry.label;
    row.subtitles = {activitySubtitle(entry)};
    row.trailingText = when(entry.createdAt);
    return row;
}

namespace {

// Activity entries are compact rows: the title and the line under it, with
// less room above and below than an ordinary row of a section.
class ActivityDelegate : public RowDelegate {
public:
    using RowDelegate::RowDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // The same height for each entry, whatever its text or the style option, so a longer entry
        // does not make its row taller.
        return {200, activityRowHeight};
    }
};

} // namespace

RowDelegate* activityDelegate(QObject* parent) {
    return new ActivityDelegate(parent);
}

RowList* activityList(const QList<AuditEntry>& entries, QWidget* parent) {
    auto* list = new RowList(nullptr, parent);
    list->setObjectName(u"activity-list"_s);
    // setItemDelegate takes no ownership, so the list is also passed as the delegate's parent and
    // deletes it along with itself.
    list->setItemDelegate(activityDelegate(list));
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const AuditEntry& entry : entries)
        rows.append(activityRow(entry));
    list->rowModel()->setRows(std::move(rows));
    return list;
}

// --- Pager ---

namespace {
QToolButton* _pagerButton(const QString& icon, const QString& tip, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(Brand::icon(icon, Brand::ink, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    // The button shows only an icon, so its tip doubles as the name that a screen reader says.
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
} // namespace

Pager::Pager(qint64 page, qint64 pages, qint64 total, std::function<void(qint64)> onPage, QWidget* parent)
    : QWidget(parent) {
    // Pages count from 1, and a count below zero reads as none.
    page = std::max<qint64>(1, page);
    // No pages at all still reads "page 1 of 1" with both buttons off. The page is not capped by
    // the page count: page 5 of 3 turns "next" off but leaves "previous" on, leading to page 4.
    pages = std::max<qint64>(1, pages);
    total = std::max<qint64>(0, total);
    setObjectName(u"pager"_s);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    summary_ = new QLabel(QString::number(total) + u" in all · page "_s + QString::number(page) + u" of "_s +
                              QString::number(pages),
                          this);
    summary_->setObjectName(u"pager-summary"_s);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setFont(Brand::body(13));
    setLabelColour(summary_, Brand::muted);
    row->addWidget(summary_);
    row->addSpacing(6);
    previous_ = _pagerButton(u"chevron_left"_s, u"Previous page"_s, u"pager-previous"_s, this);
    next_ = _pagerButton(u"chevron_right"_s, u"Next page"_s, u"pager-next"_s, this);
    previous_->setEnabled(page >= 2);
    next_->setEnabled(page < pages);
    // Both handlers keep the page number the pager was built with: on page 2 of 7 they ask for 1
    // and 3. A click changes nothing in the pager itself, so the owner has to build a new one for
    // the page it then shows.
    connect(previous_, &QToolButton::clicked, this, [onPage, page] { onPage(page - 1); });
    connect(next_, &QToolButton::clicked, this, [onPage, page] { onPage(page + 1); });
    row->addWidget(previous_);
    row->addWidget(next_);
}

// --- avatar rows ---

void AvatarRowModel::setRows(QList<Row> rows, QStringList initials) {
    // The letters go in before the rows, so a view that reads the model while the base replaces
    // its rows finds letters that belong to the new ones. Letter and row are matched by position
    // only, so both lists must be in the same order.
    initials_ = std::move(initials);
    RowModel::setRows(std::move(rows));
}

QVariant AvatarRowModel::data(const QModelIndex& index, int role) const {
    // A row beyond the end of the letters gets an empty string, which leaves its circle blank
    // instead of reading past the list.
    if (role == AvatarRole::initial)
        return index.isValid() && index.row() < initials_.size() ? initials_.at(index.row()) : QString();
    return RowModel::data(index, role);
}

AvatarRowDelegate::AvatarRowDelegate(const Tone& colours, QObject* parent)
    : RowDelegate(parent)
    , colours_(colours) {}

void AvatarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // Paints in layers: hover background, circle with its letter, the ordinary row content, then
    // the dividing line. The hover background comes first because it would cover the others, and
    // only a clickable list shows it.
    const auto* list = qobject_cast<const RowList*>(option.widget);
    if (list && list->isClickable() && (option.state & QStyle::State_MouseOver))
        painter->fillRect(option.rect, Brand::background);
    const QRect rect = option.rect;
    // QRect::center() rounds down for an even height, and the + 1 makes up for it. In a row 72
    // high starting at 0 the centre is 35, so the circle starts at 35 - 20 + 1 = 16 and ends at
    // 55, with 16 pixels free above and below.
    const QRect circle(rect.left() + RowMetrics::paddingX, rect.center().y() - avatarSize / 2 + 1, avatarSize,
                       avatarSize);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colours_.bg);
    painter->drawEllipse(circle);
    painter->setPen(colours_.fg);
    painter->setFont(Brand::body(16, QFont::Bold));
    painter->drawText(circle, Qt::AlignCenter, index.data(AvatarRole::initial).toString());
    // Restored before the row is painted, so the circle's pen, brush, font and antialiasing do not
    // carry over into the text and the line.
    painter->restore();
    paintRow(painter, rowRect(option, index), rowFor(index));
    // The last row gets no line. The line lies on the row's own bottom pixel, so it needs no extra
    // height.
    if (index.row() < index.model()->rowCount(index.parent()) - 1)
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Brand::line);
}

QRect AvatarRowDelegate::rowRect(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Only the left edge moves, by the circle's width and a gap, so the row's content starts clear
    // of the avatar. paint() passes this rectangle to paintRow, while the hover background and the
    // line keep the full width.
    return option.rect.adjusted(avatarSize + RowMetrics::iconGap, 0, 0, 0);
}

QStringList AvatarRowDelegate::paintedTexts(const QModelIndex& index) const {
    // The letter is painted here and not by the base class, so it has to be added to the base's
    // texts; it stands first, as it does on screen.
    return QStringList{index.data(AvatarRole::initial).toString()} + RowDelegate::paintedTexts(index);
}

// --- filters ---

FilterBox::FilterBox(const QList<QPair<QString, QString>>& entries, QWidget* parent)
    : DropDown(20, 10, parent) {
    for (const auto& [value, label] : entries)
        addItem(label, value);
    setCursor(Qt::PointingHandCursor);
    setMinimumWidth(180);
}

QString FilterBox::value() const {
    // With no entry selected currentData() is an invalid variant, and this returns an empty
    // string.
    return currentData().toString();
}

namespace {

// The search field keeps the width it is given; a hint longer than the room
// it leaves is cut, and whole in the field's tooltip.
class SearchField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

    // The room for the hint: the field's contents less its padding and the
    // leading search icon with its margins.
    int hintRoom() const {
        // Asks the style for the real sizes instead of assuming them. With a small icon of 16
        // pixels, 16 + 6 and 16 / 4 come off the contents, 26 pixels in all.
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        return contents.width() - (icon + 6) - icon / 4;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLineEdit::resizeEvent(event);
        // The hint is measured when the field is resized; a new placeholder alone does not measure
        // it again. That is why searchField sets the hint before the width.
        const bool cut = fontMetrics().horizontalAdvance(placeholderText()) > hintRoom();
        setToolTip(cut ? placeholderText() : QString());
    }
};

} // namespace

QLineEdit* searchField(const QString& hint, int width, QWidget* parent) {
    auto* field = new SearchField(parent);
    field->setObjectName(u"search"_s);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    field->setFixedWidth(width);
    field->setClearButtonEnabled(true);
    QAction* glass = field->addAction(Brand::icon(u"search"_s, Brand::muted, 20), QLineEdit::LeadingPosition);
    // Qt's buttons for the two icons have no names: the clear one says what it
    // does, the magnifying glass is only a picture.
    for (auto* button : field->findChildren<QToolButton*>()) {
        // The loop needs both buttons to exist, so it runs after the clear button is enabled and
        // the icon added. The action tells them apart: the button that carries `glass` is the
        // picture, and the other one clears.
        if (button->defaultAction() == glass)
            AccessibleRole::hide(button);
        else
            button->setAccessibleName(u"Clear search"_s);
    }
    return field;
}

QWidget* filterCard(const QList<QWidget*>& items, QWidget* parent) {
    auto* card = new DashKit::Card(parent);
    card->setObjectName(u"filters"_s);
    auto* flow = new DashKit::FlowLayout(10, 10, card);
    flow->setContentsMargins(18, 14, 18, 14);
    for (QWidget* item : items)
        flow->addWidget(item);
    return card;
}

// --- buttons and the reason dialog ---

QPushButton* colouredButton(const QString& text, const QString& icon, Brand::Accent accent, bool filled,
                            QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) {
        // The icon takes the colour of the text beside it: the on-fill colour on a filled button,
        // the accent itself on an outlined one.
        button->setIcon(Brand::icon(icon, filled ? Brand::onFill : Brand::accentColour(accent), 18));
        button->setIconSize(QSize(18, 18));
    }
    if (filled)
        Brand::fillButton(button, accent);
    else
        Brand::outlineButton(button, accent);
    return button;
}

namespace {
// A text box whose height follows its text between a few lines and a few more.
class ReasonField : public QPlainTextEdit {
public:
    ReasonField(int minLines, int maxLines, QWidget* parent)
        : QPlainTextEdit(parent)
        , min_(minLines)
        , max_(maxLines) {
        // Tab moves on to the dialog's buttons instead of typing a tab, so the keyboard can leave
        // the field.
        setTabChangesFocus(true);
        connect(document(), &QTextDocument::contentsChanged, this, [this] { _fit(); });
        _fit();
    }

private:
    void _fit() {
        // The document of a QPlainTextEdit gives its height in lines, not pixels, and a wrapped
        // line counts for each line it fills. With limits of 2 and 4, one line gives room for 2,
        // three for 3 and nine for 4, after which the field scrolls.
        const int lines = std::clamp(int(document()->size().height()), min_, max_);
        const int frame =
            int(document()->documentMargin() * 2) + contentsMargins().top() + contentsMargins().bottom();
        setFixedHeight(lines * fontMetrics().lineSpacing() + frame + 4);
    }
    int min_;
    int max_;
};
} // namespace

// `ask` is taken by value because the coroutine's frame has to keep it across the wait, when the
// caller's own object may be gone.
QCoro::Task<std::optional<QString>> askReason(QWidget* context, ReasonAsk ask) {
    auto* dialog = new Dialog(context, ask.title, ask.width);
    dialog->setObjectName(u"reason-dialog"_s);
    auto* column = new QWidget(dialog->card());
    column->setFixedWidth(ask.width);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* body = new QLabel(ask.body, column);
    body->setObjectName(u"reason-body"_s);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setFont(Brand::body(14));
    layout->addWidget(body);
    layout->addSpacing(14);
    auto* label = new QLabel(ask.label, column);
    label->setObjectName(u"reason-label"_s);
    label->setTextFormat(Qt::PlainText);
    label->setFont(Brand::body(12, QFont::Medium));
    setLabelColour(label, Brand::blue);
    layout->addWidget(label);
    layout->addSpacing(4);
    auto* field = new ReasonField(ask.minLines, ask.maxLines, column);
    field->setObjectName(u"reason"_s);
    field->setAccessibleName(ask.label);
    layout->addWidget(field);
    QLabel* error = fieldErrorLine(column);
    error->setObjectName(u"reason-error"_s);
    layout->addSpacing(4);
    layout->addWidget(error);
    dialog->content()->addWidget(column);

    QObject::connect(dialog->addButton(u"Cancel"_s, false, u"cancel"_s), &QPushButton::clicked, dialog,
                     [dialog] { dialog->reject(); });
    QPushButton* action = dialog->addButton(ask.action, true, u"action"_s);
    Brand::fillButton(action, ask.accent);
    if (ask.submit) {
        // With `submit` a click does not close the dialog itself: the work is started and handed
        // to submitInDialog together with the button, the error line and the field. A click while
        // the dialog is busy is ignored, so the same decision is not sent twice.
        QObject::connect(action, &QPushButton::clicked, dialog,
                         [dialog, action, field, error, submit = ask.submit, busy = ask.busyAction] {
                             if (!dialog->isBusy())
                                 submitInDialog(dialog, action, busy, submit(field->toPlainText()), error,
                                                field);
                         });
        // An edit takes away the message about the previous attempt. A change made while the field
        // is read-only leaves the message standing.
        QObject::connect(field, &QPlainTextEdit::textChanged, error, [error, field] {
            if (!field->isReadOnly())
                showFieldError(error, {}, field);
        });
    } else {
        QObject::connect(action, &QPushButton::clicked, dialog, [dialog] { dialog->accept(); });
    }

    // The text is copied out at the moment the dialog finishes, since the field may no longer
    // exist when the coroutine resumes. The shared pointer keeps the copy alive for both sides,
    // and the connection is made before open() so that no finish is missed.
    auto typed = std::make_shared<QString>();
    QObject::connect(dialog, &Dialog::finished, field, [field, typed](int result) {
        if (result == Dialog::accepted)
            *typed = field->toPlainText();
    });
    dialog->open();
    field->setFocus(Qt::OtherFocusReason);
    const int result = co_await awaitDialog(dialog);
    if (result != Dialog::accepted)
        co_return std::nullopt;
    // Accepting with an empty field returns an empty string, not nothing, so a caller that
    // requires a reason has to check the text as well.
    co_return *typed;
}
