// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::search {

// The find bar, "Text to look for" along the main window's bottom: the find box,
// Whole Word or Any Part, and Next, Previous, First and Last over the reader's book.
class FindBar final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindBar)

public:
    FindBar(session::ReaderWindow& reader, QWidget* parent);
    ~FindBar() override;

    QLineEdit* txtFind = nullptr;
    std::array<QRadioButton*, 2> optFind{}; // 0 "Whole Word", 1 "Any Part"
    std::array<QPushButton*, 4> cmdFind{};  // 0 Next, 1 Previous, 2 First, 3 Last

    // cmdFind index 0 Next, 1 Previous, 2 First, 3 Last.
    void cmdFind_Click(int index);
    // Key down in txtFind: Enter finds the next hit and the focus stays in the box;
    // every other key but a lone modifier clears the page's highlight.
    void txtFind_KeyDown(int key);
    // A find from the keyboard (F3, Enter, the menu): as the button of that index,
    // but the focus stays in the find box when it was there.
    void findFromKeys(int index);
    // The focus in the find box, its text selected for typing over (Ctrl+F).
    void focusFindBox();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    session::ReaderWindow& m_reader;
};

} // namespace velmo::search
