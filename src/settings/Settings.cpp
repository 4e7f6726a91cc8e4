// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"

#include "settings/IniFile.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace velmo::settings {

namespace {

const QString kSection = QStringLiteral("Settings");

// What a first run shows: Times New Roman 12, four sections a page, white on blue, the note panel on.
const QString kFontName = QStringLiteral("Times New Roman");
constexpr qint16 kFontSize = 12;
constexpr qint16 kFontBold = 0;
constexpr qint16 kFontItalic = 0;
constexpr qint16 kParagraphsPerPage = 4;
constexpr qint32 kForeColor = 16777215;
constexpr qint32 kBackColor = 16711680;
constexpr qint16 kNoteHeight = 500;
constexpr bool kViewNote = true;
constexpr bool kPrintInDisplayFont = false;
const QString kCommunityName = QStringLiteral("The Local Spiritual Assembly of the Tessarins of ");

// Decimal digits with an optional sign, within the type's range; anything else is not a number.
template <class Int> std::optional<Int> toInteger(const QString& text) {
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok, 10);
    if (!ok || n < std::numeric_limits<Int>::min() || n > std::numeric_limits<Int>::max())
        return std::nullopt;
    return Int(n);
}

// True and False as written, in any letter case; a number reads as false when zero.
std::optional<bool> toBoolean(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
        return false;
    if (const auto n = toInteger<qint32>(t))
        return *n != 0;
    return std::nullopt;
}

class Reader final {
public:
    explicit Reader(const IniFile& ini) : m_ini(ini) {}

    QString text(const QString& key, const QString& fallback) const {
        return m_ini.value(kSection, key).value_or(fallback);
    }
    template <class Int> Int integer(const QString& key, Int fallback) const {
        const auto stored = m_ini.value(kSection, key);
        return stored ? toInteger<Int>(*stored).value_or(fallback) : fallback;
    }
    bool boolean(const QString& key, bool fallback) const {
        const auto stored = m_ini.value(kSection, key);
        return stored ? toBoolean(*stored).value_or(fallback) : fallback;
    }

private:
    const IniFile& m_ini;
};

QString slotKey(const char* base, int n) {
    return QLatin1String(base) + QString::number(n);
}

} // namespace

QString settingsFilePath() {
#if defined(Q_OS_WIN)
    const QString base = qEnvironmentVariable("APPDATA", QDir::homePath());
#elif defined(Q_OS_DARWIN)
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#else
    // The XDG folder itself, found as the book's data folder is: Qt's own lookup
    // moves to a folder of its own when QStandardPaths' test mode is on.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = !configHome.isEmpty() && QDir::isAbsolutePath(configHome)
                             ? configHome
                             : QDir::homePath() + QStringLiteral("/.config");
#endif
    return QDir(base).filePath(QStringLiteral("velmo/velmo.ini"));
}

namespace {

std::vector<IniFile::Entry> bookmarkEntries(const std::array<Bookmark, 10>& bookmarks) {
    std::vector<IniFile::Entry> entries;
    for (int n = 0; n < 10; ++n) {
        entries.emplace_back(slotKey("BookMarkText", n), bookmarks[n].text);
        entries.emplace_back(slotKey("BookMarkSection", n), bookmarks[n].section);
        entries.emplace_back(slotKey("BookMarkPage", n), bookmarks[n].page);
        entries.emplace_back(slotKey("BookMarkID", n), bookmarks[n].id);
    }
    return entries;
}

// Only these keys change; a file that cannot be read is left alone rather than
// rewritten without the reader's other settings. The file is replaced whole.
Status saveOnly(const std::vector<IniFile::Entry>& entries) {
    const QString path = settingsFilePath();
    Result<IniFile> file = IniFile::read(path);
    if (!file)
        return Status::failure(file.error());
    file->setValues(kSection, entries);
    return file->write(path);
}

} // namespace

Store::Store(QObject* parent) : QObject(parent) {}

Store::~Store() = default;

void Store::setSettingsRecord(const SettingsRecordType& record) {
    if (record == m_settingsRecord)
        return;
    m_settingsRecord = record;
    emit changed();
}

