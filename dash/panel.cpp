/*
 * Arranges content handed in by the caller into titled cards, width-dependent columns and centred
 * notes. All the work is done in the constructors: Panel names a list it finds in its child, then
 * stacks header and body, while Cols leaves the placing to a ColsLayout. The widgets passed in are
 * reparented as they enter the layouts, so the panel or column that holds them deletes them.
 */
#include "dash/panel.h"

#include "dash/labels.h"
#include "dash/tone.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

// ---- Panel ----

Panel::Panel(const QString& title, const QString& subtitle, QWidget* child, QWidget* action, bool padded,
             QWidget* parent)
    : DashKit::Card(parent)
    , child_(child)
    , padded_(padded) {
    // A list in a panel (itself, or the one list of a column of rows) is called
    // by the panel's title to a screen reader.
    auto* list = qobject_cast<QAbstractItemView*>(child);
    // The search covers all descendants but runs once, here, so a list added to the child later is
    // not named. With two or more lists none is named, as one title could not tell them apart.
    if (!list && child) {
        const QList<QAbstractItemView*> lists = child->findChildren<QAbstractItemView*>();
        if (lists.size() == 1)
            list = lists.first();
    }
    // A name the caller has already set wins over the title.
    if (list && list->accessibleName().isEmpty())
        list->setAccessibleName(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(22, 20, 18, 0);
    header->setSpacing(12);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* titleLabel = textLabel(title.toUpper(), DashText::spaced(Brand::body(13.5, QFont::ExtraBold), 0.6),
                                 Brand::ink, true, this);
    titleLabel->setObjectName(u"panel-title"_s);
    titles->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        titles->addSpacing(4);
        auto* sub = textLabel(subtitle, Brand::body(12.5), Brand::muted, true, this);
        sub->setObjectName(u"panel-subtitle"_s);
        titles->addWidget(sub);
    }
    header->addLayout(titles, 1);
    // Top alignment keeps the action level with the title when a subtitle makes the header taller.
    if (action)
        header->addWidget(action, 0, Qt::AlignTop);
    column->addLayout(header);

    auto* body = new QVBoxLayout;
    body->setSpacing(0);
    if (padded)
        body->setContentsMargins(22, 16, 22, 20);
    else
        body->setContentsMargins(0, 10, 0, 0);
    if (child)
        body->addWidget(child);
    column->addLayout(body);
    // Takes up spare height, so header and body stay at the top of a panel stretched beyond its
    // content.
    column->addStretch(1);
}

// ---- Cols ----

Cols::Cols(const QList<QWidget*>& children, const QList<int>& flex, int breakAt, QWidget* parent)
    : QWidget(parent)
    , breakAt_(breakAt) {
    // The layout gets the same break point that sideBySide tests; change one and the other must
    // follow.
    auto* layout = new DashKit::ColsLayout(flex, breakAt, this);
    for (QWidget* child : children)
        layout->addWidget(child);
}

// Answers for the present width: with the default break, 1000 is side by side and 999 is stacked.
bool Cols::sideBySide() const {
    return DashGeometry::colsSideBySide(width(), breakAt_);
}

// ---- EmptyNote ----

EmptyNote::EmptyNote(const QString& text, const QString& icon, QWidget* parent, Brand::IconStyle style)
    : QWidget(parent) {
    setObjectName(u"empty-note"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 26, 0, 26);
    column->setSpacing(0);
    auto* glyph = Brand::iconLabel(icon, Brand::lightIcon, 30, this, style);
    glyph->setObjectName(u"empty-note-icon"_s);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* note = textLabel(text, Brand::body(14), Brand::muted, true, this);
    // The label fills the column's width, so its text has to be centred inside it; the icon is
    // centred as an item instead.
    note->setAlignment(Qt::AlignHCenter);
    column->addWidget(note);
}
