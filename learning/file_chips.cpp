/*
 * Draws attachments as pressable chips and runs their downloads. A chip holds nothing but display
 * state: its setters store a value and then refresh the style, the labels or the painted fill from
 * it, and it reports presses and stop requests as signals. The row builds one chip per attachment,
 * answers a press by starting the download coroutine, and feeds the bytes that have come back into
 * the chip through setTransfer. That transfer value also serves as the lock that keeps a second
 * press from starting the same download again.
 */
#include "learning/file_chips.h"
#include "ui/accessible_role.h"
#include "ui/spoken_name.h"
#include "ui/text_role.h"

#include "api/api_cancel.h"
#include "dash/layouts.h"
#include "ui/downloads.h"
#include "ui/elided_label.h"
#include "ui/format.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;

// ---- FileChip ----

FileChip::FileChip(const QString& icon, const QString& text, QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"file-chip"_s);
    nameByItsTexts(this);
    // Never wider than its text, and narrower when the line is: the name is then cut short.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 8, 6);
    row->setSpacing(6);
    row->addWidget(Brand::iconLabel(icon, Brand::muted, 18, this));
    // In the palette's colour, so that a removed file's chip can turn grey.
    text_ = new ElidedLabel(this);
    text_->setFont(ExactFont(Brand::body(13, QFont::Medium)));
    text_->setText(text);
    text_->setObjectName(u"file-chip-text"_s);
    // The small minimum lets the layout squeeze the label below its text width; the stretch given
    // to it below makes it the part that yields.
    text_->setMinimumWidth(24);
    row->addWidget(text_, 1);
    progress_ = new QLabel(this);
    progress_->setObjectName(u"file-chip-progress"_s);
    // Plain text, so nothing put into this label can be read as markup.
    progress_->setTextFormat(Qt::PlainText);
    progress_->setFont(Brand::body(12, QFont::Medium));
    setLabelColour(progress_, Brand::blue);
    progress_->hide();
    row->addWidget(progress_);
    stop_ = new QToolButton(this);
    stop_->setObjectName(u"file-chip-stop"_s);
    stop_->setAutoRaise(true);
    stop_->setCursor(Qt::PointingHandCursor);
    stop_->setIconSize(QSize(16, 16));
    stop_->setFixedSize(22, 22);
    stop_->setIcon(Brand::icon(u"close"_s, Brand::muted, 16));
    stop_->setToolTip(u"Stop the download"_s);
    stop_->setAccessibleName(u"Stop the download"_s);
    stop_->setStyleSheet(u"QToolButton { border: none; border-radius: 11px; background: transparent; }"
                         u"QToolButton:hover { background: %1; }"_s.arg(Brand::css(Brand::divider)));
    stop_->hide();
    // The chip only passes the wish on. Whoever runs the transfer connects to stopRequested and
    // ends it.
    connect(stop_, &QToolButton::clicked, this, &FileChip::stopRequested);
    row->addWidget(stop_);
    setToolTip(text);
    // Comes last because the restyle colours text_, which must exist by then.
    _restyle();
}

QString FileChip::text() const {
    return text_->text();
}

// The button is made on the first call and reused by later ones, so a connection made to its
// clicked signal survives a change of icon and tooltip. It is appended to the row, which puts it
// after the stop button.
QToolButton* FileChip::setAction(const QString& icon, const QString& tooltip) {
    if (!action_) {
        action_ = new QToolButton(this);
        action_->setObjectName(u"file-chip-action"_s);
        action_->setAutoRaise(true);
        action_->setCursor(Qt::PointingHandCursor);
        action_->setIconSize(QSize(16, 16));
        action_->setFixedSize(22, 22);
        action_->setStyleSheet(u"QToolButton { border: none; border-radius: 11px; background: transparent; }"
                               u"QToolButton:hover { background: %1; }"_s.arg(Brand::css(Brand::divider)));
        layout()->addWidget(action_);
    }
    action_->setIcon(Brand::icon(icon, Brand::muted, 16));
    action_->setToolTip(tooltip);
    action_->setAccessibleName(tooltip);
    return action_;
}

