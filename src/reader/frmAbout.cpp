#include "reader/frmAbout.h"

#include "app/CenterForm.h"
#include "app/Globals.h"
#include "platform/Activation.h"
#include "platform/Twips.h"
#include "velmo/BuildInfo.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace velmo::reader {

using platform::twipsRect;
using platform::twipsToPx;

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About..."));
    // A fixed window: a title and a close box, nothing to minimise or maximise.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(false);
    setSizeGripEnabled(false);
    setFixedSize(twipsToPx(4830), twipsToPx(3855));

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(twipsRect(420, 0, 4080, 840));
    lblTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblTitle->setWordWrap(true);
    QFont title(QStringLiteral("Times New Roman"));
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

    Form_Load();
}

void frmAbout::Form_Load() {
    app::CenterForm(this);
    lblTitle->setText(app::kTitle + QStringLiteral(": ") + QStringLiteral("Study Tool"));
}

void frmAbout::cmdClose_Click() {
    close();
}

} // namespace velmo::reader
