#pragma once
// Fake platform services for tests, registered in `Platform` for the life of a
// FakePlatform and removed after it:
//
//   FakePlatform platform;                               // in the test or fixture
//   platform.store().values[u"token"_s] = u"t1"_s;      // what the credential store holds
//   platform.store().failRead = true;                    // reads throw CredentialStoreError
//   platform.store().hang = true;                        // calls answer only once it is false again
//   platform.chooser().answers.append({UploadFile{u"a.pdf"_s, "%PDF"}});  // next choose()
//   platform.opener().refuse = true;                     // open() answers false
//   platform.opener().opened                             // every URL asked to open, in order
//   platform.opener().revealed                           // every file asked to show in its folder
//   platform.folders().appSupport()                      // a fresh temporary folder per FakePlatform
//   platform.folders().noDownloads = true;               // no Downloads folder reported
//   platform.printer().answer = PrintOutcome::cancelled; // what the print dialog's user does
//   platform.printer().printed                           // each printed document as a PDF, in order
//   platform.notifier().shown                            // every desktop note asked for, in order
//   platform.notifier().tray = true;                     // the desktop has a tray
//
// The credential store answers on a later turn of the event loop, as a real one does.

#include "platform/notifier.h"
#include "platform/platform.h"
#include "platform/printing.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPageSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class FakeCredentialStore : public CredentialStore {
public:
    QMap<QString, QString> values; // what the store holds
    bool failRead = false;         // read() throws CredentialStoreError
    bool failWrite = false;        // write() throws, nothing stored
    bool failRemove = false;       // remove() throws, nothing removed
    bool hang = false;             // calls wait while this is set (a keyring prompt nobody answers)
    QStringList calls;             // "read token", "write token", "remove parent_token", in order

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

class FakeFileChooser : public FileChooser {
public:
    struct Call {
        QStringList extensions;
        bool multiple;
    };
    QList<QList<UploadFile>> answers; // one per choose(), in order; none left = cancelled
    QList<Call> calls;

    QCoro::Task<QList<UploadFile>> choose(QWidget* parent, QStringList extensions, bool multiple) override;

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

class FakeUrlOpener : public UrlOpener {
public:
    QList<QUrl> opened;   // every URL asked for, refused ones too
    QStringList revealed; // every file asked to be shown in its folder
    bool refuse = false;

    QCoro::Task<bool> open(QUrl url) override;
    QCoro::Task<bool> reveal(QString path) override;

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

// Shows nothing: records each note with the id it was given, and plays the
// user's part on demand (invoke, dismiss).
class FakeNotifier : public Notifier {
public:
    QList<DesktopNote> shown;
    QList<quint32> ids; // of `shown`, in order
    QList<quint32> closedIds;
    bool tray = false;
    bool refuse = false; // show() answers 0, as a desktop without a server or a tray

    QCoro::Task<quint32> show(DesktopNote note) override;
    void close(quint32 id) override;
    bool hasTray() const override { return tray; }

    void invoke(quint32 id, const QString& key) { emit actionInvoked(id, key); }

private:
    quint32 next_ = 1;
};

class FakeFolders : public StandardFolders {
public:
    bool noDownloads = false; // downloads() reports none, as a desktop without the folder does

    FakeFolders();
    QString appSupport() const override;
    QString downloads() const override;
    QString temp() const override;

private:
    QTemporaryDir root_;
};

// The print dialog's user presses "Print" (or does what `answer` says) on a
// later turn of the event loop; a printed document is painted onto a PDF on
// `paper`, as a printer would be.
class FakePrinter : public DocumentPrinter {
public:
    PrintOutcome answer = PrintOutcome::printed;
    QPageSize paper = QPageSize(QPageSize::A4);
    QStringList jobs;          // every document asked to print, by its job name, cancelled ones too
    QList<QByteArray> printed; // the PDF of each document printed
    QList<QWidget*> parents;   // over which widget each dialog opened

    QCoro::Task<PrintOutcome> print(QWidget* parent, std::shared_ptr<const Printable> document) override;

private:
    std::shared_ptr<int> alive_ = std::make_shared<int>();
};

class FakePlatform {
public:
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeCredentialStore& store() { return *store_; }
    FakeFileChooser& chooser() { return *chooser_; }
    FakeUrlOpener& opener() { return *opener_; }
    FakeFolders& folders() { return *folders_; }
    FakePrinter& printer() { return *printer_; }
    // Registered until a test registers another notifier.
    FakeNotifier& notifier() { return *notifier_; }

private:
    // Owned by the Platform registry while registered.
    FakeCredentialStore* store_;
    FakeFileChooser* chooser_;
    FakeUrlOpener* opener_;
    FakeFolders* folders_;
    FakePrinter* printer_;
    FakeNotifier* notifier_;
};
