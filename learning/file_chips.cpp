#include "learning/file_chips.h"
#include "ui/spoken_name.h"
#include "ui/text_role.h"

#include "dash/layouts.h"
#include "ui/downloads.h"
#include "ui/elided_label.h"
#include "ui/format.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

// ---- FileChip ----

FileChip::FileChip(const QString& icon, const QString& text, QWidget* parent)
    : QFrame(parent) {
    setObjectName(u"file-chip"_s);
    nameByItsTexts(this);
    // As wide as its text, but narrower when the line is: its text is then cut.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 8, 6);
    row->setSpacing(6);
    row->addWidget(Brand::iconLabel(icon, Brand::muted, 18, this));
    // A name longer than the line is cut short, whole in the text's tooltip.
    text_ = new ElidedLabel(text, Brand::body(13, QFont::Medium), QColor(), this); // coloured by _restyle
    text_->setObjectName(u"file-chip-text"_s);
    row->addWidget(text_, 1);
    _restyle();
}

QString FileChip::text() const {
    return text_->text();
}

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

void FileChip::setStruck(bool struck) {
    struck_ = struck;
    ExactFont font = text_->exactFont();
    font.setStrikeOut(struck);
    text_->setFont(font);
    _restyle();
}

void FileChip::setPressable(bool pressable) {
    pressable_ = pressable;
    setCursor(pressable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(pressable ? Qt::StrongFocus : Qt::NoFocus);
    if (pressable)
        setToolTip(u"Download"_s);
}

void FileChip::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    if (pressable_ && rect().contains(event->position().toPoint()))
        emit pressed();
}

void FileChip::keyPressEvent(QKeyEvent* event) {
    if (pressable_ &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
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
// file's chip is named "picked-file").
void FileChip::_restyle() {
    const QColor border = hover_ && pressable_ ? Brand::blue : Brand::line;
    setStyleSheet(u"FileChip { background: %1; border: 1px solid %2; border-radius: 16px; }"
                  u"FileChip:focus { border-color: %3; }"_s.arg(Brand::css(Brand::surface),
                                                                Brand::css(border), Brand::css(Brand::blue)));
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
        connect(chip, &FileChip::pressed, this, [this, file = file.file] { downloadFile(this, api_, file); });
        if (onToggle) {
            const qint64 id = file.id;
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
        if (!chip->action())
            continue;
        const bool marked = removed.contains(chip->property("fileId").toLongLong());
        chip->setStruck(marked);
        chip->setAction(marked ? u"undo"_s : u"close"_s,
                        marked ? u"Keep this file"_s : u"Remove this file"_s);
    }
}
