// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/QueryLine.h"

#include "data/finding/BookCursor.h"
#include "data/finding/Criterion.h"
#include "platform/Twips.h"
#include "reader/IndexingLine.h"

namespace velmo::reader {

namespace {

// The texts of the query as the reader typed them. The query dialog looks for
// each text anywhere in a section, with a star on either side of it: the stars
// are the dialog's, not the reader's, and are left out. A condition the dialog
// does not make (none does today) is left out too rather than shown as the book
// is asked.
void appendTypedTexts(const data::Criterion& query, QString& joined) {
    const data::Criterion::Node& node = query.node();
    if (node.kind == data::Criterion::Node::Kind::Like && node.field == data::Field::Body) {
        const QString& pattern = node.text;
        const bool wrapped = pattern.size() >= 2 && pattern.startsWith(u'*') && pattern.endsWith(u'*');
        joined += wrapped ? pattern.mid(1, pattern.size() - 2) : pattern;
        return;
    }
    if (node.kind != data::Criterion::Node::Kind::Chain)
        return;
    for (std::size_t i = 0; i < node.terms.size(); ++i) {
        if (i > 0)
            joined += node.connectors[i - 1] == data::Connector::And ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        appendTypedTexts(node.terms[i], joined);
    }
}

} // namespace

QueryLine::QueryLine(data::BookCursor& cursor, QWidget* frame) : QLabel(frame), m_cursor(cursor) {
    setObjectName(QStringLiteral("lblQuery"));
    setAutoFillBackground(true);
    setIndent(4);
    setAccessibleName(QStringLiteral("Query in force"));
    hide();
    m_follow.setSingleShot(true);
    m_follow.setInterval(0);
    connect(&m_follow, &QTimer::timeout, this, &QueryLine::follow);
    connect(&cursor, &data::BookCursor::repositioned, &m_follow, qOverload<>(&QTimer::start));
    connect(&cursor, &data::BookCursor::counted, &m_follow, qOverload<>(&QTimer::start));
}

QString QueryLine::lineText(const data::Criterion& query, int sections) {
    QString texts;
    appendTypedTexts(query, texts);
    const QString count = sections == 1 ? QStringLiteral("1 section") : QStringLiteral("%1 sections").arg(sections);
    return QStringLiteral("Query: %1, %2; UnQuery ends it").arg(texts, count);
}

double QueryLine::heightTwips() const {
    return isHidden() ? 0 : platform::pxToTwips(sizeHint().height());
}

void QueryLine::follow() {
    const bool wasShown = !isHidden();
    const auto& query = m_cursor.query();
    // A query's line shows once its sections are counted (between the events, a slice at a time), not before
    // with a number that is still short.
    const bool shown = m_cursor.isOpen() && !m_cursor.isTable() && query && m_cursor.countKnown();
    if (shown)
        setText(lineText(*query, m_cursor.recordCount()));
    setVisible(shown);
    // The two lines stand at the foot of the page. While a query is in force its
    // line is the one shown: it says why the page holds only some sections and how
    // to have them all back, which the reader needs to know for as long as the
    // query lasts, while the index is built without the reader, finds work
    // meanwhile, and its line comes back when the query ends if it is still there.
    if (QWidget* frame = parentWidget()) {
        for (IndexingLine* indexing : frame->findChildren<IndexingLine*>())
            indexing->setVisible(!shown);
    }
    if (shown != wasShown)
        emit shownChanged();
}

} // namespace velmo::reader
