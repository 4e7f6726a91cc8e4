// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/frmMain.h"

#include "data/finding/Criterion.h"
#include "data/interchange/JetBook.h"
#include "data/store/DatabaseLocation.h"
#include "data/store/Marks.h"
#include "data/store/ShownPath.h"
#include "feast/FeastActions.h"
#include "navigation/CopyActions.h"
#include "navigation/LastPlace.h"
#include "navigation/NavigationActions.h"
#include "navigation/frmGoto.h"
#include "output/NotesExport.h"
#include "output/OutputActions.h"
#include "output/PrintPreview.h"
#include "output/ReaderWorkActions.h"
#include "output/SaveDialog.h"
#include "platform/ControlArray.h"
#include "platform/FileExists.h"
#include "platform/Placement.h"
#include "platform/ProgramEnd.h"
#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/TextFile.h"
#include "platform/Title.h"
#include "platform/Twips.h"
#include "platform/WaitCursor.h"
#include "reader/AboutActions.h"
#include "reader/BookOpening.h"
#include "reader/IndexingLine.h"
#include "reader/JetStartup.h"
#include "reader/NoteSection.h"
#include "reader/PageText.h"
#include "reader/QueryLine.h"
#include "reader/ReadingKeys.h"
#include "search/FindBar.h"
#include "search/GoToBar.h"
#include "search/PassageMarks.h"
#include "search/QueryBar.h"
#include "search/QueryHighlight.h"
#include "search/SearchActions.h"
#include "search/frmFindAll.h"
#include "session/State.h"
#include "settings/MarkTints.h"
#include "settings/OptionsActions.h"
#include "settings/Settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusFrame>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTextCursor>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace velmo::reader {

using platform::twipsRect;
using platform::twipsToPx;

namespace {

// The bar's end stands at page 257, or at the last page of a longer book so that its later pages can be reached.
constexpr int kScrollMaximum = 257;
constexpr double kNoteMinimum = 500;
// The splitter moves by this much for each arrow key while it has the focus.
constexpr double kSplitterKeyStep = 150;
constexpr std::array<int, 5> kFontSizes{10, 14, 17, 24, 30};

QRect toPixels(const TwipsRect& r) {
    return twipsRect(r.left, r.top, r.width, r.height);
}

template <class W> W* named(W* widget, const char* name, int index = -1) {
    if (index >= 0)
        platform::nameElement(widget, QString::fromLatin1(name), index);
    else
        widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The keys a box the reader writes in keeps for itself, Ctrl+A selecting all there
// rather than adding a bookmark; every other menu shortcut (Ctrl+Y "&Find Your
// Note...") works there as anywhere.
bool isEditingKey(const QKeyEvent* key) {
    return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste) ||
           key->matches(QKeySequence::Undo) || key->matches(QKeySequence::SelectAll);
}

// Writes the hit list's text to a file chosen in the Save As dialog.
void saveHitList(settings::Store& store, QWidget* parent, const QString& text) {
    const std::optional<QString> chosen =
        output::saveTextFileAs(store, parent, QStringLiteral("Save the list as text"));
    if (!chosen || !output::overwriteAgreed(parent, *chosen))
        return;
    if (const Status written = platform::writeTextFile(*chosen, text); !written)
        platform::message(parent, platform::Icon::Exclamation,
                          QStringLiteral("The list could not be saved to %1.\n%2")
                              .arg(QDir::toNativeSeparators(*chosen), written.error()));
}

} // namespace

frmMain::frmMain(session::State& state, settings::Store& store, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_store(store) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(platform::kTitle);
    m_opening = std::make_unique<BookOpening>(data::LoadDataBasePath(m_store.bookPlaces()));
    datMain = new data::BookCursor(this);
    connect(datMain, &data::BookCursor::repositioned, this, &frmMain::datMain_Reposition);
    connect(datMain, &data::BookCursor::noteWriteFailed, this, &frmMain::noteWriteFailed);
    connect(&m_store, &settings::Store::changed, this, &frmMain::settingsChanged);
    // The page and the note stay where they were; the reader may try again.
    connect(datMain, &data::BookCursor::bookBusy, this, [this](const QString& message) {
        if (!m_closing)
            platform::message(this, platform::Icon::Exclamation, message);
    });
    datMain->setNoteConflictQuestion([this](data::BookCursor::Mark row, const std::optional<QString>& stored) {
        return noteChangedElsewhere(row, stored);
    });
    createControls();
    createMenus();
    setTabOrder();
    giveAccessKeysToTheMenuBar();
    m_built = true;
}

frmMain::~frmMain() {
    // A window that goes without its unload step still writes the reader's note; no
    // message can be shown from here.
    disconnect(datMain, nullptr, this, nullptr);
    datMain->setNoteConflictQuestion({});
    if (!m_unloaded)
        datMain->close();
}

// ---------------------------------------------------------------------------
// Controls

void frmMain::createControls() {
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(m_client);
    m_client->installEventFilter(this);

    createPageAndNote();
    famTextToLookFor = new search::FindBar(*this, m_client);
    // The find hit's mark goes once the reader selects something else on the page.
    connect(txtMain, &QPlainTextEdit::selectionChanged, this, [this] { search::dropStaleFindHit(txtMain); });
    // Every menu shortcut wins over the find box's own keys (eventFilter).
    famTextToLookFor->txtFind->installEventFilter(this);
    createMovingFrame();
    famQuery = new search::QueryBar(*this, m_client);
    famGoTo = new search::GoToBar(*this, m_client);
    createLocateIndicator();
    placeControls();
}

void frmMain::createPageAndNote() {
    famHidden = named(new QGroupBox(m_client), "famHidden");
    famHidden->setFlat(false);
    txtMain = named(new QPlainTextEdit(famHidden), "txtMain");
    txtMain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMain->setTabChangesFocus(true);
    // The page shows the book's own words, which Copy, the temporary window and print
    // pass on: it takes no typing, but keeps its caret for selecting by keyboard.
    txtMain->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtMain->setCursorWidth(2);
    txtMain->setAccessibleName(QStringLiteral("Page text"));
    txtMain->setAccessibleDescription(
        QStringLiteral("The sections of the page shown, to read and select; the window's title names them"));
    platform::textbox::setText(txtMain, QStringLiteral("Text1"));
    txtMain->installEventFilter(this);
    // Whatever selects text in the page (a find, the reader) brings it into view.
    connect(txtMain, &QPlainTextEdit::cursorPositionChanged, txtMain, &QPlainTextEdit::ensureCursorVisible);

    cmdBar = named(new QPushButton(QStringLiteral("Enter note here"), famHidden), "cmdBar");
    cmdBar->setFont(platform::designFace());
    cmdBar->setCursor(Qt::SizeVerCursor);
    cmdBar->setToolTip(QStringLiteral("Drag to size the note panel (Up and Down arrow keys move it too)"));
    cmdBar->installEventFilter(this);

    txtNote = named(new QPlainTextEdit(famHidden), "txtNote");
    txtNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNote->setTabChangesFocus(true);
    txtNote->setCursorWidth(2);
    txtNote->setAccessibleName(QStringLiteral("Note"));
    platform::textbox::setText(txtNote, QStringLiteral("Enter Your Note Here\r\n"));
    txtNote->installEventFilter(this);
    txtNote->viewport()->setMouseTracking(true);
    txtNote->viewport()->installEventFilter(this);
    connect(txtNote, &QPlainTextEdit::textChanged, this, &frmMain::txtNote_Change);

    m_queryLine = new QueryLine(*datMain, famHidden);
    connect(m_queryLine, &QueryLine::shownChanged, this, &frmMain::MainFormResize);
}

