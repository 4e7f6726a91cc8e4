// SPDX-License-Identifier: GPL-3.0-or-later
#include "navigation/frmOrganiseBookmarks.h"

#include "navigation/Bookmarks.h"
#include "navigation/NavigationActions.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "session/ReaderWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmo::navigation {

using platform::Icon;

namespace {

// Shows the bookmark slots and the book's named bookmarks in one list and lets the reader act on
// the current row. The constructor leaves the list empty; load() fills m_named and the rows
// together, and each row carries the number that leads back to its slot or its entry in m_named.
// chosen() turns the current row into one of the two, showChosen() sets the name box and buttons
// from it, and the actions start from it too, save Add(). After a change they call load() again,
// which makes earlier pointers into m_named invalid.
constexpr int kSlotRole = Qt::UserRole;      // the slot a row shows, or -1
constexpr int kNamedRole = Qt::UserRole + 1; // the place of the named bookmark in the list

// The order must match the header labels set in the constructor, as these values are used as
// column numbers.
enum Column { SlotColumn, NameColumn, SectionColumn, PageColumn, MadeColumn };

// Delete() writes this over a slot, since the slots are a fixed set and their rows stay in the
// list.
const settings::Bookmark kEmptySlot{QString(), QString(), QString(), QStringLiteral("-1")};

} // namespace

frmOrganiseBookmarks::frmOrganiseBookmarks(session::ReaderWindow& main) : QDialog(main.widget()), m_main(main) {
    setObjectName(QStringLiteral("frmOrganiseBookmarks"));
    setWindowTitle(QStringLiteral("Organise Bookmarks"));
    // The dialog deletes itself once closed, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);

    lstBookmarks = new QTreeWidget(this);
    lstBookmarks->setObjectName(QStringLiteral("lstBookmarks"));
    lstBookmarks->setHeaderLabels({QStringLiteral("Slot"), QStringLiteral("Name"), QStringLiteral("Section"),
                                   QStringLiteral("Page"), QStringLiteral("Made")});
    lstBookmarks->setRootIsDecorated(false);
    lstBookmarks->setAllColumnsShowFocus(true);
    lstBookmarks->header()->setStretchLastSection(false);
    lstBookmarks->header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    lstBookmarks->setColumnWidth(SlotColumn, platform::twipsToPx(600));
    lstBookmarks->setColumnWidth(SectionColumn, platform::twipsToPx(1000));
    lstBookmarks->setColumnWidth(PageColumn, platform::twipsToPx(700));
    lstBookmarks->header()->setSectionResizeMode(MadeColumn, QHeaderView::ResizeToContents);
    connect(lstBookmarks, &QTreeWidget::itemActivated, this, [this] { Go(); });
    // This also fires when load() clears the list and picks a row, which is why load() never calls
    // showChosen() itself.
    connect(lstBookmarks, &QTreeWidget::currentItemChanged, this, [this] { showChosen(); });

    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    nameLabel->setBuddy(txtName);

    const auto button = [this](const QString& caption, const char* name, void (frmOrganiseBookmarks::*run)()) {
        auto* made = new QPushButton(caption, this);
        made->setObjectName(QLatin1String(name));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the name box
        // would then press one of them.
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this, run);
        return made;
    };
    cmdAdd = button(QStringLiteral("&Add Here"), "cmdAdd", &frmOrganiseBookmarks::Add);
    cmdRename = button(QStringLiteral("&Rename"), "cmdRename", &frmOrganiseBookmarks::Rename);
    cmdDelete = button(QStringLiteral("&Delete"), "cmdDelete", &frmOrganiseBookmarks::Delete);
    cmdToSlot = button(QStringLiteral("Put in &Slot"), "cmdToSlot", &frmOrganiseBookmarks::PutInSlot);
    cmdGo = button(QStringLiteral("&Go To"), "cmdGo", &frmOrganiseBookmarks::Go);
    // Built apart from the others because QWidget::close is not a method of the type the helper
    // takes.
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    cboSlot = new QComboBox(this);
    cboSlot->setObjectName(QStringLiteral("cboSlot"));
    cboSlot->setAccessibleName(QStringLiteral("Slot"));
    // The texts count from 1 but the index counts from 0, so the entry "3" has index 2, which
    // PutInSlot() uses directly as the slot number.
    for (int s = 1; s <= kBookmarkSlots; ++s)
        cboSlot->addItem(QString::number(s));

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(txtName, 1);
    nameRow->addWidget(cmdAdd);
    nameRow->addWidget(cmdRename);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdGo);
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cboSlot);
    buttons->addWidget(cmdToSlot);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstBookmarks, 1);
    layout->addLayout(nameRow);
    layout->addLayout(buttons);

    resize(platform::twipsToPx(8000), platform::twipsToPx(5000));
    platform::CenterForm(this);
}

