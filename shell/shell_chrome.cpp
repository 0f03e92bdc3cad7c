/*
 * Builds the fixed surroundings of the page area: the bar on top, the list of pages at the side,
 * the strip for choosing a school and the banner of a child's profile. The shell's _build() hands
 * them the current plan or lets them read the state through their sync(), and they show just that.
 * What the user does goes back as a signal (sidebar, picker) or a step on the ShellState (top
 * bar), and the widgets change only at the next sync(). Steps that leave the page pass whenLeft()
 * or confirmLeave() first, so answers can come late, which is why pointers are checked again after
 * each wait.
 */
#include "shell/shell_chrome.h"
#include "ui/accessible_role.h"

#include "api/api_exception.h"
#include "session/session.h"
#include "ui/copy_link.h"
#include "ui/dialogs.h"
#include "ui/drop_down.h"
#include "ui/elided_label.h"
#include "ui/error_panel.h"
#include "ui/format.h"
#include "ui/long_text.h"
#include "ui/pill.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ShellChrome {

namespace {

// Works channel by channel: a channel of 0 at 0.25 becomes 255 - 255 * 0.25 = 191.25, rounded to
// 191, while 255 stays 255. Amount 0 gives white and 1 the colour itself; an amount outside 0 to 1
// would push channels out of their range.
QColor _mix(const QColor& colour, qreal amount) {
    // `amount` of the colour over white, opaque.
    const auto over = [amount](int c) { return qRound(255 - (255 - c) * amount); };
    return QColor(over(colour.red()), over(colour.green()), over(colour.blue()));
}

// Dark grey of unselected nav icons and the top bar's plain buttons.
QColor _iconGrey() {
    return _mix(Brand::text, 0.85);
}

// Shared by badgeWidth(), which measures the count, and paintBadge(), which draws it: with two
// different fonts the text would no longer fit its box.
ExactFont _badgeFont() {
    return Brand::body(10.5, QFont::Bold);
}

// Dresses `button` when one is given, as the top bar does with its BadgeButton, and makes a plain
// one otherwise; `parent` counts only for the latter. The button shows no text, so the tip serves
// as its accessible name too.
QToolButton* _iconButton(const QString& icon, const QColor& colour, const QString& tip, const QString& name,
                         QWidget* parent, QToolButton* button = nullptr) {
    if (!button)
        button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(Brand::icon(icon, colour, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(40, 40);
    return button;
}

} // namespace

// Pale enough for the selected item's red label to read (4.5:1).
QColor selectedFill() {
    return _mix(Brand::red, 0.04);
}
QColor selectedOutline() {
    return _mix(Brand::red, 0.28);
}

// Five pixels of room on each side of the text, and at least the 16 pixels of the badge's height:
// a text 6 wide gives 16, a full circle, and one 20 wide gives 30, a pill. badgeText() stops at
// "999+", which keeps the width bounded.
int badgeWidth(qint64 count) {
    return qMax(16, ExactText(_badgeFont()).width(badgeText(count)) + 10);
}

// `topRight` fixes the right edge and the box grows to the left: at (40, 1) a badge 16 wide covers
// x from 24 to 40. Counts below 1 paint nothing, so a caller may pass its count unchecked.
void paintBadge(QPainter& painter, QPoint topRight, qint64 count) {
    if (count < 1)
        return;
    const QString text = badgeText(count);
    const int h = 16;
    const int w = badgeWidth(count);
    const QRect box(topRight.x() - w, topRight.y(), w, h);
    // Hint, pen and brush change below; the caller's painter gets its own back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Brand::surface, 1.5));
    painter.setBrush(Brand::red);
    // A pen is centred on its path, so the path lies half the pen's 1.5 pixels outside the box.
    // The surface-coloured ring then runs around the 16-pixel red box instead of eating into it,
    // and sets it off from the icon beneath. The radius grows by the same 0.75 to keep the ends
    // round.
    painter.drawRoundedRect(QRectF(box).adjusted(-0.75, -0.75, 0.75, 0.75), h / 2.0 + 0.75, h / 2.0 + 0.75);
    painter.setPen(Brand::onFill);
    ExactText(_badgeFont()).draw(&painter, box, Qt::AlignCenter, text);
    painter.restore();
}

// --- BadgeButton --------------------------------------------------------------

BadgeButton::BadgeButton(QWidget* parent)
    : QToolButton(parent) {}

// The badge lies over the button and takes no part in its size, so a new count needs a repaint but
// no new layout.
void BadgeButton::setCount(qint64 count) {
    if (count == count_)
        return;
    count_ = count;
    update();
}

// The badge is painted, not a child label, so its words can be read only from here. The threshold
// of 1 must stay that of paintBadge().
QStringList BadgeButton::paintedTexts() const {
    return count_ >= 1 ? QStringList{badgeText(count_)} : QStringList{};
}

// The button paints itself first, so that the badge ends up on top of the icon.
void BadgeButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    QPainter painter(this);
    const QRect icon(QPoint(0, 0), iconSize());
    const QPoint iconTopLeft = rect().center() - icon.center();
    // In a 40-pixel button the 22-pixel icon starts at x 9, so the badge's right edge falls at 9 +
    // 22 + 9 = 40, the button's own edge. qMin() keeps it inside a narrower button; larger counts
    // grow left over the icon.
    paintBadge(painter, QPoint(qMin(width(), iconTopLeft.x() + iconSize().width() + 9), 1), count_);
}

// --- TopBar -------------------------------------------------------------------

TopBar::TopBar(ShellState* state, QWidget* parent)
    : QWidget(parent)
    , state_(state) {
    setObjectName(u"top-bar"_s);
    // Without this attribute a QWidget subclass does not paint the background and border of its
    // style sheet. The sheet names the object's id so that the children do not take on the border.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#top-bar { background: %1; border-bottom: 1px solid %2; }"_s.arg(
        Brand::css(Brand::surface), Brand::css(Brand::cardBorder)));
    setFixedHeight(64);

    auto* row = new QHBoxLayout(this);
    // The 1 at the bottom leaves the border line uncovered by the row.
    row->setContentsMargins(20, 0, 16, 1);
    row->setSpacing(6);

    auto* logo = new QLabel(this);
    logo->setObjectName(u"logo"_s);
    QPixmap picture(u":/logo.png"_s);
    // The picture is scaled once, to 30 or 60 real pixels. At a screen ratio of 1.5 it gets 60
    // pixels marked as ratio 2, which again shows 30 high; without that mark it would show twice
    // as large.
    const qreal ratio = devicePixelRatioF() > 1 ? 2.0 : 1.0;
    picture = picture.scaledToHeight(qRound(30 * ratio), Qt::SmoothTransformation);
    picture.setDevicePixelRatio(ratio);
    logo->setPixmap(picture);
    logo->setFixedSize(picture.deviceIndependentSize().toSize());
    row->addWidget(logo);
    row->addSpacing(10);

    console_ = new ElidedLabel(this);
    console_->setObjectName(u"console-label"_s);
    QFont consoleFont = Brand::body(12, QFont::Bold);
    consoleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    console_->setFont(consoleFont);
    QPalette red = console_->palette();
    red.setColor(QPalette::WindowText, Brand::red);
    console_->setPalette(red);
    console_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The text's width is ignored, so a long label cannot force the window wider: it takes what
    // the row leaves and is elided. sync() puts the whole text in the tool tip.
    console_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(console_, 1);

    refreshed_ = textLabel({}, Brand::body(12.5), Brand::muted, false, this);
    refreshed_->setObjectName(u"refreshed-at"_s);
    row->addWidget(refreshed_);

    auto* link = _iconButton(u"link"_s, _iconGrey(), u"Copy link"_s, u"copy-link"_s, this);
    row->addWidget(link);
    auto* refresh = _iconButton(u"refresh"_s, _iconGrey(), u"Refresh this page"_s, u"refresh"_s, this);
    row->addWidget(refresh);
    alerts_ = new BadgeButton(this);
    // Dresses the BadgeButton made above; the returned pointer is the same button.
    _iconButton(u"notifications"_s, _iconGrey(), u"Alerts"_s, u"alerts"_s, this, alerts_);
    row->addWidget(alerts_);
    row->addSpacing(6);

    const Tone green = Tone::good;
    chip_ = new QPushButton(this);
    chip_->setObjectName(u"account-chip"_s);
    chip_->setIcon(Brand::icon(u"verified_user"_s, green.fg, 18));
    chip_->setIconSize(QSize(18, 18));
    chip_->setCursor(Qt::PointingHandCursor);
    chip_->setFont(Brand::body(13, QFont::DemiBold));
    chip_->setToolTip(u"Account and devices"_s);
    chip_->setStyleSheet(u"QPushButton#account-chip { background: %1; color: %2; border: 1px solid %3;"
                         " border-radius: 10px; padding: 6px 12px 6px 9px; font-weight: 600; }"
                         "QPushButton#account-chip:hover { border-color: %2; }"_s.arg(
                             Brand::css(green.bg), Brand::css(green.fg), Brand::css(_mix(green.fg, 0.25))));
    row->addWidget(chip_);

    signOut_ = _iconButton(u"lock"_s, Brand::red, u"Sign out"_s, u"sign-out"_s, this);
    row->addWidget(signOut_);

    // Copying the link stays on the page, so it goes ahead without asking.
    connect(link, &QToolButton::clicked, state_, [this] { copyLink(this, state_->linkOnShow()); });
    // Each of these leaves the page on show: a test being taken asks first.
    connect(refresh, &QToolButton::clicked, state_, [this] {
        // The step may run only after the user has answered, by which time the state can be gone:
        // it holds a QPointer and checks it instead of relying on `this`.
        state_->whenLeft([state = QPointer<ShellState>(state_)] {
            if (state)
                state->refresh();
        });
    });
    connect(alerts_, &QToolButton::clicked, state_, [this] {
        state_->whenLeft([state = QPointer<ShellState>(state_)] {
            if (state)
                state->go(u"notifications"_s);
        });
    });
    connect(chip_, &QPushButton::clicked, state_, [this] {
        state_->whenLeft([state = QPointer<ShellState>(state_)] {
            if (state)
                state->go(u"account"_s);
        });
    });
    connect(signOut_, &QToolButton::clicked, this, [this] { _signOut(); });
}

