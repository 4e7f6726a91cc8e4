// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/Book.h"
#include "search/HitList.h"

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::search {

class FindBar;

// Edit, "Find &All…": every section the find bar's text matches (Whole Word or
// Any Part as set), or every section of the query in force, one line each with
// its label, page and the hit in context. It follows the find box as the reader
// types, after a short pause; Enter or a double-click shows a section's page with
// the hit selected, and the list stays open where it was.
class frmFindAll final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmFindAll)

public:
    // Writes the list's text to a file the reader chooses (the output layer's Save As).
    using SaveText = std::function<void(QWidget* parent, const QString& text)>;
    // How long the list waits after the last key in the find box.
    static constexpr int kPauseMs = 300;

    frmFindAll(session::ReaderWindow& reader, FindBar& bar, SaveText save);
    ~frmFindAll() override;

    QLabel* lblCount = nullptr;  // sections and hits, per Part
    QLabel* lblLabels = nullptr; // hits per section label
    QListView* lstHits = nullptr;
    QCheckBox* chkNotes = nullptr; // "Search the notes too"
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    HitModel* hits = nullptr;

    // Lists anew at once.
    void refresh();
    // Whether the hits are still being counted (the count goes on a slice at a time).
    bool isCounting() const { return m_counter.isActive(); }
    // Shows the section of row on the reader's page with its hit selected.
    void showHit(int row);
    // Every line of the list, each ended by line end.
    QString listText(const QString& lineEnd);
    void cmdCopy_Click();
    void cmdSave_Click();

private:
    void countSlice();
    void showCounts();

    session::ReaderWindow& m_reader;
    FindBar& m_bar;
    SaveText m_save;
    QTimer m_pause;
    QTimer m_counter;
    QString m_source;
    std::shared_ptr<const data::Book> m_book;
    std::optional<data::Book::Key> m_partTwo;
    // The counting pass: how far it has got, and the hits per Part and per label (in book order).
    int m_counted = 0;
    int m_hitTotal = 0;
    std::array<int, 2> m_perPart{};
    std::vector<std::pair<QString, int>> m_perLabel;
    std::map<QString, std::size_t> m_labelIndex;
};

// Opens the hit list, or brings it to the front.
void showFindAll(session::ReaderWindow& reader, FindBar& bar, frmFindAll::SaveText save);

} // namespace velmo::search
