#pragma once
// Printing on the computer's printers. A document paints itself onto whatever
// page it is given; the printer service asks the user where and how to print
// (the system's print dialog, opened without blocking the window) and prints it
// there.
//
//   const PrintOutcome outcome = co_await Platform::printer()->print(this, document);

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QWidget;

// Something to put on paper.
class Printable {
public:
    virtual ~Printable() = default;
    // The job's name in the print queue ("Invoice INV-2027-0142").
    virtual QString jobName() const = 0;
    // Paints every page onto `device`, laid out for its page size. May run on
    // any thread. False when the device could not be painted on.
    virtual bool paint(QPagedPaintDevice* device) const = 0;
};

enum class PrintOutcome {
    printed,   // handed to the printer (or its file)
    cancelled, // the user closed the dialog without printing
    failed     // the printer could not be painted on
};

class DocumentPrinter {
public:
    virtual ~DocumentPrinter() = default;
    // Asks over `parent`'s window where and how to print, without blocking it;
    // prints on "Print". The document is painted off the interface thread.
    virtual QCoro::Task<PrintOutcome> print(QWidget* parent, std::shared_ptr<const Printable> document) = 0;
};