QString TopBar::refreshedText(const QDateTime& at) {
    const QTime t = at.time();
    return u"Refreshed "_s + two(t.hour()) + u':' + two(t.minute()) + u':' + two(t.second());
}

// Takes the first two space-separated words of the name: "One Two Three" with the role "Teacher"
// gives "One Two · Teacher", and without a role just "One Two".
QString TopBar::chipText(const QString& name, const QString& roleName) {
    const QString shortName = name.split(u' ').mid(0, 2).join(u' ');
    return roleName.isEmpty() ? shortName : shortName + u" · "_s + roleName;
}

// The dot between name and role becomes a comma for screen readers: "One Two, Teacher".
QString TopBar::chipSpoken(const QString& name, const QString& roleName) {
    return chipText(name, roleName).replace(u" · "_s, u", "_s);
}

// Reads everything afresh from the state and the session, so calling it again at any build does no
// harm.
void TopBar::sync() {
    Session* session = state_->session();
    console_->setText(state_->consoleLabel());
    console_->setToolTip(console_->text());
    refreshed_->setText(refreshedText(state_->refreshedAt()));
    alerts_->setCount(session->unread());
    chip_->setText(chipText(state_->me().name, state_->roleName()));
    chip_->setAccessibleName(chipSpoken(state_->me().name, state_->roleName()));
    // A child's profile is left through the ChildBanner, which shows under the same condition that
    // hides this button.
    signOut_->setVisible(!session->childProfile());
}

