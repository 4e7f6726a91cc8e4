// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Services.h"
#include "platform/Title.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>

#include <algorithm>
#include <limits>
#include <vector>

namespace velmo::platform {

namespace {

class QtMessages final : public MessageService {
public:
    Answer show(QWidget* parent, Icon icon, Buttons buttons, const QString& title, const QString& text) override {
        QMessageBox box(owner(parent));
        setUp(box, icon, title, text);
        if (buttons == Buttons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return Answer::Ok;
    }

    std::optional<int> choose(QWidget* parent, Icon icon, const QString& title, const QString& text,
                              const QStringList& buttons) override {
        QMessageBox box(owner(parent));
        setUp(box, icon, title, text);
        std::vector<QPushButton*> pressed;
        for (const QString& caption : buttons)
            pressed.push_back(box.addButton(caption, QMessageBox::ActionRole));
        if (!pressed.empty()) {
            box.setDefaultButton(pressed.front());
            box.setEscapeButton(pressed.back());
        }
        box.exec();
        const auto at = std::find(pressed.begin(), pressed.end(), box.clickedButton());
        return at == pressed.end() ? std::nullopt : std::optional<int>(int(at - pressed.begin()));
    }

private:
    // A box is centred on its owner's window. A window that is not shown yet (the main window during its
    // load) has no place of its own, and a box owned by it would make its native window before it is placed,
    // so that it later comes up with its frame above the screen: such a box stands centred on the screen.
    static QWidget* owner(QWidget* parent) {
        QWidget* window = parent ? parent->window() : nullptr;
        return window && window->isVisible() ? window : nullptr;
    }

    static void setUp(QMessageBox& box, Icon icon, const QString& title, const QString& text) {
        box.setWindowTitle(title);
        // Messages quote what the reader typed and file names; none of it is markup.
        box.setTextFormat(Qt::PlainText);
        box.setText(text);
        switch (icon) {
        case Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case Icon::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case Icon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case Icon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        }
    }
};

// The printer set-up of the run: the Print dialog edits it and every job prints on it, so that
// all the reader chose there (printer or file, page, margins, orientation, copies, the printer's own
// options) reaches the job, and the next dialog starts from it. At the printer's own resolution.
// Set up when it is first asked for: finding the system's printers loads the print
// system's libraries, which a run that never prints does not need.
class PrinterSetup {
public:
    QPrinter& printer() {
        if (!m_printer)
            m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        return *m_printer;
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};
using SharedPrinter = std::shared_ptr<PrinterSetup>;

class QtDialogs final : public DialogService {
public:
    explicit QtDialogs(SharedPrinter printer) : m_printer(std::move(printer)) {}

    std::optional<QString> saveAs(QWidget* parent, const SaveRequest& request) override {
        const QString folder = request.initialFolder.isEmpty() ? QDir::homePath() : request.initialFolder;
        const QString start = request.suggestedName.isEmpty() ? folder : QDir(folder).filePath(request.suggestedName);
        QFileDialog dialog(parent, request.title, start, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Overwriting is asked by the program itself, in its own words.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // A name typed without an ending gets the filter's, as "page" becomes "page.txt".
        static const QRegularExpression ending(QStringLiteral("\\*\\.(\\w+)"));
        if (const auto m = ending.match(request.filter); m.hasMatch())
            dialog.setDefaultSuffix(m.captured(1));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }

    std::optional<QString> openFile(QWidget* parent, const OpenRequest& request) override {
        const QString folder = request.initialFolder.isEmpty() ? QDir::homePath() : request.initialFolder;
        const QString chosen = QFileDialog::getOpenFileName(parent, request.title, folder, request.filter);
        return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
    }

    bool print(QWidget* parent) override {
        // The dialog switches the printer as soon as another one is picked in its list; Cancel puts the
        // choice of the last accepted dialog back.
        QPrinter& printer = m_printer->printer();
        const QString printerName = printer.printerName();
        const QPrinter::OutputFormat format = printer.outputFormat();
        QPrintDialog dialog(&printer, parent);
        // The job prints the sheets of the range chosen here itself (a PDF file would otherwise get every
        // sheet); a current page or a selection of sheets does not apply to a page of the book.
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setMinMax(1, 9999);
        if (dialog.exec() == QDialog::Accepted)
            return true;
        printer.setOutputFormat(format);
        if (format == QPrinter::NativeFormat)
            printer.setPrinterName(printerName);
        return false;
    }

    void printPreview(QWidget* parent, const std::function<bool(QPrinter&)>& layOut) override {
        // The preview shows every sheet of the job; the range of the last Print dialog is for printing.
        m_printer->printer().setPrintRange(QPrinter::AllPages);
        QPrintPreviewDialog dialog(&m_printer->printer(), parent);
        // Room to read a sheet: most of the window it is opened from, or of the screen.
        const QWidget* owner = parent ? parent->window() : nullptr;
        const QSize room = owner && owner->isVisible() ? owner->size() : dialog.screen()->availableSize();
        dialog.resize(room * 0.85);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&layOut](QPrinter* printer) { layOut(*printer); });
        dialog.exec();
    }

