/*
 * Builds the shared look of the sign-in pages: a frame that holds a form, labelled fields with
 * help and error lines, and small factories for titles, buttons and the password eye. The frame
 * takes over the caller's content widget, puts it in a scrolling column and rearranges itself on
 * every resize, with a brand pane beside the form when wide and a logo above it when narrow. A
 * field wraps an editor made elsewhere and can hand it back. The factories return widgets that the
 * caller still has to place in a layout.
 */
#include "sign_in/sign_frame.h"

#include "platform/config.h"
#include "platform/platform.h"
#include "ui/copy_link.h"
#include "ui/dialogs.h"
#include "ui/steady_scroll.h"
#include "ui/text_role.h"
#include "ui/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The logo picture at `height` logical pixels, sharp on high-density screens.
QPixmap _logo(const QString& resource, int height, qreal dpr) {
    QPixmap source(resource);
    // A picture that fails to load comes back null and unscaled, so the label stays empty but
    // keeps its fixed height.
    if (source.isNull())
        return source;
    // Scales in device pixels, then tags the result with the ratio so that it is laid out at the
    // logical size. A height of 64 at a ratio of 1.5 gives 96 pixels, drawn as 64.
    QPixmap scaled = source.scaledToHeight(qRound(height * dpr), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    return scaled;
}

QLabel* _logoLabel(const QString& resource, int height, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(_logo(resource, height, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedHeight(height);
    label->setAccessibleName(u"ORLAVI"_s);
    return label;
}

QColor _withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

// The left pane of a wide window: the white logo, the headline and three points
// on a dark blue-to-purple diagonal.
class BrandPanel : public QWidget {
public:
    explicit BrandPanel(QWidget* parent)
        : QWidget(parent) {
        setObjectName(u"auth-brand"_s);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(56, 48, 56, 48);
        column->setSpacing(0);

        auto* logo = _logoLabel(u":/logo-white.png"_s, 64, this);
        column->addWidget(logo, 0, Qt::AlignLeft);
        // This stretch and the equal one after the last point centre the headline and points in
        // the space below the logo.
        column->addStretch(1);

        auto* headline = new QLabel(u"Learning, teaching and running a school, in one place."_s, this);
        headline->setObjectName(u"auth-headline"_s);
        headline->setWordWrap(true);
        headline->setFont(Brand::heading(30, QFont::ExtraBold));
        setLabelColour(headline, Brand::onFill);
        headline->setMaximumWidth(480);
        column->addWidget(headline);
        column->addSpacing(32);

        _addPoint(column, u"assignment_turned_in"_s, u"Classes and work"_s,
                  u"Assignments, tests and marks, with reminders before things are due."_s);
        column->addSpacing(20);
        _addPoint(column, u"videocam"_s, u"Live lessons"_s, u"See what is on today and join on time."_s);
        column->addSpacing(20);
        _addPoint(column, u"family_restroom"_s, u"For parents"_s,
                  u"Follow each child's work, marks, attendance and school fees."_s);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The gradient is built from the current rectangle on each paint, so the diagonal runs
        // from corner to corner at any size.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, Brand::ink);
        gradient.setColorAt(0.55, Brand::blue.darker(150));
        gradient.setColorAt(1, Brand::purple.darker(115));
        p.fillRect(rect(), gradient);
    }

private:
    void _addPoint(QVBoxLayout* column, const QString& iconName, const QString& title, const QString& text) {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);

        auto* square = new QWidget(this);
        square->setFixedSize(44, 44);
        square->setAttribute(Qt::WA_StyledBackground);
        square->setObjectName(u"point-icon"_s);
        // The selector names this object, so the fill and rounding do not spread to the glyph
        // label inside it. An alpha of 38 / 255 is about 0.15, a faint tint over the gradient.
        square->setStyleSheet(u"#point-icon { background: %1; border-radius: 12px; }"_s.arg(
            Brand::css(Brand::onFill, 38 / 255.0)));
        auto* squareLayout = new QVBoxLayout(square);
        squareLayout->setContentsMargins(0, 0, 0, 0);
        QLabel* glyph = Brand::iconLabel(iconName, Brand::onFill, 24, square);
        setLabelColour(glyph, Brand::onFill);
        squareLayout->addWidget(glyph, 0, Qt::AlignCenter);
        row->addWidget(square, 0, Qt::AlignTop);

        auto* words = new QVBoxLayout;
        words->setSpacing(3);
        words->addWidget(textLabel(title, Brand::body(15.5, QFont::DemiBold), Brand::onFill, false, this));
        auto* line = textLabel(text, Brand::body(13.5), Brand::onFill, true, this);
        setLabelColour(line, _withAlpha(Brand::onFill, 0.78));
        words->addWidget(line);
        row->addLayout(words, 1);

        column->addLayout(row);
    }
};

// The scrolling column. Its height comes from the height its content needs at the
// width it has, not from the taller minimum that wrapped text reports at its
// narrowest, so nothing is added above a form that is taller than the window.
class ScrollColumn : public QWidget {
public:
    // Only the height is given up. The width minimum stays, so the scroll area does not squeeze
    // the column below what its content needs.
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), 0}; }
};

} // namespace

