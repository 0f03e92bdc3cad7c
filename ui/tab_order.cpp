#include "ui/tab_order.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace TabOrder {

namespace {

// Left edges this close count as one column: controls stacked in a column are
// rarely aligned to the pixel.
constexpr int columnSlack = 4;

bool _takesTab(QWidget* w) {
    // As Qt's own Tab handling sees it: a widget that hands its focus to a proxy
    // is passed over.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy();
}

// The widgets from `root` (exclusive) down to `w` (inclusive).
QList<QWidget*> _pathFrom(QWidget* root, QWidget* w) {
    QList<QWidget*> path;
    for (QWidget* p = w; p && p != root; p = p->parentWidget())
        path.prepend(p);
    return path;
}

struct Item {
    QWidget* control;
    QList<QWidget*> path;
};

// The indices of `rects` in reading order. readsBefore is not transitive for
// every layout (a tall box beside a stack), so instead of sorting, the next one
// taken is always one that nothing left is read before; rows are tried from the
// top left so that this is usually the first one looked at.
QList<int> _order(const QList<QRect>& rects) {
    QList<int> left(rects.size());
    std::iota(left.begin(), left.end(), 0);
    std::stable_sort(left.begin(), left.end(), [&](int a, int b) {
        if (rects[a].top() != rects[b].top())
            return rects[a].top() < rects[b].top();
        return rects[a].left() < rects[b].left();
    });
    QList<int> order;
    order.reserve(rects.size());
    while (!left.isEmpty()) {
        qsizetype pick = 0; // in a cycle, the top left one
        for (qsizetype c = 0; c < left.size(); ++c) {
            bool first = true;
            for (qsizetype r = 0; r < left.size() && first; ++r)
                if (r != c && readsBefore(rects[left[r]], rects[left[c]]))
                    first = false;
            if (first) {
                pick = c;
                break;
            }
        }
        order << left.takeAt(pick);
    }
    return order;
}

void _orderUnder(const QList<Item>& items, int depth, QList<QWidget*>& out) {
    // A control is read before the controls it holds.
    QList<QWidget*> children;
    QHash<QWidget*, QList<Item>> groups;
    for (const Item& item : items) {
        if (item.path.size() == depth) {
            out << item.control;
            continue;
        }
        QWidget* child = item.path[depth];
        if (!groups.contains(child))
            children << child;
        groups[child] << item;
    }
    QList<QRect> rects;
    rects.reserve(children.size());
    for (QWidget* child : children)
        rects << child->geometry();
    for (int k : _order(rects))
        _orderUnder(groups.value(children[k]), depth + 1, out);
}

// The controls under `window` that Tab may reach, in chain order, disabled ones
// included (they keep their place for when they are enabled).
QList<QWidget*> _visibleStops(QWidget* window) {
    QList<QWidget*> stops;
    QWidget* w = window;
    do {
        if (_takesTab(w) && (w == window || (window->isAncestorOf(w) && w->isVisibleTo(window))))
            stops << w;
        w = w->nextInFocusChain();
    } while (w && w != window);
    return stops;
}

class Arranger : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ParentChange:
            if (watched->isWidgetType())
                _schedule(static_cast<QWidget*>(watched)->window());
            break;
        default:
            break;
        }
        return false;
    }

private:
    void _schedule(QWidget* window) {
        if (!window || !window->isVisible())
            return;
        for (const QPointer<QWidget>& p : pending_)
            if (p == window)
                return;
        pending_ << window;
        if (pending_.size() == 1)
            QTimer::singleShot(0, this, [this] {
                const auto windows = std::exchange(pending_, {});
                for (const QPointer<QWidget>& w : windows)
                    if (w)
                        arrange(w);
            });
    }

    QList<QPointer<QWidget>> pending_;
};

bool _isField(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QCheckBox*>(w) ||
           qobject_cast<QRadioButton*>(w);
}

