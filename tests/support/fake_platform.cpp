#include "support/fake_platform.h"

#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QPdfWriter>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Each operation records its call at once, then answers on a later turn of the
// event loop. A fake removed meanwhile answers as a failing service would.
// The awaited result goes into a local before it is tested: g++ 12 miscompiles
// a co_await inside an if condition (the awaiting frame is resumed corrupt).

namespace {

// Waits for the next turn of the event loop; false when `alive` ended meanwhile.
QCoro::Task<bool> _nextTurn(std::weak_ptr<int> alive) {
    co_await QCoro::sleepFor(0ms);
    co_return !alive.expired();
}

// Waits for the next turn of the event loop, and beyond it while the store
// hangs; false when the store was removed meanwhile.
QCoro::Task<bool> _answerTurn(std::weak_ptr<int> alive, const bool* hang) {
    co_await QCoro::sleepFor(0ms);
    while (!alive.expired() && *hang)
        co_await QCoro::sleepFor(10ms);
    co_return !alive.expired();
}

} // namespace

QCoro::Task<std::optional<QString>> FakeCredentialStore::read(QString key) {
    calls << u"read "_s + key;
    const bool alive = co_await _answerTurn(alive_, &hang);
    if (!alive || failRead)
        throw CredentialStoreError("credential store unavailable");
    auto it = values.constFind(key);
    co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> FakeCredentialStore::write(QString key, QString value) {
    calls << u"write "_s + key;
    const bool alive = co_await _answerTurn(alive_, &hang);
    if (!alive || failWrite)
        throw CredentialStoreError("credential store unavailable");
    values.insert(key, value);
}

QCoro::Task<> FakeCredentialStore::remove(QString key) {
    calls << u"remove "_s + key;
    const bool alive = co_await _answerTurn(alive_, &hang);
    if (!alive || failRemove)
        throw CredentialStoreError("credential store unavailable");
    values.remove(key);
}

QCoro::Task<QList<UploadFile>> FakeFileChooser::choose(QWidget*, QStringList extensions, bool multiple) {
    calls.append({extensions, multiple});
    const bool alive = co_await _nextTurn(alive_);
    if (!alive)
        co_return QList<UploadFile>();
    co_return answers.isEmpty() ? QList<UploadFile>() : answers.takeFirst();
}

QCoro::Task<bool> FakeUrlOpener::open(QUrl url) {
    opened.append(url);
    const bool alive = co_await _nextTurn(alive_);
    if (!alive)
        co_return false;
    co_return !refuse;
}

QCoro::Task<bool> FakeUrlOpener::reveal(QString path) {
    revealed.append(path);
    const bool alive = co_await _nextTurn(alive_);
    if (!alive)
        co_return false;
    co_return !refuse;
}

QCoro::Task<PrintOutcome> FakePrinter::print(QWidget* parent, std::shared_ptr<const Printable> document) {
    jobs.append(document->jobName());
    parents.append(parent);
    const bool alive = co_await _nextTurn(alive_);
    if (!alive)
        co_return PrintOutcome::cancelled;
    if (answer != PrintOutcome::printed)
        co_return answer;
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(paper);
        painted = document->paint(&writer);
    }
    if (!painted)
        co_return PrintOutcome::failed;
    printed.append(pdf);
    co_return PrintOutcome::printed;
}

QCoro::Task<quint32> FakeNotifier::show(DesktopNote note) {
    if (refuse)
        co_return quint32(0);
    const quint32 id = note.replaces && !closedIds.contains(note.replaces) ? note.replaces : next_++;
    shown.append(std::move(note));
    ids.append(id);
    co_return id;
}

void FakeNotifier::close(quint32 id) {
    if (ids.contains(id) && !closedIds.contains(id)) {
        closedIds.append(id);
        emit closed(id);
    }
}

FakeFolders::FakeFolders() {
    QDir root(root_.path());
    root.mkpath(u"support"_s);
    root.mkpath(u"downloads"_s);
    root.mkpath(u"temp"_s);
}

QString FakeFolders::appSupport() const {
    return root_.path() + u"/support"_s;
}
QString FakeFolders::downloads() const {
    if (noDownloads)
        return {};
    return root_.path() + u"/downloads"_s;
}
QString FakeFolders::temp() const {
    return root_.path() + u"/temp"_s;
}

FakePlatform::FakePlatform()
    : store_(new FakeCredentialStore)
    , chooser_(new FakeFileChooser)
    , opener_(new FakeUrlOpener)
    , folders_(new FakeFolders)
    , printer_(new FakePrinter)
    , notifier_(new FakeNotifier) {
    Platform::setCredentialStore(store_);
    Platform::setFileChooser(chooser_);
    Platform::setUrlOpener(opener_);
    Platform::setFolders(folders_);
    Platform::setPrinter(printer_);
    Platform::setNotifier(notifier_);
}

FakePlatform::~FakePlatform() {
    Platform::setCredentialStore(nullptr);
    Platform::setFileChooser(nullptr);
    Platform::setUrlOpener(nullptr);
    Platform::setFolders(nullptr);
    Platform::setPrinter(nullptr);
    Platform::setNotifier(nullptr);
}
