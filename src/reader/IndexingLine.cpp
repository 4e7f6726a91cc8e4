// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/IndexingLine.h"

#include "data/finding/IndexBuilder.h"
#include "data/finding/TextIndex.h"
#include "data/store/Book.h"

#include <QEvent>
#include <QTimer>

namespace velmo::reader {

namespace {

// How long the reader is shown that the index could not be built.
constexpr int kNoticeMs = 15000;

} // namespace

IndexingLine* IndexingLine::startIfNeeded(QWidget* page, std::shared_ptr<data::Book> book) {
    if (!book || !book->wantsIndex())
        return nullptr;
    return new IndexingLine(page, std::move(book));
}

IndexingLine::IndexingLine(QWidget* page, std::shared_ptr<data::Book> book)
    : QLabel(page), m_book(std::move(book)),
      m_builder(std::make_unique<data::IndexBuilder>(m_book->path(), m_book->keyName())) {
    setObjectName(QStringLiteral("lblIndexing"));
    setAutoFillBackground(true);
    setIndent(4);
    setText(QStringLiteral("Preparing the book for quick finding: 0%"));
    page->installEventFilter(this);
    connect(m_builder.get(), &data::IndexBuilder::progress, this,
            [this](int percent) { setText(QStringLiteral("Preparing the book for quick finding: %1%").arg(percent)); });
    connect(m_builder.get(), &data::IndexBuilder::finished, this,
            [this](data::IndexBuilder::Outcome outcome, const QString&) {
                m_book->recheckIndex();
                if (outcome != data::IndexBuilder::Outcome::DiskFull) {
                    deleteLater();
                    return;
                }
                // Told once: the next open does not build again until the book or
                // the free space has changed.
                setText(QStringLiteral("The disk is full: %1.").arg(QLatin1String(data::textindex::kSlowerFinds)));
                QTimer::singleShot(kNoticeMs, this, &QObject::deleteLater);
            });
    place();
    show();
    raise();
    m_builder->start();
}

IndexingLine::~IndexingLine() = default;

bool IndexingLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void IndexingLine::place() {
    const auto* page = parentWidget();
    const int height = sizeHint().height();
    setGeometry(0, page->height() - height, page->width(), height);
}

} // namespace velmo::reader
