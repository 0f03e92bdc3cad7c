#include "dash/dash_body.h"

#include "dash/labels.h"
#include "dash/layouts.h"
#include "ui/long_text.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// The header's title and subtitle, as wide as their longer line and wrapping
// when given less.
class TitleBlock : public QWidget {
public:
    TitleBlock(const QString& title, const QString& subtitle, QWidget* parent)
        : QWidget(parent) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        title_ = textLabel(title, DashText::spaced(Brand::heading(28, QFont::ExtraBold), -0.6), Brand::ink,
                           true, this);
        title_->setObjectName(u"dash-title"_s);
        column->addWidget(title_);
        if (!subtitle.isEmpty()) {
            column->addSpacing(4);
            subtitle_ = textLabel(subtitle, Brand::body(14), Brand::muted, true, this);
            subtitle_->setObjectName(u"dash-subtitle"_s);
            column->addWidget(subtitle_);
        }
    }

    QSize sizeHint() const override {
        // What a line can show of a long text is as wide as any window.
        int width = title_->fontMetrics().horizontalAdvance(LongText::oneLine(title_->text()));
        if (subtitle_)
            width = std::max(
                width, subtitle_->fontMetrics().horizontalAdvance(LongText::oneLine(subtitle_->text())));
        // A pixel of slack keeps a line that just fits from wrapping on rounding,
        // and two more the room a selectable label's text layout keeps for its cursor.
        width += 3;
        return {width, heightForWidth(width)};
    }

private:
    QLabel* title_;
    QLabel* subtitle_ = nullptr;
};

} // namespace

// ---- DashBody ----

DashBody::DashBody(const QList<QWidget*>& children, Refresh onRefresh, QWidget* parent)
    : RefreshArea(parent) {
    setObjectName(u"dash-body"_s);
    auto* content = new QWidget;
    content->setObjectName(u"dash-content"_s);
    column_ = new DashKit::ColumnLayout(maxWidth, spacing, content);
    column_->setContentsMargins(32, 28, 32, 48);
    setWidget(content);
    for (QWidget* child : children)
        addChild(child);
    setOnRefresh(std::move(onRefresh));
}

void DashBody::addChild(QWidget* child) {
    column_->addWidget(child);
}

// The page paints its own background (the app's sheet leaves scroll areas
// clear), so the cards' corners meet the colour they expect wherever it is
// shown. Painted here, not by a style sheet of its own: a widget with a sheet
// polishes its whole content again each time it moves to another parent.
bool DashBody::event(QEvent* event) {
    if (event->type() == QEvent::Paint) {
        QPainter painter(this);
        painter.fillRect(static_cast<QPaintEvent*>(event)->rect(), Brand::background);
    }
    return RefreshArea::event(event);
}

// ---- DashHeader ----

void DashHeader::setTextSelectable() {
    for (QLabel* label : titles_->findChildren<QLabel*>())
        makeSelectable(label);
}

DashHeader::DashHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& actions,
                       QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"dash-header"_s);
    auto* line = new DashKit::SplitLineLayout(16, 12, this);
    line->setContentsMargins(0, 0, 0, 22);
    titles_ = new TitleBlock(title, subtitle, this);
    line->addWidget(titles_);
    if (!actions.isEmpty()) {
        actions_ = new QWidget(this);
        actions_->setObjectName(u"dash-actions"_s);
        auto* row = new QHBoxLayout(actions_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (QWidget* action : actions)
            row->addWidget(action, 0, Qt::AlignVCenter);
        line->addWidget(actions_);
    }
}