class FirstFieldOnShow : public QObject {
public:
    explicit FirstFieldOnShow(QWidget* form)
        : QObject(form)
        , form_(form) {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form_ && event->type() == QEvent::Show) {
            form_->removeEventFilter(this);
            // After the layout has placed it, so that reading order is known.
            QTimer::singleShot(0, this, [this] {
                if (form_ && form_->isVisible()) {
                    QList<QWidget*> fields;
                    for (QWidget* w : chain(form_))
                        if (_isField(w))
                            fields << w;
                    const QList<QWidget*> ordered = readingOrder(form_, fields);
                    if (!ordered.isEmpty())
                        ordered.first()->setFocus(Qt::OtherFocusReason);
                }
                deleteLater();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> form_;
};

} // namespace

bool readsBefore(const QRect& a, const QRect& b) {
    const int shorter = std::min(a.height(), b.height());
    const int overlap = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top()) + 1;
    if (shorter > 0 && overlap * 2 >= shorter) { // one line
        if (std::abs(a.left() - b.left()) > columnSlack)
            return a.left() < b.left();
    }
    return a.top() < b.top();
}

QList<QWidget*> chain(QWidget* root) {
    QList<QWidget*> stops;
    if (!root)
        return stops;
    QWidget* w = root;
    do {
        if (_takesTab(w) && w->isEnabled() && (w == root || (root->isAncestorOf(w) && w->isVisibleTo(root))))
            stops << w;
        w = w->nextInFocusChain();
    } while (w && w != root);
    return stops;
}

QList<QWidget*> readingOrder(QWidget* root, const QList<QWidget*>& controls) {
    QList<Item> items;
    items.reserve(controls.size());
    for (QWidget* w : controls)
        items << Item{w, _pathFrom(root, w)};
    QList<QWidget*> out;
    out.reserve(controls.size());
    _orderUnder(items, 0, out);
    return out;
}

std::optional<Break> firstBreak(QWidget* root) {
    const QList<QWidget*> stops = chain(root);
    for (qsizetype k = 0; k + 1 < stops.size(); ++k) {
        QWidget* from = stops[k];
        QWidget* to = stops[k + 1];
        if (to->isAncestorOf(from))
            return Break{from, to};
        if (from->isAncestorOf(to))
            continue;
        // The two children of the nearest common parent that hold them.
        QWidget* a = from;
        QWidget* b = to;
        for (;;) {
            QWidget* pa = a->parentWidget();
            if (!pa)
                break;
            if (pa->isAncestorOf(to)) {
                while (b->parentWidget() != pa)
                    b = b->parentWidget();
                break;
            }
            a = pa;
        }
        if (a->parentWidget() && a->parentWidget() == b->parentWidget() &&
            readsBefore(b->geometry(), a->geometry()))
            return Break{from, to};
    }
    return std::nullopt;
}

void arrange(QWidget* window) {
    if (!window)
        return;
    window = window->window();
    const QList<QWidget*> stops = _visibleStops(window);
    const QList<QWidget*> wanted = readingOrder(window, stops);
    if (wanted == stops || wanted.isEmpty())
        return;
    // setTabOrder leaves a control where it is when the one before it in the
    // chain, skipping widgets that take no focus, is already the one it should
    // follow, and that search runs on round the window's own place in the
    // chain: the last control would stay "before" the first at the far end. The
    // window taking Tab for the moment ends that search at the window, and lets
    // the first control be put right after it. (A window that hands its focus
    // to a proxy, a page tried on its own, would pass the policy on to it.)
    const Qt::FocusPolicy policy = window->focusPolicy();
    const bool anchor = !window->focusProxy() && policy == Qt::NoFocus;
    if (anchor) {
        window->setFocusPolicy(Qt::TabFocus);
        if (wanted.first() != window)
            QWidget::setTabOrder(window, wanted.first());
    }
    for (qsizetype k = 0; k + 1 < wanted.size(); ++k)
        QWidget::setTabOrder(wanted[k], wanted[k + 1]);
    if (anchor)
        window->setFocusPolicy(policy);
}

void focusFirstFieldWhenShown(QWidget* form) {
    if (form)
        new FirstFieldOnShow(form);
}

void keepArranged(QApplication& app) {
    static QPointer<Arranger> arranger;
    if (!arranger) {
        arranger = new Arranger(&app);
        app.installEventFilter(arranger);
    }
}

} // namespace TabOrder
