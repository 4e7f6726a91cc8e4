#include "platform/Services.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

namespace velmo::platform {

namespace {

class QtMessages final : public MessageService {
public:
    Answer show(QWidget* parent, Icon icon, Buttons buttons, const QString& title, const QString& text) override {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
        switch (icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        }
        if (buttons == Buttons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return Answer::Ok;
    }
};

class QtDialogs final : public DialogService {
public:
    std::optional<QString> saveAs(QWidget* parent, const SaveRequest& request) override {
        const QString start = request.suggestedName.isEmpty()
                                  ? request.initialFolder
                                  : QDir(request.initialFolder).filePath(request.suggestedName);
        // Overwriting is asked by the program itself, in its own words.
        const QString path = QFileDialog::getSaveFileName(parent, request.title, start, request.filter, nullptr,
                                                          QFileDialog::DontConfirmOverwrite);
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }

    std::optional<int> print(QWidget* parent, int copies) override {
        QPrinter printer;
        printer.setCopyCount(copies);
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return printer.copyCount();
    }

    std::optional<FontChoice> font(QWidget* parent, const FontChoice& initial) override {
        QFont f(initial.name);
        f.setPointSizeF(initial.pointSize);
        f.setBold(initial.bold);
        f.setItalic(initial.italic);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, f, parent);
        if (!ok)
            return std::nullopt;
        return FontChoice{chosen.family(), chosen.pointSizeF(), chosen.bold(), chosen.italic()};
    }

    std::optional<quint32> color(QWidget* parent, quint32 initial) override {
        const QColor chosen = QColorDialog::getColor(toQColor(initial), parent);
        if (!chosen.isValid())
            return std::nullopt;
        return quint32(fromQColor(chosen));
    }
};

class QtClipboard final : public ClipboardService {
public:
    void clear() override { QGuiApplication::clipboard()->clear(); }
    void setText(const QString& text) override { QGuiApplication::clipboard()->setText(text); }
};

class QtPrinterService final : public PrinterService {
public:
    bool printImage(const QImage& image, const PrinterSetup& setup) override {
        QPrinter printer(QPrinter::HighResolution);
        return printImageOn(printer, image, setup);
    }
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

} // namespace

bool printImageOn(QPrinter& printer, const QImage& image, const PrinterSetup& setup) {
    printer.setCopyCount(setup.copies);
    printer.setPageOrientation(setup.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The window image keeps its proportions and its physical size where the page allows.
    const QRect page = painter.viewport();
    const double scale = printer.resolution() / std::max(1.0, dpi());
    QSize size(int(image.width() * scale), int(image.height() * scale));
    if (size.width() > page.width() || size.height() > page.height())
        size = size.scaled(page.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRect(page.topLeft(), size), image);
    return painter.end();
}

std::unique_ptr<Services> makeQtServices() {
    auto s = std::make_unique<Services>();
    s->messages = std::make_unique<QtMessages>();
    s->dialogs = std::make_unique<QtDialogs>();
    s->clipboard = std::make_unique<QtClipboard>();
    s->printer = std::make_unique<QtPrinterService>();
    s->clock = std::make_unique<SystemClock>();
    s->screen = std::make_unique<QtScreen>();
    return s;
}

} // namespace velmo::platform
