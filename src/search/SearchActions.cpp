#include "search/SearchActions.h"

#include "data/BookCursor.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "reader/frmMain.h"
#include "search/SearchText.h"
#include "search/frmHeaders.h"
#include "search/frmNoteSearch.h"
#include "search/frmQuery.h"
#include "session/State.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace velmo::search {

namespace {
// Selects the first occurrence of the find text in the page, letter case aside.
void highlightOnPage(reader::frmMain& main, const QString& text) {
    const int at = indexOfIgnoringCase(platform::textbox::text(main.txtMain), text);
    if (at < 0)
        return;
    main.txtMain->setFocus();
    platform::textbox::select(main.txtMain, at, int(text.size()));
}
} // namespace

void cmdFind_Click(reader::frmMain& main, int index) {
    if (index < 0 || index > 3)
        return;
    const bool wholeWord = main.optFind[0] && main.optFind[0]->isChecked();
    main.txtFind->setText(data::findBoxText(main.txtFind->text(), wholeWord));
    const QString text = main.txtFind->text();
    if (data::trimBlanks(text).isEmpty()) {
        platform::message(&main, platform::Icon::Information,
                          QStringLiteral("Please enter some text to first look for."));
        return;
    }
    data::BookCursor* cursor = main.datMain;
    if (!cursor || !cursor->isOpen())
        return;

    const data::BookCursor::Mark saved = cursor->bookmark();
    main.txtMain->setFocus();
    if (index == 0 && SearchCurrentTxtBox(main, text))
        return;

    const data::Criterion criterion = data::Criterion::like(data::Field::Body, data::containsPattern(text));
    constexpr FindDirection kDirections[] = {FindDirection::Next, FindDirection::Previous, FindDirection::First,
                                             FindDirection::Last};
    if (!runFind(*cursor, criterion, kDirections[index])) {
        // No wrap-around: the reader stays where the search began.
        cursor->setBookmark(saved);
        platform::message(&main, platform::Icon::Information,
                          QStringLiteral("There were no more paragraphs found containing your search text."));
        return;
    }
    highlightOnPage(main, text);
}

void txtFind_KeyDown(reader::frmMain& main, int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == 13) {
        if (main.cmdFind[0])
            main.cmdFind[0]->click();
        else
            cmdFind_Click(main, 0);
    }
    // The caret stays where the highlight began; the highlight itself goes.
    platform::textbox::select(main.txtMain, platform::textbox::selStart(main.txtMain), 0);
}

bool SearchCurrentTxtBox(reader::frmMain& main, const QString& locate) {
    QPlainTextEdit* page = main.txtMain;
    const int start = platform::textbox::selStart(page);
    // Right after a redraw the caret stands at the very beginning: nothing found on
    // this page yet, so the search goes on in the book.
    if (start < 1 || locate.isEmpty())
        return false;
    // From the last character of the current occurrence, so that the next one is found.
    const int at = indexOfIgnoringCase(platform::textbox::text(page), locate, start + int(locate.size()) - 1);
    if (at < 0)
        return false;
    platform::textbox::select(page, at, int(locate.size()));
    page->setFocus();
    return true;
}

void cmdQuery_Click(reader::frmMain& main, int index) {
    if (index == 0) {
        static QPointer<frmQuery> query;
        platform::showOnce(query, &main, [&main] { return new frmQuery(main); });
        return;
    }
    if (index == 1) {
        // UnQuery: the whole book again from its first section.
        main.state().QueryActive = false;
        if (main.datMain && main.datMain->isOpen()) {
            main.datMain->setRecordSource(std::nullopt);
            main.datMain->refresh();
        }
    }
}

void cmbGoto_Click(reader::frmMain& main) {
    if (main.state().SuppressLocate)
        return;
    if (main.state().QueryActive) {
        platform::message(&main, platform::Icon::Exclamation,
                          QStringLiteral("You can't use this tool in a query. Press the UnQuery button if need be."));
        return;
    }
    if (!main.datMain || !main.datMain->isOpen() || !main.cmbGoto)
        return;
    main.datMain->findFirst(
        data::Criterion::textEquals(data::Field::Roman, data::trimBlanks(main.cmbGoto->currentText())));
}

void showHeaders(reader::frmMain& main) {
    static QPointer<frmHeaders> headers;
    platform::showOnce(headers, &main, [&main] {
        auto* index = new frmHeaders(main);
        index->load();
        return index;
    });
}

void showNoteSearch(reader::frmMain& main) {
    static QPointer<frmNoteSearch> noteSearch;
    platform::showOnce(noteSearch, &main, [&main] { return new frmNoteSearch(main); });
}

} // namespace velmo::search
