#include "ui/theme.h"
#include "ui/accessible_role.h"
#include "ui/text_role.h"

#include "ui/enter_key.h"
#include "ui/focus_ring.h"
#include "ui/tab_order.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QResource>
#include <QStyleFactory>
#include <QStyleOption>
#include <QThread>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace {

struct LoadedFamilies {
    QString body = QStringLiteral("Inter");
    QString heading = QStringLiteral("Plus Jakarta Sans");
    QString icons = QStringLiteral("Material Icons");
    QString outlinedIcons = QStringLiteral("Material Icons Outlined");
};

LoadedFamilies& _families() {
    static LoadedFamilies families;
    return families;
}

QString _load(const QString& resource, const QString& fallback) {
    // Read where it lies among the program's resources: added by its name, the
    // font would be copied into memory once to be registered and once more for
    // each face drawn, and all of it kept.
    const QResource file(resource);
    const QByteArray data =
        file.isValid() && file.compressionAlgorithm() == QResource::NoCompression
            ? QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()), qsizetype(file.size()))
            : QByteArray();
    const int id = data.isEmpty() ? QFontDatabase::addApplicationFont(resource)
                                  : QFontDatabase::addApplicationFontFromData(data);
    if (id < 0)
        return fallback;
    const QStringList names = QFontDatabase::applicationFontFamilies(id);
    return names.isEmpty() ? fallback : names.first();
}

// Tick boxes and radio buttons in the brand's blue, drawn the same on every system.
class BrandStyle : public QProxyStyle {
public:
    BrandStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 18;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // The focus ring shows where the keyboard is; the style's own focus
        // frame (a light band inside a filled button) would be a second mark.
        if (element == PE_FrameFocusRect)
            return;
        if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const bool enabled = option->state & State_Enabled;
        const bool on = option->state & (State_On | State_NoChange);
        // Lit under the pointer; the keyboard's focus is the ring's to show, and
        // only while the keyboard is in use.
        const bool lit = option->state & State_MouseOver;
        const QColor accent = enabled ? Brand::blue : Brand::line;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
        if (element == PE_IndicatorCheckBox) {
            painter->setPen(QPen(on || lit ? accent : Brand::muted, 1.5));
            painter->setBrush(on ? accent : Brand::surface);
            painter->drawRoundedRect(box, 3.5, 3.5);
            if (option->state & State_On) {
                QPainterPath tick;
                tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
                tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.71);
                tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.31);
                painter->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter->setBrush(Qt::NoBrush);
                painter->drawPath(tick);
            } else if (option->state & State_NoChange) {
                painter->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
                painter->drawLine(QPointF(box.left() + 4, box.center().y()),
                                  QPointF(box.right() - 4, box.center().y()));
            }
        } else {
            painter->setPen(QPen(on || lit ? accent : Brand::muted, 1.5));
            painter->setBrush(Brand::surface);
            painter->drawEllipse(box);
            if (on) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(accent);
                painter->drawEllipse(box.center(), box.width() * 0.27, box.height() * 0.27);
            }
        }
        painter->restore();
    }
};

