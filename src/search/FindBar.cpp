// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/FindBar.h"

#include "data/finding/FindText.h"
#include "platform/ControlArray.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "search/SearchActions.h"
#include "search/SearchText.h"
#include "session/ReaderWindow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace velmo::search {

using platform::twipsRect;

namespace {
// Selects the first occurrence of the find text in the page, letter case aside.
void highlightOnPage(session::ReaderWindow& reader, const QString& text) {
    const auto hit = findOnPage(reader.pageText(), text);
    if (!hit)
        return;
    reader.focusPage();
    reader.showFindHit(hit->first, hit->second);
}

bool isModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}
} // namespace

FindBar::FindBar(session::ReaderWindow& reader, QWidget* parent)
    : QGroupBox(QStringLiteral("Text to look for"), parent), m_reader(reader) {
    setObjectName(QStringLiteral("famTextToLookFor"));
    setFont(platform::designFace());
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setGeometry(twipsRect(120, 240, 2175, 285));
    txtFind->installEventFilter(this);
    // Clear of the find box, wide enough for "Whole Word" in today's faces, and below the
    // frame's top line, which today's frames draw lower than the old ones did; the buttons
    // under them move down a little to make room.
    const std::array<QString, 2> options{QStringLiteral("Whole Word"), QStringLiteral("Any Part")};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(options[std::size_t(i)], this);
        platform::nameElement(option, QStringLiteral("optFind"), i);
        option->setGeometry(twipsRect(2310, 270 + 195 * i, 1320, 195));
        optFind[std::size_t(i)] = option;
    }
    optFind[1]->setChecked(true);
    const std::array<std::pair<int, QString>, 4> finds{{{1, QStringLiteral("&Previous")},
                                                        {0, QStringLiteral("&Next")},
                                                        {2, QStringLiteral("&First")},
                                                        {3, QStringLiteral("&Last")}}};
    for (std::size_t i = 0; i < finds.size(); ++i) {
        const auto& [index, caption] = finds[i];
        auto* button = new QPushButton(caption, this);
        platform::nameElement(button, QStringLiteral("cmdFind"), index);
        button->setGeometry(twipsRect(120 + 840 * double(i), 660, 800, 375));
        button->setAutoDefault(false);
        cmdFind[std::size_t(index)] = button;
        connect(button, &QPushButton::clicked, this, [this, index] { cmdFind_Click(index); });
    }
}

FindBar::~FindBar() = default;

void FindBar::cmdFind_Click(int index) {
    if (index < 0 || index > 3)
        return;
    const bool wholeWord = optFind[0]->isChecked();
    txtFind->setText(data::findBoxText(txtFind->text(), wholeWord));
    const QString text = txtFind->text();
    if (data::trimBlanks(text).isEmpty()) {
        platform::message(m_reader.widget(), platform::Icon::Information,
                          QStringLiteral("Please enter some text to first look for."));
        return;
    }
    if (!m_reader.bookOpen())
        return;

    const session::ReaderWindow::Key saved = m_reader.currentKey();
    m_reader.focusPage();
    if (index == 0 && SearchCurrentTxtBox(m_reader, text))
        return;

    const data::Criterion criterion = data::Criterion::like(data::Field::Body, data::containsPattern(text));
    constexpr FindDirection kDirections[] = {FindDirection::Next, FindDirection::Previous, FindDirection::First,
                                             FindDirection::Last};
    if (!runFind(m_reader, criterion, kDirections[index])) {
        // A book another program holds is not searched through: the reader is told so, not that nothing was found.
        if (m_reader.bookHeld())
            return;
        // No wrap-around: the reader stays where the search began.
        m_reader.moveToKey(saved);
        platform::message(m_reader.widget(), platform::Icon::Information,
                          QStringLiteral("There were no more paragraphs found containing your search text."));
        return;
    }
    highlightOnPage(m_reader, text);
}

void FindBar::txtFind_KeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == 13) {
        findFromKeys(0);
        return;
    }
    if (isModifier(key))
        return;
    // The caret stays where the highlight began; the highlight itself goes.
    m_reader.selectOnPage(m_reader.pageSelectionStart(), 0);
}

void FindBar::findFromKeys(int index) {
    const bool inBox = txtFind->hasFocus();
    cmdFind_Click(index);
    if (inBox)
        txtFind->setFocus(Qt::OtherFocusReason);
}

void FindBar::focusFindBox() {
    txtFind->setFocus(Qt::ShortcutFocusReason);
    txtFind->selectAll();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFind && event->type() == QEvent::KeyPress)
        txtFind_KeyDown(static_cast<QKeyEvent*>(event)->key());
    return QGroupBox::eventFilter(watched, event);
}

} // namespace velmo::search
