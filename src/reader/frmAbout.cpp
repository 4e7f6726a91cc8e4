// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/frmAbout.h"

#include "platform/Activation.h"
#include "platform/Placement.h"
#include "platform/Title.h"
#include "platform/Twips.h"
#include "velmo/BuildInfo.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace velmo::reader {

using platform::twipsRect;
using platform::twipsToPx;

// Builds a small non-modal window from fixed twips positions, then has Form_Load centre it and
// fill in the title. The Close button and a switch to another window both end in close(), which
// also deletes the dialog.
frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    // Needs a dialog made with new; a pointer kept by the caller dangles once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About..."));
    platform::makeFixedDialog(this, 4830, 3855);
    // A modal window would block the others, so the reader could not turn to one and the handler
    // below would have nothing to react to.
    setModal(false);
    setSizeGripEnabled(false);

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(twipsRect(420, 0, 4080, 840));
    lblTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblTitle->setWordWrap(true);
    QFont title(QStringLiteral("Times New Roman"));
    // The fractional setter is needed: 15.75 points are 21 pixels at 96 dpi.
    title.setPointSizeF(15.75);
    title.setBold(false);
    lblTitle->setFont(title);
    QPalette blue = lblTitle->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblTitle->setPalette(blue);

    lblVersion = new QLabel(QStringLiteral("Version ") + QLatin1String(kVersion), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(twipsRect(420, 1080, 4080, 300));
    lblVersion->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(twipsRect(3675, 3360, 1095, 375));
    connect(cmdClose, &QPushButton::clicked, this, &frmAbout::cmdClose_Click);
    // The label takes no focus, so the button is the first and only stop of the tab order.
    cmdClose->setFocus();

    platform::onOtherWindowActivated(this, [this] { close(); });

    // Comes last because it writes to lblTitle, which must exist by then.
    Form_Load();
}

void frmAbout::Form_Load() {
    platform::CenterForm(this);
    lblTitle->setText(platform::kTitle + QStringLiteral(": ") + QStringLiteral("Study Tool"));
}

void frmAbout::cmdClose_Click() {
    // The deletion waits for the event loop, so cmdClose still exists while its click signal
    // returns.
    close();
}

} // namespace velmo::reader