// ---------------------------------------------------------------- AuthFrame

AuthFrame::AuthFrame(QWidget* content, int maxWidth, QWidget* top, QWidget* parent)
    : QWidget(parent)
    , content_(content)
    , maxWidth_(maxWidth) {
    setObjectName(u"auth-frame"_s);
    auto* panes = new QHBoxLayout(this);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);

    brandPanel_ = new BrandPanel(this);
    // Ignored widths keep the panes' own size hints out of the split, leaving it to the stretch
    // factors 9 and 11. A frame 1000 wide gives 450 to the brand and 550 to the form, and hiding
    // the brand panel gives the form everything.
    brandPanel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    panes->addWidget(brandPanel_, 9);

    formPane_ = new QWidget(this);
    formPane_->setObjectName(u"auth-form-pane"_s);
    formPane_->setAttribute(Qt::WA_StyledBackground);
    formPane_->setStyleSheet(u"#auth-form-pane { background: %1; }"_s.arg(Brand::css(Brand::surface)));
    formPane_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    panes->addWidget(formPane_, 11);

    auto* pane = new QVBoxLayout(formPane_);
    pane->setContentsMargins(0, 0, 0, 0);
    pane->setSpacing(0);
    // The optional top widget goes above the scroll area, not in it, so it stays in place while
    // the form scrolls.
    if (top) {
        auto* topRow = new QHBoxLayout;
        topRow->setContentsMargins(20, 16, 20, 0);
        topRow->addWidget(top);
        topRow->addStretch(1);
        pane->addLayout(topRow);
    }

    scroll_ = new QScrollArea(formPane_);
    scroll_->setObjectName(u"auth-scroll"_s);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    keepContentSteady(scroll_);
    pane->addWidget(scroll_, 1);

    auto* inner = new ScrollColumn;
    inner->setObjectName(u"auth-inner"_s);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(32, 40, 32, 40);
    column->setSpacing(0);
    // Paired with the stretch at the end of the column, this centres the form vertically. Both
    // shrink to nothing when the form is taller than the window.
    column->addStretch(1);

    // Built on the frame so that the pixel ratio is read from it, then moved into the column.
    // _arrange() finds the column's layout through this parent, so the logo has to stay a direct
    // child of inner.
    narrowLogo_ = _logoLabel(u":/logo.png"_s, 56, this);
    narrowLogo_->setObjectName(u"auth-logo"_s);
    narrowLogo_->setParent(inner);
    column->addWidget(narrowLogo_, 0, Qt::AlignHCenter);
    // The layout owns the spacer. The pointer is kept only so that _arrange() can resize it, and
    // it must not be deleted separately.
    logoGap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addItem(logoGap_);

    // The content takes the width up to its maximum; the side spacers take the rest.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    // With 600 pixels to share and a maximum of 440, the content gets 440 and each side 80. With
    // 400 to share, the content gets all of it.
    row->addStretch(0);
    // From here the content belongs to the column and is destroyed with the frame unless someone
    // moves it out.
    content_->setParent(inner);
    content_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(content_, 1);
    row->addStretch(0);
    column->addLayout(row);
    column->addStretch(1);
    scroll_->setWidget(inner);

    setMaxWidth(maxWidth);
    // Settles which logo shows before the first resize event arrives.
    _arrange();
}

