#pragma once

#include <QMainWindow>
#include <QString>

#include <array>

class QAction;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace velmo::data {
class BookCursor;
}

namespace velmo::reader {

// The reader: the page text, the note panel, the four frames along the bottom and
// the menus that open every other window. Its controls carry their own names and
// are open to the windows that work on them, as the reader's tools always were.
class frmMain final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmMain)

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The load step: finds and opens the book, fills the controls, sizes the window
    // and draws the first page. False when the program must end (the reader has
    // been told why).
    bool load();

    // The book cursor (the window's data source).
    data::BookCursor* datMain = nullptr;

    QGroupBox* famHidden = nullptr;
    QPlainTextEdit* txtMain = nullptr;
    QPushButton* cmdBar = nullptr;
    QPlainTextEdit* txtNote = nullptr;

    QGroupBox* famTextToLookFor = nullptr;
    QLineEdit* txtFind = nullptr;
    std::array<QRadioButton*, 2> optFind{};  // 0 "Whole Word", 1 "Any Part"
    std::array<QPushButton*, 4> cmdFind{};   // 0 Next, 1 Previous, 2 First, 3 Last

    QGroupBox* famMove = nullptr;
    QScrollBar* hsbMain = nullptr;
    QPushButton* cmdLocate = nullptr;

    QGroupBox* famQuery = nullptr;
    std::array<QPushButton*, 2> cmdQuery{};  // 0 "&Query", 1 "&UnQuery"

    QGroupBox* famGoTo = nullptr;
    QComboBox* cmbGoto = nullptr;
    QPushButton* cmdGoTo = nullptr;

    // Menu arrays, indexed as the menu table gives them; separators and unused
    // indexes are nullptr or separator actions.
    std::array<QAction*, 5> mnuFile{};
    std::array<QAction*, 1> mnuEdit{};
    std::array<QAction*, 6> mnuView{};
    std::array<QAction*, 11> mnuPara{};  // 1 to 10
    std::array<QAction*, 5> mnuFont{};
    std::array<QAction*, 7> mnuTools{};  // 1 to 6
    std::array<QAction*, 12> mnuBookMark{};
    std::array<QAction*, 5> mnuHelp{};   // 4 "&About..."

    // The only writers of the page text and the caption.
    void WriteTextToScreen();
    void AssignCaption(qint64 FromPage, const QString& ToPage);
    void MainFormResize();
    void ApplyDisplaySettings();
    // Shows or hides the note panel (View, "&Note Window").
    void toggleNoteWindow();
    // Puts the check mark of "&Sections per page" on item k alone (none when k is outside 1 to 10).
    void checkParagraphsPerPage(int k);
};

} // namespace velmo::reader
