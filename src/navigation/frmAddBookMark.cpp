// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/frmAddBookMark.h"

#include "navigation/Bookmarks.h"
#include "navigation/NavigationActions.h"
#include "platform/ControlArray.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "session/ReaderWindow.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace velmo::navigation {

using platform::twipsRect;

frmAddBookMark::frmAddBookMark(session::ReaderWindow& main) : QDialog(main.widget()), m_main(main) {
    setObjectName(QStringLiteral("frmAddBookMark"));
    setWindowTitle(QStringLiteral("Add Bookmark"));
    // accept() and reject() destroy the dialog too, not only hide it, so no pointer to it may be
    // used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    platform::makeFixedDialog(this, 5970, 1545);

    famAddBookMark = new QGroupBox(QStringLiteral("Describe your bookmark"), this);
    famAddBookMark->setObjectName(QStringLiteral("famAddBookMark"));
    famAddBookMark->setGeometry(twipsRect(120, 60, 5730, 780));
    txtAddBookMark = new QLineEdit(famAddBookMark);
    txtAddBookMark->setObjectName(QStringLiteral("txtAddBookMark"));
    txtAddBookMark->setGeometry(twipsRect(120, 330, 5490, 330));

    const std::array<QString, 2> captions{QStringLiteral("&Ok"), QStringLiteral("&Cancel")};
    const std::array<int, 2> lefts{3240, 4635};
    // Both buttons share one handler. i is captured by value, as the loop variable is gone by the
    // time a click comes.
    for (int i = 0; i < 2; ++i) {
        cmdAddBookMark[i] = new QPushButton(captions[i], this);
        platform::nameElement(cmdAddBookMark[i], QStringLiteral("cmdAddBookMark"), i);
        cmdAddBookMark[i]->setGeometry(twipsRect(lefts[i], 975, 1215, 405));
        connect(cmdAddBookMark[i], &QPushButton::clicked, this, [this, i] { cmdAddBookMark_Click(i); });
    }
    // Enter in the description presses Ok. With autoDefault off, Cancel does not become the
    // default button when it takes the focus.
    cmdAddBookMark[0]->setDefault(true);
    cmdAddBookMark[0]->setAutoDefault(true);
    cmdAddBookMark[1]->setAutoDefault(false);

    platform::CenterForm(this);
    // Read once, at opening: the window is modeless, and its title does not follow the reader to
    // another section.
    const QString roman = m_main.currentField(u"roman").toString().trimmed();
    const QString page = m_main.currentField(u"page").toString().trimmed();
    setWindowTitle(QStringLiteral("Add BookMark to Section: ") + roman + QStringLiteral(", page ") + page);
    txtAddBookMark->setFocus();
}

void frmAddBookMark::cmdAddBookMark_Click(int index) {
    // QDialog::reject is called by its full name because this class's own reject() leads back here
    // and would recurse without end.
    if (index != 0) {
        QDialog::reject();
        return;
    }
    if (txtAddBookMark->text().isEmpty()) {
        platform::message(this, platform::Icon::Information,
                          QStringLiteral("Please enter a description for this section's bookmark."));
        return;
    }
    // The slot is sought at the click, not at opening, since the slots may change while this
    // modeless window stands open. Slot 0 is a valid answer, so the test is on the optional and
    // not on the number. With no slot free the window stays open and keeps the description typed.
    const std::optional<int> free = freeSlot(m_main.store());
    if (!free) {
        platform::message(
            this, platform::Icon::Information,
            QStringLiteral("There are no more free spaces for your bookmarks. Use the BOOKMARK menu to delete one."));
        return;
    }
    // The bookmark is of the section the reader stands on now, which may differ from the one in the caption.
    const data::Section* section = m_main.currentSection();
    // With no current section nothing is stored, and the window closes all the same.
    if (section) {
        // The slot must be filled before saveSlots, which is handed the store and not the new
        // bookmark.
        fillSlot(m_main.store(), *free, txtAddBookMark->text(), *section);
        m_main.bookmarksChanged();
        saveSlots(m_main.store(), this);
    }
    accept();
}

// Esc and the close box are Cancel.
void frmAddBookMark::reject() {
    cmdAddBookMark_Click(1);
}

} // namespace velmo::navigation
