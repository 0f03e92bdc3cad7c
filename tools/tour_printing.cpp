// The tour's look at the printed documents: a page's "Save as PDF" pressed, the
// notice that says where the file went, and the PDF's first page as a picture
// (poppler's pdftoppm), so that the paper layout is looked at beside the pages.

#include "tour_steps.h"

#include "platform/platform.h"
#include "ui/dialogs.h"

#include <QCoro/QCoroProcess>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QWidget>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A list outside the coroutines (see tour_steps.cpp).
const QList<QSize> _noticeOnly{QSize(1280, 820)};

QStringList _pdfs() {
    QDir folder(Platform::folders()->downloads());
    QStringList names = folder.entryList({u"*.pdf"_s}, QDir::Files, QDir::Name);
    for (QString& name : names)
        name = folder.filePath(name);
    return names;
}

} // namespace

QCoro::Task<> Tour::_shootPdf(QString name, QString what, QString button) {
    const QStringList before = _pdfs();
    setNoticeDuration(60'000);
    if (window_)
        clearNotices(window_);
    if (!_click(button)) {
        _fail(what + u": no \""_s + button + u"\""_s);
        co_return;
    }
    QString saved;
    for (int tries = 0; tries < 100 && saved.isEmpty(); ++tries) {
        co_await QCoro::sleepFor(100ms);
        for (const QString& path : _pdfs())
            if (!before.contains(path))
                saved = path;
    }
    if (saved.isEmpty() || !window_) {
        _fail(what + u": no PDF was saved"_s);
        setNoticeDuration(0);
        co_return;
    }
    co_await _shoot(name + u"-saved"_s, what + u": the notice of the saved PDF"_s, _noticeOnly);
    if (window_)
        clearNotices(window_);
    setNoticeDuration(0);

    ++counter_;
    const QString stem = u"%1-%2"_s.arg(counter_, 3, 10, QLatin1Char('0')).arg(name);
    QProcess pdftoppm;
    pdftoppm.start(u"pdftoppm"_s, {u"-png"_s, u"-singlefile"_s, u"-r"_s, u"110"_s, u"-f"_s, u"1"_s, u"-l"_s,
                                   u"1"_s, saved, QDir(outDir_).filePath(stem)});
    co_await qCoro(pdftoppm).waitForFinished(30000);
    if (pdftoppm.exitStatus() != QProcess::NormalExit || pdftoppm.exitCode() != 0) {
        _fail(what + u": pdftoppm could not picture "_s + QFileInfo(saved).fileName());
        co_return;
    }
    index_ << u"| %1.png | %2: first page of \"%3\" |"_s.arg(stem, what, QFileInfo(saved).fileName());
}
