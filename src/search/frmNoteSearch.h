// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::search {

// The note search: a small tool in the top right corner that finds the sections
// whose note contains a text and selects it in the note panel. It stays open while
// the reader works elsewhere.
class frmNoteSearch final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmNoteSearch)

public:
    explicit frmNoteSearch(session::ReaderWindow& main);
    ~frmNoteSearch() override;

    QLabel* lblNoteSearch = nullptr;
    QLineEdit* txtNoteSearch = nullptr;
    // 0 "Find &First", 1 "&Close", 2 "Find &Next", 3 "Find &Previous"
    std::array<QPushButton*, 4> cmdNoteSearch{};

    void cmdNoteSearch_Click(int index);

    bool isLoaded() const { return !m_unloaded; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc closes the window like its Close button.
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    session::ReaderWindow& m_main;
    bool m_placed = false;
    bool m_unloaded = false;
};

} // namespace velmo::search