frmOrganiseBookmarks::~frmOrganiseBookmarks() = default;

// Both arguments are optional and slotToChoose counts from 0. m_named is replaced here, so a
// caller that still needs something from a Chosen must copy it out first.
void frmOrganiseBookmarks::load(std::optional<int> slotToChoose, std::optional<qint64> keyToChoose) {
    const auto book = m_main.book();
    m_named.clear();
    if (book) {
        auto named = data::namedBookmarks(*book);
        // If the named bookmarks cannot be read, m_named stays empty and the slots are listed all
        // the same.
        if (named)
            m_named = std::move(*named);
        else
            platform::message(this, Icon::Exclamation, named.error());
    }
    lstBookmarks->clear();
    QTreeWidgetItem* toChoose = nullptr;
    for (int s = 0; s < kBookmarkSlots; ++s) {
        const Bookmark b = slot(m_main.store(), s);
        auto* item = new QTreeWidgetItem(lstBookmarks);
        item->setText(SlotColumn, QString::number(s + 1));
        // "(empty)" is for display only; whether a slot is filled is judged by the text in the
        // store, never by the row.
        item->setText(NameColumn, b.text.isEmpty() ? QStringLiteral("(empty)") : b.text);
        if (!b.text.isEmpty()) {
            item->setText(SectionColumn, b.section.trimmed());
            item->setText(PageColumn, b.page);
        }
        item->setData(0, kSlotRole, s);
        // Each row sets one of the two numbers and gives the other as -1, which is how chosen()
        // tells the kinds apart.
        item->setData(0, kNamedRole, -1);
        // An optional without a value equals no number, so no slot is picked unless the caller
        // asked for one.
        if (slotToChoose == s)
            toChoose = item;
    }
    for (std::size_t i = 0; i < m_named.size(); ++i) {
        const data::NamedBookmark& b = m_named[i];
        auto* item = new QTreeWidgetItem(lstBookmarks);
        item->setText(NameColumn, b.name);
        item->setText(SectionColumn, b.roman.value_or(QString()).trimmed());
        item->setText(PageColumn, b.page ? QString::number(*b.page) : QString());
        item->setText(MadeColumn,
                      b.made.isValid() ? QLocale().toString(b.made.toLocalTime(), QLocale::ShortFormat) : QString());
        item->setData(0, kSlotRole, -1);
        // The index holds only as long as m_named is unchanged, so the rows and the vector are
        // rebuilt in the same pass.
        item->setData(0, kNamedRole, int(i));
        if (keyToChoose == b.key)
            toChoose = item;
    }
    // Without a match, as after a deletion, the first slot becomes the current row.
    lstBookmarks->setCurrentItem(toChoose ? toChoose : lstBookmarks->topLevelItem(0));
    const bool writable = book && !book->isReadOnly();
    // Adding depends on the book and not on the current row, so it is set here; showChosen() sets
    // the buttons that depend on the row.
    cmdAdd->setEnabled(writable);
}

// Returns a slot number, a pointer into m_named, or neither when no row is current. The pointer is
// good only until the next load().
frmOrganiseBookmarks::Chosen frmOrganiseBookmarks::chosen() const {
    const QTreeWidgetItem* item = lstBookmarks->currentItem();
    if (!item)
        return {};
    if (const int s = item->data(0, kSlotRole).toInt(); s >= 0)
        return {s, nullptr};
    const int i = item->data(0, kNamedRole).toInt();
    // The range check matters while load() reports a read error: m_named is already empty then,
    // but the old rows are still in the list.
    return {std::nullopt, i >= 0 && i < int(m_named.size()) ? &m_named[std::size_t(i)] : nullptr};
}

void frmOrganiseBookmarks::showChosen() {
    const Chosen c = chosen();
    // The slot is read from the store each time, so the buttons follow what it holds now.
    const bool filledSlot = c.slot && !slot(m_main.store(), *c.slot).text.isEmpty();
    txtName->setText(c.named ? c.named->name : filledSlot ? slot(m_main.store(), *c.slot).text : QString());
    cmdRename->setEnabled(filledSlot || c.named);
    cmdDelete->setEnabled(filledSlot || c.named);
    cmdGo->setEnabled(filledSlot || c.named);
    cmdToSlot->setEnabled(c.named != nullptr);
    cboSlot->setEnabled(c.named != nullptr);
}

// Reports a failure and returns whether the step succeeded, so a caller can make its reload depend
// on it.
bool frmOrganiseBookmarks::tell(const velmo::Status& status) {
    if (!status)
        platform::message(this, Icon::Exclamation, status.error());
    return bool(status);
}