void frmMain::createMovingFrame() {
    famMove = named(new QGroupBox(QStringLiteral("Moving between pages"), m_client), "famMove");
    // The controls along the bottom keep the small face they were designed for.
    famMove->setFont(platform::designFace());
    createCursorControl();
    createPageScrollBar();
}

void frmMain::createCursorControl() {
    datMainControl = named(new QFrame(famMove), "datMain");
    datMainControl->setFrameShape(QFrame::StyledPanel);
    datMainControl->setGeometry(twipsRect(120, 250, 2790, 300));
    auto* row = new QHBoxLayout(datMainControl);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const std::array<std::pair<Qt::ArrowType, QString>, 4> moves{{{Qt::LeftArrow, QStringLiteral("First section")},
                                                                  {Qt::LeftArrow, QStringLiteral("Previous section")},
                                                                  {Qt::RightArrow, QStringLiteral("Next section")},
                                                                  {Qt::RightArrow, QStringLiteral("Last section")}}};
    const std::array<QString, 4> moveText{QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"),
                                          QStringLiteral(">|")};
    auto* caption = new QLabel(QStringLiteral("Click to move around"), datMainControl);
    caption->setObjectName(QStringLiteral("datMainCaption"));
    caption->setAlignment(Qt::AlignCenter);
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(datMainControl);
        platform::nameElement(button, QStringLiteral("datMainButton"), i);
        button->setText(moveText[std::size_t(i)]);
        button->setToolTip(moves[std::size_t(i)].second);
        button->setAccessibleName(moves[std::size_t(i)].second);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoRaise(false);
        button->setFixedWidth(twipsToPx(255));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        datMainButtons[std::size_t(i)] = button;
        connect(button, &QToolButton::clicked, this, [this, i] { datMain_Move(i); });
        if (i == 2)
            row->addWidget(caption, 1);
        row->addWidget(button);
    }
}

void frmMain::createPageScrollBar() {
    hsbMain = named(new PageScrollBar(famMove), "hsbMain");
    hsbMain->setGeometry(twipsRect(120, 735, 2790, 255));
    hsbMain->setRange(0, 32767);
    hsbMain->setSingleStep(5);
    hsbMain->setPageStep(1);
    hsbMain->setValue(m_hsbMainValue);
    // The page jump waits for the thumb's release; while dragging only the indicator follows.
    hsbMain->setTracking(false);
    hsbMain->setFocusPolicy(Qt::StrongFocus);
    hsbMain->setAccessibleName(QStringLiteral("Page"));
    connect(hsbMain, &QScrollBar::valueChanged, this, &frmMain::hsbMain_Change);
    connect(hsbMain, &QScrollBar::sliderMoved, this, &frmMain::hsbMain_Scroll);
    // A thumb let go where it was taken changes nothing, but the indicator still goes.
    connect(hsbMain, &QScrollBar::sliderReleased, this, [this] { cmdLocate->setVisible(false); });
    // The scroll bar draws no focus of its own: a ring in the focus colour shows the
    // reader that the arrow keys now turn the pages.
    m_hsbMainFocus = new QFocusFrame(famMove);
    m_hsbMainFocus->setObjectName(QStringLiteral("hsbMainFocus"));
    QPalette ring = m_hsbMainFocus->palette();
    ring.setColor(QPalette::WindowText, ring.color(QPalette::Active, QPalette::Highlight));
    m_hsbMainFocus->setPalette(ring);
    m_hsbMainFocus->setVisible(false);
    hsbMain->installEventFilter(this);
}

void frmMain::createLocateIndicator() {
    cmdLocate = named(new QPushButton(QStringLiteral("LOCATE"), m_client), "cmdLocate");
    cmdLocate->setFont(platform::designFace());
    cmdLocate->setGeometry(twipsRect(5460, 1680, 1380, 330));
    cmdLocate->setFocusPolicy(Qt::NoFocus);
    cmdLocate->setVisible(false);
}

