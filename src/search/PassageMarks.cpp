// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/PassageMarks.h"

#include "platform/Services.h"
#include "platform/TextBox.h"
#include "platform/Twips.h"
#include "session/ReaderWindow.h"
#include "settings/Settings.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace velmo::search {

namespace {

// Tells the reader's marks from the find's and the query's among the page's extra selections.
constexpr int kPassageMarkProperty = QTextFormat::UserProperty + 2;

double luminance(const QColor& colour) {
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

constexpr std::array<QRgb, 5> kPaleTints{0xFFF59D, 0xC5E1A5, 0xB3E5FC, 0xF8BBD0, 0xFFCC80};
constexpr std::array<QRgb, 5> kDeepTints{0x6B5A00, 0x2E5E1E, 0x00506E, 0x7A2048, 0x7A3B00};
const std::array<QString, 5> kColourCaptions{QStringLiteral("&Yellow"), QStringLiteral("&Green"),
                                             QStringLiteral("&Blue"), QStringLiteral("&Pink"),
                                             QStringLiteral("&Orange")};

QIcon swatch(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    QPainter(&pixmap).drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

std::array<MarkTint, 5> readerTints() {
    return markTints(platform::toQColor(settings::SettingsRecord.ForeColor),
                     platform::toQColor(settings::SettingsRecord.BackColor));
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::array<MarkTint, 5> markTints(const QColor& fore, const QColor& back) {
    const bool light = luminance(back) > 0.18;
    const auto& tints = light ? kPaleTints : kDeepTints;
    std::array<MarkTint, 5> made;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const QColor tint = QColor::fromRgb(tints[i]);
        QColor text = fore;
        if (contrastRatio(text, tint) < 4.5)
            text = contrastRatio(Qt::black, tint) >= contrastRatio(Qt::white, tint) ? QColor(Qt::black)
                                                                                    : QColor(Qt::white);
        made[i] = {tint, text};
    }
    return made;
}

PassageMarks::PassageMarks(session::ReaderWindow& main, QPlainTextEdit* page, QObject* parent)
    : QObject(parent), m_main(main), m_page(page) {}

void PassageMarks::addMenuItems(QMenu* edit) {
    edit->addSeparator();
    QMenu* colours = edit->addMenu(QStringLiteral("&Mark"));
    colours->setObjectName(QStringLiteral("mnuEditMark"));
    connect(colours, &QMenu::aboutToShow, colours, [colours] {
        const auto tints = readerTints();
        const auto items = colours->actions();
        for (qsizetype i = 0; i < items.size(); ++i)
            items[i]->setIcon(swatch(tints[std::size_t(i)].back));
    });
    for (data::MarkColour colour : data::kMarkColours) {
        QAction* item = colours->addAction(kColourCaptions[std::size_t(colour)]);
        item->setObjectName(QStringLiteral("mnuEditMark_") + data::markColourName(colour));
        connect(item, &QAction::triggered, this, [this, colour] { mark(colour); });
    }
    QAction* remove = edit->addAction(QStringLiteral("Remove Mark"));
    remove->setObjectName(QStringLiteral("mnuEditRemoveMark"));
    connect(remove, &QAction::triggered, this, &PassageMarks::removeMark);
}

void PassageMarks::pageShown(std::vector<PageSection> sections) {
    m_sections = std::move(sections);
    draw();
}

void PassageMarks::draw() {
    QPlainTextEdit* page = m_page;
    QList<QTextEdit::ExtraSelection> marks = page->extraSelections();
    marks.removeIf([](const QTextEdit::ExtraSelection& m) { return m.format.boolProperty(kPassageMarkProperty); });
    m_shown.clear();
    const auto book = m_main.book();
    QList<qint64> ids;
    for (const PageSection& s : m_sections) {
        if (s.id)
            ids << *s.id;
    }
    const auto stored = book ? data::passageMarksOf(*book, ids)
                             : Result<std::vector<data::PassageMark>>(std::vector<data::PassageMark>{});
    if (!stored) {
        platform::message(page, platform::Icon::Exclamation, stored.error());
        return;
    }
    const QString text = platform::textbox::text(page);
    const auto tints = readerTints();
    QList<QTextEdit::ExtraSelection> drawn;
    for (const data::PassageMark& mark : *stored) {
        for (const PageSection& s : m_sections) {
            if (s.id != mark.id)
                continue;
            const auto [from, to] = data::markSpan(mark, s.body);
            const int start = std::min(s.start + from, int(text.size()));
            const int end = std::min(s.start + to, int(text.size()));
            if (end <= start)
                continue;
            m_shown.push_back({mark.key, start, end});
            QTextCursor cursor(page->document());
            cursor.setPosition(platform::textbox::toWidgetOffset(text, start));
            cursor.setPosition(platform::textbox::toWidgetOffset(text, end), QTextCursor::KeepAnchor);
            QTextCharFormat format;
            const MarkTint& tint = tints[std::size_t(mark.colour)];
            format.setBackground(tint.back);
            format.setForeground(tint.text);
            format.setProperty(kPassageMarkProperty, true);
            drawn.append({cursor, format});
        }
    }
    // Drawn first, so that the query's and the find's marks show over them.
    page->setExtraSelections(drawn + marks);
}

void PassageMarks::mark(data::MarkColour colour) {
    QPlainTextEdit* page = m_page;
    const auto book = m_main.book();
    if (!book)
        return;
    if (book->isReadOnly()) {
        // The refusal comes from the book, which says why.
        const auto refused = data::addPassageMark(*book, {});
        platform::message(page, platform::Icon::Exclamation, refused.error());
        return;
    }
    const int selStart = platform::textbox::selStart(page);
    const int selEnd = selStart + platform::textbox::selLength(page);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<data::PassageMark> made;
    for (const PageSection& s : m_sections) {
        if (!s.id)
            continue;
        const int bodyEnd = s.start + int(s.body.size());
        data::PassageMark m;
        m.id = *s.id;
        m.colour = colour;
        m.made = now;
        m.hash = data::bodyHash(s.body);
        if (selEnd > selStart) {
            m.start = std::max(selStart, s.start) - s.start;
            m.length = std::min(selEnd, bodyEnd) - s.start - m.start;
        } else if (selStart >= s.start && selStart <= bodyEnd + 2) {
            // The caret anywhere in the section, or on the line ends after it: all of it.
            m.length = int(s.body.size());
        }
        if (m.length > 0)
            made.push_back(m);
    }
    if (made.empty()) {
        platform::message(page, platform::Icon::Information,
                          QStringLiteral("Select text in the page, or put the caret in a section, to mark it."));
        return;
    }
    for (const data::PassageMark& m : made) {
        if (const auto added = data::addPassageMark(*book, m); !added) {
            platform::message(page, platform::Icon::Exclamation, added.error());
            break;
        }
    }
    draw();
}

void PassageMarks::removeMark() {
    QPlainTextEdit* page = m_page;
    const auto book = m_main.book();
    if (!book)
        return;
    const int selStart = platform::textbox::selStart(page);
    const int selEnd = selStart + platform::textbox::selLength(page);
    std::vector<qint64> keys;
    for (const Shown& shown : m_shown) {
        const bool under = selEnd > selStart ? shown.start < selEnd && selStart < shown.end
                                             : shown.start <= selStart && selStart <= shown.end;
        if (under && std::find(keys.begin(), keys.end(), shown.key) == keys.end())
            keys.push_back(shown.key);
    }
    if (keys.empty()) {
        platform::message(page, platform::Icon::Information,
                          QStringLiteral("There is no mark under the caret or the selection to remove."));
        return;
    }
    if (const Status removed = data::removePassageMarks(*book, keys); !removed)
        platform::message(page, platform::Icon::Exclamation, removed.error());
    draw();
}

} // namespace velmo::search