// Changes a copy of the label's present font, so that size and weight stay and only the strike-out
// differs. struck_ is set before _restyle, which picks the grey from it.
void FileChip::setStruck(bool struck) {
    struck_ = struck;
    ExactFont font = text_->exactFont();
    font.setStrikeOut(struck);
    text_->setFont(font);
    _restyle();
}

// Pressable chips also take the keyboard focus, without which keyPressEvent would not be reached
// by tabbing. A new chip is not pressable until this is called.
void FileChip::setPressable(bool pressable) {
    pressable_ = pressable;
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    setAccessibleDescription(pressable ? u"Download"_s : QString());
    if (pressable)
        AccessibleRole::give(this, QAccessible::Button);
}

void FileChip::setTransfer(std::optional<std::pair<qint64, qint64>> transfer) {
    transfer_ = transfer;
    if (!transfer) {
        progress_->hide();
        stop_->hide();
    } else {
        // share() reads transfer_, so the new value has to be stored before this call.
        const std::optional<double> part = share();
        // With a known total the text is the percentage rounded down: 512 of 2048 bytes gives 0.25
        // and "25%". With total -1 there is no share, and the size received so far is shown
        // instead.
        progress_->setText(part ? QString::number(int(*part * 100)) + u'%' : fileSize(transfer->first));
        progress_->show();
        stop_->show();
    }
    // The fill is painted by paintEvent and not by a child widget, so it needs its own repaint,
    // also when the transfer ends and the fill must go.
    update();
}

std::optional<double> FileChip::share() const {
    // A total of zero or less counts as unknown, which also keeps the division below from dividing
    // by zero.
    if (!transfer_ || transfer_->second <= 0)
        return std::nullopt;
    // Clamped because the counts come from outside: 150 of 100 bytes gives 1.0, not a fill wider
    // than the chip.
    return std::clamp(double(transfer_->first) / double(transfer_->second), 0.0, 1.0);
}

void FileChip::paintEvent(QPaintEvent* event) {
    // The base class paints first, so the translucent fill lies over the background and under the
    // child labels.
    QFrame::paintEvent(event);
    const std::optional<double> part = share();
    if (!part)
        return;
    // The share that has come, as a light fill from the start of the chip.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // One pixel in from each side and with radius 15 instead of 16, the shape lies just inside the
    // style sheet's border and leaves it uncovered.
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
    painter.setClipPath(shape);
    QColor fill = Brand::blue;
    fill.setAlphaF(0.12);
    // The clip rounds the outer corners while the leading edge stays straight. A chip 200 wide
    // with a share of 0.42 is filled for 84 pixels.
    painter.fillRect(QRectF(0, 0, width() * *part, height()), fill);
}

void FileChip::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // A release outside the chip is no press, so a press can be taken back by dragging off before
    // letting go.
    if (pressable_ && rect().contains(event->position().toPoint()))
        emit pressed();
}

void FileChip::keyPressEvent(QKeyEvent* event) {
    if (pressable_ &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        // Returning without the base class keeps the key here; QFrame would ignore it and let it
        // travel on to the parent.
        emit pressed();
        return;
    }
    QFrame::keyPressEvent(event);
}

void FileChip::enterEvent(QEnterEvent* event) {
    QFrame::enterEvent(event);
    hover_ = true;
    _restyle();
}

void FileChip::leaveEvent(QEvent* event) {
    QFrame::leaveEvent(event);
    hover_ = false;
    _restyle();
}

