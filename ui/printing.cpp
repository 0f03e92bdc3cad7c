/*
 * Puts the two printing buttons on a page and carries each press through to the printer or to a
 * saved file. offerPrinting installs a PrintActions widget that keeps the DocumentMaker; a press
 * runs printDocument or saveDocumentAsPdf, and both get their document from _make before doing
 * anything with it. These are coroutines, so the page or the buttons may be gone after any
 * co_await, and the code checks a QPointer before it goes on.
 */
#include "ui/printing.h"

#include "api/api_exception.h"
#include "platform/platform.h"
#include "platform/printing.h"
#include "ui/dialogs.h"
#include "ui/downloads.h"
#include "ui/page_stack.h"
#include "ui/printed_records.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// `make` is taken by value so that it lives in the coroutine's frame. What it throws is kept in
// the task and comes out at the co_await in _make.
QCoro::Task<PrintedDocument> _madeAtOnce(std::function<PrintedDocument()> make) {
    co_return make();
}

// The document, or nothing when it could not be made (and that has been told).
QCoro::Task<std::optional<PrintedDocument>> _make(QPointer<QWidget> page, DocumentMaker make) {
    // Calling an empty std::function would throw std::bad_function_call, which the catch below
    // does not take.
    if (!make)
        co_return std::nullopt;
    try {
        PrintedDocument document = co_await make();
        co_return document;
    } catch (const ApiException& e) {
        // The fetch can outlast the page, and then the failure has nowhere to be shown.
        if (page)
            toast(page, e.message());
    }
    co_return std::nullopt;
}

// Made without a parent; adding it to the layout of PrintActions gives it one, which then owns it.
QPushButton* _button(const QString& text, const QString& icon, const QString& objectName) {
    auto* button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setIcon(Brand::icon(icon, Brand::blue, 18));
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The two buttons of a page's title bar and the Print keys while they show.
class PrintActions : public QWidget {
public:
    PrintActions(const QString& prefix, DocumentMaker make)
        : make_(std::move(make)) {
        setObjectName(prefix + u"-printing"_s);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        QPushButton* print = _button(u"Print"_s, u"print"_s, prefix + u"-print"_s);
        const QKeySequence keys(QKeySequence::Print);
        print->setToolTip(u"Print (%1)"_s.arg(keys.toString(QKeySequence::NativeText)));
        QPushButton* save = _button(u"Save as PDF"_s, u"picture_as_pdf"_s, prefix + u"-save-pdf"_s);
        save->setToolTip(u"Save a PDF of this page's document in your Downloads folder"_s);
        row->addWidget(print);
        row->addWidget(save);
        // The returned task is dropped here; a QCoro coroutine runs on to its end without it.
        connect(print, &QPushButton::clicked, this, [this] { _print(); });
        connect(save, &QPushButton::clicked, this, [this] { _save(); });
        // Heard only while this shows, that is while its page is on top.
        auto* shortcut = new QShortcut(QKeySequence::Print, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (!Dialog::current(window()))
                _print();
        });
    }

private:
    // One at a time: a second press while the dialog is coming or the file
    // is being written does nothing.
    QCoro::Task<> _print() {
        // Both buttons share this flag, so Save does nothing while a print is under way, and the
        // other way round.
        if (busy_)
            co_return;
        busy_ = true;
        QPointer<PrintActions> self = this;
        co_await printDocument(this, make_);
        // This widget may have been deleted during the wait, so the flag is reached only through
        // `self`.
        if (self)
            busy_ = false;
    }
    QCoro::Task<> _save() {
        if (busy_)
            co_return;
        busy_ = true;
        QPointer<PrintActions> self = this;
        co_await saveDocumentAsPdf(this, make_);
        if (self)
            busy_ = false;
    }

    DocumentMaker make_;
    bool busy_ = false;
};

} // namespace

DocumentMaker documentOf(std::function<PrintedDocument()> make) {
    // The lambda is no coroutine itself: it hands a copy of `make` to one, so a running task does
    // not depend on the maker still existing.
    return [make] { return _madeAtOnce(make); };
}

QCoro::Task<> printDocument(QWidget* context, DocumentMaker make) {
    QPointer<QWidget> page = context;
    DocumentPrinter* printer = Platform::printer();
    // Asked before the maker runs, so nothing is fetched for a printer that is not there.
    if (!printer) {
        toast(context, u"Printing is not available on this computer."_s);
        co_return;
    }
    const std::optional<PrintedDocument> made = co_await _make(page, std::move(make));
    if (!made || !page)
        co_return;
    // Shared ownership lets the printer hold the document for as long as it needs, apart from this
    // coroutine's own copy.
    const std::shared_ptr<const Printable> document = std::make_shared<PrintedDocument>(*made);
    const PrintOutcome outcome = co_await printer->print(page, document);
    if (!page)
        co_return;
    // Any outcome other than these two ends without a message.
    if (outcome == PrintOutcome::printed)
        toast(page, u"Sent to the printer."_s);
    else if (outcome == PrintOutcome::failed)
        toast(page, u"Could not print. Check the printer and try again."_s);
}

QCoro::Task<> saveDocumentAsPdf(QWidget* context, DocumentMaker make) {
    QPointer<QWidget> page = context;
    const std::optional<PrintedDocument> made = co_await _make(page, std::move(make));
    if (!made || !page)
        co_return;
    const PrintedDocument document = *made;
    const QPageSize paper = systemPaper();
    // The PDF is made only when saveFile calls this. It holds copies of the document and the paper
    // size and touches no widget, so it does not depend on the page.
    std::function<QByteArray()> write = [document, paper] { return document.pdf(paper); };
    co_await saveFile(page, pdfFileName(document), std::move(write));
}

void offerPrinting(QWidget* page, const QString& prefix, DocumentMaker make) {
    PageStack* stack = PageStack::of(page);
    if (!stack)
        return;
    // A null maker passes nullptr, which clears the place in the title bar.
    stack->setTrailing(page, make ? new PrintActions(prefix, std::move(make)) : nullptr, u"print"_s);
}

DocumentMaker markedWorkPrinting(Session* session, QString slug, Assignment assignment) {
    const std::optional<Submission>& work = assignment.submission;
    // Either sign is enough: the marked flag without a score, or a score without the flag.
    if (!work || !(work->marked || work->score))
        return {};
    // Looked up now so that the maker holds only copies and does not need the session later.
    const QString school = schoolNameOf(session, slug);
    return documentOf([assignment, school] { return markedWorkDocument(assignment, school); });
}
