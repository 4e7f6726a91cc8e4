#include "output/OutputActions.h"

#include "data/BookCursor.h"
#include "output/ExportFile.h"
#include "output/Print.h"
#include "output/SaveDialog.h"
#include "platform/FileExists.h"
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/TextFile.h"
#include "reader/frmMain.h"

#include <QDir>

namespace velmo::output {

using platform::Icon;

void ExportText(reader::frmMain& main) {
    const std::optional<QString> chosen = saveTextFileAs(&main, QStringLiteral("Save current page as text"));
    if (!chosen)
        return;
    const QString path = *chosen;

    if (platform::FileExists(path) &&
        platform::message(&main, Icon::Question, QStringLiteral("File Exists. Overwrite it?"),
                          platform::Buttons::YesNo) != platform::Answer::Yes)
        return;

    const QString note = main.txtNote ? platform::textbox::text(main.txtNote) : QString();
    const QString text = exportFileText(main.windowTitle(), platform::textbox::text(main.txtMain), note);
    // Saying nothing here would leave the reader believing the page was saved.
    if (const Status written = platform::writeTextFile(path, text); !written)
        platform::message(&main, Icon::Exclamation,
                          QStringLiteral("The page could not be saved to %1.\n%2")
                              .arg(QDir::toNativeSeparators(path), written.error()));
}

void printPage(reader::frmMain& main) {
    if (!platform::services().dialogs->print(&main))
        return;
    QString page;
    if (main.datMain)
        page = main.datMain->field(u"page").toString();
    // A job the printer refused would otherwise pass for a printed page.
    if (!PrintText(printedPageText(platform::textbox::text(main.txtMain), page)))
        platform::message(&main, Icon::Exclamation, QStringLiteral("The page could not be printed."));
}

} // namespace velmo::output