// Asks two questions in turn: whether the page may be left, then whether to sign out. The bar can
// be destroyed during either wait, so `self` is checked before a member is touched again.
QCoro::Task<> TopBar::_signOut() {
    QPointer<TopBar> self = this;
    if (QPointer<ShellState> state = state_) {
        const bool leave = co_await state->confirmLeave();
        if (!self || !leave)
            co_return;
    }
    // Named first: g++ 12 destroys a braced temporary in a co_await expression twice.
    ConfirmText text{.title = u"Sign out?"_s,
                     .body = u"You will need your email and password to sign in again."_s,
                     .action = u"Sign out"_s};
    const bool sure = co_await confirm(this, std::move(text));
    if (!self || !sure)
        co_return;
    // Nothing of the bar is used after this wait, so no further check follows.
    co_await state_->session()->signOut();
}

// --- NavTile ------------------------------------------------------------------

NavTile::NavTile(const ShellState::Item& item, bool selected, bool compact, QWidget* parent)
    : QAbstractButton(parent)
    , item_(item)
    , selected_(selected)
    , compact_(compact) {
    // The key makes the name unique within the sidebar, for example "nav:home". The text set below
    // is not drawn by the base class, since paintEvent() draws the label itself.
    setObjectName(u"nav:"_s + item.key);
    setText(item.label);
    setAccessibleName(item.label);
    // The sidebar is the list of pages, the one on show selected.
    AccessibleRole::give(this, QAccessible::PageTab);
    AccessibleRole::setSelected(this, selected);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, but a click does not move the focus here, so it stays where the user was
    // working.
    setFocusPolicy(Qt::TabFocus);
    // A click does not toggle the tile: which one is selected comes from the plan, through the
    // tile built at the next sync.
    setCheckable(false);
    if (compact)
        setToolTip(item.label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The width is only a wish, as the tile expands to fill its column; the height of 44 is binding
// through the Fixed policy.
QSize NavTile::sizeHint() const {
    return QSize(compact_ ? 52 : 224, 44);
}
QSize NavTile::minimumSizeHint() const {
    return QSize(44, 44);
}

// Must follow the conditions in paintEvent(): no label when compact, no badge below 1.
QStringList NavTile::paintedTexts() const {
    QStringList texts;
    if (!compact_)
        texts << item_.label;
    if (item_.badge >= 1)
        texts << badgeText(item_.badge);
    return texts;
}

// Bold runs wider than medium, so a label can be cut short only while its tile is selected.
// Measuring and drawing both use this font.
QFont NavTile::_labelFont() const {
    return Brand::body(14, selected_ ? QFont::Bold : QFont::Medium);
}

// Right of the 22-pixel icon at 12, with 10 pixels to spare at the right.
QRect NavTile::_labelRect() const {
    // 47 pixels: the icon's left edge, its width and a gap of 13. A tile 224 wide leaves 224 - 47
    // - 10 = 167 for the label.
    const int left = 12 + 22 + 13;
    return QRect(left, 0, width() - left - 10, height());
}

// Used for painting and for the tool tip alike, so the tip appears exactly when the painted label
// is cut.
QString NavTile::shownLabel() const {
    return LongText::elided(QFontMetrics(_labelFont()), item_.label, Qt::ElideRight, _labelRect().width());
}

// Icons alone, or a label cut short: the whole label is a hover away.
void NavTile::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    // The empty string takes the tip away again once the label fits.
    setToolTip(compact_ || shownLabel() != item_.label ? item_.label : QString());
}

void NavTile::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavTile::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// Paints from back to front: box, icon, label, and the badge last because it overlaps the icon.
void NavTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, the 1-pixel outline covers whole pixels; on whole coordinates
    // antialiasing would smear it over two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (selected_) {
        painter.setPen(QPen(selectedOutline(), 1));
        painter.setBrush(selectedFill());
        painter.drawRoundedRect(box, 10, 10);
    } else if (hovered_) {
        // The focus shows by the ring alone, which a mouse user does not see.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Brand::background);
        painter.drawRoundedRect(box, 10, 10);
    }

    const QColor tint = selected_ ? Brand::red : _iconGrey();
    const int iconSize = 22;
    // Centred when compact: in a tile 52 wide, (52 - 22) / 2 = 15. Otherwise at 12, the edge that
    // _labelRect() counts from.
    const int iconX = compact_ ? (width() - iconSize) / 2 : 12;
    const QRect icon(iconX, (height() - iconSize) / 2, iconSize, iconSize);
    painter.setPen(tint);
    painter.setFont(Brand::iconFont(iconSize));
    // The icon's name is drawn as text: the icon font's ligatures turn it into the picture.
    painter.drawText(icon, Qt::AlignCenter, item_.icon);

    if (!compact_) {
        painter.setFont(_labelFont());
        painter.setPen(selected_ ? Brand::red : Brand::text);
        painter.drawText(_labelRect(), Qt::AlignLeft | Qt::AlignVCenter, shownLabel());
    }
    // On the icon's top right corner, growing to the right so that the icon stays
    // in sight; inside the tile when it is narrow.
    if (item_.badge >= 1) {
        const int w = badgeWidth(item_.badge);
        // At full width the icon ends at pixel 33, so a 16-pixel badge starts at 28. In a compact
        // tile of 52 the icon ends at 36: a badge of 16 starts at 31, but one of 30 is pulled back
        // to 52 - 30 - 1 = 21. qMax() keeps the start visible in a tile narrower than its badge.
        const int left = qMax(0, qMin(icon.right() - 5, width() - w - 1));
        // paintBadge() wants the right edge, hence left + w.
        paintBadge(painter, QPoint(left + w, icon.top() - 6), item_.badge);
    }
}

