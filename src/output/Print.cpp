#include "output/Print.h"

#include "app/Globals.h"
#include "output/frmPrint.h"
#include "platform/TextBox.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

namespace velmo::output {

platform::PrinterSetup SetupPrinter() {
    platform::PrinterSetup setup;
    setup.fontName = QStringLiteral("arial");
    setup.fontSize = 12;
    setup.copies = PrintCopies;
    setup.orientation = 1;
    setup.scaleMode = 4;
    return setup;
}

bool PrintText(const QString& text) {
    const platform::PrinterSetup setup = SetupPrinter();
    frmPrint window;
    window.show();
    platform::textbox::setText(window.txtPrint, text);
    window.txtPrint->moveCursor(QTextCursor::Start);
    // The window paints its text before its image is taken.
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    return platform::services().printer->printImage(image, setup);
}

QString printedPageText(const QString& pageText, const QString& page) {
    return pageText + QStringLiteral("\r\n\r\n") + app::kTitle + QStringLiteral(" p.") + page;
}

} // namespace velmo::output
