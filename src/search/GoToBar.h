// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

class QComboBox;
class QPushButton;

namespace velmo::session {
class ReaderWindow;
}

namespace velmo::search {

// The "To Section..." frame of the main window: the list of the book's two parts,
// which locates the one chosen, and "&Headers", which opens the headers index.
class GoToBar final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GoToBar)

public:
    GoToBar(session::ReaderWindow& reader, QWidget* parent);
    ~GoToBar() override;

    QComboBox* cmbGoto = nullptr;
    QPushButton* cmdGoTo = nullptr;

    // Fills the list with the parts' names, the first chosen; no locate follows from that.
    void load();

private:
    session::ReaderWindow& m_reader;
};

} // namespace velmo::search
