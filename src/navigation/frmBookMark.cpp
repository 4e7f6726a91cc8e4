// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/frmBookMark.h"

#include "navigation/NavigationActions.h"
#include "platform/ControlArray.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "session/ReaderWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velmo::navigation {

using platform::twipsRect;

namespace {
// In twips, within the group box. Row 2 starts at 540 + 2 * 420 = 1380 and ends at 1695, which
// leaves 105 free before row 3 at 1800.
constexpr int kFirstRowTop = 540;
constexpr int kRowStep = 420;
constexpr int kRowHeight = 315;
} // namespace

// The copy of the slots taken here serves twice: the rows are filled from it, and Ok compares the
// store with it to find the bookmarks added meanwhile. It must therefore stay as it was at
// opening; edits live in the row widgets alone.
frmBookMark::frmBookMark(session::ReaderWindow& main)
    : QDialog(main.widget()), m_main(main), m_copyAtOpen(usableSlots(main.store())) {
    setObjectName(QStringLiteral("frmBookMark"));
    setWindowTitle(QStringLiteral("Bookmarks"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    platform::makeFixedDialog(this, 7740, 5130);

    famBookMark = new QGroupBox(QStringLiteral("Edit/Remove your bookmark"), this);
    famBookMark->setObjectName(QStringLiteral("famBookMark"));
    famBookMark->setGeometry(twipsRect(120, 60, 7500, 4380));

    const std::array<QString, 3> headings{QStringLiteral("Section"), QStringLiteral("Page"),
                                          QStringLiteral("Description:")};
    const std::array<int, 3> headingLefts{150, 1110, 1860};
    for (int i = 0; i < 3; ++i) {
        lblTitleSection[i] = new QLabel(headings[i], famBookMark);
        platform::nameElement(lblTitleSection[i], QStringLiteral("lblTitleSection"), i);
        lblTitleSection[i]->setGeometry(twipsRect(headingLefts[i], 240, i == 2 ? 3000 : 900, 255));
    }

    QPalette red = palette();
    red.setColor(QPalette::WindowText, Qt::red);
    for (int i = 0; i < kBookmarkSlots; ++i) {
        const int top = kFirstRowTop + i * kRowStep;
        lblSection[i] = new QLabel(famBookMark);
        platform::nameElement(lblSection[i], QStringLiteral("lblSection"), i);
        lblSection[i]->setGeometry(twipsRect(150, top, 900, kRowHeight));
        lblSection[i]->setPalette(red);
        // A label left to itself guesses whether its text is rich text; stored text that holds
        // tags is shown as written.
        lblSection[i]->setTextFormat(Qt::PlainText);
        Label1[i] = new QLabel(famBookMark);
        platform::nameElement(Label1[i], QStringLiteral("Label1"), i);
        Label1[i]->setGeometry(twipsRect(1110, top, 700, kRowHeight));
        Label1[i]->setTextFormat(Qt::PlainText);
        txtBookmark[i] = new QLineEdit(famBookMark);
        platform::nameElement(txtBookmark[i], QStringLiteral("txtBookmark"), i);
        txtBookmark[i]->setGeometry(twipsRect(1860, top, 4500, kRowHeight));
        txtBookmark[i]->setAccessibleName(QStringLiteral("Description of bookmark %1").arg(i + 1));
        cmdClear[i] = new QPushButton(QStringLiteral("Clear"), famBookMark);
        platform::nameElement(cmdClear[i], QStringLiteral("cmdClear"), i);
        cmdClear[i]->setGeometry(twipsRect(6450, top, 900, kRowHeight));
        cmdClear[i]->setAutoDefault(false);
        cmdClear[i]->setAccessibleDescription(QStringLiteral("Removes bookmark %1").arg(i + 1));
        connect(cmdClear[i], &QPushButton::clicked, this, [this, i] { cmdClear_Click(i); });
    }
    // These labels only carry the IDs from opening to Ok. The loop runs over the array's own size,
    // 12, while the rows use just the elements below kBookmarkSlots.
    for (int i = 0; i < int(txtID.size()); ++i) {
        txtID[i] = new QLabel(this);
        platform::nameElement(txtID[i], QStringLiteral("txtID"), i);
        txtID[i]->setVisible(false);
    }

    // Here 0 is Cancel and 1 is Ok, the reverse of the Add Bookmark window. The lefts still put
    // Ok, at 5040, before Cancel, at 6405.
    const std::array<QString, 2> captions{QStringLiteral("&Cancel"), QStringLiteral("&Ok")};
    const std::array<int, 2> lefts{6405, 5040};
    for (int i = 0; i < 2; ++i) {
        cmdBookmark[i] = new QPushButton(captions[i], this);
        platform::nameElement(cmdBookmark[i], QStringLiteral("cmdBookmark"), i);
        cmdBookmark[i]->setGeometry(twipsRect(lefts[i], 4590, 1215, 405));
        connect(cmdBookmark[i], &QPushButton::clicked, this, [this, i] { cmdBookmark_Click(i); });
    }
    cmdBookmark[1]->setDefault(true);
    cmdBookmark[1]->setAutoDefault(true);
    cmdBookmark[0]->setAutoDefault(false);
    // Cancel is created first and would come first in the tab order too; this puts Ok before it,
    // as on the screen.
    setTabOrder(cmdBookmark[1], cmdBookmark[0]);

    platform::CenterForm(this);
    int rowsFilled = 0;
    // Row i always stands for slot i, so an unlisted slot leaves a gap and the rows below do not
    // move up. Its widgets stay empty, and Ok reads it back as an empty row.
    for (int i = 0; i < kBookmarkSlots; ++i) {
        setRowVisible(i, isListed(m_main.store(), i));
        if (!isListed(m_main.store(), i))
            continue;
        const Bookmark& bookmark = m_copyAtOpen[i];
        txtBookmark[i]->setText(bookmark.text);
        lblSection[i]->setText(bookmark.section);
        Label1[i]->setText(bookmark.page);
        txtID[i]->setText(bookmark.id);
        ++rowsFilled;
    }
    // Construction runs on to its end after this message, so the caller still gets a window, with
    // no rows in it.
    if (rowsFilled == 0)
        platform::message(this, platform::Icon::Information,
                          QStringLiteral(" There are no Bookmarks to edit/remove. Please add at least one."));
}

// txtID is left out, as its labels stay hidden whatever the row does.
void frmBookMark::setRowVisible(int row, bool visible) {
    txtBookmark[row]->setVisible(visible);
    lblSection[row]->setVisible(visible);
    Label1[row]->setVisible(visible);
    cmdClear[row]->setVisible(visible);
}

// Empties the row's widgets and leaves the store alone, so Cancel still brings the bookmark back.
// The two labels stay visible but blank, and the ID is cleared with them so that nothing of the
// bookmark is left for Ok to read.
void frmBookMark::cmdClear_Click(int row) {
    txtBookmark[row]->clear();
    txtBookmark[row]->setVisible(false);
    cmdClear[row]->setVisible(false);
    lblSection[row]->clear();
    Label1[row]->clear();
    txtID[row]->clear();
}

void frmBookMark::cmdBookmark_Click(int index) {
    if (index == 1) {
        BookmarkRows rows;
        // Hidden rows are read as well, and cleared ones come back with four empty texts. The
        // braces fill a row by position: description, section, page, ID.
        for (int x = 0; x < kBookmarkSlots; ++x)
            rows[x] = {txtBookmark[x]->text(), lblSection[x]->text(), Label1[x]->text(), txtID[x]->text()};
        // Bookmarks added while this window was open are kept after its own rows.
        packRows(m_main.store(), rows, addedSince(m_main.store(), m_copyAtOpen));
        // Both calls come after packRows, so that they find the edited slots in the store and not
        // the old ones.
        m_main.bookmarksChanged();
        saveSlots(m_main.store(), this);
        accept();
        return;
    }
    // The base class is named because this class's reject() calls this method with 0, and a plain
    // reject() would go round without end.
    QDialog::reject();
}

// Esc and the close box are Cancel.
void frmBookMark::reject() {
    cmdBookmark_Click(0);
}

} // namespace velmo::navigation
