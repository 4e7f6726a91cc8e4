#include "output/PrintPreview.h"

#include "output/OutputActions.h"
#include "output/Print.h"
#include "output/SaveDialog.h"
#include "platform/Services.h"
#include "platform/Title.h"
#include "session/ReaderWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace velmo::output {

using platform::Icon;

void previewTexts(QWidget* parent, const QStringList& texts) {
    platform::services().dialogs->printPreview(parent,
                                               [&texts](QPrinter& printer) { return printOnSheets(printer, texts); });
}

Status writePdf(const QString& path, const QStringList& texts) {
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral("-XXXXXX"));
    if (!temp.open())
        return Status::failure(temp.errorString());
    temp.close();
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(temp.fileName());
    pdf.setPageLayout(platform::services().printer->pageLayout());
    pdf.setDocName(platform::kTitle);
    pdf.setCreator(platform::kTitle);
    if (!printOnSheets(pdf, texts))
        return Status::failure(QStringLiteral("the PDF file could not be written"));
    // A file of the reader's own, readable as any other they save.
    QFile::setPermissions(temp.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temp.fileName().toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error)
        return Status::failure(QString::fromStdString(error.message()));
    temp.setAutoRemove(false);
    return {};
}

void previewPage(session::ReaderWindow& main) {
    previewTexts(main.widget(), {printedPage(main)});
}

void savePageAsPdf(session::ReaderWindow& main) {
    const std::optional<QString> chosen = savePdfFileAs(main.widget(), QStringLiteral("Save current page as PDF"));
    if (!chosen)
        return;
    if (!overwriteAgreed(main.widget(), *chosen))
        return;
    if (const Status written = writePdf(*chosen, {printedPage(main)}); !written)
        platform::message(main.widget(), Icon::Exclamation,
                          QStringLiteral("The page could not be saved as PDF to %1.\n%2")
                              .arg(QDir::toNativeSeparators(*chosen), written.error()));
}

} // namespace velmo::output
