#pragma once
// The visible frame around every signed-in page: top bar, sidebar and its nav
// tiles, the school picker and the child-profile banner. They keep nothing of
// their own between builds: the Shell hands them what to show on every build,
// and they act only through the ShellState and the Session.

#include "shell/shell.h"
#include "ui/painted_text.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <optional>

class ElidedLabel;
class QComboBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace ShellChrome {

// The selected nav tile: a pale red fill with a light red outline.
QColor selectedFill();
QColor selectedOutline();

// Paints a count badge (the number, "999+" above 999) whose top-right corner
// sits at `topRight`.
void paintBadge(QPainter& painter, QPoint topRight, qint64 count);
// The width of that badge for `count`.
int badgeWidth(qint64 count);

// An icon button with an optional count badge on its icon.
class BadgeButton : public QToolButton, public PaintsText {
    Q_OBJECT
public:
    explicit BadgeButton(QWidget* parent = nullptr);
    void setCount(qint64 count);
    qint64 count() const { return count_; }
    QStringList paintedTexts() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 count_ = 0;
};

// The white bar across the top of the window.
class TopBar : public QWidget {
    Q_OBJECT
public:
    explicit TopBar(ShellState* state, QWidget* parent = nullptr);
    // Brings every text, badge and button up to date with the state.
    void sync();

    // "Refreshed 09:05:07".
    static QString refreshedText(const QDateTime& at);
    // The first two words of the name, then " · " and the role when there is one.
    static QString chipText(const QString& name, const QString& roleName);
    // The chip's words as a screen reader says them: a pause where it shows a dot.
    static QString chipSpoken(const QString& name, const QString& roleName);

private:
    QCoro::Task<> _signOut();

    ShellState* state_;
    ElidedLabel* console_;
    QLabel* refreshed_;
    BadgeButton* alerts_;
    QPushButton* chip_;
    QToolButton* signOut_;
};

// One sidebar entry: the icon (with its badge) and, when wide, the label.
class NavTile : public QAbstractButton, public PaintsText {
    Q_OBJECT
public:
    NavTile(const ShellState::Item& item, bool selected, bool compact, QWidget* parent = nullptr);

    const ShellState::Item& item() const { return item_; }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QStringList paintedTexts() const override;
    // The label as it is drawn at the tile's width: cut with an ellipsis when
    // too long, the whole label then its tooltip.
    QString shownLabel() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont _labelFont() const;
    QRect _labelRect() const;

    ShellState::Item item_;
    bool selected_;
    bool compact_;
    bool hovered_ = false;
};

// The column of groups and nav tiles on the left; scrolls when it is taller
// than the window.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    explicit Sidebar(QWidget* parent = nullptr);
    // Shows the groups (built again only when something in them changed).
    void sync(const QList<ShellState::Group>& groups, const QString& current, bool compact);

    static constexpr int wideWidth = 256;
    static constexpr int compactWidth = 76;

signals:
    void selected(const QString& key);

private:
    QScrollArea* scroll_;
    QList<ShellState::Group> groups_;
    QString current_;
    bool compact_ = false;
    bool built_ = false;
};

// "School:" and the list of schools above a page that works on one school;
// hidden when it is given no schools.
class SchoolPicker : public QWidget {
    Q_OBJECT
public:
    explicit SchoolPicker(QWidget* parent = nullptr);
    void sync(const QList<Institution>& schools, const std::optional<QString>& slug);

signals:
    void chosen(const QString& slug);

private:
    QComboBox* list_;
};

// The purple strip shown while a child's profile is open, with the way back to
// the parent's account.
class ChildBanner : public QWidget {
    Q_OBJECT
public:
    // `state` asks the page on show before the profile is left (a test being taken).
    ChildBanner(Session* session, ShellState* state, QWidget* parent = nullptr);
    void sync();

private:
    QCoro::Task<> _back();

    Session* session_;
    QPointer<ShellState> state_;
    QLabel* text_;
    QPushButton* button_;
    bool busy_ = false;
};

// The page area of a page that needs a school when the user is in none.
QWidget* noSchoolPanel();

} // namespace ShellChrome
