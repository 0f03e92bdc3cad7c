/*
 * Builds a titled card whose one layout holds the empty-text label first, then either rows of
 * widgets with dividers or a single RowList. Both constructors go through setRows, the list one
 * with no rows before it adds its list. setRows and the model's signals end in _layout, which asks
 * rowCount whether to show the empty text. Once list_ is set, rowCount goes by the list's model
 * and no longer by rows_.
 */
#include "ui/section.h"

#include "ui/row_list.h"
#include "ui/text_color.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString _orDefault(const QString& text) {
    return text.isEmpty() ? QStringLiteral("Nothing here yet.") : text;
}
} // namespace

Section::Section(const QString& title, const QList<QWidget*>& rows, const QString& emptyText, QWidget* parent)
    : QWidget(parent)
    , emptyText_(emptyText) {
    setObjectName(QStringLiteral("section"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 24);
    outer->setSpacing(10);

    title_ = textLabel(title, Brand::body(16.5, QFont::Bold), Brand::ink, true, this);
    title_->setObjectName(QStringLiteral("section-title"));
    outer->addWidget(title_);

    card_ = new QFrame(this);
    card_->setObjectName(QStringLiteral("section-card"));
    // White, bordered and rounded by the app's style sheet (not a sheet of its own, for speed).
    cardLayout_ = new QVBoxLayout(card_);
    cardLayout_->setContentsMargins(0, 0, 0, 0); // inside the border
    cardLayout_->setSpacing(0);
    outer->addWidget(card_);

    empty_ = new QLabel(card_);
    empty_->setObjectName(QStringLiteral("section-empty"));
    empty_->setTextFormat(Qt::PlainText);
    empty_->setWordWrap(true);
    empty_->setMargin(17); // 18 from the card's edge, its 1 px border included
    setTextColor(empty_, Brand::muted);
    empty_->setText(_orDefault(emptyText_));
    cardLayout_->addWidget(empty_);

    setRows(rows);
}

Section::Section(const QString& title, RowList* list, const QString& emptyText, QWidget* parent)
    : Section(title, QList<QWidget*>{}, emptyText, parent) {
    list_ = list;
    // A screen reader says which list it is in by the section's title.
    if (list_->accessibleName().isEmpty())
        list_->setAccessibleName(title);
    cardLayout_->addWidget(list_);
    // The model the list has now is the one followed, so it must be set before the section is
    // built. Only the number of rows decides what shows, so changed data needs no signal here.
    QAbstractItemModel* model = list_->model();
    connect(model, &QAbstractItemModel::modelReset, this, [this] { _layout(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { _layout(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { _layout(); });
    _layout();
}

void Section::setRows(const QList<QWidget*>& rows) {
    // Old rows leave the layout first, so that a row given again can be added at its new place. A
    // dropped row is hidden at once but deleted later, as it may be the one whose click led here.
    for (QWidget* old : std::as_const(rows_)) {
        cardLayout_->removeWidget(old);
        if (rows.contains(old))
            continue; // kept: it comes back below
        old->hide();
        old->deleteLater();
    }
    for (QWidget* divider : std::as_const(dividers_))
        delete divider;
    dividers_.clear();
    rows_ = rows;

    for (qsizetype i = 0; i < rows_.size(); ++i) {
        // Three rows give row, divider, row, divider, row.
        if (i > 0) {
            auto* divider = new QFrame(card_);
            divider->setObjectName(QStringLiteral("divider"));
            divider->setFixedHeight(1);
            divider->setStyleSheet(
                QStringLiteral("background: %1; border: none;").arg(Brand::css(Brand::line)));
            dividers_.append(divider);
            cardLayout_->addWidget(divider);
        }
        // Moving a widget to a new parent hides it, hence the show() below.
        rows_[i]->setParent(card_);
        cardLayout_->addWidget(rows_[i]);
        rows_[i]->show();
    }
    _layout();
}

void Section::setTitle(const QString& title) {
    // Compared before the label changes: the list's name follows the title only while it still
    // equals the old one, so a name the page gave stays.
    if (list_ && list_->accessibleName() == title_->text())
        list_->setAccessibleName(title);
    title_->setText(title);
}

void Section::setEmptyText(const QString& emptyText) {
    emptyText_ = emptyText;
    empty_->setText(_orDefault(emptyText_));
}

QString Section::emptyText() const {
    return _orDefault(emptyText_);
}

int Section::rowCount() const {
    return list_ ? list_->model()->rowCount() : int(rows_.size());
}

void Section::_layout() {
    const bool empty = rowCount() == 0;
    empty_->setVisible(empty);
    if (list_)
        list_->setVisible(!empty);
}
