// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmo::data {
class BookCursor;
}
namespace velmo::session {
class ReaderWindow;
}
namespace velmo::settings {
class Store;
}

namespace velmo::session {
struct State;
}

namespace velmo::feast {

class frmFeastSelect;

// The "19-Day Feast Preparation Wizard": five panels stacked in one place, one
// of them in sight at a time. Its controls are open to the selection window,
// which reads the community name, the feast and the search result from them.
class frmFeast final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmFeast)

public:
    // Loads the window: its own data source over the main window's book, the
    // community name, the feasts with the one due next chosen, "5" writings, step 1.
    explicit frmFeast(session::ReaderWindow& main);
    ~frmFeast() override;

    QLabel* lblStep = nullptr;
    QLabel* lblStepNumber = nullptr;
    data::BookCursor* datFeast = nullptr;

    std::array<QGroupBox*, 5> famFeast{};
    QPlainTextEdit* txtCommunityName = nullptr;
    QComboBox* cmbFeastname = nullptr;
    QComboBox* cmbNumber = nullptr;
    QLineEdit* txtConcept = nullptr;
    std::array<QPushButton*, 4> cmdNext{};     // panels 0 to 3
    std::array<QPushButton*, 4> cmdPrevious{}; // panels 1 to 4
    std::array<QPushButton*, 2> cmdOutput{};   // 0 "&Print", 1 "&Save to Disk"
    QPushButton* cmdPreview = nullptr;         // "Print Pre&view…": the writings as they print
    QPushButton* cmdcancel = nullptr;

    qint16 CurrentStep = 1;

    // Shows step CurrentStep: its panel in sight, every other one out of sight.
    void SetStep();
    // Searches the book for the topic; true when writings were found and the reader goes on.
    bool FindFeastWrittings();
    // Writes the gathered writings to a text file the reader chooses.
    void savetofile();

    // The selection window's Ok: the Output panel comes in front, the step stays.
    void showOutputPanel();
    // The selection window while it is open, else nullptr.
    frmFeastSelect* selectionWindow() const;
    // The run's shared state, FeastText among it.
    session::State& state() const { return m_state; }

private:
    // The steps of building the window, in the order the constructor takes them.
    void createStepLabels();
    void createPanels();
    void createCommunityNamePanel();
    void createFeastNamePanel();
    void createNumberPanel();
    void createTopicPanel();
    void createOutputPanel();
    void load(session::ReaderWindow& main);

    void next(int panel);
    void previous(int panel);
    void printWritings();
    // "Print Pre&view…": the writings as "&Print" prints them, in the print preview.
    void previewWritings();
    void showPanel(int panel);

    session::State& m_state;
    settings::Store& m_store;
    QPointer<frmFeastSelect> m_select;
};

} // namespace velmo::feast
