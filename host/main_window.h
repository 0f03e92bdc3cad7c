#pragma once
// The program's one window: it opens where and as large as it was last closed
// (1280 by 820 the first time), and comes forward when a second start asks.

#include <QCoro/QCoroTask>
#include <QMainWindow>

#include <functional>

class QSettings;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize firstSize{1280, 820};

    // `settings` keeps the placement between runs; it must outlive the window.
    explicit MainWindow(QSettings* settings, QWidget* parent = nullptr);

    // Shows the window again if it was minimised or hidden, raises it and asks for the focus.
    void bringForward();

    // Asked when the window is closed: true leaves the program running with the
    // window hidden (in the tray); the program ends otherwise.
    void setKeepsRunning(std::function<bool()> keepsRunning) { keepsRunning_ = std::move(keepsRunning); }
    // Closes the window and ends the program, whatever setKeepsRunning says.
    // Work typed or picked and not sent (UnsentWork) is asked about first, as
    // for any close that ends the program.
    void quitForGood();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Asks whether to end the program and lose the work not sent; ends it when told.
    QCoro::Task<> _askToEnd(QStringList lost);

    QSettings* settings_;
    std::function<bool()> keepsRunning_;
    bool quitting_ = false;
    bool endAgreed_ = false; // the user agreed to lose what was not sent
    bool asking_ = false;
};
