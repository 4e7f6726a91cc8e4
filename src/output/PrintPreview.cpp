// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/PrintPreview.h"

#include "output/OutputActions.h"
#include "output/Print.h"
#include "output/SaveDialog.h"
#include "platform/Services.h"
#include "platform/TextFile.h"
#include "session/ReaderWindow.h"

#include <QDir>

namespace velmo::output {

using platform::Icon;

// Sends texts to the print preview or to a PDF file, with the current page as the usual text and
// printFont giving the face from the settings. The preview calls printOnSheets back with its own
// printer, while the PDF is laid out by pdfSheets on the service printer's page. The callback
// borrows face and texts by reference, so it may run only while previewTexts has not returned.
void previewTexts(QWidget* parent, const QFont& face, const QStringList& texts) {
    platform::services().dialogs->printPreview(parent,
                                               [&](QPrinter& printer) { return printOnSheets(printer, face, texts); });
}

Status writePdf(const QString& path, const QFont& face, const QStringList& texts) {
    const Result<QByteArray> pdf = pdfSheets(platform::services().printer->pageLayout(), face, texts);
    if (!pdf)
        return Status::failure(pdf.error());
    return platform::writeFileAtomically(path, *pdf);
}

void previewPage(session::ReaderWindow& main) {
    previewTexts(main.widget(), printFont(main.store().SettingsRecord()), {printedPage(main)});
}

void savePageAsPdf(session::ReaderWindow& main) {
    const std::optional<QString> chosen =
        savePdfFileAs(main.store(), main.widget(), QStringLiteral("Save current page as PDF"));
    if (!chosen)
        return;
    // savePdfFileAs has already made this path LastSavePath, so a reader who answers No is still
    // offered the same name next time.
    if (!overwriteAgreed(main.widget(), *chosen))
        return;
    if (const Status written = writePdf(*chosen, printFont(main.store().SettingsRecord()), {printedPage(main)});
        !written)
        platform::message(main.widget(), Icon::Exclamation,
                          QStringLiteral("The page could not be saved as PDF to %1.\n%2")
                              .arg(QDir::toNativeSeparators(*chosen), written.error()));
}

} // namespace velmo::output