// Can be called again later to suit other content. It caps the content alone, not the pane or the
// logo.
void AuthFrame::setMaxWidth(int maxWidth) {
    maxWidth_ = maxWidth;
    content_->setMaximumWidth(maxWidth);
}

bool AuthFrame::isWide() const {
    // The limit itself counts as wide.
    return width() >= wideFrom;
}

void AuthFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _arrange();
}

// Exactly one of the brand panel and the narrow logo is left visible, so the brand appears once at
// any width.
void AuthFrame::_arrange() {
    const bool wide = isWide();
    brandPanel_->setVisible(wide);
    narrowLogo_->setVisible(!wide);
    // Space between the logo and the content only while the logo shows.
    logoGap_->changeSize(0, wide ? 0 : 28, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Changing a spacer's size does not make its layout measure again, so without this the old gap
    // could remain.
    narrowLogo_->parentWidget()->layout()->invalidate();
}

// ---------------------------------------------------------------- AuthField

AuthField::AuthField(const QString& label, QWidget* editor, const QString& help, QWidget* parent)
    : QWidget(parent)
    , editor_(editor) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(6);

    auto* labelWidget = textLabel(label, Brand::body(13.5, QFont::DemiBold), Brand::text, true, this);
    labelWidget->setObjectName(u"field-label"_s);
    // The buddy link lets a shortcut in the label move the focus to the editor.
    labelWidget->setBuddy(editor);
    layout_->addWidget(labelWidget);

    editor->setParent(this);
    // Changing a widget's parent hides it, so the editor has to be shown again explicitly.
    editor->show();
    // A name the caller has already given the editor wins over the label's words.
    if (editor->accessibleName().isEmpty())
        editor->setAccessibleName(label);
    layout_->addWidget(editor);

    if (!help.isEmpty())
        layout_->addWidget(AuthStyle::helpLine(help, this));

    error_ = fieldErrorLine(this);
    layout_->addWidget(error_);
}

void AuthField::setError(const QString& error) {
    showFieldError(error_, error, editor_);
}

QString AuthField::error() const {
    // The label's text is the only copy of the error kept here.
    return error_->text();
}

// Gives the editor back so that it can outlive this field. It leaves the layout and loses its
// error outline, but is still a child of the field, so the caller must give it a new parent before
// the field is destroyed. A second call returns null.
QWidget* AuthField::takeEditor() {
    QWidget* editor = editor_;
    if (editor) {
        layout_->removeWidget(editor);
        setErrorOutline(editor, false);
        editor_ = nullptr;
    }
    return editor;
}

// ---------------------------------------------------------------- AuthStyle

// ---------------------------------------------------------------- CentredField

CentredField::CentredField(QWidget* parent)
    : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
}

// Qt drops the placeholder of a horizontally centred line edit as soon as it has the focus. The
// base class paints everything else first, then the hint is drawn here for the one case Qt leaves
// out: focused and empty.
void CentredField::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!hasFocus() || !text().isEmpty() || placeholderText().isEmpty())
        return;
    // The same place and colour as Qt's own placeholder when the field is not focused.
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    // Without text margins, a contents area of 200 by 30 becomes 196 by 28. Other numbers here
    // would make the hint shift when the focus arrives.
    area = area.marginsRemoved(margins).adjusted(2, 1, -2, -1); // Qt's horizontal and vertical margins
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(area, int(Qt::AlignCenter),
                     fontMetrics().elidedText(placeholderText(), Qt::ElideRight, area.width()));
}

