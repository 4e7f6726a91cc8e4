// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/store/DatabaseLocation.h"
#include "platform/Result.h"

#include <QObject>
#include <QString>

#include <array>

// The reader's preferences, the community name and the bookmark slots, kept in
// memory for the run and in the settings file between runs.
namespace velmo::settings {

struct SettingsRecordType {
    QString FontName;
    qint16 FontSize = 0;
    qint16 FontBold = 0;   // 0 regular, -1 bold
    qint16 FontItalic = 0; // 0 upright, -1 italic
    qint16 ParagraphsPerPage = 0;
    qint32 ForeColor = 0; // 0x00BBGGRR
    qint32 BackColor = 0;
    qint16 NoteHeight = 0; // twips
    bool ViewNote = false;
    bool PrintInDisplayFont = false; // sheets print in the display font rather than Arial bold 11.25
    bool OpenWhereLeftOff = true;    // reopen on the last section, in the last window place
    bool ReferenceAfter = true;      // Copy with Reference puts the reference after the text, else before
    friend bool operator==(const SettingsRecordType&, const SettingsRecordType&) = default;
};

// A bookmark slot: the reader's description, the section's label, its page and
// its ID, as the settings file keeps them (BookMarkText0, BookMarkSection0, ...).
struct Bookmark {
    QString text;
    QString section;
    QString page;
    QString id;
    friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

// The sizes the reading font is given, in points.
constexpr int kSmallestFontSize = 6;
constexpr int kLargestFontSize = 72;

// Where the reader was at the last close: the ID of the section at the top of the
// page, and the window's place in twips as it stands when not maximised (no width,
// no place).
struct LastPlaceType {
    QString sectionId;
    qint32 left = 0;
    qint32 top = 0;
    qint32 width = 0;
    qint32 height = 0;
    bool maximized = false;
    friend bool operator==(const LastPlaceType&, const LastPlaceType&) = default;
};

// $XDG_CONFIG_HOME/velmo/velmo.ini (on Windows, under the roaming application data).
QString settingsFilePath();

// The one store of the run's preferences, made by the program at start and handed
// to the main window, through which the other windows reach it. It is read from the
// settings file at start and written back at the end; some parts are written at once
// as they change.
class Store final : public QObject {
    Q_OBJECT

public:
    explicit Store(QObject* parent = nullptr);
    ~Store() override;

    // The reader's preferences. A change goes through setSettingsRecord or update,
    // which tell the windows that listen for changed().
    const SettingsRecordType& SettingsRecord() const { return m_settingsRecord; }
    void setSettingsRecord(const SettingsRecordType& record);
    // Changes a copy of the record through edit and sets it as setSettingsRecord does.
    template <class Edit> void update(Edit edit) {
        SettingsRecordType record = m_settingsRecord;
        edit(record);
        setSettingsRecord(record);
    }

    LastPlaceType LastPlace;
    QString CommunityName;
    // Ten slots; 0 to 8 are offered to the reader, 9 is kept but never used.
    std::array<Bookmark, 10> BookMarks;
    // The book the reader chose in the Open dialog of a start without a book (key
    // BookFile): looked for before every other place.
    QString BookFile;
    // The full path last chosen in a Save As dialog of this run, offered again by the
    // next one; kept for the run only.
    QString LastSavePath;

    // Reads every key into the values above; an absent or unreadable value gives its default.
    void LoadSettings();
    // Writes every value back, every key every time; the file is replaced whole or not at all.
    Status SaveSettings() const;
    // Writes the community name at once, as the feast wizard does after its first step.
    Status SaveCommunityName() const;
    // Writes the bookmark slots at once, as they change.
    Status SaveBookmarks() const;
    // Writes the book chosen at once.
    Status SaveBookFile() const;

    // Where the book is looked for: the book chosen first, then the usual places.
    data::SearchEnvironment bookPlaces() const;

signals:
    // The SettingsRecord has changed.
    void changed();

private:
    SettingsRecordType m_settingsRecord;
};

} // namespace velmo::settings
