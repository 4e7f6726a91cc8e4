// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/frmMyNotes.h"

#include "output/NotesExport.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "platform/WaitCursor.h"
#include "session/ReaderWindow.h"
#include "settings/MarkTints.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace velmo::output {

// The notes and the rows the filter lets through, by their place in the notes.
class MyNotesModel final : public QAbstractTableModel {
public:
    // Columns stands last and so equals the number of real columns, 5. columnCount and the title
    // array take their size from it, so a new column goes before it and needs a title and a case
    // in data.
    enum Column { Label, Page, Note, Mark, Changed, Columns };

    explicit MyNotesModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Replaces the notes and lists them all; a filter in force has to be applied again by the
    // caller, as load does.
    void setNotes(std::vector<MyNote> notes, const std::array<settings::MarkTint, 5>& tints) {
        beginResetModel();
        m_notes = std::move(notes);
        // The swatches follow the page's colours as they are now.
        m_tints = tints;
        // Pictures are stored by colour only, not by tint, so those drawn in earlier tints have to
        // go.
        m_swatches.clear();
        m_shown.clear();
        for (std::size_t i = 0; i < m_notes.size(); ++i)
            m_shown.push_back(i);
        endResetModel();
    }
    void filter(const QStringList& words) {
        // A model reset makes the view forget its current row, which is why applyFilter chooses
        // one afterwards.
        beginResetModel();
        m_shown.clear();
        for (std::size_t i = 0; i < m_notes.size(); ++i) {
            if (words.isEmpty() || matchesFilter(m_notes[i], words))
                m_shown.push_back(i);
        }
        endResetModel();
    }
    std::size_t total() const { return m_notes.size(); }
    // Two steps lead from row to note: with m_shown holding 2 and 5, row 1 is the note at place 5.
    // The row must be below rowCount, and the reference holds only until setNotes replaces the
    // notes.
    const MyNote& shown(int row) const { return m_notes[m_shown[std::size_t(row)]]; }

    // The table is flat. A valid parent is one of its cells, which has no children, so the tree
    // view is told 0.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Columns; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const MyNote& note = shown(index.row());
        // Only a Mark cell with colours has a picture; other requests for a decoration fall
        // through to the role check and get nothing.
        if (role == Qt::DecorationRole && index.column() == Mark && !note.colours.empty())
            return swatches(note.colours);
        if (role != Qt::DisplayRole)
            return {};
        switch (index.column()) {
        case Label:
            return note.label;
        case Page:
            return note.section.page ? QString::number(*note.section.page) : QString();
        case Note:
            return note.firstLine;
        case Mark: {
            QStringList names;
            // The ampersand in a caption marks a shortcut key for menus and buttons and would show
            // as a plain character in a cell.
            for (const data::MarkColour colour : note.colours)
                names << settings::markColourCaption(colour).remove(u'&');
            return names.join(QStringLiteral(", "));
        }
        case Changed:
            return note.changed.isValid() ? QLocale().toString(note.changed.toLocalTime(), QLocale::ShortFormat)
                                          : QString();
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const std::array<const char*, Columns> titles{"Section", "Page", "Note", "Mark", "Changed"};
        return section >= 0 && section < Columns ? QString::fromLatin1(titles[std::size_t(section)]) : QVariant();
    }

private:
    // One picture for each set of colours, made when first shown.
    QPixmap swatches(const std::vector<data::MarkColour>& colours) const {
        // Packs the colours into one key, three bits each. Adding 1 keeps a colour of value 0 from
        // vanishing: value 0 alone gives 1, values 0 then 2 give 1 * 8 + 3 = 11, and the reverse
        // order gives 25, a picture of its own.
        int code = 0;
        for (const data::MarkColour colour : colours)
            code = code * 8 + int(colour) + 1;
        auto found = m_swatches.find(code);
        if (found == m_swatches.end()) {
            std::vector<QColor> tints;
            // The colour's value is the index into the five tints, so it must lie between 0 and 4.
            for (const data::MarkColour colour : colours)
                tints.push_back(m_tints[std::size_t(colour)].back);
            found = m_swatches.insert(code, settings::markSwatches(tints, m_swatchSize));
        }
        return *found;
    }

    std::vector<MyNote> m_notes;
    // Places in m_notes, in rising order. They mean nothing once m_notes changes, so setNotes
    // rebuilds both within one reset.
    std::vector<std::size_t> m_shown;
    std::array<settings::MarkTint, 5> m_tints{};
    // Mutable because data is const yet fills this store while the view paints.
    mutable QHash<int, QPixmap> m_swatches;
    int m_swatchSize = platform::twipsToPx(180);
};

