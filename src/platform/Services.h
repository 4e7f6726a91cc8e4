// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QPageLayout>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

// Every modal thing the program asks of the desktop goes through these small
// interfaces, so that tests can answer as scripted and no dialog ever blocks.
namespace velmo::platform {

enum class Icon { None, Information, Exclamation, Question, Critical };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual Answer show(QWidget* parent, Icon icon, Buttons buttons, const QString& title, const QString& text) = 0;
    // A box with buttons of captions of its own, the first the default and the last
    // the one Escape presses: the index of the button pressed, or std::nullopt when
    // the box was closed otherwise. Without buttons of its own (a stand-in that only
    // shows messages) the text is shown with Ok, and the answer is std::nullopt.
    virtual std::optional<int> choose(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                      const QStringList& buttons) {
        Q_UNUSED(buttons);
        show(parent, icon, Buttons::Ok, title, text);
        return std::nullopt;
    }
};

struct SaveRequest {
    QString title;         // "Save current page as text"
    QString filter;        // "Text File (*.txt)"
    QString initialFolder; // the folder of the file chosen last in this run, at first the user's home folder
    QString suggestedName; // the name of the file chosen last in this run
};

struct FontChoice {
    QString name;
    double pointSize = 12;
    bool bold = false;
    bool italic = false;
};

struct OpenRequest {
    QString title;         // "Open a Book"
    QString filter;        // "Book (*.mdb)"
    QString initialFolder; // empty: the user's home folder
};

// A cancelled dialog is an empty optional.
class DialogService {
public:
    virtual ~DialogService() = default;
    virtual std::optional<QString> saveAs(QWidget* parent, const SaveRequest& request) = 0;
    // The Open dialog: an existing file chosen.
    virtual std::optional<QString> openFile(QWidget* parent, const OpenRequest& request) = 0;
    // The Print dialog over the printer set-up of the run: printer or file, page size, margins, orientation,
    // copies. The set-up chosen is the one the next print jobs use; false when the reader cancelled.
    virtual bool print(QWidget* parent) = 0;
    // The print preview of a job on the printer set-up of the run: layOut paints the job's sheets on the printer
    // it is given (QPainter::begin to end), for the preview and again when the reader prints from there.
    virtual void printPreview(QWidget* parent, const std::function<bool(QPrinter& printer)>& layOut) = 0;
    virtual std::optional<FontChoice> font(QWidget* parent, const FontChoice& initial) = 0;
    // Colours are 0x00BBGGRR values, red in the low byte.
    virtual std::optional<quint32> color(QWidget* parent, quint32 initial) = 0;
};

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void clear() = 0;
    virtual void setText(const QString& text) = 0;
    // The same text with a simple HTML form of it beside, for the programs that take one.
    virtual void setTextAndHtml(const QString& text, const QString& html) = 0;
};

// The text with every line end (CR LF, or a lone CR or LF) in the platform's form, as the
// clipboard is given it: LF, and CR LF on Windows. Files keep CR LF.
QString clipboardLineEnds(const QString& text);

class PrinterService {
public:
    virtual ~PrinterService() = default;
    // One job on the printer as set up in the last Print dialog: layOut paints the job's sheets on it
    // (QPainter::begin to end) and says whether the printer took them.
    virtual bool print(const std::function<bool(QPrinter& printer)>& layOut) = 0;
    // The sheet of the printer set-up: its size, orientation and margins.
    virtual QPageLayout pageLayout() const = 0;
};

class ClockService {
public:
    virtual ~ClockService() = default;
    virtual QDate today() const = 0;
};

class ScreenService {
public:
    virtual ~ScreenService() = default;
    // The available screen in pixels and its logical dots per inch (twips = px * 1440 / dpi).
    virtual QSize sizePixels() const = 0;
    virtual double logicalDpi() const = 0;
    virtual void beep() = 0;
};

// Long work done on the interface thread shows how far it has got in a window of its own, titled "The
// Velmoran", over parent, for as long as the report lives; it comes up only when the work takes more than a
// moment. While it is up the program's windows take no input, but they are still drawn.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    // What is being done (its count included), and how much of it: done of total (total 0 while not known).
    virtual void update(const QString& text, qint64 done, qint64 total) = 0;
};

class ProgressService {
public:
    virtual ~ProgressService() = default;
    virtual std::unique_ptr<ProgressReport> start(QWidget* parent) = 0;
};

struct Services {
    std::unique_ptr<MessageService> messages;
    std::unique_ptr<DialogService> dialogs;
    std::unique_ptr<ClipboardService> clipboard;
    std::unique_ptr<PrinterService> printer;
    std::unique_ptr<ClockService> clock;
    std::unique_ptr<ScreenService> screen;
    std::unique_ptr<ProgressService> progress;
};

// The services in force. main() installs the Qt ones; tests install recording doubles.
Services& services();
void install(std::unique_ptr<Services> services);

// The Qt implementations of every service (QMessageBox, QFileDialog, QPrinter, ...).
std::unique_ptr<Services> makeQtServices();

// Shorthand for the message boxes, all titled "The Velmoran".
Answer message(QWidget* parent, Icon icon, const QString& text, Buttons buttons = Buttons::Ok);
std::optional<int> choose(QWidget* parent, Icon icon, const QString& text, const QStringList& buttons);

} // namespace velmo::platform