// The look is the chip's by its class, whatever a page names it (a picked
// file's chip is named "picked-file"). No look of its own for the focus: the
// focus ring shows it, and only while the keyboard is in use (a chip that got
// the focus as its page opened is not drawn as focused).
void FileChip::_restyle() {
    // Hovering turns the border blue only on a chip that can be pressed, so the colour does not
    // promise an action that is not there.
    const QColor border = hover_ && pressable_ ? Brand::blue : Brand::line;
    setStyleSheet(u"FileChip { background: %1; border: 1px solid %2; border-radius: 16px; }"_s.arg(
        Brand::css(Brand::surface), Brand::css(border)));
    setLabelColour(text_, struck_ ? Brand::muted : Brand::text);
}

QString fileChipText(const Attachment& file) {
    return file.file.name + u" ("_s + fileSize(file.size) + u')';
}

// ---- FileChips ----

FileChips::FileChips(Api* api, QList<Attachment> files, Toggle onToggle, QSet<qint64> removed,
                     QWidget* parent)
    : QWidget(parent)
    , api_(api)
    , files_(std::move(files)) {
    setObjectName(u"file-chips"_s);
    auto* flow = new DashKit::FlowLayout(8, 8, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Attachment& file : std::as_const(files_)) {
        auto* chip = new FileChip(u"attach_file"_s, fileChipText(file), this);
        chip->setPressable(true);
        QPointer<FileChip> guarded = chip;
        // The lambda keeps its own copy of the file record. While the chip has a transfer a press
        // does nothing, so one chip runs one download at a time.
        connect(chip, &FileChip::pressed, this, [this, guarded, file = file.file] {
            if (guarded && !guarded->isTransferring())
                download(guarded, file);
        });
        if (onToggle) {
            const qint64 id = file.id;
            // setRemoved finds the chip's file again through this property. Chips get it together
            // with their action button, and only when there is a toggle.
            chip->setProperty("fileId", id);
            chip->setAction(u"close"_s, u"Remove this file"_s);
            connect(chip->action(), &QToolButton::clicked, this, [onToggle, id] { onToggle(id); });
        }
        flow->addWidget(chip);
        chips_.append(chip);
    }
    if (onToggle)
        setRemoved(removed);
}

void FileChips::setRemoved(const QSet<qint64>& removed) {
    for (FileChip* chip : std::as_const(chips_)) {
        // Without a toggle the chips have no action and no "fileId", so they are left alone.
        if (!chip->action())
            continue;
        const bool marked = removed.contains(chip->property("fileId").toLongLong());
        chip->setStruck(marked);
        // Only the icon and the wording change; the button and its connection to the toggle stay
        // the same.
        chip->setAction(marked ? u"undo"_s : u"close"_s,
                        marked ? u"Keep this file"_s : u"Remove this file"_s);
    }
}

// The coroutine may outlive both the row and the chip, so after the wait they are reached through
// guarded pointers only.
QCoro::Task<> FileChips::download(FileChip* chip, ServiceFile file) {
    QPointer<FileChips> self = this;
    QPointer<FileChip> shown = chip;
    // Not a child of the chip: it lives until the download has ended.
    const std::unique_ptr<ApiCancel> cancel = std::make_unique<ApiCancel>();
    QPointer<ApiCancel> stopper = cancel.get();
    const QMetaObject::Connection stop =
        connect(chip, &FileChip::stopRequested, cancel.get(), &ApiCancel::cancel);
    // Set before the wait: it shows the stop button at once and makes isTransferring() true, which
    // blocks another press. The -1 stands for a total not yet known.
    chip->setTransfer(std::pair<qint64, qint64>(0, -1));
    DownloadProgress progress = [shown](qint64 received, qint64 total) {
        // A report that comes after the transfer was cleared must not bring the progress display
        // back.
        if (shown && shown->isTransferring())
            shown->setTransfer(std::pair(received, total));
    };
    co_await downloadFile(this, api_, file, progress, stopper);
    // Works on the connection handle, so it does not matter whether the chip still exists.
    disconnect(stop);
    if (self && shown)
        shown->setTransfer(std::nullopt);
}