// --- Sidebar ------------------------------------------------------------------

Sidebar::Sidebar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"sidebar"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#sidebar { background: %1; border-right: 1px solid %2; }"_s.arg(
        Brand::css(Brand::surface), Brand::css(Brand::cardBorder)));
    auto* layout = new QVBoxLayout(this);
    // The 1 at the right keeps the border line clear of the scroll area.
    layout->setContentsMargins(0, 0, 1, 0);
    scroll_ = new QScrollArea(this);
    // The content follows the width of the view, which lets the tiles stretch and elide their
    // labels; no sideways scrolling is needed.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);
    setFixedWidth(wideWidth);
}

// Rebuilds all tiles on a difference and otherwise leaves them alone, with their hover and
// keyboard focus. Groups compare by value down to the badges, so a changed count alone brings a
// rebuild. `built_` lets the first call through whatever the members start with.
void Sidebar::sync(const QList<ShellState::Group>& groups, const QString& current, bool compact) {
    if (built_ && groups == groups_ && current == current_ && compact == compact_)
        return;
    // Read before the old content goes, since replacing it loses the position.
    const int scrolled = scroll_->verticalScrollBar()->value();
    built_ = true;
    groups_ = groups;
    current_ = current;
    compact_ = compact;
    setFixedWidth(compact ? compactWidth : wideWidth);

    auto* content = new QWidget;
    content->setObjectName(u"sidebar-content"_s);
    auto* column = new QVBoxLayout(content);
    const int side = compact ? 12 : 14;
    column->setContentsMargins(side, 14, side, 14);
    column->setSpacing(2);
    bool first = true;
    for (const ShellState::Group& group : groups) {
        if (compact) {
            // In place of every group's title, the first one's too.
            auto* divider = new QFrame(content);
            divider->setObjectName(u"group-divider"_s);
            divider->setFixedHeight(1);
            divider->setStyleSheet(u"background: %1;"_s.arg(Brand::css(Brand::divider)));
            // Comes on top of the 10 that closed the group before; the first divider has no group
            // above it.
            column->addSpacing(first ? 0 : 6);
            column->addWidget(divider);
            column->addSpacing(7);
        } else {
            auto* title = new QLabel(group.title, content);
            title->setObjectName(u"group-title"_s);
            QFont font = Brand::body(11, QFont::Bold);
            // Only the drawing is in capitals; the label's text stays as the table has it.
            font.setCapitalization(QFont::AllUppercase);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
            title->setFont(font);
            setLabelColour(title, Brand::muted);
            title->setContentsMargins(16, 0, 0, 4);
            if (!first)
                column->addSpacing(4);
            column->addWidget(title);
        }
        for (const ShellState::Item& item : group.items) {
            auto* tile = new NavTile(item, item.key == current, compact, content);
            // The key is copied, as `item` lasts only for this pass of the loop. The tile does not
            // mark itself: if the user decides to stay on the page, the selection is still right.
            connect(tile, &NavTile::clicked, this, [this, key = item.key] { emit selected(key); });
            column->addWidget(tile);
        }
        column->addSpacing(10); // the small gap after each group
        first = false;
    }
    // Takes up spare height, so that a short list stays at the top.
    column->addStretch(1);

    // takeWidget() hands the old content over to the caller, who must delete it; on the first call
    // it is null, which delete accepts. The scroll area then owns the new content.
    delete scroll_->takeWidget();
    scroll_->setWidget(content);
    // The scroll bar limits the value to its range, so a shorter list ends at its bottom.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

// --- SchoolPicker -------------------------------------------------------------

SchoolPicker::SchoolPicker(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"school-strip"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#school-strip { background: %1; border-bottom: 1px solid %2; }"_s.arg(
        Brand::css(Brand::surface), Brand::css(Brand::cardBorder)));
    auto* row = new QHBoxLayout(this);
    // 11 at the bottom is the 10 of the top plus the border line.
    row->setContentsMargins(28, 10, 28, 11);
    row->setSpacing(10);
    auto* label = new QLabel(u"School:"_s, this);
    label->setFont(Brand::body(14, QFont::DemiBold));
    setLabelColour(label, Brand::text);
    row->addWidget(label);
    list_ = new DropDown(20, 10, this);
    list_->setObjectName(u"school-picker"_s);
    list_->setAccessibleName(u"School"_s);
    list_->setMinimumWidth(260);
    list_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(list_);
    row->addStretch(1);
    hide();
    // activated() comes only from a choice by the user, not from setCurrentIndex() in sync(), so
    // showing a school does not choose it again. Each entry carries its slug as item data.
    connect(list_, &QComboBox::activated, this, [this](int index) {
        const QString slug = list_->itemData(index).toString();
        if (!slug.isEmpty())
            emit chosen(slug);
    });
}