// Makes a named bookmark of the current section whatever row is chosen; it never writes to a slot.
void frmOrganiseBookmarks::Add() {
    const auto book = m_main.book();
    const data::Section* section = m_main.currentSection();
    if (!book || !section)
        return;
    const QString name = txtName->text().trimmed();
    if (name.isEmpty()) {
        platform::message(this, Icon::Information, QStringLiteral("Type a name for the bookmark first."));
        txtName->setFocus();
        return;
    }
    const data::NamedBookmark made{
        0, name, section->id, section->page, section->roman, QDateTime::currentDateTimeUtc()};
    const auto added = data::addNamedBookmark(*book, made);
    if (!added) {
        platform::message(this, Icon::Exclamation, added.error());
        return;
    }
    // The value returned by the store is the new bookmark's key, by which load() finds and picks
    // its row.
    load(std::nullopt, *added);
}

void frmOrganiseBookmarks::Rename() {
    const Chosen c = chosen();
    const QString name = txtName->text().trimmed();
    if (name.isEmpty()) {
        platform::message(this, Icon::Information, QStringLiteral("Type the bookmark's new name first."));
        txtName->setFocus();
        return;
    }
    if (c.slot && !slot(m_main.store(), *c.slot).text.isEmpty()) {
        // The whole slot is copied and only its text changed, so the place it points to is kept.
        Bookmark b = slot(m_main.store(), *c.slot);
        b.text = name;
        setSlot(m_main.store(), *c.slot, b);
        // The main window is told of changes to slots only; changes to named bookmarks skip this
        // call.
        m_main.bookmarksChanged();
        load(c.slot);
    } else if (c.named) {
        const qint64 key = c.named->key;
        // After a failure the list is not reloaded, so the typed name stays in the box for another
        // try.
        if (tell(data::renameNamedBookmark(*m_main.book(), key, name)))
            load(std::nullopt, key);
    }
}

void frmOrganiseBookmarks::Delete() {
    const Chosen c = chosen();
    const QString name = c.named ? c.named->name : c.slot ? slot(m_main.store(), *c.slot).text : QString();
    // No current row and an empty slot both end here, before the question is asked.
    if (name.isEmpty())
        return;
    if (platform::message(this, Icon::Question, QStringLiteral("Delete the bookmark \"%1\"?").arg(name),
                          platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    if (c.slot) {
        setSlot(m_main.store(), *c.slot, kEmptySlot);
        m_main.bookmarksChanged();
        load(c.slot);
    } else if (tell(data::removeNamedBookmark(*m_main.book(), c.named->key))) {
        load();
    }
}

void frmOrganiseBookmarks::PutInSlot() {
    const Chosen c = chosen();
    if (!c.named)
        return;
    const int s = cboSlot->currentIndex();
    if (s < 0 || s >= kBookmarkSlots)
        return;
    // A copy, because c.named points into m_named, which load() rebuilds.
    const data::NamedBookmark b = *c.named;
    // A filled slot is overwritten only after a Yes. Both names go in with one arg() call, so a
    // "%3" inside the first name is not replaced by the second.
    if (const QString held = slot(m_main.store(), s).text;
        !held.isEmpty() && platform::message(this, Icon::Question,
                                             QStringLiteral("Slot %1 holds the bookmark \"%2\". Put "
                                                            "\"%3\" in its place?")
                                                 .arg(s + 1)
                                                 .arg(held, b.name),
                                             platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    // The slot takes the bookmark; the named bookmark it was goes, as it has moved.
    data::Section section;
    // fillSlot() takes a section, so the bookmark's place is packed into one; its other fields
    // keep their defaults.
    section.id = b.id;
    section.page = b.page;
    section.roman = b.roman;
    fillSlot(m_main.store(), s, b.name, section);
    m_main.bookmarksChanged();
    // Removal comes after the slot is filled: if it fails, the bookmark is in both places rather
    // than lost. The list is reloaded either way.
    tell(data::removeNamedBookmark(*m_main.book(), b.key));
    load(s);
}

void frmOrganiseBookmarks::Go() {
    const Chosen c = chosen();
    if (c.slot) {
        // Activating a row calls this method even while the Go To button is disabled, so an empty
        // slot is checked for again. The menu items of the slots start at 3: slot 0 runs item 3,
        // slot 4 item 7.
        if (!slot(m_main.store(), *c.slot).text.isEmpty())
            runBookmarkMenuItem(m_main, 3 + *c.slot);
        return;
    }
    // A named bookmark is found by the ID of its section, not by its page; one without an ID does
    // nothing.
    if (c.named && c.named->id && m_main.bookOpen())
        m_main.moveToFirstMatch(data::Criterion::numberEquals(data::Field::ID, double(*c.named->id)));
}

} // namespace velmo::navigation
