#pragma once
// The heading block at the top of a page: the title (Jakarta, 26 px, extra bold),
// the subtitle in muted grey 4 px below it when it is not empty, and an optional
// trailing widget at the right, aligned with the top. 20 px of space below.

#include <QWidget>

class QLabel;

class PageTitle : public QWidget {
    Q_OBJECT
public:
    explicit PageTitle(const QString& title, const QString& subtitle = {}, QWidget* trailing = nullptr,
                       QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle); // empty hides the line and its space
    // Replaces the trailing widget (null removes it); takes ownership.
    void setTrailing(QWidget* trailing);

    QLabel* titleLabel() const { return title_; }       // objectName "page-title"
    QLabel* subtitleLabel() const { return subtitle_; } // objectName "page-subtitle"
    QWidget* trailing() const { return trailing_; }

private:
    QLabel* title_;
    QWidget* subtitleRow_;
    QLabel* subtitle_;
    QWidget* trailing_ = nullptr;
    class QHBoxLayout* row_;
};