void frmMain::setTabOrder() {
    // The find bar first, then the frames from left to right, then the page and the note.
    const QList<QWidget*> order{famTextToLookFor->txtFind,
                                famTextToLookFor->cmdFind[1],
                                famTextToLookFor->cmdFind[0],
                                famTextToLookFor->cmdFind[2],
                                famTextToLookFor->cmdFind[3],
                                famTextToLookFor->optFind[0],
                                famTextToLookFor->optFind[1],
                                datMainButtons[0],
                                datMainButtons[1],
                                datMainButtons[2],
                                datMainButtons[3],
                                hsbMain,
                                famQuery->cmdQuery[0],
                                famQuery->cmdQuery[1],
                                famGoTo->cmbGoto,
                                famGoTo->cmdGoTo,
                                txtMain,
                                cmdBar,
                                txtNote};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

// Two controls of the window may not answer one access key. The menu bar keeps
// its letters (Alt+F is "&File", Alt+H is "&Help"); a button whose caption marks
// the same letter ("&First", "&Headers") keeps its caption and is reached by Tab
// (and the headers index by Ctrl+H).
void frmMain::giveAccessKeysToTheMenuBar() {
    QSet<int> taken;
    for (const QMenu* menu : mnuMain)
        taken.insert(QKeySequence::mnemonic(menu->title())[0].toCombined());
    for (QAbstractButton* button : m_client->findChildren<QAbstractButton*>()) {
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        if (!key.isEmpty() && taken.contains(key[0].toCombined()))
            button->setShortcut(QKeySequence());
    }
}

// ---------------------------------------------------------------------------
// Menus

void frmMain::createMenus() {
    QMenuBar* bar = menuBar();
    const std::array<QString, 6> titles{QStringLiteral("&File"),  QStringLiteral("&Edit"),     QStringLiteral("&View"),
                                        QStringLiteral("&Tools"), QStringLiteral("&BookMark"), QStringLiteral("&Help")};
    for (int i = 0; i < 6; ++i) {
        mnuMain[std::size_t(i)] = bar->addMenu(titles[std::size_t(i)]);
        platform::nameElement(mnuMain[std::size_t(i)], QStringLiteral("mnuMain"), i);
    }
    createFileMenu(mnuMain[0]);
    createEditMenu(mnuMain[1]);
    createViewMenu(mnuMain[2]);
    createToolsMenu(mnuMain[3]);
    createBookMarkMenu(mnuMain[4]);
    mnuHelp[4] = addItem(mnuMain[5], MenuItem::About, QStringLiteral("&About..."), {"mnuHelp", 4});
}

QAction* frmMain::addItem(QMenu* menu, MenuItem item, const QString& caption, ItemName name,
                          const QList<QKeySequence>& keys, int k) {
    QAction* action = menu->addAction(caption);
    nameItem(action, name);
    action->setShortcuts(keys);
    m_items[{item, k}] = action;
    connect(action, &QAction::triggered, this, [this, item, k] { run(item, k); });
    return action;
}

QMenu* frmMain::addSubmenu(QMenu* menu, MenuItem item, const QString& caption, const char* menuName, ItemName name) {
    QMenu* submenu = menu->addMenu(caption);
    submenu->setObjectName(QString::fromLatin1(menuName));
    nameItem(submenu->menuAction(), name);
    m_items[{item, 0}] = submenu->menuAction();
    return submenu;
}

QAction* frmMain::addSeparator(QMenu* menu, ItemName name) {
    QAction* separator = menu->addSeparator();
    nameItem(separator, name);
    return separator;
}

void frmMain::nameItem(QAction* action, ItemName name) {
    if (!name.name)
        return;
    if (name.index >= 0)
        platform::nameElement(action, QString::fromLatin1(name.name), name.index);
    else
        action->setObjectName(QString::fromLatin1(name.name));
}

void frmMain::createFileMenu(QMenu* file) {
    mnuFile[0] = addItem(file, MenuItem::Print, QStringLiteral("&Print"), {"mnuFile", 0}, {Qt::CTRL | Qt::Key_P});
    addItem(file, MenuItem::PrintPreview, QStringLiteral("Print Pre&view…"), {"mnuFilePrintPreview"});
    addItem(file, MenuItem::SaveAsPdf, QStringLiteral("Save as P&DF…"), {"mnuFileSavePdf"});
    addItem(file, MenuItem::PrintRange, QStringLiteral("Print &Range…"), {"mnuFilePrintRange"});
    mnuFile[1] = addSeparator(file, {"mnuFile", 1});
    mnuFile[2] = addItem(file, MenuItem::ExportText, QStringLiteral("&Export to Text File"), {"mnuFile", 2},
                         {Qt::CTRL | Qt::Key_T});
    addItem(file, MenuItem::ExportNotes, QStringLiteral("Export &Notes…"), {"mnuFileExportNotes"});
    addItem(file, MenuItem::RestoreNotes, QStringLiteral("Restore Notes…"), {"mnuFileRestoreNotes"});
    mnuFile[3] = addSeparator(file, {"mnuFile", 3});
    mnuFile[4] = addItem(file, MenuItem::Exit, QStringLiteral("E&xit"), {"mnuFile", 4}, {Qt::CTRL | Qt::Key_X});
}

void frmMain::createEditMenu(QMenu* edit) {
    mnuEdit[0] = addItem(edit, MenuItem::Copy, QStringLiteral("&Copy"), {"mnuEdit", 0}, {Qt::CTRL | Qt::Key_C});
    addItem(edit, MenuItem::CopyWithReference, QStringLiteral("Copy with &Reference"), {"mnuEditCopyReference"},
            {Qt::CTRL | Qt::SHIFT | Qt::Key_C});
    edit->addSeparator();
    addItem(edit, MenuItem::Find, QStringLiteral("&Find"), {"mnuEditFind"}, {Qt::CTRL | Qt::Key_F});
    addItem(edit, MenuItem::FindNext, QStringLiteral("Find &Next"), {"mnuEditFindNext"}, {Qt::Key_F3});
    // Shift+F3 is already "3" of "&Sections per page".
    addItem(edit, MenuItem::FindPrevious, QStringLiteral("Find &Previous"), {"mnuEditFindPrevious"});
    addItem(edit, MenuItem::FindAll, QStringLiteral("Find &All…"), {"mnuEditFindAll"},
            {Qt::CTRL | Qt::SHIFT | Qt::Key_F});
    edit->addSeparator();
    m_passageMarks = new search::PassageMarks(*this, txtMain, this);
    QMenu* colours = addSubmenu(edit, MenuItem::MarkMenu, QStringLiteral("&Mark"), "mnuEditMark", {"mnuEditMark"});
    // Each colour's item shows its swatch as the marks are drawn on the reader's page now.
    connect(colours, &QMenu::aboutToShow, colours, [this, colours] {
        const auto tints = settings::readerMarkTints(m_store.SettingsRecord());
        const auto items = colours->actions();
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i]->setIcon(QIcon(settings::markSwatches({tints[std::size_t(i)].back}, 16)));
    });
    for (data::MarkColour colour : data::kMarkColours) {
        const QByteArray name = "mnuEditMark_" + data::markColourName(colour).toLatin1();
        addItem(colours, MenuItem::Mark, settings::markColourCaption(colour), {name.constData()}, {}, int(colour));
    }
    addItem(edit, MenuItem::RemoveMark, QStringLiteral("Remove Mark"), {"mnuEditRemoveMark"});
}

