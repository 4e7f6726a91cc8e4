// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/BookCursor.h"
#include "navigation/History.h"
#include "reader/MainLayout.h"
#include "reader/PageScrollBar.h"
#include "search/FindBar.h"
#include "search/GoToBar.h"
#include "search/QueryBar.h"
#include "session/ReaderWindow.h"
#include "session/State.h"
#include "settings/Settings.h"

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QAction;
class QComboBox;
class QFocusFrame;
class QFrame;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace velmo::search {
class PassageMarks;
}

namespace velmo::reader {

class BookOpening;

class NoteSection;
class IndexingLine;
class QueryLine;
class ReadingKeys;

// Every item of the main window's menus, each one command. The numbered items
// ("&Sections per page" 1 to 10, "&Font Size" 0 to 4, the bookmark slots 3 to 11)
// and the colours of "&Mark" are one item each, told apart by their index in
// their menu array (for a colour, its data::MarkColour).
enum class MenuItem {
    // File
    Print,        // "&Print"
    PrintPreview, // "Print Pre&view…"
    SaveAsPdf,    // "Save as P&DF…"
    PrintRange,   // "Print &Range…"
    ExportText,   // "&Export to Text File"
    ExportNotes,  // "Export &Notes…"
    RestoreNotes, // "Restore Notes…"
    Exit,         // "E&xit"
    // Edit
    Copy,              // "&Copy"
    CopyWithReference, // "Copy with &Reference"
    Find,              // "&Find"
    FindNext,          // "Find &Next"
    FindPrevious,      // "Find &Previous"
    FindAll,           // "Find &All…"
    MarkMenu,          // "&Mark", which opens the colours
    Mark,              // a colour of "&Mark"
    RemoveMark,        // "Remove Mark"
    // View
    TempWindow,      // "&This text in new window..."
    HeadersIndex,    // "&Headers Index..."
    NoteWindow,      // "&Note Window"
    SectionsPerPage, // "&Sections per page", which opens its ten items
    SectionsChoice,  // "1" to "10" of "&Sections per page"
    FontSize,        // "&Font Size", which opens its five items
    FontSizeChoice,  // "&Small" to "&Really too large"
    ZoomIn,          // "Zoom &In"
    ZoomOut,         // "Zoom &Out"
    ResetZoom,       // "&Reset Zoom"
    NextPage,        // "Next &Page"
    PreviousPage,    // "Pre&vious Page"
    Back,            // "&Back"
    Forward,         // "For&ward"
    NoteBelow,       // "Note of the Section Be&low"
    NoteAbove,       // "Note of the Section &Above"
    // Tools
    Options,      // "&Options..."
    FindYourNote, // "&Find Your Note..."
    GotoPage,     // "&Goto Page..."
    MyNotes,      // "My &Notes…"
    FeastWizard,  // "&Feast Preparation Wizard..."
    // BookMark
    AddBookmark,       // "&Add Bookmark"
    EditBookmarks,     // "&Edit/Remove BookMarks"
    OrganiseBookmarks, // "&Organise Bookmarks…"
    BookmarkSlot,      // the slots' items, 3 to 11
    // Help
    About, // "&About..."
};

// The reader: the page text, the note panel, the four frames along the bottom and
// the menus that open every other window. Its controls are its own, each carrying
// its name as its objectName; the other windows work on it through ReaderWindow,
// and every menu item is reached through action().
class frmMain final : public QMainWindow, public session::ReaderWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmMain)

