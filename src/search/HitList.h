// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "data/finding/Criterion.h"
#include "data/finding/JetLike.h"
#include "data/store/Book.h"

#include <QAbstractListModel>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The rows of the hit list: every section a find or a query gives, read from the
// book only as they are scrolled into view.
namespace velmo::search {

// What the list is asked for: the find text (as the find bar would look for it) or,
// while a query is in force, the query's sections; and whether notes count.
struct HitQuestion {
    QString findText;                     // the find box's text as a find uses it
    std::optional<data::Criterion> query; // the query in force
    bool notesToo = false;
};

// One shown row: the section, its label and page, the hit in about 60 characters
// either side on one line, and where the hit stands in that context.
struct HitRow {
    data::Book::Key key = 0;
    qint64 id = 0;
    QString label;
    QString page;
    QString context;
    int hitStart = -1;
    int hitLength = 0;
    bool inNote = false;

    // "Section XII, page 27: …context…", "Page 27 (note): …", as copied and saved.
    QString line() const;
};

// The matching of a question over a book: the sections in book order, each marked
// when only its note matched.
struct HitKeys {
    std::vector<data::Book::Key> keys;
    std::vector<bool> noteOnly;
};
// The sections found; a failure where the book could not be read (another program
// holding it, say), which is no list at all.
Result<HitKeys> matchHits(const data::Book& book, const HitQuestion& question);

// The context of the first hit of pattern in text, single-lined: about radius
// characters either side, cut short with "…". No hit gives the text's start.
HitRow contextOf(const QString& text, const data::LikePattern& pattern, int radius = 60);

class HitModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { HitStartRole = Qt::UserRole + 1, HitLengthRole, InNoteRole };
    static constexpr int kBatch = 100;

    explicit HitModel(QObject* parent = nullptr);
    ~HitModel() override;

    void setHits(std::shared_ptr<const data::Book> book, const HitQuestion& question, HitKeys hits);
    int hitCount() const { return int(m_hits.keys.size()); }
    // The row, read when it is first needed; the list fetches in batches as it scrolls.
    const HitRow& row(int index) const { return m_rows[std::size_t(index)]; }
    // Every row read, for a copy or a save.
    void fetchAll();
    // The first hit in a text (the page), and the number of hits in one.
    std::optional<std::pair<int, int>> firstHit(const QString& text) const;
    int hitsIn(const QString& text) const;
    bool hitsInNote(int index) const { return m_hits.noteOnly[std::size_t(index)]; }
    data::Book::Key keyAt(int index) const { return m_hits.keys[std::size_t(index)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    HitRow readRow(std::size_t index) const;

    std::shared_ptr<const data::Book> m_book;
    HitKeys m_hits;
    std::vector<data::LikePattern> m_patterns;
    std::optional<data::LikePattern> m_notePattern;
    std::vector<HitRow> m_rows;
};

} // namespace velmo::search
