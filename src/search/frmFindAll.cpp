// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/frmFindAll.h"

#include "data/finding/FindEngine.h"
#include "data/finding/FindText.h"
#include "data/store/Sqlite.h"
#include "platform/Placement.h"
#include "platform/Services.h"
#include "platform/Twips.h"
#include "platform/WaitCursor.h"
#include "search/FindBar.h"
#include "session/ReaderWindow.h"
#include "session/State.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace velmo::search {

namespace {

// How long one slice of the counting pass may run before the window takes input again,
// and how long it waits before it tries a book another program holds again.
constexpr qint64 kSliceMs = 15;
constexpr int kHeldRetryMs = 100;

// Draws a row with its hit in the selection colours, as the page shows a find hit.
class HitDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws in two passes: the style paints the item without its text, then the text goes over it
    // in up to three pieces, so that the hit can have colours of its own.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        const QString text = plain.text;
        // The text is kept in the local copy above; left in the option, the style would draw it
        // too, under the pieces drawn below.
        plain.text.clear();
        plain.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);

        const int start = index.data(HitModel::HitStartRole).toInt();
        const int length = index.data(HitModel::HitLengthRole).toInt();
        const QRect area = option.rect.adjusted(4, 0, -4, 0);
        const QFontMetrics metrics(option.font);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        // A line wider than the row is cut off at the margins. The restore at the end takes back
        // both this clip and the pen.
        painter->setClipRect(area);
        int x = area.left();
        // Draws one piece at x and moves x past it, so the pieces have to be drawn from left to
        // right.
        const auto run = [&](const QString& part, bool hit) {
            const int width = metrics.horizontalAdvance(part);
            const QRect box(x, area.top(), width, area.height());
            if (hit) {
                // A selected row already has the highlight as its background, so its hit takes the
                // plain base and text colours instead to stand out.
                painter->fillRect(box, selected ? option.palette.color(QPalette::Base)
                                                : option.palette.color(QPalette::Highlight));
                painter->setPen(selected ? option.palette.color(QPalette::Text)
                                         : option.palette.color(QPalette::HighlightedText));
            } else {
                painter->setPen(ink);
            }
            painter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, part);
            x += width;
        };
        if (start < 0 || length <= 0) {
            run(text, false);
        } else {
            // For "a live one" with start 2 and length 4 the pieces are "a ", "live" and " one".
            run(text.left(start), false);
            run(text.mid(start, length), true);
            run(text.mid(start + length), false);
        }
        painter->restore();
    }
};

