// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/BookCursor.h"

#include <QDialog>

#include <optional>
#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::search {

// The headers index: up to 500 one-line headers of the sections from the reader's
// page onward (or of a query's rows). Choosing one moves the reader there. It keeps
// itself in front, with a beep, until the reader goes or closes it.
class frmHeaders final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmHeaders)

public:
    static constexpr int kMaxLines = 500;

    explicit frmHeaders(session::ReaderWindow& main);
    ~frmHeaders() override;

    QGroupBox* famHeaders = nullptr;
    QListWidget* lstAll = nullptr;
    QPushButton* cmdOk = nullptr;  // "&Go to this text"
    QPushButton* cmdAll = nullptr; // "&Close"

    // The ID of the section each line shows, in list order (IDs of any size).
    std::vector<std::optional<qint64>> HeaderID;

    // The load step: the list built under the busy pointer.
    void load();
    // Builds the list and the caption from the book cursor's state; the reader stays
    // on the section it showed.
    void SetupScreen();
    // Moves the reader to the chosen line's section and closes the index.
    void Go();

    bool isLoaded() const { return !m_unloaded; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Esc closes the window like its Close button.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Fills the list from the cursor's rows, the cursor put back where it was (also
    // when another program holds the book, Held).
    enum class Listing { Listed, Empty, Held, Failed };
    Listing listHeaders();
    void giveLinesTheirWidth(const QStringList& lines);
    void recoverFromFailure();

    session::ReaderWindow& m_main;
    // Where each line's section stands, for a section without an ID.
    std::vector<data::BookCursor::Mark> m_marks;
    bool m_unloaded = false;
    // An Enter pressed while the list had the focus, not yet released.
    bool m_enterPressedInList = false;
};

} // namespace velmo::search