namespace AuthStyle {

// An empty line gives a block with the heading alone, with no gap left under it.
QWidget* title(const QString& title, const QString& line, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* heading = new QLabel(title, block);
    heading->setObjectName(u"auth-title"_s);
    heading->setTextFormat(Qt::PlainText); // titles may carry the service's words
    heading->setWordWrap(true);
    QFont font = Brand::heading(26, QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    heading->setFont(font);
    setLabelColour(heading, Brand::ink);
    column->addWidget(heading);
    if (!line.isEmpty()) {
        auto* sub = textLabel(line, Brand::body(14.5), Brand::muted, true, block);
        sub->setObjectName(u"auth-subtitle"_s);
        column->addWidget(sub);
    }
    return block;
}

QLabel* heading(const QString& text, QWidget* parent) {
    auto* label = textLabel(text, Brand::body(16.5, QFont::Bold), Brand::ink, true, parent);
    label->setObjectName(u"form-heading"_s);
    return label;
}

QPushButton* primaryButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("primary", true);
    button->setMinimumHeight(46);
    button->setFont(Brand::body(15, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    // In a dialog, push buttons are auto-default and can be pressed by Enter. Turning that off
    // keeps Enter from picking this button by itself.
    button->setAutoDefault(false);
    return button;
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setProperty("flat", true);
    button->setFont(Brand::body(13.5, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    return button;
}

QLabel* helpLine(const QString& text, QWidget* parent) {
    auto* label = textLabel(text, Brand::body(12.5), Brand::muted, true, parent);
    label->setObjectName(u"field-help"_s);
    return label;
}

namespace {

// The button Qt made for `eye` in its field.
QToolButton* _eyeButton(QAction* eye) {
    // QLineEdit makes itself the parent of an action it creates from an icon, which leads from the
    // action back to its field. An action with any other kind of parent gives null.
    auto* field = qobject_cast<QWidget*>(eye->parent());
    if (!field)
        return nullptr;
    // The field may hold other tool buttons, such as a clear button, so the match is made on the
    // action. Both callers check for null.
    for (QToolButton* button : field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
        if (button->defaultAction() == eye)
            return button;
    return nullptr;
}

} // namespace

QAction* addEye(QLineEdit* field) {
    // The field owns the action. It starts with no icon; setEyeShown() below supplies the first
    // icon and words.
    auto* eye = field->addAction(QIcon(), QLineEdit::TrailingPosition);
    eye->setObjectName(u"show-password"_s);
    // A toggle: its checked state says whether the password shows.
    eye->setCheckable(true);
    // Qt's button for a field's action takes no focus; this one is the Tab stop
    // after its field, so that the keyboard can show the password too.
    if (QToolButton* button = _eyeButton(eye)) {
        button->setObjectName(u"show-password-button"_s);
        button->setFocusPolicy(Qt::TabFocus);
    }
    setEyeShown(eye, false);
    return eye;
}

// Updates only the eye, not the field's echo mode, so the caller has to switch that in step. The
// icon and words name what a click will do: while the password shows, they offer to hide it.
void setEyeShown(QAction* eye, bool shown) {
    eye->setIcon(Brand::icon(shown ? u"visibility_off"_s : u"visibility"_s, Brand::muted, 20));
    eye->setToolTip(shown ? u"Hide password"_s : u"Show password"_s);
    eye->setText(eye->toolTip());
    // Setting the state it already has emits no signal, so a handler of toggled() can call this
    // without looping.
    eye->setChecked(shown);
    if (QToolButton* button = _eyeButton(eye))
        button->setAccessibleName(eye->toolTip());
}

} // namespace AuthStyle

// The path is taken by value so that the coroutine holds its own copy while suspended.
QCoro::Task<> openSitePage(QWidget* context, QString path) {
    const QUrl address = Config::webUrl(path);
    co_await openAddress(context, address);
}
