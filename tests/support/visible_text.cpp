/*
 * Gathers the text that a widget tree shows and puts it in reading order, without painting
 * anything. _collect walks down from the root, asks _widgetTexts about each widget and _itemPieces
 * about the items of a view, and stores every text with its rectangle in the root's coordinates.
 * visibleTexts then drops blank pieces and sorts the rest into lines by those rectangles;
 * visibleText and showsText work on its list.
 */
#include "support/visible_text.h"

#include "ui/painted_text.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>

namespace {

struct Piece {
    QRect rect; // in the root's coordinates
    QString text;
};

// Compares families alone, so an icon label is recognised at any size; _widgetTexts then reports
// no text for it.
bool _isIconFont(const QFont& font) {
    return font.family() == Brand::iconFont().family() ||
           font.family() == Brand::iconFont(24, Brand::IconStyle::outlined).family();
}

// Gives the text as the reader sees it: "<b>Hi</b>" becomes "Hi" in a label that detects its
// format, but keeps its tags in a plain-text label, which shows them.
QString _plain(const QLabel* label) {
    const QString text = label->text();
    if (label->textFormat() == Qt::PlainText)
        return text;
    if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(text)) {
        QTextDocument doc;
        doc.setHtml(text);
        return doc.toPlainText();
    }
    return text;
}

QStringList _widgetTexts(const QWidget* w) {
    // Asked first, so that a widget which paints its own text answers for itself even if it is
    // also a label or a button.
    if (const auto* painted = dynamic_cast<const PaintsText*>(w))
        return painted->paintedTexts();
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return _isIconFont(label->font()) ? QStringList() : QStringList{_plain(label)};
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return {button->text()};
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        if (qobject_cast<const QComboBox*>(w->parentWidget()))
            return {}; // the combo box answers for it
        // Comes before the echo mode, because a placeholder is readable in a password field too.
        if (edit->text().isEmpty())
            return {edit->placeholderText()};
        if (edit->echoMode() == QLineEdit::Normal)
            return {edit->text()};
        if (edit->echoMode() == QLineEdit::NoEcho)
            return {};
        // The remaining modes hide the text: "abc" gives three bullets, and the content itself
        // does not come out.
        return {QString(edit->text().size(), QChar(0x2022))};
    }
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w))
        return {edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText()};
    if (const auto* edit = qobject_cast<const QTextEdit*>(w))
        return {edit->toPlainText().isEmpty() ? edit->placeholderText() : edit->toPlainText()};
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return {combo->currentText().isEmpty() ? combo->placeholderText() : combo->currentText()};
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
        return {group->title()};
    if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
        QStringList texts;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                texts.append(tabs->tabText(i));
        return texts;
    }
    // Any other widget has no text of its own here; _collect still visits its children.
    return {};
}

void _itemPieces(const QWidget* root, const QAbstractItemView* view, const QModelIndex& parent,
                 QList<Piece>& pieces) {
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const auto* painter = dynamic_cast<const PaintsItemText*>(view->itemDelegate());
    for (int r = 0; r < model->rowCount(parent); ++r) {
        for (int c = 0; c < model->columnCount(parent); ++c) {
            const QModelIndex index = model->index(r, c, parent);
            const QRect rect = view->visualRect(index);
            // An empty rectangle means that the view gives the item no place, as in a collapsed
            // tree branch, and its children are skipped with it. The viewport's bounds are not
            // checked, so an item scrolled out of sight can still count.
            if (rect.isEmpty())
                continue;
            // visualRect speaks in viewport coordinates, which a frame or header shifts from the
            // view's own, so the mapping starts at the viewport.
            const QRect inRoot(view->viewport()->mapTo(root, rect.topLeft()), rect.size());
            const QStringList texts =
                painter ? painter->paintedTexts(index) : QStringList{index.data(Qt::DisplayRole).toString()};
            for (const QString& text : texts)
                pieces.append({inRoot, text});
            // Qt's tree views follow the children of column 0 only.
            if (c == 0 && model->hasChildren(index))
                _itemPieces(root, view, index, pieces);
        }
    }
}

void _collect(const QWidget* root, const QWidget* w, QList<Piece>& pieces) {
    // Visibility is asked relative to the root, so the tree can be read before the root itself has
    // been shown.
    if (w != root && !w->isVisibleTo(root))
        return;
    const QRect rect(w == root ? QPoint(0, 0) : w->mapTo(root, QPoint(0, 0)), w->size());
    for (const QString& text : _widgetTexts(w))
        pieces.append({rect, text});
    if (const auto* view = qobject_cast<const QAbstractItemView*>(w))
        _itemPieces(root, view, view->rootIndex(), pieces);
    // A child that is a window, such as a dialog, has its own place on the screen and is left out.
    for (const QObject* child : w->children())
        if (const auto* widget = qobject_cast<const QWidget*>(child); widget && !widget->isWindow())
            _collect(root, widget, pieces);
}

} // namespace

QStringList visibleTexts(const QWidget* root) {
    if (!root)
        return {};
    QList<Piece> pieces;
    _collect(root, root, pieces);
    pieces.removeIf([](const Piece& p) { return p.text.trimmed().isEmpty(); });

    // Reading order: lines from top to bottom, where a piece belongs to the line
    // when it starts above the bottom of the line's first piece; left to right
    // within a line. Pieces at the same place keep the order they were found in.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.rect.top() < b.rect.top(); });
    QStringList texts;
    for (qsizetype start = 0; start < pieces.size();) {
        // The loop's second bound is the tighter one for heights above 2. With a first piece at
        // top 10 and height 20 the bounds are 30 and 10 + 11 = 21, so a piece at 20 joins the line
        // and one at 21 starts the next.
        const int lineBottom = pieces[start].rect.top() + std::max(1, pieces[start].rect.height());
        qsizetype end = start + 1;
        while (end < pieces.size() && pieces[end].rect.top() < lineBottom &&
               pieces[end].rect.top() <
                   pieces[start].rect.top() + std::max(1, pieces[start].rect.height() / 2 + 1))
            ++end;
        std::stable_sort(pieces.begin() + start, pieces.begin() + end,
                         [](const Piece& a, const Piece& b) { return a.rect.left() < b.rect.left(); });
        for (qsizetype i = start; i < end; ++i)
            texts.append(pieces[i].text);
        start = end;
    }
    return texts;
}

QString visibleText(const QWidget* root) {
    return visibleTexts(root).join(u'\n');
}

// Matches one whole piece exactly: "Save" is not found in a button that says "Save as".
bool showsText(const QWidget* root, const QString& text) {
    return visibleTexts(root).contains(text);
}