void SchoolPicker::sync(const QList<Institution>& schools, const std::optional<QString>& slug) {
    // The shell passes an empty list when there is nothing to choose, and that hides the strip.
    setVisible(!schools.isEmpty());
    QStringList names, slugs;
    for (const Institution& school : schools) {
        names << school.name;
        slugs << school.slug;
    }
    QStringList shownNames, shownSlugs;
    for (int k = 0; k < list_->count(); ++k) {
        shownNames << list_->itemText(k);
        shownSlugs << list_->itemData(k).toString();
    }
    // Names and slugs are compared with what the list holds, so it is refilled only when a school
    // was added, removed, renamed or moved, not at each build.
    if (names != shownNames || slugs != shownSlugs) {
        list_->clear();
        for (int k = 0; k < names.size(); ++k)
            list_->addItem(names[k], slugs[k]);
    }
    // Needed after a refill too, because a combo box selects its first entry by itself. No slug,
    // or one that is not in the list, gives -1 and shows no choice.
    list_->setCurrentIndex(slug ? slugs.indexOf(*slug) : -1);
}

// --- ChildBanner --------------------------------------------------------------

ChildBanner::ChildBanner(Session* session, ShellState* state, QWidget* parent)
    : QWidget(parent)
    , session_(session)
    , state_(state) {
    setObjectName(u"child-banner"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#child-banner { background: %1; }"_s.arg(Brand::css(Brand::purple)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 8, 16, 8);
    row->setSpacing(10);
    row->addWidget(Brand::iconLabel(u"child_care"_s, Brand::onFill, 22, this));
    text_ = new QLabel(this);
    text_->setObjectName(u"child-banner-text"_s);
    // A name containing markup characters is shown as typed instead of being read as rich text.
    text_->setTextFormat(Qt::PlainText);
    text_->setFont(Brand::body(14, QFont::DemiBold));
    setLabelColour(text_, Brand::onFill);
    // As with the console label, a long name must not set the window's minimum width.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text_, 1);
    button_ = new QPushButton(this);
    button_->setObjectName(u"back-to-parent"_s);
    button_->setCursor(Qt::PointingHandCursor);
    const QColor light = Brand::onFill;
    button_->setStyleSheet(u"QPushButton#back-to-parent { background: transparent; color: %1;"
                           " border: 1px solid %1; border-radius: 8px; padding: 7px 14px; font-weight: 600; }"
                           "QPushButton#back-to-parent:hover { background: %2; }"
                           "QPushButton#back-to-parent:disabled { color: %3; border-color: %3; }"_s.arg(
                               Brand::css(light), Brand::css(light, 0.14), Brand::css(light, 0.6)));
    row->addWidget(button_);
    hide();
    connect(button_, &QPushButton::clicked, this, [this] { _back(); });
}

// The texts are renewed only while a child's profile is open; outside one, the record belongs to
// someone who has no parent to go back to.
void ChildBanner::sync() {
    const bool shown = session_->childProfile();
    setVisible(shown);
    if (!shown)
        return;
    const Me me = Me::of(*session_);
    text_->setText(u"You are using "_s + me.name + u"'s profile."_s);
    // A record without a guardian's name gives "Back to parent".
    button_->setText(u"Back to "_s + me.guardianName.value_or(u"parent"_s));
}

namespace {
// The parent's password sent from the dialog: "" when it was taken (the shell
// turns to the parent's), else the refusal to show under the field.
QCoro::Task<QString> _returnWithPassword(QPointer<Session> session, QString password) {
    // Session pointer and password are passed by value, so the coroutine's own frame keeps them
    // over the wait below. The session may have gone while the dialog was open.
    if (!session || password.isEmpty())
        co_return QString(); // nothing to send: the dialog closes, as "Cancel" would
    try {
        co_await session->returnToParent(password);
    } catch (const ApiException& error) {
        // Only the service's own refusals become text under the field; other exceptions pass on to
        // the caller.
        co_return error.message();
    }
    co_return QString();
}
} // namespace

// First asks whether the page may be left, then shows the password dialog, which calls
// _returnWithPassword() at each attempt. While it is open, `busy_` and the disabled button keep a
// second one from opening.
QCoro::Task<> ChildBanner::_back() {
    if (busy_)
        co_return;
    QPointer<ChildBanner> self = this;
    if (QPointer<ShellState> state = state_) {
        const bool leave = co_await state->confirmLeave();
        if (!self || !leave)
            co_return;
    }
    // A wrong password keeps the dialog open with the service's message under
    // the field, to be typed again.
    QPointer<Session> session = session_;
    // `submit` captures the session rather than the banner, so an attempt does not depend on the
    // banner still being there. The text lives in this coroutine's frame and so outlasts the
    // dialog.
    const SecretText text{
        .title = u"Back to the parent account"_s,
        .body = u"A parent enters their ORLAVI password to leave this profile."_s,
        .label = u"Parent password"_s,
        .submit = [session](QString password) { return _returnWithPassword(session, password); },
        .busyText = u"Checking..."_s};
    busy_ = true;
    button_->setEnabled(false);
    // The outcome needs no handling here: after a taken password the session changes user and the
    // shell is replaced, banner included.
    co_await askSecret(this, text);
    if (!self)
        co_return;
    // Reached when the dialog has closed and the banner remains, as after a cancel: the button
    // must work again.
    busy_ = false;
    button_->setEnabled(true);
}

// Returned without a parent: the caller has to place it in a layout or delete it. The shell puts
// it where the PageStack would be, so there is no page stack while it shows.
QWidget* noSchoolPanel() {
    auto* panel = new ErrorPanel(
        u"You are not in a school class yet. When a school adds you to a class, it will show here."_s);
    panel->setObjectName(u"no-school"_s);
    return panel;
}

} // namespace ShellChrome