QString joined(const std::vector<std::pair<QString, int>>& counts) {
    QStringList parts;
    for (const auto& [label, count] : counts)
        parts << (label.isEmpty() ? QStringLiteral("(no label)") : label) + QStringLiteral(": ") +
                     QString::number(count);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// The reader's window is the parent, which also destroys this one with it, while Qt::Window keeps
// it a window of its own.
frmFindAll::frmFindAll(session::ReaderWindow& reader, FindBar& bar, SaveText save)
    : QWidget(reader.widget(), Qt::Window), m_reader(reader), m_bar(bar), m_save(std::move(save)) {
    setObjectName(QStringLiteral("frmFindAll"));
    setWindowTitle(QStringLiteral("Find All"));
    setAttribute(Qt::WA_DeleteOnClose);

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblLabels = new QLabel(this);
    lblLabels->setObjectName(QStringLiteral("lblLabels"));
    // Labels come from the book; left to guess the format, QLabel could take one that looks like
    // markup for rich text.
    lblLabels->setTextFormat(Qt::PlainText);
    // A label without word wrap asks for the width of its whole text, which would keep the window
    // from being made narrower.
    lblLabels->setMinimumWidth(1);
    hits = new HitModel(this);
    lstHits = new QListView(this);
    lstHits->setObjectName(QStringLiteral("lstHits"));
    lstHits->setModel(hits);
    lstHits->setItemDelegate(new HitDelegate(lstHits));
    lstHits->setUniformItemSizes(true);
    lstHits->setAccessibleName(QStringLiteral("Sections found"));
    lblCount->setBuddy(lstHits);
    chkNotes = new QCheckBox(QStringLiteral("Search the &notes too"), this);
    chkNotes->setObjectName(QStringLiteral("chkNotes"));
    cmdCopy = new QPushButton(QStringLiteral("&Copy"), this);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    cmdSave = new QPushButton(QStringLiteral("&Save…"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdClose = new QPushButton(QStringLiteral("C&lose"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton* button : {cmdCopy, cmdSave, cmdClose})
        button->setAutoDefault(false);

    auto* column = new QVBoxLayout(this);
    column->addWidget(lblCount);
    column->addWidget(lblLabels);
    column->addWidget(lstHits, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(chkNotes);
    row->addStretch(1);
    row->addWidget(cmdCopy);
    row->addWidget(cmdSave);
    row->addWidget(cmdClose);
    column->addLayout(row);
    resize(platform::twipsToPx(9000), platform::twipsToPx(6000));

    // Starting a running timer again begins its wait anew, so a run of keys ends in one refresh,
    // kPauseMs after the last of them.
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, &frmFindAll::refresh);
    // A zero interval fires each time the event loop has dealt with its waiting events, so input
    // gets its turn between two slices.
    m_counter.setInterval(0);
    connect(&m_counter, &QTimer::timeout, this, &frmFindAll::countSlice);
    connect(bar.txtFind, &QLineEdit::textChanged, &m_pause, qOverload<>(&QTimer::start));
    connect(bar.optFind[0], &QRadioButton::toggled, &m_pause, qOverload<>(&QTimer::start));
    connect(chkNotes, &QCheckBox::toggled, this, &frmFindAll::refresh);
    // A query begun or ended lists anew.
    reader.whenMoved(this, [this] {
        // The reader's moves within the same record source leave the list alone, including those
        // that showHit makes.
        if (m_reader.bookOpen() && m_reader.recordSource() != m_source)
            m_pause.start();
    });
    // Enter, and a double-click in every style (some activate on a single click, some not at all).
    connect(lstHits, &QListView::activated, this, [this](const QModelIndex& index) { showHit(index.row()); });
    connect(lstHits, &QListView::doubleClicked, this, [this](const QModelIndex& index) { showHit(index.row()); });
    connect(cmdCopy, &QPushButton::clicked, this, &frmFindAll::cmdCopy_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmFindAll::cmdSave_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // The first listing comes last, as it reads the check box and fills the labels and the list
    // made above.
    refresh();
}

frmFindAll::~frmFindAll() = default;

void frmFindAll::refresh() {
    m_pause.stop();
    // The old count must not run on: its position and totals belong to the hits about to be
    // replaced.
    m_counter.stop();
    if (!m_reader.bookOpen())
        return;
    const platform::WaitCursor busy;
    // Where Part Two begins is looked up once a book: the labels are read whole to find it.
    if (m_reader.book() != m_book) {
        m_book = m_reader.book();
        const QString partTwo = m_reader.state().PartName[2];
        // This stays empty when the second Part has no name or no section bears it as label; the
        // counts are then shown without a split by Part.
        m_partTwo = partTwo.isEmpty()
                        ? std::nullopt
                        : m_book->findEngine().find(data::Criterion::textEquals(data::Field::Roman, partTwo),
                                                    std::nullopt, data::FindEngine::Direction::Forward);
    }
    // Remembered for the whenMoved handler above, which lists anew only once the reader's source
    // differs from this one.
    m_source = m_reader.recordSource();
    HitQuestion question;
    question.query = m_reader.shownQuery();
    question.findText = data::findBoxText(m_bar.txtFind->text(), m_bar.optFind[0]->isChecked());
    // The box keeps its tick while a query disables it, so the choice applies again when the query
    // ends.
    question.notesToo = chkNotes->isChecked() && !question.query;
    // While a query is in force, the list is its sections; the notes do not come into it.
    chkNotes->setEnabled(!question.query);
    auto found = matchHits(*m_book, question);
    // A book that could not be read is no list of nothing found: the list shown stays.
    if (!found) {
        platform::message(this, platform::Icon::Exclamation, found.error());
        return;
    }
    hits->setHits(m_book, question, std::move(*found));
    // Rows are fetched in portions, and rowCount covers only those fetched so far. The first
    // portion is needed here so that a row can be made current.
    hits->fetchMore({});
    if (hits->rowCount() > 0)
        lstHits->setCurrentIndex(hits->index(0));

    // All the totals start over together; m_labelIndex holds positions in m_perLabel, so neither
    // may be cleared without the other.
    m_counted = 0;
    m_hitTotal = 0;
    m_perPart = {};
    m_perLabel.clear();
    m_labelIndex.clear();
    // With no query and a blank find text there is nothing to count, so the timer stays off and
    // showCounts gives its final line at once.
    if (question.query || !data::trimBlanks(question.findText).isEmpty())
        m_counter.start();
    showCounts();
}

// Takes up the count at m_counted and adds sections until the slice is used up; the timer then
// calls again for the rest. The time is checked before each section, so a slice may overrun by the
// one being read.
void frmFindAll::countSlice() {
    QElapsedTimer slice;
    slice.start();
    // Undoes the longer wait that a held book may have set in the slice before.
    m_counter.setInterval(0);
    while (m_counted < hits->hitCount() && slice.elapsed() < kSliceMs) {
        const data::Book::Key key = hits->keyAt(m_counted);
        const bool inNote = hits->hitsInNote(m_counted);
        const std::optional<data::Section> section =
            m_book->database().withoutWaiting([&] { return m_book->read(key); });
        // Another program holds the book: the section is counted once it lets go, not left out of the count.
        if (!section && m_book->lastReadBusy()) {
            // m_counted has not moved yet, so the next slice, after kHeldRetryMs, tries this same
            // section again.
            m_counter.setInterval(kHeldRetryMs);
            break;
        }
        ++m_counted;
        // A section that gives nothing though the book is not held is passed over. It counts as
        // done, so that the pass can end, but adds no hits.
        if (!section)
            continue;
        // A hit in a note counts as one. A listed section counts at least one as well, even if
        // hitsIn finds none in its body: 3 stays 3, 0 becomes 1.
        const int found = inNote ? 1 : std::max(1, hits->hitsIn(section->body.value_or(QString())));
        m_hitTotal += found;
        // Keys from m_partTwo on go to the second count, earlier ones to the first. Without
        // m_partTwo the first takes them all.
        m_perPart[m_partTwo && key >= *m_partTwo ? 1 : 0] += found;
        const QString label = section->roman.value_or(QString()).trimmed();
        // emplace leaves a known label's position as it is; a new label gets the next free one,
        // and its entry is added below. Sections labelled A, B, A with 2, 3 and 1 hits give A at 0
        // and B at 1, with totals of 3 each.
        const auto [at, added] = m_labelIndex.emplace(label, m_perLabel.size());
        if (added)
            m_perLabel.emplace_back(label, 0);
        m_perLabel[at->second].second += found;
    }
    // The timer stops before showCounts runs, because isCounting reads it: the other way round,
    // the line would stay at "counting the hits…".
    if (m_counted >= hits->hitCount())
        m_counter.stop();
    showCounts();
}

void frmFindAll::showCounts() {
    const int sections = hits->hitCount();
    QString line = QStringLiteral("%1 section%2").arg(sections).arg(sections == 1 ? QString() : QStringLiteral("s"));
    if (isCounting()) {
        line += QStringLiteral(", counting the hits…");
    } else if (sections > 0) {
        // Totals appear only once the pass is over, for example "2 sections, 5 hits", followed by
        // the two Parts' shares when m_partTwo is known.
        line += QStringLiteral(", %1 hit%2").arg(m_hitTotal).arg(m_hitTotal == 1 ? QString() : QStringLiteral("s"));
        const session::State& state = m_reader.state();
        if (m_partTwo)
            line += QStringLiteral(". %1: %2, %3: %4")
                        .arg(state.PartName[1])
                        .arg(m_perPart[0])
                        .arg(state.PartName[2])
                        .arg(m_perPart[1]);
    }
    lblCount->setText(line);
    const QString labels =
        isCounting() || m_perLabel.empty() ? QString() : QStringLiteral("By label: ") + joined(m_perLabel);
    // The tooltip holds the whole text, since the label below may show it shortened to the
    // window's present width.
    lblLabels->setToolTip(labels);
    lblLabels->setText(lblLabels->fontMetrics().elidedText(labels, Qt::ElideRight, std::max(100, width() - 30)));
}

void frmFindAll::showHit(int row) {
    if (!m_reader.bookOpen() || row < 0 || row >= hits->rowCount())
        return;
    // If the reader can't go to that section, the page and the list stay as they are.
    if (!m_reader.moveToKey(hits->row(row).key))
        return;
    // A hit in a note is not in the page text, so only the section is shown. Otherwise the hit is
    // looked up again in the page, as the row's own hit position counts within its list line.
    if (!hits->row(row).inNote) {
        if (const auto hit = hits->firstHit(m_reader.pageText()))
            m_reader.showFindHit(hit->first, hit->second);
    }
    lstHits->setCurrentIndex(hits->index(row));
    // The focus returns to the list, so that the arrow keys and Enter go on from this row.
    lstHits->setFocus();
}

QString frmFindAll::listText(const QString& lineEnd) {
    const platform::WaitCursor busy;
    // Without this the text would end at the last row scrolled to or otherwise fetched.
    hits->fetchAll();
    QString text;
    for (int i = 0; i < hits->rowCount(); ++i)
        text += hits->row(i).line() + lineEnd;
    return text;
}

void frmFindAll::cmdCopy_Click() {
#ifdef Q_OS_WIN
    // Copied text takes the platform's own line ends, while cmdSave_Click writes "\r\n" on every
    // platform.
    const QString lineEnd = QStringLiteral("\r\n");
#else
    const QString lineEnd = QStringLiteral("\n");
#endif
    platform::services().clipboard->setText(listText(lineEnd));
}

void frmFindAll::cmdSave_Click() {
    // Calling an empty std::function throws, so without a save function the button does nothing.
    if (m_save)
        m_save(this, listText(QStringLiteral("\r\n")));
}

void showFindAll(session::ReaderWindow& reader, FindBar& bar, frmFindAll::SaveText save) {
    // The function captures by reference and moves save away, so it may run only during this call
    // and only once.
    reader.openWindows().show<frmFindAll>([&] {
        auto* window = new frmFindAll(reader, bar, std::move(save));
        platform::placeBeside(window, reader.widget());
        return window;
    });
}

} // namespace velmo::search