void frmMain::createViewMenu(QMenu* view) {
    mnuView[0] = addItem(view, MenuItem::TempWindow, QStringLiteral("&This text in new window..."), {"mnuView", 0},
                         {Qt::CTRL | Qt::Key_N});
    mnuView[1] = addItem(view, MenuItem::HeadersIndex, QStringLiteral("&Headers Index..."), {"mnuView", 1},
                         {Qt::CTRL | Qt::Key_H});
    mnuView[2] = addItem(view, MenuItem::NoteWindow, QStringLiteral("&Note Window"), {"mnuView", 2});
    mnuView[2]->setCheckable(true);
    mnuView[3] = addSeparator(view, {"mnuView", 3});
    QMenu* para = addSubmenu(view, MenuItem::SectionsPerPage, QStringLiteral("&Sections per page"), "mnuParaMenu",
                             {"mnuView", 4});
    mnuView[4] = para->menuAction();
    for (int k = 1; k <= 10; ++k) {
        const int fkey = k <= 9 ? Qt::Key_F1 + (k - 1) : Qt::Key_F11;
        mnuPara[std::size_t(k)] = addItem(para, MenuItem::SectionsChoice, QString::number(k), {"mnuPara", k},
                                          {QKeySequence(Qt::SHIFT | fkey)}, k);
        mnuPara[std::size_t(k)]->setCheckable(true);
    }
    QMenu* sizes = addSubmenu(view, MenuItem::FontSize, QStringLiteral("&Font Size"), "mnuFontMenu", {"mnuView", 5});
    mnuView[5] = sizes->menuAction();
    const std::array<QString, 5> sizeNames{QStringLiteral("&Small"), QStringLiteral("&Medium"),
                                           QStringLiteral("&Large"), QStringLiteral("&Extra Large"),
                                           QStringLiteral("&Really too large")};
    for (int k = 0; k < 5; ++k) {
        mnuFont[std::size_t(k)] =
            addItem(sizes, MenuItem::FontSizeChoice, sizeNames[std::size_t(k)], {"mnuFont", k}, {}, k);
        mnuFont[std::size_t(k)]->setCheckable(true);
    }

    view->addSeparator();
    QAction* zoomIn = addItem(view, MenuItem::ZoomIn, QStringLiteral("Zoom &In"), {"mnuViewZoomIn"},
                              {Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal});
    QAction* zoomOut =
        addItem(view, MenuItem::ZoomOut, QStringLiteral("Zoom &Out"), {"mnuViewZoomOut"}, {Qt::CTRL | Qt::Key_Minus});
    addItem(view, MenuItem::ResetZoom, QStringLiteral("&Reset Zoom"), {"mnuViewResetZoom"}, {Qt::CTRL | Qt::Key_0});
    m_readingKeys = new ReadingKeys(*this, zoomIn, zoomOut);
    view->addSeparator();
    addItem(view, MenuItem::NextPage, QStringLiteral("Next &Page"), {"mnuViewNextPage"}, {Qt::CTRL | Qt::Key_PageDown});
    addItem(view, MenuItem::PreviousPage, QStringLiteral("Pre&vious Page"), {"mnuViewPreviousPage"},
            {Qt::CTRL | Qt::Key_PageUp});

    view->addSeparator();
    QAction* back = addItem(view, MenuItem::Back, QStringLiteral("&Back"), {"mnuViewBack"}, {Qt::ALT | Qt::Key_Left});
    // "&Font Size" has the F of this menu.
    QAction* forward =
        addItem(view, MenuItem::Forward, QStringLiteral("For&ward"), {"mnuViewForward"}, {Qt::ALT | Qt::Key_Right});
    m_history = new navigation::History(*this, back, forward, view);

    view->addSeparator();
    QAction* below = addItem(view, MenuItem::NoteBelow, QStringLiteral("Note of the Section Be&low"),
                             {"mnuViewNoteBelow"}, {Qt::ALT | Qt::Key_Down});
    QAction* above = addItem(view, MenuItem::NoteAbove, QStringLiteral("Note of the Section &Above"),
                             {"mnuViewNoteAbove"}, {Qt::ALT | Qt::Key_Up});
    m_noteSection = new NoteSection(*datMain, txtMain, txtNote, below, above);
    connect(m_noteSection, &NoteSection::chosenChanged, this, &frmMain::showNote);
    for (QWidget* area : {static_cast<QWidget*>(this), txtMain->viewport(), txtNote->viewport()})
        m_history->watch(area);
}

void frmMain::createToolsMenu(QMenu* tools) {
    mnuTools[1] =
        addItem(tools, MenuItem::Options, QStringLiteral("&Options..."), {"mnuTools", 1}, {Qt::CTRL | Qt::Key_O});
    mnuTools[2] = addSeparator(tools, {"mnuTools", 2});
    mnuTools[3] = addItem(tools, MenuItem::FindYourNote, QStringLiteral("&Find Your Note..."), {"mnuTools", 3},
                          {Qt::CTRL | Qt::Key_Y});
    mnuTools[4] = addItem(tools, MenuItem::GotoPage, QStringLiteral("&Goto Page..."), {"mnuTools", 4}, {Qt::Key_F5});
    addItem(tools, MenuItem::MyNotes, QStringLiteral("My &Notes…"), {"mnuToolsMyNotes"});
    mnuTools[5] = addSeparator(tools, {"mnuTools", 5});
    mnuTools[6] =
        addItem(tools, MenuItem::FeastWizard, QStringLiteral("&Feast Preparation Wizard..."), {"mnuTools", 6});
}

void frmMain::createBookMarkMenu(QMenu* marks) {
    mnuBookMark[0] = addItem(marks, MenuItem::AddBookmark, QStringLiteral("&Add Bookmark"), {"mnuBookMark", 0},
                             {Qt::CTRL | Qt::Key_A});
    mnuBookMark[1] =
        addItem(marks, MenuItem::EditBookmarks, QStringLiteral("&Edit/Remove BookMarks"), {"mnuBookMark", 1});
    addItem(marks, MenuItem::OrganiseBookmarks, QStringLiteral("&Organise Bookmarks…"), {"mnuBookMarkOrganise"});
    mnuBookMark[2] = addSeparator(marks, {"mnuBookMark", 2});
    for (int i = 3; i <= 11; ++i) {
        mnuBookMark[std::size_t(i)] = addItem(marks, MenuItem::BookmarkSlot, QString(), {"mnuBookMark", i}, {}, i);
        mnuBookMark[std::size_t(i)]->setVisible(false);
    }
}

QAction* frmMain::action(MenuItem item, int k) const {
    const auto found = m_items.find({item, k});
    return found == m_items.end() ? nullptr : found->second;
}

