#pragma once
// A multi-line text box whose height follows its text, between a least and a
// most number of lines (it scrolls beyond that). Tab moves on to the next control.

#include <QPlainTextEdit>

class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    GrowingTextEdit(int minLines, int maxLines, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _fit();
    int minLines_;
    int maxLines_;
};
