// SPDX-License-Identifier: GPL-3.0-or-later
#include "reader/BookOpening.h"

#include "data/store/Book.h"
#include "platform/FileExists.h"

#include <QFile>

#include <sys/stat.h>

namespace velmo::reader {

namespace {

std::optional<BookOpening::FileIdentity> identityOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return BookOpening::FileIdentity{quint64(status.st_dev), quint64(status.st_ino)};
}

} // namespace

BookOpening::BookOpening(const QString& path) : m_path(path) {
    if (path.isEmpty() || !platform::FileExists(path))
        return;
    m_file = identityOf(path);
    // The reader builds a missing or stale index in the background (IndexingLine), never here.
    m_opened = std::async(std::launch::async, [path] {
        return data::Book::open(path, data::Book::Options{.buildIndex = false, .progress = {}});
    });
}

BookOpening::~BookOpening() {
    if (m_opened.valid())
        m_opened.wait();
}

std::shared_ptr<data::Book> BookOpening::take(const QString& path) {
    if (!m_opened.valid())
        return nullptr;
    Result<std::shared_ptr<data::Book>> opened = m_opened.get();
    // A book put in place of the one opened (a new file by the same name) is opened anew.
    return opened && path == m_path && m_file && identityOf(path) == m_file ? *opened : nullptr;
}

} // namespace velmo::reader