void frmMain::run(MenuItem item, int k) {
    switch (item) {
    case MenuItem::Print:
        output::printPage(*this);
        break;
    case MenuItem::PrintPreview:
        output::previewPage(*this);
        break;
    case MenuItem::SaveAsPdf:
        output::savePageAsPdf(*this);
        break;
    case MenuItem::PrintRange:
        output::showPrintRange(*this);
        break;
    case MenuItem::ExportText:
        output::ExportText(*this);
        break;
    case MenuItem::ExportNotes:
        output::exportNotes(*this);
        break;
    case MenuItem::RestoreNotes:
        output::showRestoreNotes(*this);
        break;
    case MenuItem::Exit:
        close();
        break;
    case MenuItem::Copy:
        navigation::copySelection(*this);
        break;
    case MenuItem::CopyWithReference:
        navigation::copyWithReference(*this);
        break;
    case MenuItem::Find:
        famTextToLookFor->focusFindBox();
        break;
    case MenuItem::FindNext:
        famTextToLookFor->findFromKeys(0);
        break;
    case MenuItem::FindPrevious:
        famTextToLookFor->findFromKeys(1);
        break;
    case MenuItem::FindAll:
        search::showFindAll(*this, *famTextToLookFor,
                            [this](QWidget* parent, const QString& text) { saveHitList(m_store, parent, text); });
        break;
    case MenuItem::Mark:
        m_passageMarks->mark(data::MarkColour(k));
        break;
    case MenuItem::RemoveMark:
        m_passageMarks->removeMark();
        break;
    case MenuItem::TempWindow:
        navigation::showTempWindow(*this);
        break;
    case MenuItem::HeadersIndex:
        search::showHeaders(*this);
        break;
    case MenuItem::NoteWindow:
        toggleNoteWindow();
        break;
    case MenuItem::SectionsChoice:
        mnuPara_Click(k);
        break;
    case MenuItem::FontSizeChoice:
        mnuFont_Click(k);
        break;
    case MenuItem::ZoomIn:
        m_readingKeys->zoomBy(1);
        break;
    case MenuItem::ZoomOut:
        m_readingKeys->zoomBy(-1);
        break;
    case MenuItem::ResetZoom:
        m_readingKeys->resetZoom();
        break;
    case MenuItem::NextPage:
        m_readingKeys->showNextPage();
        break;
    case MenuItem::PreviousPage:
        m_readingKeys->showPreviousPage();
        break;
    case MenuItem::Back:
        m_history->back();
        break;
    case MenuItem::Forward:
        m_history->forward();
        break;
    case MenuItem::NoteBelow:
        m_noteSection->choose(m_noteSection->chosen() + 1);
        break;
    case MenuItem::NoteAbove:
        m_noteSection->choose(m_noteSection->chosen() - 1);
        break;
    case MenuItem::Options:
        settings::showOptions(*this);
        break;
    case MenuItem::FindYourNote:
        if (!m_store.SettingsRecord().ViewNote)
            toggleNoteWindow();
        search::showNoteSearch(*this);
        break;
    case MenuItem::GotoPage:
        navigation::showGotoPage(*this);
        break;
    case MenuItem::MyNotes:
        output::showMyNotes(*this);
        break;
    case MenuItem::FeastWizard:
        feast::showFeastWizard(*this);
        break;
    case MenuItem::AddBookmark:
    case MenuItem::EditBookmarks:
    case MenuItem::BookmarkSlot:
        navigation::runBookmarkMenuItem(*this, item == MenuItem::AddBookmark     ? 0
                                               : item == MenuItem::EditBookmarks ? 1
                                                                                 : k);
        break;
    case MenuItem::OrganiseBookmarks:
        navigation::showOrganiseBookmarks(*this);
        break;
    case MenuItem::About:
        showAbout(*this);
        break;
    case MenuItem::MarkMenu:
    case MenuItem::SectionsPerPage:
    case MenuItem::FontSize:
        break; // they open their submenus
    }
}

void frmMain::mnuPara_Click(int index) {
    if (index < 1 || index > 10)
        return;
    const session::Raised programChoice(m_state.SuppressLocate);
    checkParagraphsPerPage(index);
    m_store.update([index](settings::SettingsRecordType& s) { s.ParagraphsPerPage = qint16(index); });
    m_state.SuppressLocate = false;
}

void frmMain::mnuFont_Click(int index) {
    if (index < 0 || index >= int(kFontSizes.size()))
        return;
    m_store.update([index](settings::SettingsRecordType& s) { s.FontSize = qint16(kFontSizes[std::size_t(index)]); });
    checkFontSize(m_store.SettingsRecord().FontSize);
}

void frmMain::setFindText(const QString& text) {
    famTextToLookFor->txtFind->setText(text);
}

void frmMain::showFindHit(int start, int length) {
    search::showFindHit(txtMain, start, length);
}

void frmMain::bookmarksChanged() {
    navigation::CreateMenu(m_store, mnuBookMark);
}

void frmMain::checkParagraphsPerPage(int k) {
    for (int i = 1; i <= 10; ++i)
        mnuPara[std::size_t(i)]->setChecked(i == k);
}

void frmMain::checkFontSize(int size) {
    for (std::size_t k = 0; k < kFontSizes.size(); ++k)
        mnuFont[k]->setChecked(kFontSizes[k] == size);
}

void frmMain::toggleNoteWindow() {
    m_store.update([](settings::SettingsRecordType& s) { s.ViewNote = !s.ViewNote; });
    action(MenuItem::NoteWindow)->setChecked(m_store.SettingsRecord().ViewNote);
    Form_Resize();
}

// ---------------------------------------------------------------------------
// Load, resize and unload

bool frmMain::LoadDataBase() {
    const auto places = m_store.bookPlaces();
    datMain->setDatabasePath(data::LoadDataBasePath(places));
    if (!platform::FileExists(datMain->databasePath())) {
        platform::message(this, platform::Icon::Critical,
                          QStringLiteral("Unable to find: ") + QStringLiteral("velmo.mdb") +
                              QStringLiteral("\r\n\r\n") +
                              QStringLiteral("Please make sure it is in the same directory as this program.") +
                              data::missingBookAdvice(places));
        return false;
    }
    return true;
}

bool frmMain::load() {
    if (!LoadDataBase())
        return false;
    const QString path = datMain->databasePath();
    // Taken before a conversion may replace the file.
    std::shared_ptr<data::Book> book = m_opening ? m_opening->take(path) : nullptr;
    m_opening.reset();
    if (data::isJetFile(path) && !offerJetConversion(this, path))
        return false;
    platform::CenterForm(this);

    famGoTo->load();

    m_store.update([](settings::SettingsRecordType& s) { s.NoteHeight = 700; });
    action(MenuItem::NoteWindow)->setChecked(m_store.SettingsRecord().ViewNote);
    bookmarksChanged();
    hsbMain->setPageStep(3);
    checkParagraphsPerPage(m_store.SettingsRecord().ParagraphsPerPage);

    const QSize screen = platform::services().screen->sizePixels();
    const double screenWidth = platform::pxToTwips(screen.width());
    const double screenHeight = platform::pxToTwips(screen.height());
    setMinimumSize(twipsToPx(1000), twipsToPx(1000));
    move(0, 0);
    resize(twipsToPx(0.98 * screenWidth), twipsToPx(0.95 * screenHeight));
    navigation::restoreWindowPlace(m_store, this);
    applyFonts();
    emit laidOut();

    // The page shows at once; a missing or stale find index is built in the background
    // meanwhile (IndexingLine), and finds read the column until it is there.
    if (!book) {
        auto opened = data::Book::open(path, data::Book::Options{.buildIndex = false, .progress = {}});
        // The reason names the file; the file itself is left as it was.
        if (!opened) {
            platform::message(this, platform::Icon::Critical, opened.error());
            return false;
        }
        book = std::move(*opened);
    }
    datMain->open(std::move(book));
    m_indexingLine = IndexingLine::startIfNeeded(famHidden, datMain->book());
    if (m_indexingLine) {
        m_indexingLine->setVisible(m_queryLine->isHidden());
        // The page takes the line's band back once the build is over and the line has gone.
        connect(m_indexingLine, &QObject::destroyed, this, &frmMain::MainFormResize, Qt::QueuedConnection);
        MainFormResize();
    }
    // Both ends at once: no rows (counting them would read the whole book).
    if (datMain->eof() && datMain->bof()) {
        platform::message(
            this, platform::Icon::Critical,
            QStringLiteral("The book %1 holds no sections, so there is nothing to read.").arg(data::shownPath(path)));
        return false;
    }
    // The reader's notes are copied away once a day, before the reader can change any of them.
    output::backUpNotesOnOpen(*this);
    const navigation::BookPages pages = navigation::bookPages(datMain->book().get());
    const auto onBar = [](qint64 page) { return int(std::clamp<qint64>(page, 0, std::numeric_limits<int>::max())); };
    hsbMain->setMaximum(std::max(onBar(pages.last), kScrollMaximum));
    hsbMain->setBookPages(onBar(pages.first), onBar(pages.last));
    navigation::restoreLastSection(*this, *m_history);
    famTextToLookFor->txtFind->setFocus();
    return true;
}

