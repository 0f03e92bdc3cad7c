#pragma once
// The frame shared by the sign-in, code and registration pages, and the small
// form pieces they have in common.
//
// AuthFrame: from 900 px wide, the brand panel (9 parts) beside the white form
// pane (11 parts); narrower, the form pane alone with the logo above the content.
// The content is centred in the form pane, never wider than its maximum width,
// and scrolls when it does not fit.

#include "ui/form_errors.h"
#include "ui/pill.h"

#include <QCoro/QCoroTask>

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

class QAction;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

class AuthFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 900;

    // Takes ownership of `content` and of the optional `top` (shown at the top of
    // the form pane, above the scrolling content).
    AuthFrame(QWidget* content, int maxWidth, QWidget* top = nullptr, QWidget* parent = nullptr);

    void setMaxWidth(int maxWidth);
    int maxWidth() const { return maxWidth_; }
    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }
    bool isWide() const; // the brand panel is shown

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _arrange();

    QWidget* content_;
    int maxWidth_;
    QWidget* brandPanel_;
    QWidget* formPane_;
    QLabel* narrowLogo_;
    class QSpacerItem* logoGap_;
    QScrollArea* scroll_;
};

// A labelled form field: the label above, the editor (a line edit, a text box or
// a drop-down), an optional muted help line and the red error line under it.
class AuthField : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `editor` (reparents it).
    AuthField(const QString& label, QWidget* editor, const QString& help = {}, QWidget* parent = nullptr);

    QWidget* editor() const { return editor_; }
    // Shows `error` under the field and outlines the editor in red; empty clears both.
    void setError(const QString& error);
    QString error() const;
    // Gives the editor back to the caller (so that it outlives this field).
    QWidget* takeEditor();

private:
    QVBoxLayout* layout_;
    QWidget* editor_;
    QLabel* error_;
};

// A line edit with its text centred (the six-digit code) that keeps showing its
// placeholder while it has focus and is empty; Qt hides the placeholder of a
// centred field as soon as it is focused.
class CentredField : public QLineEdit {
public:
    explicit CentredField(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

namespace AuthStyle {
// The page's title block: the heading and the line under it.
QWidget* title(const QString& title, const QString& line, QWidget* parent = nullptr);
// A bold section heading inside a form.
QLabel* heading(const QString& text, QWidget* parent = nullptr);
// A full-width filled button.
QPushButton* primaryButton(const QString& text, QWidget* parent = nullptr);
// A text button that looks like a link.
QPushButton* linkButton(const QString& text, QWidget* parent = nullptr);
// A muted line of help text.
QLabel* helpLine(const QString& text, QWidget* parent = nullptr);
// The eye at the end of a password field. Flip the shown state with setShown.
QAction* addEye(QLineEdit* field);
void setEyeShown(QAction* eye, bool shown);
} // namespace AuthStyle

// Opens the site's page at `path` ("/forgot-password") in the system browser; a
// notice says so when the computer cannot open it.
QCoro::Task<> openSitePage(QWidget* context, QString path);
