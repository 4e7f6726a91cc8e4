// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/frmTempWindow.h"

#include "navigation/CopyActions.h"
#include "platform/ControlArray.h"
#include "platform/Placement.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "session/ReaderWindow.h"
#include "settings/Settings.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velmo::navigation {

using platform::twipsRect;

// Builds a modeless dialog with an editable text box and three buttons, and deletes it on close.
// The box is empty until ScreenSetup() puts in the font and the page text, so that call belongs
// after construction. The buttons share cmdTemp_Click(), which tells them apart by index, and
// eventFilter() sends Enter in the text to the Copy button.
frmTempWindow::frmTempWindow(session::ReaderWindow& main) : QDialog(main.widget()), m_main(main) {
    setObjectName(QStringLiteral("frmTempWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Temporary Window"));
    setModal(false);
    platform::makeFixedDialog(this, 7905, 5100);

    txtTempWindow = new QPlainTextEdit(this);
    txtTempWindow->setObjectName(QStringLiteral("txtTempWindow"));
    txtTempWindow->setGeometry(twipsRect(0, 0, 7815, 4575));
    txtTempWindow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the buttons, so the whole window can be worked from the keyboard.
    txtTempWindow->setTabChangesFocus(true);

    struct Button {
        int index;
        QString caption;
        double left;
    };
    // In tab order: Copy, Select All, Close.
    const std::array<Button, 3> buttons{{{1, QStringLiteral("&Copy"), 4320},
                                         {2, QStringLiteral("Select &All"), 5520},
                                         {0, QStringLiteral("Cl&ose"), 6720}}};
    // Each button is placed after the previous one in the tab order, starting from the text box.
    QWidget* previous = txtTempWindow;
    for (const Button& b : buttons) {
        auto* button = new QPushButton(b.caption, this);
        platform::nameElement(button, QStringLiteral("cmdTemp"), b.index);
        button->setGeometry(twipsRect(b.left, 4680, 1095, 375));
        // Captured by value, since the local array b refers to is gone by the time a button is
        // clicked.
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { cmdTemp_Click(index); });
        setTabOrder(previous, button);
        previous = button;
        // Stored by index and not by place in the loop: Copy is made first but sits at cmdTemp[1].
        cmdTemp[std::size_t(b.index)] = button;
    }
    // Enter presses the button that has the focus, and Copy otherwise, the text included.
    cmdTemp[1]->setDefault(true);
    txtTempWindow->installEventFilter(this);
    txtTempWindow->setFocus();
}

bool frmTempWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtTempWindow && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A text box would keep Enter for a new line; here that is Ctrl+Enter.
            if (key->modifiers() & Qt::ControlModifier)
                txtTempWindow->insertPlainText(QStringLiteral("\n"));
            else
                cmdTemp[1]->click();
            // The key press ends here; passed on, it would make the text box add a line break of
            // its own.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmTempWindow::ScreenSetup() {
    platform::CenterForm(this);
    const settings::SettingsRecordType& s = m_main.store().SettingsRecord();
    QFont f = txtTempWindow->font();
    f.setBold(s.FontBold != 0);
    // Qt accepts only point sizes above zero, so with any other setting the box keeps its present
    // size.
    if (s.FontSize > 0)
        f.setPointSize(s.FontSize);
    f.setFamily(s.FontName);
    f.setItalic(s.FontItalic != 0);
    txtTempWindow->setFont(f);
    platform::textbox::setText(txtTempWindow, m_main.pageText());
}

void frmTempWindow::cmdTemp_Click(int index) {
    switch (index) {
    case 0:
        close();
        break;
    case 1:
        copyToClipboard(this, platform::textbox::selText(txtTempWindow),
                        QStringLiteral("Please highlight some test first"));
        break;
    case 2:
        // The click left the focus on the button. Back in the text, Enter now copies what has just
        // been selected.
        txtTempWindow->setFocus();
        platform::textbox::select(txtTempWindow, 0, int(platform::textbox::text(txtTempWindow).size()));
        break;
    default:
        break;
    }
}

} // namespace velmo::navigation
