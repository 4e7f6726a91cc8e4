// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/IndexingLine.h"

#include "data/finding/IndexBuilder.h"
#include "data/finding/TextIndex.h"
#include "data/store/Book.h"
#include "platform/Twips.h"

#include <QTimer>

namespace velmo::reader {

namespace {

// How long the reader is shown that the index could not be built.
constexpr int kNoticeMs = 15000;

} // namespace

// The line belongs to frame as its parent and also deletes itself when the build ends, so a
// pointer kept by the caller can outlive it.
IndexingLine* IndexingLine::startIfNeeded(QWidget* frame, std::shared_ptr<data::Book> book) {
    if (!book || !book->wantsIndex())
        return nullptr;
    return new IndexingLine(frame, std::move(book));
}

// m_book is declared before m_builder, so it is already set when the builder is given its path and
// key name.
IndexingLine::IndexingLine(QWidget* frame, std::shared_ptr<data::Book> book)
    : QLabel(frame), m_book(std::move(book)),
      m_builder(std::make_unique<data::IndexBuilder>(m_book->path(), m_book->keyName())) {
    setObjectName(QStringLiteral("lblIndexing"));
    setAutoFillBackground(true);
    setIndent(4);
    setText(QStringLiteral("Preparing the book for quick finding: 0%"));
    connect(m_builder.get(), &data::IndexBuilder::progress, this,
            [this](int percent) { setText(QStringLiteral("Preparing the book for quick finding: %1%").arg(percent)); });
    connect(m_builder.get(), &data::IndexBuilder::finished, this,
            [this](data::IndexBuilder::Outcome outcome, const QString&) {
                m_book->recheckIndex();
                // deleteLater, because the line owns the builder: deleting it here would destroy
                // the sender while its signal is being handled.
                if (outcome != data::IndexBuilder::Outcome::DiskFull) {
                    deleteLater();
                    return;
                }
                // Told once: the next open does not build again until the book or
                // the free space has changed.
                setText(QStringLiteral("The disk is full: %1.").arg(QLatin1String(data::textindex::kSlowerFinds)));
                // With this as the context, the timer does nothing if the frame has taken the line
                // away sooner.
                QTimer::singleShot(kNoticeMs, this, &QObject::deleteLater);
            });
    // Started last, so that no signal comes before its handler is connected.
    m_builder->start();
}

// Defined here because the unique_ptr needs the whole IndexBuilder type, which the header only
// declares.
IndexingLine::~IndexingLine() = default;

double IndexingLine::heightTwips() const {
    return isHidden() ? 0 : platform::pxToTwips(sizeHint().height());
}

} // namespace velmo::reader