// Builds the window and its connections only; load brings in the notes.
frmMyNotes::frmMyNotes(session::ReaderWindow& main) : QDialog(main.widget()), m_main(main) {
    setObjectName(QStringLiteral("frmMyNotes"));
    setWindowTitle(QStringLiteral("My Notes"));
    // Closing the window deletes it, so it must be created with new, and no pointer to it may be
    // used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* filterLabel = new QLabel(QStringLiteral("&Show sections with:"), this);
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setClearButtonEnabled(true);
    filterLabel->setBuddy(txtFilter);
    connect(txtFilter, &QLineEdit::textChanged, this, &frmMyNotes::applyFilter);
    // applyFilter keeps the first match current, so typing words and pressing Enter goes straight
    // to the top row.
    connect(txtFilter, &QLineEdit::returnPressed, this, &frmMyNotes::Go);

    m_model = new MyNotesModel(this);
    lstNotes = new QTreeView(this);
    lstNotes->setObjectName(QStringLiteral("lstNotes"));
    lstNotes->setModel(m_model);
    lstNotes->setRootIsDecorated(false);
    lstNotes->setUniformRowHeights(true);
    lstNotes->setAllColumnsShowFocus(true);
    lstNotes->setSelectionMode(QAbstractItemView::SingleSelection);
    // The last column would otherwise take the spare width that is meant for the note's text.
    lstNotes->header()->setStretchLastSection(false);
    lstNotes->header()->setSectionResizeMode(MyNotesModel::Note, QHeaderView::Stretch);
    lstNotes->setColumnWidth(MyNotesModel::Label, platform::twipsToPx(1200));
    lstNotes->setColumnWidth(MyNotesModel::Page, platform::twipsToPx(800));
    lstNotes->setColumnWidth(MyNotesModel::Mark, platform::twipsToPx(2200));
    lstNotes->setColumnWidth(MyNotesModel::Changed, platform::twipsToPx(2700));
    // The activated index is dropped because Go reads the current row itself, which lets the list,
    // the button and the filter box share it.
    connect(lstNotes, &QTreeView::activated, this, [this] { Go(); });

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));

    cmdGo = new QPushButton(QStringLiteral("&Go to"), this);
    cmdGo->setObjectName(QStringLiteral("cmdGo"));
    connect(cmdGo, &QPushButton::clicked, this, &frmMyNotes::Go);
    cmdExport = new QPushButton(QStringLiteral("&Export…"), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    connect(cmdExport, &QPushButton::clicked, this, &frmMyNotes::Export);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Push buttons in a QDialog are autoDefault, so Enter in the filter box would press one of
    // them besides running Go through returnPressed.
    for (QPushButton* button : {cmdGo, cmdExport, cmdClose})
        button->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(filterLabel);
    top->addWidget(txtFilter, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblCount, 1);
    buttons->addWidget(cmdGo);
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lstNotes, 1);
    layout->addLayout(buttons);

    setTabOrder(txtFilter, lstNotes);
    resize(platform::twipsToPx(10500), platform::twipsToPx(6000));
    platform::CenterForm(this);
    txtFilter->setFocus();
}

frmMyNotes::~frmMyNotes() = default;

void frmMyNotes::load() {
    const auto book = m_main.book();
    // Without a book the window stays as the constructor left it, with no rows and no count.
    if (!book)
        return;
    const platform::WaitCursor wait;
    // The note being typed is part of the list.
    m_main.saveNote();
    auto notes = myNotes(*book);
    if (!notes) {
        platform::message(this, platform::Icon::Exclamation,
                          QStringLiteral("Your notes could not be read from the book.\n%1").arg(notes.error()));
        // An empty list takes the place of the failed result, so that the dereference below has a
        // value to move from.
        notes = std::vector<MyNote>();
    }
    m_model->setNotes(std::move(*notes), settings::readerMarkTints(m_main.store().SettingsRecord()));
    // setNotes lists every note, so the words already typed are applied again; this also sets the
    // current row and the count.
    applyFilter(txtFilter->text());
}

void frmMyNotes::applyFilter(const QString& filter) {
    m_model->filter(filterWords(filter));
    // The reset left no current row. Choosing the first gives Go a target, while an empty list
    // leaves none.
    if (m_model->rowCount() > 0)
        lstNotes->setCurrentIndex(m_model->index(0, 0));
    const int shown = m_model->rowCount();
    // The empty book is tested first, as 0 shown of 0 would otherwise count as unfiltered. With 12
    // notes the label reads "12 sections", or "3 of 12 sections" when the filter leaves three.
    if (m_model->total() == 0)
        lblCount->setText(QStringLiteral("The book holds no notes or marks yet."));
    else if (shown == int(m_model->total()))
        lblCount->setText(QStringLiteral("%1 section%2").arg(shown).arg(shown == 1 ? "" : "s"));
    else
        lblCount->setText(QStringLiteral("%1 of %2 sections").arg(shown).arg(m_model->total()));
}

void frmMyNotes::Go() {
    const QModelIndex current = lstNotes->currentIndex();
    // Nothing is current when the filter lets no row through, so Enter and the button then do
    // nothing.
    if (!current.isValid())
        return;
    const MyNote& note = m_model->shown(current.row());
    // A query in force may not hold the section; the section is then found by its ID among the query's rows.
    if (!m_main.moveToKey(note.key) && note.section.id)
        m_main.moveToFirstMatch(data::Criterion::numberEquals(data::Field::ID, double(*note.section.id)));
}

// Copies the rows in the order shown, so what the filter hides is left out of the export too.
std::vector<MyNote> frmMyNotes::listed() const {
    std::vector<MyNote> notes;
    for (int row = 0; row < m_model->rowCount(); ++row)
        notes.push_back(m_model->shown(row));
    return notes;
}

void frmMyNotes::Export() {
    std::vector<data::Section> sections;
    // A section marked only adds nothing to the notes.
    for (const MyNote& note : listed()) {
        if (note.hasNote())
            sections.push_back(note.section);
    }
    // Reached with an empty list as well as with rows that hold marks but no note; no Save As
    // dialog opens for either.
    if (sections.empty()) {
        platform::message(this, platform::Icon::Information,
                          QStringLiteral("No notes are listed, so there are none to export."));
        return;
    }
    saveNotesAs(m_main.store(), this, sections);
}

} // namespace velmo::output