void frmMain::Form_Resize() {
    if (isMinimized())
        return;
    const int least = twipsToPx(1000);
    if (width() < least || height() < least) {
        resize(std::max(width(), least), std::max(height(), least));
        return; // the resize that follows lays the controls out
    }
    MainFormResize();
}

void frmMain::MainFormResize() {
    if (isMinimized())
        return;
    layOutMainForm(m_layout, platform::pxToTwips(m_client->width()), platform::pxToTwips(m_client->height()),
                   m_store.SettingsRecord().ViewNote, m_store.SettingsRecord().NoteHeight, pageLineTwips());
    placeControls();
}

double frmMain::pageLineTwips() const {
    // The query line and the index line share the band under the page; while a query is in force its line is the
    // one shown (QueryLine).
    if (!m_queryLine->isHidden())
        return m_queryLine->heightTwips();
    return m_indexingLine ? m_indexingLine->heightTwips() : 0;
}

void frmMain::placeControls() {
    famHidden->setGeometry(toPixels(m_layout.famHidden));
    txtMain->setGeometry(toPixels(m_layout.txtMain));
    txtNote->setGeometry(toPixels(m_layout.txtNote));
    cmdBar->setGeometry(toPixels(m_layout.cmdBar));
    m_queryLine->setGeometry(toPixels(m_layout.pageLine));
    if (m_indexingLine)
        m_indexingLine->setGeometry(toPixels(m_layout.pageLine));
    famTextToLookFor->setGeometry(toPixels(m_layout.famTextToLookFor));
    famMove->setGeometry(toPixels(m_layout.famMove));
    famQuery->setGeometry(toPixels(m_layout.famQuery));
    famGoTo->setGeometry(toPixels(m_layout.famGoTo));
    // Out of view is out of reach too: the hidden panel takes no keys the reader cannot see.
    const bool noteShown = m_layout.txtNote.left != kOutOfView;
    txtNote->setVisible(noteShown);
    cmdBar->setVisible(m_layout.cmdBar.left != kOutOfView);
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (m_unloaded) {
        event->accept();
        return;
    }
    // The reader's note is written before anything else goes, and one that cannot
    // be written is not dropped without asking.
    m_closing = true;
    applyEmptyNoteRule();
    const Status written = datMain->flushNote();
    if (!written && datMain->hasPendingNote() && !m_sessionEnding) {
        const platform::Answer answer = platform::message(
            this, platform::Icon::Question,
            written.error() + QStringLiteral("\r\n\r\nEnd the program anyway? What you typed in the note panel "
                                             "will be lost."),
            platform::Buttons::YesNo);
        if (answer != platform::Answer::Yes) {
            m_closing = false;
            event->ignore();
            return;
        }
    }
    m_unloaded = true;
    navigation::rememberLastPlace(*this);
    datMain->close();
    m_closing = false;
    if (const Status saved = m_store.SaveSettings(); !saved && !m_sessionEnding)
        platform::message(this, platform::Icon::Exclamation,
                          QStringLiteral("Your settings could not be saved.\r\n\r\n") + saved.error());
    event->accept();
    platform::endProgram(0);
}

void frmMain::endSession() {
    m_sessionEnding = true;
    // A box still open (a message, a dialog) would keep its own loop running: the end goes through at once.
    close();
}

void frmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && datMain->isOpen()) {
        // Another window (the note search, the headers index, ...) may read or move the book next.
        applyEmptyNoteRule();
        datMain->flushNoteAndContinue();
    } else if (event->type() == QEvent::WindowStateChange) {
        Form_Resize();
    }
}

// ---------------------------------------------------------------------------
// Fonts, colours and the page

void frmMain::applyFonts() {
    m_shownSettings = m_store.SettingsRecord();
    QFont font(m_store.SettingsRecord().FontName);
    font.setPointSizeF(m_store.SettingsRecord().FontSize > 0 ? m_store.SettingsRecord().FontSize : 12);
    font.setBold(m_store.SettingsRecord().FontBold != 0);
    font.setItalic(m_store.SettingsRecord().FontItalic != 0);
    const QColor text = platform::toQColor(m_store.SettingsRecord().ForeColor);
    const QColor back = platform::toQColor(m_store.SettingsRecord().BackColor);
    for (QPlainTextEdit* box : {txtMain, txtNote}) {
        box->setFont(font);
        QPalette palette = box->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            palette.setColor(group, QPalette::Text, text);
            palette.setColor(group, QPalette::Base, back);
            // The selection shows as the two colours swapped, so it stays visible on any pair.
            palette.setColor(group, QPalette::Highlight, text);
            palette.setColor(group, QPalette::HighlightedText, back);
        }
        box->setPalette(palette);
    }
    m_readingKeys->fontApplied();
}

void frmMain::settingsChanged() {
    // Before the load step has drawn the page once there is nothing to follow. Only what
    // the page is drawn with counts: the note panel's height and visibility are the
    // window's own, laid out where they change, and the other options draw nothing.
    if (!m_shownSettings)
        return;
    const settings::SettingsRecordType& now = m_store.SettingsRecord();
    const auto drawnWith = [](const settings::SettingsRecordType& s) {
        return std::tie(s.FontName, s.FontSize, s.FontBold, s.FontItalic, s.ForeColor, s.BackColor,
                        s.ParagraphsPerPage);
    };
    if (drawnWith(now) == drawnWith(*m_shownSettings))
        return;
    checkParagraphsPerPage(now.ParagraphsPerPage);
    ApplyDisplaySettings();
}