    std::optional<FontChoice> font(QWidget* parent, const FontChoice& initial) override {
        QFont f(initial.name);
        if (initial.pointSize > 0)
            f.setPointSizeF(initial.pointSize);
        f.setBold(initial.bold);
        f.setItalic(initial.italic);
        // Without filter options the dialog lists every font the system has, the
        // printer's included: here the two are one set.
        QFontDialog dialog(f, parent);
        // Qt's own dialog takes whole sizes only, and its size field drops a typed point
        // (10.5 would read 105): here it takes a fraction, and on Ok the size is what it holds.
        QLineEdit* sizeField = nullptr;
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>()) {
            if (qobject_cast<const QIntValidator*>(edit->validator()))
                sizeField = edit;
        }
        if (sizeField)
            sizeField->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,3}([.,][0-9]{0,2})?")), sizeField));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QFont chosen = dialog.selectedFont();
        double size = chosen.pointSizeF();
        if (sizeField) {
            bool read = false;
            const double typed = QString(sizeField->text()).replace(u',', u'.').toDouble(&read);
            if (read && typed > 0)
                size = typed;
        }
        return FontChoice{chosen.family(), size, chosen.bold(), chosen.italic()};
    }

    std::optional<quint32> color(QWidget* parent, quint32 initial) override {
        const QColor chosen = QColorDialog::getColor(toQColor(initial), parent);
        if (!chosen.isValid())
            return std::nullopt;
        return quint32(fromQColor(chosen));
    }

private:
    SharedPrinter m_printer;
};

class QtClipboard final : public ClipboardService {
public:
    void clear() override { QGuiApplication::clipboard()->clear(); }
    // Plain text alone: nothing of the page's font or colours goes with it.
    void setText(const QString& text) override {
        auto* data = new QMimeData;
        data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    void setTextAndHtml(const QString& text, const QString& html) override {
        auto* data = new QMimeData;
        data->setText(text);
        data->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

class QtPrinterService final : public PrinterService {
public:
    explicit QtPrinterService(SharedPrinter printer) : m_printer(std::move(printer)) {}

    bool print(const std::function<bool(QPrinter&)>& layOut) override { return layOut(m_printer->printer()); }
    QPageLayout pageLayout() const override { return m_printer->printer().pageLayout(); }

private:
    SharedPrinter m_printer;
};

class SystemClock final : public ClockService {
public:
    QDate today() const override { return QDate::currentDate(); }
};

class QtScreen final : public ScreenService {
public:
    QSize sizePixels() const override {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->availableGeometry().size() : QSize(1024, 768);
    }
    double logicalDpi() const override {
        const QScreen* s = QGuiApplication::primaryScreen();
        return s ? s->logicalDotsPerInch() : 96.0;
    }
    void beep() override { QApplication::beep(); }
};

// A window with a bar and a count. Qt shows it once the work looks like taking longer than a moment, and from
// then on each update lets the pending events through (paints, and no input: the window is modal).
class QtProgressReport final : public ProgressReport {
public:
    explicit QtProgressReport(QWidget* parent) : m_dialog(ownerShown(parent)) {
        m_dialog.setWindowTitle(kTitle);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        // Work that cannot be stopped half-way offers no Cancel.
        m_dialog.setCancelButton(nullptr);
        m_dialog.setMinimumDuration(kMoment);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumWidth(twipsToPx(5760));
        m_dialog.setValue(0);
    }

    void update(const QString& text, qint64 done, qint64 total) override {
        // Each step would otherwise redraw the window and pass the events through, for every section of a book.
        if (m_lastShown.isValid() && m_lastShown.elapsed() < kUpdateEvery && done != total)
            return;
        m_lastShown.start();
        if (m_dialog.labelText() != text)
            m_dialog.setLabelText(text);
        const int most = int(std::clamp<qint64>(total, 0, std::numeric_limits<int>::max()));
        m_dialog.setMaximum(most);
        m_dialog.setValue(int(std::clamp<qint64>(done, 0, most)));
    }

private:
    static constexpr int kMoment = 500;     // ms of work before the window comes up
    static constexpr int kUpdateEvery = 50; // ms between updates shown

    // A dialog is centred on its owner's window; one not shown yet (the main window during its load) has no
    // place of its own, and the dialog then stands centred on the screen.
    static QWidget* ownerShown(QWidget* parent) {
        QWidget* owner = parent ? parent->window() : nullptr;
        return owner && owner->isVisible() ? owner : nullptr;
    }

    QProgressDialog m_dialog;
    QElapsedTimer m_lastShown;
};

class QtProgress final : public ProgressService {
public:
    std::unique_ptr<ProgressReport> start(QWidget* parent) override {
        return std::make_unique<QtProgressReport>(parent);
    }
};

} // namespace

std::unique_ptr<Services> makeQtServices() {
    auto s = std::make_unique<Services>();
    s->messages = std::make_unique<QtMessages>();
    const auto printer = std::make_shared<PrinterSetup>();
    s->dialogs = std::make_unique<QtDialogs>(printer);
    s->clipboard = std::make_unique<QtClipboard>();
    s->printer = std::make_unique<QtPrinterService>(printer);
    s->clock = std::make_unique<SystemClock>();
    s->screen = std::make_unique<QtScreen>();
    s->progress = std::make_unique<QtProgress>();
    return s;
}

} // namespace velmo::platform
