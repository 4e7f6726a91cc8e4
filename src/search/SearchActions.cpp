// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchActions.h"

#include "platform/Services.h"
#include "search/SearchText.h"
#include "search/frmHeaders.h"
#include "search/frmNoteSearch.h"
#include "search/frmQuery.h"
#include "session/ReaderWindow.h"
#include "session/State.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace velmo::search {

bool SearchCurrentTxtBox(session::ReaderWindow& main, const QString& locate) {
    const int start = main.pageSelectionStart();
    // Right after a redraw the caret stands at the very beginning: nothing found on
    // this page yet, so the search goes on in the book.
    if (start < 1 || locate.isEmpty())
        return false;
    // From the last character of the current occurrence, so that the next one is found.
    const int length = main.pageSelectionLength();
    const int current = length > 0 ? length : int(locate.size());
    const auto hit = findOnPage(main.pageText(), locate, start + current - 1);
    if (!hit)
        return false;
    main.showFindHit(hit->first, hit->second);
    main.focusPage();
    return true;
}

void cmdQuery_Click(session::ReaderWindow& main, int index) {
    if (index == 0) {
        main.openWindows().show<frmQuery>([&main] { return new frmQuery(main); });
        return;
    }
    if (index == 1) {
        // UnQuery: the whole book again from its first section.
        main.state().QueryActive = false;
        if (main.bookOpen())
            main.showRows(std::nullopt);
    }
}

void cmbGoto_Click(session::ReaderWindow& main, const QString& choice) {
    if (main.state().SuppressLocate)
        return;
    if (main.state().QueryActive) {
        platform::message(main.widget(), platform::Icon::Exclamation,
                          QStringLiteral("You can't use this tool in a query. Press the UnQuery button if need be."));
        return;
    }
    if (!main.bookOpen())
        return;
    main.moveToFirstMatch(data::Criterion::textEquals(data::Field::Roman, data::trimBlanks(choice)));
}

void showHeaders(session::ReaderWindow& main) {
    main.openWindows().show<frmHeaders>([&main] {
        auto* index = new frmHeaders(main);
        index->load();
        return index;
    });
}

void showNoteSearch(session::ReaderWindow& main) {
    main.openWindows().show<frmNoteSearch>([&main] { return new frmNoteSearch(main); });
}

} // namespace velmo::search