void frmMain::ApplyDisplaySettings() {
    applyFonts();
    WriteTextToScreen();
}

void frmMain::WriteTextToScreen() {
    // A book another program holds keeps the page that is shown.
    if (m_state.ScreenBusy || datMain->isBusy() || !datMain->current())
        return;
    {
        const platform::WaitCursor busy;
        QString page;
        const session::Raised assembling(m_state.ScreenBusy);
        const data::BookCursor::Mark first = datMain->bookmark();
        const qint64 fromPage = datMain->field(u"page").toLongLong();
        std::vector<search::PageSection> shown;
        std::vector<NoteSection::Shown> sections;
        for (int i = 1; i <= m_store.SettingsRecord().ParagraphsPerPage; ++i) {
            const QString body = datMain->field(u"body").toString();
            shown.push_back({datMain->current()->id, int(page.size()), body});
            sections.push_back({datMain->bookmark(), int(page.size()), int(body.size()),
                                datMain->field(u"roman").toString(), datMain->field(u"page").toString(),
                                !datMain->field(u"note").toString().trimmed().isEmpty()});
            appendSection(page, body);
            datMain->moveNext();
            if (datMain->isBusy())
                break;
            if (datMain->eof()) {
                datMain->movePrevious();
                break;
            }
        }
        // Held by another program half-way: the cursor is back on the page's first row, and the page stays.
        if (datMain->isBusy())
            return;
        platform::textbox::setText(txtMain, QString());
        platform::textbox::setText(txtMain, fitPage(page));
        search::markQueryTexts(txtMain, datMain->query());
        m_passageMarks->pageShown(std::move(shown));
        m_noteSection->pageShown(std::move(sections));
        const QString toPage = QString::number(datMain->field(u"page").toLongLong());
        datMain->setBookmark(first);
        AssignCaption(fromPage, toPage);
    }
    m_history->pageShown();
    showNote();

    const QString find = famTextToLookFor->txtFind->text();
    const qsizetype at = highlightStart(platform::textbox::text(txtMain), find);
    if (at >= 0) {
        txtMain->setFocus();
        platform::textbox::select(txtMain, int(at), int(find.size()));
    }
}

void frmMain::AssignCaption(qint64 FromPage, const QString& ToPage) {
    setWindowTitle(
        pageCaption(datMain->field(u"roman").toString(), QString::number(FromPage), ToPage, m_state.QueryActive));
}

// ---------------------------------------------------------------------------
// Paging

void frmMain::datMain_Reposition() {
    m_state.RecordFound = true;
    if (datMain->noMatch()) {
        if (m_state.PageSeekActive) {
            m_state.RecordFound = false;
            return;
        }
        platform::message(this, platform::Icon::Information,
                          QStringLiteral("No more text found with your attributes."));
    }
    if (datMain->eof() && datMain->bof()) {
        // Only a query can be given up for the whole book; a book without a section
        // would start the same recovery over and over. The load step tells of it.
        if (datMain->isTable())
            return;
        platform::message(
            this, platform::Icon::Information,
            QStringLiteral("There were no paragraphs with the text you chose. Try other text, or less text."));
        datMain->setRecordSource(std::nullopt);
        datMain->refresh();
        return;
    }
    // Stepped just past an end: the move that brings the cursor back draws the page.
    if (datMain->eof() || datMain->bof())
        return;
    // A walk over the rows (the page put together, the headers listed) shows neither the page nor the
    // note of the rows it passes: the panel keeps its row, and the move that ends the walk shows them.
    if (m_state.ScreenBusy)
        return;
    showNote();
    WriteTextToScreen();
}

void frmMain::datMain_Move(int button) {
    if (!datMain->isOpen())
        return;
    switch (button) {
    case 0:
        datMain->moveFirst();
        break;
    case 1: {
        const navigation::History::Paging paging(*m_history);
        datMain->movePrevious();
        if (datMain->bof())
            datMain->moveFirst();
        break;
    }
    case 2: {
        const navigation::History::Paging paging(*m_history);
        datMain->moveNext();
        if (datMain->eof())
            datMain->moveLast();
        break;
    }
    case 3:
        datMain->moveLast();
        break;
    default:
        break;
    }
}

void frmMain::hsbMain_Change(int value) {
    cmdLocate->setVisible(false);
    const int before = std::exchange(m_hsbMainValue, value);
    if (!datMain->isOpen())
        return;
    const session::Raised seeking(m_state.PageSeekActive);
    if (!datMain->isTable()) {
        // The bar goes back, and the press that moved it ends, before the box opens: a
        // step repeated behind the box would open another one.
        m_hsbMainValue = before;
        hsbMain->takeBackStep(before);
        platform::message(
            this, platform::Icon::Information,
            QStringLiteral(
                "Please press the UnQuery button to return all the paragraphs back before using this tool."));
    } else {
        // The first page carried at or after the one asked for, eleven pages at most.
        for (int page = value; page <= value + 10; ++page) {
            if (datMain->findFirst(data::Criterion::numberEquals(data::Field::Page, page)))
                break;
        }
    }
}

void frmMain::hsbMain_Scroll(int value) {
    cmdLocate->setVisible(true);
    const TwipsRect frame = m_layout.famMove;
    const double width = platform::pxToTwips(cmdLocate->width());
    const double height = platform::pxToTwips(cmdLocate->height());
    const double left = width * 1.15 * value / hsbMain->maximum() + frame.left;
    const double top = frame.top + platform::pxToTwips(hsbMain->y()) - height + 20;
    cmdLocate->move(twipsToPx(left), twipsToPx(top));
    cmdLocate->setText(QStringLiteral("Page ") + numberText(value));
    cmdLocate->raise();
}

// ---------------------------------------------------------------------------
// The note panel

void frmMain::showNote() {
    if (!datMain->current())
        return;
    const data::BookCursor::Mark row = m_noteSection->row();
    if (m_noteRow == row)
        return;
    m_noteRow = row;
    m_showingNote = true;
    platform::textbox::setText(txtNote, datMain->noteToShow(row).value_or(QString()));
    m_showingNote = false;
}