public:
    frmMain(session::State& state, settings::Store& store, QWidget* parent = nullptr);
    ~frmMain() override;

    // The load step: finds and opens the book, fills the controls, sizes the window
    // and draws the first page. False when the program must end (the reader has
    // been told why). laidOut is raised once the window is sized and coloured, before
    // the book is opened.
    bool load();
    // The program ends without asking (a signal to end, the desktop session's end):
    // the pending note, the settings and the bookmarks are saved as far as they can
    // be, the book is let go, and the program ends.
    void endSession();

    // The item, k its index in its menu array where the item is numbered; nullptr
    // when there is none. Triggering it runs its command, as choosing it does.
    QAction* action(MenuItem item, int k = 0) const;

    // What the other windows see of the reader.
    QWidget* widget() override { return this; }
    QString caption() const override { return windowTitle(); }
    void showFindHit(int start, int length) override;
    void setFindText(const QString& text) override;
    void bookmarksChanged() override;
    session::State& state() override { return m_state; }
    platform::OpenWindows& openWindows() override { return m_openWindows; }
    settings::Store& store() override { return m_store; }
    // The only writer of the page text (and of the caption, through AssignCaption).
    void WriteTextToScreen() override;
    // Copies the settings' fonts and colours to the page and the note, then redraws.
    void ApplyDisplaySettings() override;
    // Puts the check mark of "&Sections per page" on item k alone (none when k is outside 1 to 10).
    void checkParagraphsPerPage(int k) override;

    // The places left by jumps, for Back and Forward.
    navigation::History& history() { return *m_history; }
    // The layout in twips as last computed.
    const MainLayout& layoutTwips() const { return m_layout; }

signals:
    // The load step has sized the window and applied the fonts and colours: the
    // splash window may go.
    void laidOut();

