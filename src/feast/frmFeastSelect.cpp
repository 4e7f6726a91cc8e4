// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/frmFeastSelect.h"

#include "data/finding/BookCursor.h"
#include "data/finding/Criterion.h"
#include "feast/FeastLayout.h"
#include "feast/frmFeast.h"
#include "platform/ControlArray.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "session/State.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

namespace velmo::feast {

using platform::twipsRect;

// Lists the rows of the wizard's search result and turns the selected lines into FeastText, the
// writings the wizard prints or saves. The constructor builds the controls and then fills the
// list, keeping each row's ID beside its line. Ok looks those IDs up again in the wizard's cursor
// and appends one block per section found. The window has no cursor of its own, so both filling
// the list and Ok move the wizard's current row.
frmFeastSelect::frmFeastSelect(frmFeast& wizard) : QDialog(&wizard), m_wizard(wizard) {
    setObjectName(QStringLiteral("frmFeastSelect"));
    setWindowTitle(QStringLiteral("Select those Writtings for your Feast"));
    // Closing destroys the window, and a QPointer to it, such as the wizard's, then reads as null.
    setAttribute(Qt::WA_DeleteOnClose);
    platform::makeFixedDialog(this, 7800, 5010);
    // The small face the window was laid out for: a line of seventy characters fits the list whole.
    setFont(platform::designFace());

    famFeast = new QGroupBox(QStringLiteral("Click on those Writings you would like."), this);
    famFeast->setObjectName(QStringLiteral("famFeast"));
    famFeast->setGeometry(twipsRect(0, 105, 7770, 4335));
    lstFeast = new QListWidget(famFeast);
    lstFeast->setObjectName(QStringLiteral("lstFeast"));
    lstFeast->setGeometry(twipsRect(105, 270, 7560, 3960));
    // A plain click switches one line on or off and leaves the others as they are, with no Ctrl
    // key needed.
    lstFeast->setSelectionMode(QAbstractItemView::MultiSelection);

    cmdFeastSelect[1] = new QPushButton(QStringLiteral("&Ok"), this);
    cmdFeastSelect[1]->setGeometry(twipsRect(5250, 4515, 1215, 420));
    cmdFeastSelect[0] = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdFeastSelect[0]->setGeometry(twipsRect(6510, 4515, 1215, 420));
    for (int i = 0; i < 2; ++i) {
        platform::nameElement(cmdFeastSelect[i], QStringLiteral("cmdFeastSelect"), i);
        connect(cmdFeastSelect[i], &QPushButton::clicked, this, [this, i] { i == 1 ? ok() : cancel(); });
    }
    cmdFeastSelect[1]->setDefault(true);

    // Beside the wizard rather than centred over it, so that the reader sees both.
    platform::placeBeside(this, &wizard);
    SetupFeastSelect();
    lstFeast->setFocus();
}

frmFeastSelect::~frmFeastSelect() = default;

void frmFeastSelect::SetupFeastSelect() {
    data::BookCursor& rows = *m_wizard.datFeast;
    rows.moveFirst();
    while (!rows.eof() && rows.current()) {
        const data::Section& row = *rows.current();
        // The line is counted in the book's text and shown on one line of the list.
        lstFeast->addItem(platform::textbox::singleLine(selectionLine(row)));
        // An entry is added for every line, even an empty one, so that line k of the list and
        // ListIDs[k] stay the same section.
        ListIDs.push_back(row.id);
        rows.moveNext();
        if (lstFeast->count() >= kMaxLines) {
            setWindowTitle(QStringLiteral("Only 500 headers can be shown"));
            break;
        }
    }
}

void frmFeastSelect::ok() {
    // The list starts again with one empty string, so the blocks of this choice follow from index
    // 1 and none of an earlier choice remain.
    m_wizard.state().FeastText = QStringList{QString()};
    if (lstFeast->selectedItems().isEmpty()) {
        platform::message(this, platform::Icon::Information, QStringLiteral("Please select at least one item please."));
        return;
    }
    data::BookCursor& rows = *m_wizard.datFeast;
    for (int k = 0; k < lstFeast->count(); ++k) {
        // Lines are taken in list order, not in the order of the clicks. One without an ID cannot
        // be looked up again and is passed over.
        if (!lstFeast->item(k)->isSelected() || !ListIDs[k])
            continue;
        rows.findFirst(data::Criterion::numberEquals(data::Field::ID, double(*ListIDs[k])));
        // A newer search in the wizard may no longer hold this section: it is left out.
        if (rows.noMatch() || !rows.current())
            continue;
        // The community name and the feast are read at Ok, so a change made in the wizard while
        // this window was open counts.
        m_wizard.state().FeastText.append(feastBlock(platform::textbox::text(m_wizard.txtCommunityName),
                                                     m_wizard.cmbFeastname->currentText(), *rows.current()));
    }
    m_wizard.showOutputPanel();
    close();
}

void frmFeastSelect::cancel() {
    m_wizard.state().FeastText = QStringList{QString()};
    close();
}

void frmFeastSelect::reject() {
    cancel();
}

// QDialog's own handler would call reject, and through it cancel, which empties FeastText.
// Accepting the event here keeps the text, both for the close box and for the close() that ends
// ok().
void frmFeastSelect::closeEvent(QCloseEvent* event) {
    event->accept();
}

} // namespace velmo::feast