void frmMain::txtNote_Change() {
    // The blank the panel holds for "no note" is no part of what the reader writes: text typed, pasted,
    // dropped or composed beside it takes its place. The caret stands after the text just put in.
    const QString shown = txtNote->toPlainText();
    const QString before = std::exchange(m_notePanelText, shown);
    if (!m_showingNote && !txtNote->isReadOnly() && before == QLatin1String(" ") && shown.size() > 1) {
        const qsizetype caret = txtNote->textCursor().position();
        qsizetype blank = -1;
        if (shown.front() == u' ' && caret == shown.size())
            blank = 0;
        else if (shown.back() == u' ' && caret == shown.size() - 1)
            blank = shown.size() - 1;
        if (blank >= 0) {
            QTextCursor noNote(txtNote->document());
            noNote.setPosition(int(blank));
            noNote.setPosition(int(blank) + 1, QTextCursor::KeepAnchor);
            // One step of Undo takes back the text and the blank's going together.
            noNote.joinPreviousEditBlock();
            noNote.removeSelectedText();
            noNote.endEditBlock();
            return; // the note is stored by the change the removal makes
        }
    }
    // The panel keeps to its row, the section of the page chosen for it: typing is kept even while another program
    // holds the book and the row cannot be read.
    if (m_showingNote || !m_noteRow || m_noteRow != m_noteSection->row() || datMain->bookmark() < 0)
        return;
    const QString text = platform::textbox::text(txtNote);
    // A note the reader has emptied is stored as one blank, never as an empty value.
    datMain->editNote(*m_noteRow, text.isEmpty() ? QStringLiteral(" ") : text);
}

void frmMain::applyEmptyNoteRule() {
    if (!txtNote->toPlainText().isEmpty())
        return;
    const bool shownOnly = m_showingNote;
    m_showingNote = true;
    platform::textbox::setText(txtNote, QStringLiteral(" "));
    m_showingNote = shownOnly;
}

void frmMain::noteWriteFailed(const QString& reason) {
    // Told for every note that fails, once: a disk may fill again after it was freed.
    if (m_closing)
        return;
    platform::message(this, platform::Icon::Exclamation,
                      reason + QStringLiteral("\r\n\r\nYou can go on reading. What you typed stays in the note "
                                              "panel, and the program tries again to save it each time you move on."));
}

bool frmMain::noteChangedElsewhere(data::BookCursor::Mark row, const std::optional<QString>& stored) {
    constexpr qsizetype kShownLength = 400;
    const std::optional<data::Section> section = datMain->book()->read(row);
    const QString which = section && section->id ? QStringLiteral("the section with ID %1").arg(*section->id)
                                                 : QStringLiteral("this section");
    QString theirs = stored.value_or(QString());
    if (theirs.trimmed().isEmpty())
        theirs = QStringLiteral("(no note)");
    else if (theirs.size() > kShownLength)
        theirs = theirs.left(kShownLength) + QStringLiteral("...");
    const platform::Answer answer = platform::message(
        this, platform::Icon::Question,
        QStringLiteral("Another program changed the note on %1 in the book %2 after it was shown here. The book "
                       "now holds:\r\n\r\n%3\r\n\r\nSave your note in its place? If you answer No, the note in "
                       "the book is kept and what you typed is given up.")
            .arg(which, data::shownPath(datMain->databasePath()), theirs),
        platform::Buttons::YesNo);
    if (answer == platform::Answer::Yes)
        return true;
    // The panel may still show the edit that is given up.
    if (m_noteRow == row) {
        m_showingNote = true;
        platform::textbox::setText(txtNote, stored.value_or(QString()));
        m_showingNote = false;
    }
    return false;
}

void frmMain::cmdBar_MouseMove(Qt::MouseButtons buttons, double y) {
    if (!(buttons & Qt::LeftButton))
        return;
    txtMain->lower();
    txtNote->lower();
    cmdBar->raise();
    m_layout.cmdBar.top += y;
    cmdBar->move(twipsToPx(m_layout.cmdBar.left), twipsToPx(m_layout.cmdBar.top));
    const double height = m_layout.famHidden.height - m_layout.txtMain.top - m_layout.cmdBar.top;
    m_store.update([height](settings::SettingsRecordType& s) {
        s.NoteHeight = qint16(std::clamp(std::lround(height), -32768L, 32767L));
    });
}

void frmMain::cmdBar_MouseUp(Qt::MouseButton button) {
    if (button == Qt::LeftButton) {
        const double highest = m_layout.famHidden.height - kNoteMinimum;
        m_store.update([highest](settings::SettingsRecordType& s) {
            if (s.NoteHeight < kNoteMinimum)
                s.NoteHeight = qint16(kNoteMinimum);
            if (s.NoteHeight > highest)
                s.NoteHeight = qint16(std::lround(highest));
        });
        Form_Resize();
    }
    txtNote->setFocus();
}

void frmMain::moveSplitterBy(double twips) {
    setNoteHeight(m_store.SettingsRecord().NoteHeight - twips);
}

void frmMain::setNoteHeight(double twips) {
    const double highest = m_layout.famHidden.height - kNoteMinimum;
    const double height = std::clamp(twips, kNoteMinimum, std::max(highest, kNoteMinimum));
    m_store.update([height](settings::SettingsRecordType& s) { s.NoteHeight = qint16(std::lround(height)); });
    Form_Resize();
}

// ---------------------------------------------------------------------------

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // Events reach the filter while the window is still being built.
    if (!m_built)
        return QMainWindow::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (watched == m_client && type == QEvent::Resize) {
        Form_Resize();
    } else if ((watched == txtMain || watched == txtNote || watched == famTextToLookFor->txtFind) &&
               type == QEvent::ShortcutOverride) {
        // Every menu shortcut wins over a text box's own keys, but where the reader writes
        // (the note and the find box) the editing keys stay with the box: Ctrl+X cuts there
        // and never ends the program, Ctrl+A selects all. In the page text Ctrl+C is Copy,
        // Ctrl+X Exit and Ctrl+A Add Bookmark.
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched != txtMain && isEditingKey(key)) {
            event->accept();
            return true;
        }
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* item : findChildren<QAction*>()) {
            if (item->shortcuts().contains(pressed)) {
                event->ignore();
                return true;
            }
        }
    } else if (watched == hsbMain && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        m_hsbMainFocus->setWidget(type == QEvent::FocusIn ? hsbMain : nullptr);
    } else if (watched == txtNote && type == QEvent::FocusOut) {
        applyEmptyNoteRule();
    } else if (watched == txtNote->viewport() && type == QEvent::MouseMove) {
        applyEmptyNoteRule();
    } else if (watched == cmdBar && type == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        cmdBar_MouseMove(mouse->buttons(), platform::pxToTwips(int(std::lround(mouse->position().y()))));
    } else if (watched == cmdBar && type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        cmdBar_MouseUp(mouse->button());
    } else if (watched == cmdBar && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            moveSplitterBy(key == Qt::Key_Up ? -kSplitterKeyStep : kSplitterKeyStep);
            cmdBar->setFocus();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace velmo::reader
