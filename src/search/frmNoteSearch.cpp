// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/frmNoteSearch.h"

#include "platform/ControlArray.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "search/SearchText.h"
#include "session/ReaderWindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velmo::search {

frmNoteSearch::frmNoteSearch(session::ReaderWindow& main) : QDialog(main.widget()), m_main(main) {
    using platform::twipsRect;
    setObjectName(QStringLiteral("frmNoteSearch"));
    setWindowTitle(QStringLiteral("Search Notes"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(platform::designFace());
    setFixedSize(platform::twipsToPx(4530), platform::twipsToPx(990));

    lblNoteSearch = new QLabel(QStringLiteral("Find what:"), this);
    lblNoteSearch->setObjectName(QStringLiteral("lblNoteSearch"));
    lblNoteSearch->setGeometry(twipsRect(105, 630, 840, 255));

    txtNoteSearch = new QLineEdit(this);
    txtNoteSearch->setObjectName(QStringLiteral("txtNoteSearch"));
    txtNoteSearch->setGeometry(twipsRect(945, 600, 2325, 285));
    lblNoteSearch->setBuddy(txtNoteSearch);

    struct Button {
        const char* caption;
        QRect place;
    };
    const std::array<Button, 4> buttons{{{"Find &First", twipsRect(1050, 105, 1080, 375)},
                                         {"&Close", twipsRect(3360, 525, 1110, 375)},
                                         {"Find &Next", twipsRect(2205, 105, 1080, 375)},
                                         {"Find &Previous", twipsRect(3360, 105, 1110, 375)}}};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(buttons[i].caption), this);
        platform::nameElement(button, QStringLiteral("cmdNoteSearch"), i);
        button->setGeometry(buttons[i].place);
        // A button with the focus takes Enter for itself; from the text box Enter is Find First.
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, [this, i] { cmdNoteSearch_Click(i); });
        cmdNoteSearch[i] = button;
    }
    cmdNoteSearch[0]->setDefault(true);

    setTabOrder(txtNoteSearch, cmdNoteSearch[1]);
    setTabOrder(cmdNoteSearch[1], cmdNoteSearch[0]);
    setTabOrder(cmdNoteSearch[0], cmdNoteSearch[2]);
    setTabOrder(cmdNoteSearch[2], cmdNoteSearch[3]);
    txtNoteSearch->setFocus();
    platform::placeTopRight(this);
}

frmNoteSearch::~frmNoteSearch() = default;

void frmNoteSearch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Now the frame is known: the window's right edge at the screen's.
    if (!m_placed) {
        m_placed = true;
        platform::placeTopRight(this);
    }
}

void frmNoteSearch::cmdNoteSearch_Click(int index) {
    if (index == 1) {
        close();
        return;
    }
    const QString text = txtNoteSearch->text();
    if (text.isEmpty()) {
        platform::message(this, platform::Icon::Information, QStringLiteral("Please enter text to search for."));
        txtNoteSearch->setFocus();
        return;
    }
    if (!m_main.bookOpen()) {
        close();
        return;
    }

    const session::ReaderWindow::Key saved = m_main.currentKey();
    const data::Criterion criterion = data::Criterion::like(data::Field::Note, data::containsPattern(text));
    if (index != 0 && index != 2 && index != 3)
        return;
    const FindDirection direction =
        index == 0 ? FindDirection::First : (index == 2 ? FindDirection::Next : FindDirection::Previous);
    if (runFind(m_main, criterion, direction)) {
        // A note panel that has been switched off cannot take the selection: the
        // search ends without a word, as any failure of its steps does.
        if (!m_main.noteAvailable()) {
            close();
            return;
        }
        // The reader goes on in the note: the main window takes the keys back from this one.
        m_main.widget()->activateWindow();
        const QString shown = m_main.noteText();
        // The exact letters first; a note found through other letter case is
        // selected from its first character.
        const int at = int(shown.indexOf(text, 0, Qt::CaseSensitive));
        m_main.selectInNote(at < 0 ? 0 : at, int(text.size()));
    } else {
        platform::message(this, platform::Icon::Information,
                          QStringLiteral("No more notes contain the text: \n\n") + text);
        m_main.moveToKey(saved);
    }
}

void frmNoteSearch::reject() {
    close();
}

void frmNoteSearch::closeEvent(QCloseEvent* event) {
    m_unloaded = true;
    event->accept();
}

} // namespace velmo::search
