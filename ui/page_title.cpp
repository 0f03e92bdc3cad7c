/*
 * Lays out a heading as one row: a column with the title over the subtitle, which takes the spare
 * width, and an optional widget at the right. The constructor builds the labels, then hands its
 * subtitle and trailing arguments to the setters, so the first values and later changes follow the
 * same path. The subtitle is shown and hidden through its holder, whose top margin goes with it.
 */
#include "ui/page_title.h"

#include "ui/measured_label.h"
#include "ui/text_color.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PageTitle::PageTitle(const QString& title, const QString& subtitle, QWidget* trailing, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("page-title-block"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 20);
    row_->setSpacing(16);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(0);

    title_ = new MeasuredLabel(title, this);
    title_->setObjectName(QStringLiteral("page-title"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    QFont font = Brand::heading(26, QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    title_->setFont(font);
    setTextColor(title_, Brand::ink);
    text->addWidget(title_);

    // The 4 px above the subtitle belong to it, so that without a subtitle there
    // is no space for it either.
    subtitleRow_ = new QWidget(this);
    auto* subtitleLayout = new QVBoxLayout(subtitleRow_);
    subtitleLayout->setContentsMargins(0, 4, 0, 0);
    subtitle_ = new MeasuredLabel(QString(), subtitleRow_);
    subtitle_->setObjectName(QStringLiteral("page-subtitle"));
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setWordWrap(true);
    subtitle_->setFont(Brand::body(14));
    setTextColor(subtitle_, Brand::muted);
    subtitleLayout->addWidget(subtitle_);
    text->addWidget(subtitleRow_);

    row_->addLayout(text, 1);
    setSubtitle(subtitle);
    setTrailing(trailing);
}

void PageTitle::setTitle(const QString& title) {
    title_->setText(title);
}

void PageTitle::setSubtitle(const QString& subtitle) {
    subtitle_->setText(subtitle);
    subtitleRow_->setVisible(!subtitle.isEmpty());
}

void PageTitle::setTrailing(QWidget* trailing) {
    if (trailing_) {
        // The layout only lets go of the widget here: it stays a child of this block.
        row_->removeWidget(trailing_);
        trailing_->deleteLater();
        // Deletion waits for the event loop, so hiding is what clears the old widget from view at
        // once.
        trailing_->hide();
    }
    trailing_ = trailing;
    if (trailing_)
        row_->addWidget(trailing_, 0, Qt::AlignTop | Qt::AlignRight);
}