protected:
    data::BookCursor& bookCursor() override { return *datMain; }
    const data::BookCursor& bookCursor() const override { return *datMain; }
    QPlainTextEdit* pageBox() const override { return txtMain; }
    QPlainTextEdit* noteBox() const override { return txtNote; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class ReadingKeys;

    // The book cursor (the window's data source).
    data::BookCursor* datMain = nullptr;
    // The book, opened on a thread of its own while the window is made, until the load step takes it.
    std::unique_ptr<BookOpening> m_opening;
    // Its control in "Moving between pages": caption "Click to move around" between
    // the buttons to the first row, one row back, one row on and to the last row.
    QFrame* datMainControl = nullptr;
    std::array<QToolButton*, 4> datMainButtons{}; // 0 first, 1 previous, 2 next, 3 last

    QGroupBox* famHidden = nullptr;
    QPlainTextEdit* txtMain = nullptr;
    QPushButton* cmdBar = nullptr;
    QPlainTextEdit* txtNote = nullptr;

    search::FindBar* famTextToLookFor = nullptr;

    QGroupBox* famMove = nullptr;
    PageScrollBar* hsbMain = nullptr;
    QPushButton* cmdLocate = nullptr;

    search::QueryBar* famQuery = nullptr;
    search::GoToBar* famGoTo = nullptr;

    // The menu bar's six menus, "&File" to "&Help".
    std::array<QMenu*, 6> mnuMain{};
    // Menu arrays, indexed as the menu table gives them; separators are separator
    // actions and unused indexes nullptr. mnuView 4 and 5 open mnuPara and mnuFont.
    std::array<QAction*, 5> mnuFile{};
    std::array<QAction*, 1> mnuEdit{};
    std::array<QAction*, 6> mnuView{};
    std::array<QAction*, 11> mnuPara{}; // 1 to 10
    std::array<QAction*, 5> mnuFont{};
    std::array<QAction*, 7> mnuTools{}; // 1 to 6
    std::array<QAction*, 12> mnuBookMark{};
    std::array<QAction*, 5> mnuHelp{}; // 4 "&About..."

    // The only writer of the caption.
    void AssignCaption(qint64 FromPage, const QString& ToPage);
    // Lays the controls out for the window's size (the resize step's last step).
    void MainFormResize();
    // Shows or hides the note panel (View, "&Note Window").
    void toggleNoteWindow();
    // The note panel's height, kept 500 twips clear of either end of its frame, and the window laid out.
    void setNoteHeight(double twips);
    // Puts the check mark of "&Font Size" on the item of that size alone (none when no item has it).
    void checkFontSize(int size);

    // The cursor's four buttons (0 first, 1 previous, 2 next, 3 last): one row at a
    // time, never past either end.
    void datMain_Move(int button);
    // Raised after every change of the cursor's current row.
    void datMain_Reposition();
    // The scroll bar's page jump (arrow, track, release of the thumb) and its indicator while dragged.
    void hsbMain_Change(int value);
    void hsbMain_Scroll(int value);

    // A menu item's objectName, and its index where it is an element of a menu array.
    struct ItemName {
        const char* name = nullptr;
        int index = -1;
    };

    void createControls();
    // The steps of createControls: the page with the note panel and its splitter, the
    // frame "Moving between pages" (the cursor's buttons and the page scroll bar),
    // and the page indicator shown while the bar's thumb is dragged.
    void createPageAndNote();
    void createMovingFrame();
    void createCursorControl();
    void createPageScrollBar();
    void createLocateIndicator();
    void createMenus();
    void createFileMenu(QMenu* file);
    void createEditMenu(QMenu* edit);
    void createViewMenu(QMenu* view);
    void createToolsMenu(QMenu* tools);
    void createBookMarkMenu(QMenu* marks);
    // Adds an item whose command run() carries out.
    QAction* addItem(QMenu* menu, MenuItem item, const QString& caption, ItemName name,
                     const QList<QKeySequence>& keys = {}, int k = 0);
    QMenu* addSubmenu(QMenu* menu, MenuItem item, const QString& caption, const char* menuName, ItemName name);
    static QAction* addSeparator(QMenu* menu, ItemName name);
    static void nameItem(QAction* action, ItemName name);
    // What every menu item does: the one way a command of the menus is carried out.
    void run(MenuItem item, int k);
    void mnuPara_Click(int index); // the sections-per-page choice
    void mnuFont_Click(int index);
    void setTabOrder();
    void giveAccessKeysToTheMenuBar();
    bool LoadDataBase();
    void Form_Resize();
    void placeControls();
    // How high the band under the page stands, in twips: the line shown there, if any.
    double pageLineTwips() const;
    void applyFonts();
    // The note panel, bound to the current row's note.
    void showNote();
    void txtNote_Change();
    void applyEmptyNoteRule();
    void noteWriteFailed(const QString& reason);
    // Whether the reader's note goes over one another program wrote meanwhile.
    bool noteChangedElsewhere(data::BookCursor::Mark row, const std::optional<QString>& stored);
    void cmdBar_MouseMove(Qt::MouseButtons buttons, double y);
    void cmdBar_MouseUp(Qt::MouseButton button);
    void moveSplitterBy(double twips);

    // The page follows the store: whichever window changes the fonts, the colours or the
    // sections per page, the page is drawn anew with them.
    void settingsChanged();

    session::State& m_state;
    settings::Store& m_store;
    // The settings the page was last drawn with; none before the load step drew it.
    std::optional<settings::SettingsRecordType> m_shownSettings;
    platform::OpenWindows m_openWindows;
    ReadingKeys* m_readingKeys = nullptr;
    QueryLine* m_queryLine = nullptr;
    // The index line while the book's find index is built; it goes when the build ends.
    QPointer<IndexingLine> m_indexingLine;
    NoteSection* m_noteSection = nullptr;
    search::PassageMarks* m_passageMarks = nullptr;
    QWidget* m_client = nullptr;
    QFocusFrame* m_hsbMainFocus = nullptr;
    navigation::History* m_history = nullptr;
    // The page scroll bar's value as the reader last gave it, for a step that is taken back.
    int m_hsbMainValue = 1;
    MainLayout m_layout;
    std::map<std::pair<MenuItem, int>, QAction*> m_items;
    // The row whose note the panel shows (the section of the page chosen for it); the panel is refilled only when
    // the row changes.
    std::optional<data::BookCursor::Mark> m_noteRow;
    bool m_showingNote = false;
    // The panel's text as the last change left it.
    QString m_notePanelText;
    bool m_unloaded = false;
    bool m_built = false;
    bool m_closing = false;
    bool m_sessionEnding = false; // closing asks nothing and shows no message
};

} // namespace velmo::reader