// Rules for standard controls everywhere in the program:
// - A drop-down takes the wheel only while it has the keyboard focus. Without
//   the focus the wheel goes on to the page under it, which scrolls; a
//   drop-down never takes the focus from the wheel either.
// - A label shows its text as it is (much of it comes from the service); only
//   a label set to Qt::RichText reads markup. Qt's own dialogs keep theirs.
// - A scroll area's viewport is not drawn through the style sheet. When a rule
//   styles an area, Qt turns its viewport's fill off and marks the viewport to
//   be drawn by the sheet instead, which fills it only where the area's rule
//   has no background; every rule of ours for an area has one. Qt's sheet keeps
//   what it works out for each widget it draws until the widget goes, but it
//   never learns that a viewport went, so every viewport drawn stayed cached.
class ControlPolicy : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::StyleChange) {
            // Both come after the area's polish, which marks the viewport: a
            // viewport is shown after its area is polished, and told of a new
            // style after its area is polished again.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(watched->parent());
                area && area->viewport() == watched) {
                QWidget* viewport = area->viewport();
                if (viewport->styleSheet().isEmpty() && !viewport->autoFillBackground())
                    viewport->setAttribute(Qt::WA_StyledBackground, false);
            }
        }
        if (event->type() == QEvent::Polish) {
            if (auto* combo = qobject_cast<QComboBox*>(watched);
                combo && combo->focusPolicy() == Qt::WheelFocus)
                combo->setFocusPolicy(Qt::StrongFocus);
            if (auto* label = qobject_cast<QLabel*>(watched);
                label && label->textFormat() == Qt::AutoText && !qobject_cast<QDialog*>(label->window()))
                label->setTextFormat(Qt::PlainText);
        } else if (event->type() == QEvent::Wheel) {
            auto* combo = qobject_cast<QComboBox*>(watched);
            if (combo && !combo->hasFocus()) {
                event->ignore(); // passed on to the parent
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

// An icon font glyph drawn when a size is first asked for, at that size and
// the screen's scale, and kept. Like an icon of pixmaps, it is never drawn
// larger than the size it was made for.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(QString name, QColor color, int size, Brand::IconStyle style)
        : name_(std::move(name))
        , color_(color)
        , size_(size)
        , style_(style) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min({size.width(), size.height(), size_});
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(size_, size_)}; }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` is in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int side = std::min({size.width(), size.height(), int(std::ceil(size_ * scale))});
        if (side <= 0)
            return {};
        const quint64 key = quint64(side) << 8 | quint64(mode);
        if (const auto found = drawn_.constFind(key); found != drawn_.cend())
            return *found;
        QPixmap pm(side, side);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(color_);
        p.setFont(Brand::iconFont(side, style_));
        p.drawText(QRect(0, 0, side, side), Qt::AlignCenter, name_);
        p.end();
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
        }
        drawn_.insert(key, pm);
        return pm;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap pm = scaledPixmap(rect.size() * scale, mode, state, scale);
        pm.setDevicePixelRatio(scale);
        const QSizeF shown = pm.deviceIndependentSize();
        painter->drawPixmap(QPointF(rect.x() + (rect.width() - shown.width()) / 2,
                                    rect.y() + (rect.height() - shown.height()) / 2),
                            pm);
    }
    QIconEngine* clone() const override { return new GlyphIconEngine(*this); }
    QString key() const override { return QStringLiteral("orlavi-glyph"); }

private:
    QString name_;
    QColor color_;
    int size_;
    Brand::IconStyle style_;
    QHash<quint64, QPixmap> drawn_; // by side in device pixels and mode
};

} // namespace

namespace Brand {

namespace {

void _loadFontsNow() {
    auto& f = _families();
    for (const char* w : {"Regular", "Medium", "SemiBold", "Bold"})
        f.body = _load(QStringLiteral(":/fonts/Inter-%1.otf").arg(QLatin1String(w)), f.body);
    for (const char* w : {"400Regular", "500Medium", "600SemiBold", "700Bold", "800ExtraBold"})
        f.heading = _load(QStringLiteral(":/fonts/PlusJakartaSans_%1.ttf").arg(QLatin1String(w)), f.heading);
    f.icons = _load(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"), f.icons);
    f.outlinedIcons = _load(QStringLiteral(":/fonts/MaterialIconsOutlined-Regular.woff"), f.outlinedIcons);
}

// Set only between startLoadingFonts and the wait in loadFonts. Neither this pointer nor the flag
// has a lock, so both functions belong on one thread.
QThread* _fontLoading = nullptr;
bool _fontsLoaded = false;

} // namespace

// Returns at once, and a repeated call has no effect. The family names may be written until
// loadFonts returns, so no font should be made in between.
void startLoadingFonts() {
    if (_fontsLoaded || _fontLoading)
        return;
    _fontLoading = QThread::create(&_loadFontsNow);
    _fontLoading->setObjectName(QStringLiteral("fonts"));
    _fontLoading->start();
}

void loadFonts() {
    if (_fontsLoaded)
        return;
    if (_fontLoading) {
        // The wait comes first because the thread has to be finished before its object is deleted
        // and before the family names are read.
        _fontLoading->wait();
        delete std::exchange(_fontLoading, nullptr);
    } else {
        _loadFontsNow();
    }
    // Set even when fonts failed to load: the fallback names stay and no second attempt is made.
    _fontsLoaded = true;
}

QString bodyFamily() {
    return _families().body;
}
QString headingFamily() {
    return _families().heading;
}

// Call after loadFonts, since the family is looked up now and not when text is drawn.
ExactFont body(qreal pixelSize, QFont::Weight weight) {
    QFont font(bodyFamily());
    font.setWeight(weight);
    return ExactFont(font, pixelSize);
}

ExactFont heading(qreal pixelSize, QFont::Weight weight) {
    QFont font(headingFamily());
    font.setWeight(weight);
    return ExactFont(font, pixelSize);
}

QFont iconFont(int pixelSize, IconStyle style) {
    QFont font(style == IconStyle::outlined ? _families().outlinedIcons : _families().icons);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QIcon icon(const QString& name, const QColor& color, int size, IconStyle style) {
    return QIcon(new GlyphIconEngine(name, color, size, style));
}

QLabel* iconLabel(const QString& name, const QColor& color, int pixelSize, QWidget* parent, IconStyle style) {
    auto* label = new QLabel(name, parent);
    label->setFont(iconFont(pixelSize, style));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(pixelSize, pixelSize);
    setLabelColour(label, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The glyph's name ("chevron_left") is no word to read out.
    AccessibleRole::hide(label);
    return label;
}

namespace {

struct AccentLook {
    Accent accent;
    const char* name; // the value of the button's "fill" or "outline" property
    QColor colour;
};
const AccentLook accentLooks[] = {
    {Accent::blue, "blue", blue},   {Accent::green, "green", green}, {Accent::amber, "amber", amber},
    {Accent::red, "red", errorRed}, {Accent::live, "live", red},
};

const AccentLook& _look(Accent accent) {
    for (const AccentLook& look : accentLooks)
        if (look.accent == accent)
            return look;
    return accentLooks[0];
}

// The rules of the buttons in an accent, a filled and an outlined one for each
// (the filled blue one is the primary button above).
QString _accentSheet() {
    QString sheet;
    for (const AccentLook& look : accentLooks) {
        const QString name = QLatin1String(look.name);
        const QString filled = QStringLiteral("QPushButton[fill=\"%1\"]").arg(name);
        sheet += QStringLiteral("%1 { background: %2; color: %3; border: none; }\n"
                                "%1:hover { background: %4; }\n"
                                "%1:disabled { background: %5; color: %3; }\n")
                     .arg(filled, css(look.colour), css(onFill), css(accentHover(look.accent)),
                          css(accentDisabled(look.accent)));
        sheet += QStringLiteral("QPushButton[outline=\"%1\"] { color: %2; border-color: %2; }\n")
                     .arg(name, css(look.colour));
    }
    return sheet;
}

} // namespace

QColor accentColour(Accent accent) {
    return _look(accent).colour;
}

QColor accentHover(Accent accent) {
    return accentColour(accent).darker(112);
}

QColor accentDisabled(Accent accent) {
    return accentColour(accent).lighter(170);
}

void fillButton(QPushButton* button, Accent accent) {
    const bool primary = accent == Accent::blue;
    button->setProperty("primary", primary);
    button->setProperty("fill", primary ? QVariant() : QVariant(QLatin1String(_look(accent).name)));
}

void outlineButton(QPushButton* button, Accent accent) {
    button->setProperty("outline", QLatin1String(_look(accent).name));
}

void apply(QApplication& app) {
    applyFonts(app);
    applyStyle(app);
}

void applyFonts(QApplication& app) {
    loadFonts();
    app.setFont(body(14));
}

void applyStyle(QApplication& app) {
    app.setStyle(new BrandStyle);
    // Pages are built afresh on every visit, and the pieces the style caches for
    // them are seldom drawn again once the page goes: with the 10 MiB default, ten
    // minutes through every page grew the process by 14 %. A page's own repaints
    // need far less.
    QPixmapCache::setCacheLimit(256);
    AccessibleRole::tellFocusFirst(app);
    static QPointer<ControlPolicy> policy;
    if (!policy) {
        policy = new ControlPolicy(&app);
        app.installEventFilter(policy);
    }
    TabOrder::keepArranged(app);
    FocusRing::install(app);
    EnterKey::install(app);

    QPalette pal;
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::Base, surface);
    pal.setColor(QPalette::AlternateBase, background);
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    pal.setColor(QPalette::Button, surface);
    pal.setColor(QPalette::Highlight, blue);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Link, blue);
    pal.setColor(QPalette::PlaceholderText, muted);
    pal.setColor(QPalette::ToolTipBase, ink);
    pal.setColor(QPalette::ToolTipText, Qt::white);
    pal.setColor(QPalette::Disabled, QPalette::Text, muted);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    pal.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    app.setPalette(pal);

    // Standard controls: filled white fields with a thin line border that turns
    // brand blue on focus; flat primary and outlined buttons; a drop-down's list
    // opens below it, its choices lined up with the field's text.
    const QString sheet = QStringLiteral(R"(
QToolTip { background: %1; color: white; border: none; padding: 6px 8px; border-radius: 4px; }
QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QSpinBox {
  background: white; border: 1px solid %2; border-radius: 8px; padding: 8px 12px; color: %3;
  selection-background-color: %4; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus { border: 2px solid %4; padding: 7px 11px; }
QLineEdit[error="true"], QPlainTextEdit[error="true"], QComboBox[error="true"] { border: 1px solid %5; }
QComboBox { combobox-popup: 0; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox QAbstractItemView { background: white; border: 1px solid %2; padding: 4px 0; outline: none; }
QComboBox QAbstractItemView::item { min-height: 32px; padding-left: 11px; padding-right: 11px; color: %3; border: none; }
QComboBox QAbstractItemView::item:selected { background: %6; color: %3; }
QPushButton { background: white; color: %4; border: 1px solid %2; border-radius: 8px; padding: 9px 16px; font-weight: 600; }
QPushButton:hover { background: %6; }
QPushButton:disabled { color: %7; border-color: %2; }
QPushButton[primary="true"] { background: %4; color: white; border: none; }
QPushButton[primary="true"]:hover { background: %10; }
QPushButton[primary="true"]:disabled { background: %11; color: white; }
QPushButton[flat="true"] { background: transparent; border: none; color: %4; padding: 6px 8px; }
QPushButton[flat="true"]:hover { background: %6; }
QCheckBox, QRadioButton { spacing: 8px; color: %3; }
QScrollArea { background: transparent; border: none; }
QScrollArea > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: %12; border-radius: 4px; min-height: 32px; margin: 2px; }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar[idle="true"]::handle:vertical { background: transparent; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:horizontal { background: %12; border-radius: 4px; min-width: 32px; margin: 2px; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }
RowList { background: transparent; border: none; }
QFrame#section-card { background: %8; border: 1px solid %9; border-radius: 12px; }
)")
                              .arg(css(ink), css(line), css(text), css(blue), css(errorRed), css(hoverFill),
                                   css(muted), css(surface), css(cardBorder))
                              .arg(css(blueHover), css(blueDisabled), css(scrollHandle));
    app.setStyleSheet(sheet + _accentSheet());
}

} // namespace Brand
