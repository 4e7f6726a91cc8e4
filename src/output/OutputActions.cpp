// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/OutputActions.h"

#include "output/ExportFile.h"
#include "output/Print.h"
#include "output/SaveDialog.h"
#include "output/frmPrintRange.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/TextFile.h"
#include "session/ReaderWindow.h"

#include <QDir>

namespace velmo::output {

using platform::Icon;

// Carries out the export and print commands for the current page. Exporting settles the path
// first, then builds the text and writes it; printing shows the print dialog, then passes the page
// text with its citation to PrintText(). Both report a failure to the reader and end quietly when
// the reader backs out.
void ExportText(session::ReaderWindow& main) {
    const std::optional<QString> chosen =
        saveTextFileAs(main.store(), main.widget(), QStringLiteral("Save current page as text"));
    if (!chosen)
        return;
    const QString path = *chosen;

    if (!overwriteAgreed(main.widget(), path))
        return;

    const QString text = exportFileText(main.caption(), main.pageText(), main.noteText());
    // Saying nothing here would leave the reader believing the page was saved.
    if (const Status written = platform::writeTextFile(path, text); !written)
        platform::message(main.widget(), Icon::Exclamation,
                          QStringLiteral("The page could not be saved to %1.\n%2")
                              .arg(QDir::toNativeSeparators(path), written.error()));
}

void printPage(session::ReaderWindow& main) {
    // The dialog comes first because PrintText() lays out the sheets for the printer and page
    // range chosen there.
    if (!platform::services().dialogs->print(main.widget()))
        return;
    // A job the printer refused would otherwise pass for a printed page.
    if (!PrintText(printFont(main.store().SettingsRecord()), printedPage(main)))
        platform::message(main.widget(), Icon::Exclamation, QStringLiteral("The page could not be printed."));
}

void showPrintRange(session::ReaderWindow& main) {
    main.openWindows().show<frmPrintRange>([&main] { return new frmPrintRange(main); });
}

QString printedPage(session::ReaderWindow& main) {
    // Line ends at the end of the page text are dropped first, so exactly one empty line stands
    // before the citation.
    return printedPageText(main.pageText(), main.currentField(u"page").toString());
}

} // namespace velmo::output