void Store::LoadSettings() {
    // A file that cannot be read is treated as a first run; the reader is not troubled with it.
    const Result<IniFile> file = IniFile::read(settingsFilePath());
    const IniFile ini = file ? *file : IniFile();
    const Reader r(ini);

    SettingsRecordType record;
    record.FontName = r.text(QStringLiteral("FontName"), kFontName);
    record.FontSize = r.integer<qint16>(QStringLiteral("FontSize"), kFontSize);
    // A size that is no size at all is the default; one past the ends is the nearest end, so that the
    // reading font is never drawn smaller than 6 or larger than 72 points.
    if (record.FontSize < 1)
        record.FontSize = kFontSize;
    record.FontSize = qint16(std::clamp<int>(record.FontSize, kSmallestFontSize, kLargestFontSize));
    record.FontBold = r.integer<qint16>(QStringLiteral("FontBold"), kFontBold);
    record.FontItalic = r.integer<qint16>(QStringLiteral("FontItalic"), kFontItalic);
    record.ParagraphsPerPage = r.integer<qint16>(QStringLiteral("ParagraphsPerPage"), kParagraphsPerPage);
    // A page of no sections would be blank, and saved so for the next run.
    if (record.ParagraphsPerPage < 1)
        record.ParagraphsPerPage = kParagraphsPerPage;
    record.ForeColor = r.integer<qint32>(QStringLiteral("Forecolor"), kForeColor);
    record.BackColor = r.integer<qint32>(QStringLiteral("BackColor"), kBackColor);
    record.NoteHeight = r.integer<qint16>(QStringLiteral("NoteHeight"), kNoteHeight);
    record.ViewNote = r.boolean(QStringLiteral("ViewNote"), kViewNote);
    record.PrintInDisplayFont = r.boolean(QStringLiteral("PrintInDisplayFont"), kPrintInDisplayFont);

    record.OpenWhereLeftOff = r.boolean(QStringLiteral("OpenWhereLeftOff"), true);
    record.ReferenceAfter = r.boolean(QStringLiteral("CopyReferenceAfter"), true);
    setSettingsRecord(record);
    LastPlace.sectionId = r.text(QStringLiteral("LastSectionID"), QString());
    LastPlace.left = r.integer<qint32>(QStringLiteral("WindowLeft"), 0);
    LastPlace.top = r.integer<qint32>(QStringLiteral("WindowTop"), 0);
    LastPlace.width = r.integer<qint32>(QStringLiteral("WindowWidth"), 0);
    LastPlace.height = r.integer<qint32>(QStringLiteral("WindowHeight"), 0);
    LastPlace.maximized = r.boolean(QStringLiteral("WindowMaximized"), false);

    CommunityName = r.text(QStringLiteral("CommunityName"), kCommunityName);

    BookFile = r.text(QStringLiteral("BookFile"), QString());
    for (int n = 0; n < 10; ++n) {
        BookMarks[n].text = r.text(slotKey("BookMarkText", n), QString());
        BookMarks[n].section = r.text(slotKey("BookMarkSection", n), QString());
        BookMarks[n].page = r.text(slotKey("BookMarkPage", n), QString());
        BookMarks[n].id = r.text(slotKey("BookMarkID", n), QString());
    }
}

Status Store::SaveSettings() const {
    const QString path = settingsFilePath();
    // What else the file holds is kept; when it cannot be read, the reader's own settings still go out.
    Result<IniFile> file = IniFile::read(path);
    IniFile ini = file ? std::move(*file) : IniFile();

    const SettingsRecordType& s = m_settingsRecord;
    std::vector<IniFile::Entry> entries{
        {QStringLiteral("ForeColor"), QString::number(s.ForeColor)},
        {QStringLiteral("BackColor"), QString::number(s.BackColor)},
        {QStringLiteral("FontName"), s.FontName},
        {QStringLiteral("FontSize"), QString::number(s.FontSize)},
        {QStringLiteral("FontBold"), QString::number(s.FontBold)},
        {QStringLiteral("FontItalic"), QString::number(s.FontItalic)},
        {QStringLiteral("ParagraphsPerPage"), QString::number(s.ParagraphsPerPage)},
        {QStringLiteral("NoteHeight"), QString::number(s.NoteHeight)},
        {QStringLiteral("ViewNote"), s.ViewNote ? QStringLiteral("True") : QStringLiteral("False")},
        {QStringLiteral("PrintInDisplayFont"), s.PrintInDisplayFont ? QStringLiteral("True") : QStringLiteral("False")},
        {QStringLiteral("Communityname"), CommunityName},
    };
    const std::vector<IniFile::Entry> marks = bookmarkEntries(BookMarks);
    entries.insert(entries.end(), marks.begin(), marks.end());
    // The keys added later come after every key of the first versions.
    entries.insert(
        entries.end(),
        {
            {QStringLiteral("OpenWhereLeftOff"), s.OpenWhereLeftOff ? QStringLiteral("True") : QStringLiteral("False")},
            {QStringLiteral("LastSectionID"), LastPlace.sectionId},
            {QStringLiteral("WindowLeft"), QString::number(LastPlace.left)},
            {QStringLiteral("WindowTop"), QString::number(LastPlace.top)},
            {QStringLiteral("WindowWidth"), QString::number(LastPlace.width)},
            {QStringLiteral("WindowHeight"), QString::number(LastPlace.height)},
            {QStringLiteral("WindowMaximized"), LastPlace.maximized ? QStringLiteral("True") : QStringLiteral("False")},
            {QStringLiteral("CopyReferenceAfter"), s.ReferenceAfter ? QStringLiteral("True") : QStringLiteral("False")},
        });
    if (!BookFile.isEmpty())
        entries.emplace_back(QStringLiteral("BookFile"), BookFile);
    ini.setValues(kSection, entries);
    return ini.write(path);
}

Status Store::SaveCommunityName() const {
    return saveOnly({{QStringLiteral("Communityname"), CommunityName}});
}

Status Store::SaveBookmarks() const {
    return saveOnly(bookmarkEntries(BookMarks));
}

Status Store::SaveBookFile() const {
    return saveOnly({{QStringLiteral("BookFile"), BookFile}});
}

data::SearchEnvironment Store::bookPlaces() const {
    data::SearchEnvironment places = data::SearchEnvironment::fromSystem();
    places.chosenBook = BookFile;
    return places;
}

} // namespace velmo::settings
