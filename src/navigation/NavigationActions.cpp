// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/NavigationActions.h"

#include "navigation/Bookmarks.h"
#include "navigation/NumericText.h"
#include "navigation/frmAddBookMark.h"
#include "navigation/frmBookMark.h"
#include "navigation/frmGoto.h"
#include "navigation/frmOrganiseBookmarks.h"
#include "session/ReaderWindow.h"
#include "settings/Settings.h"

#include <QAction>

namespace velmo::navigation {

namespace {
// A window shown again while it exists comes to the front; closing it destroys it.
template <class Window> void showOnce(session::ReaderWindow& main) {
    main.openWindows().show<Window>([&main] { return new Window(main); });
}

void goToBookmark(session::ReaderWindow& main, int s) {
    if (!main.bookOpen())
        return;
    // The stored ID is read as a number, so whatever the settings file holds never becomes query text;
    // a section that is not among the cursor's rows gets the reposition handling's notice.
    main.moveToFirstMatch(data::Criterion::numberEquals(data::Field::ID, numericValue(main.store().BookMarks[s].id)));
}
} // namespace

void showGotoPage(session::ReaderWindow& main) {
    showOnce<frmGoto>(main);
}

void runBookmarkMenuItem(session::ReaderWindow& main, int index) {
    if (index == 0)
        showOnce<frmAddBookMark>(main);
    else if (index == 1)
        showOnce<frmBookMark>(main);
    else if (index >= 3 && index < 3 + kBookmarkSlots)
        goToBookmark(main, index - 3);
}

void showOrganiseBookmarks(session::ReaderWindow& main) {
    main.openWindows().show<frmOrganiseBookmarks>([&main] {
        auto* made = new frmOrganiseBookmarks(main);
        made->load();
        return made;
    });
}

void CreateMenu(const settings::Store& store, const std::array<QAction*, 12>& mnuBookMark) {
    for (int s = 0; s < kBookmarkSlots; ++s) {
        QAction* item = mnuBookMark[std::size_t(3 + s)];
        if (!item)
            continue;
        const bool shown = isShownInMenu(store, s);
        // A "&" in the reader's description is shown as written, not taken as a shortcut mark.
        item->setText(shown ? QString(menuCaption(store, s)).replace(u'&', QStringLiteral("&&")) : QString());
        item->setVisible(shown);
    }
}

} // namespace velmo::navigation
