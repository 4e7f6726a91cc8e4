/*
 * Builds a frameless white window around one read-only text box; the text goes in through the
 * public txtPrint, and nothing here sets it.
 */
#include "output/frmPrint.h"

#include "platform/Twips.h"

#include <QPlainTextEdit>

namespace velmo::output {

frmPrint::frmPrint(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print"));
    setGeometry(platform::twipsRect(225, 525, 11400, 8775));
    setAutoFillBackground(true);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, Qt::white);
    setPalette(windowPalette);

    txtPrint = new QPlainTextEdit(this);
    txtPrint->setObjectName(QStringLiteral("txtPrint"));
    // In twips, the box ends 45 short of the window's right edge (105 + 11250 = 11355 of 11400)
    // and 570 short of its bottom.
    txtPrint->setGeometry(platform::twipsRect(105, 105, 11250, 8100));
    txtPrint->setFrameShape(QFrame::NoFrame);
    // Scroll bars would take width from the text and move its line breaks.
    txtPrint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtPrint->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtPrint->setReadOnly(true);
    txtPrint->setFocusPolicy(Qt::NoFocus);
    txtPrint->setContextMenuPolicy(Qt::NoContextMenu);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    txtPrint->setFont(font);
    QPalette boxPalette = txtPrint->palette();
    boxPalette.setColor(QPalette::Base, Qt::white);
    boxPalette.setColor(QPalette::Text, Qt::black);
    txtPrint->setPalette(boxPalette);
    // Qt's own document margin would inset the text and shorten its lines.
    txtPrint->document()->setDocumentMargin(0);
}

} // namespace velmo::output
