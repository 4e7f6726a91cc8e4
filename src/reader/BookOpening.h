// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Result.h"

#include <QString>

#include <future>
#include <memory>
#include <optional>

namespace velmo::data {
class Book;
} // namespace velmo::data

namespace velmo::reader {

// The book opened on a thread of its own while the window is made. Its open
// checks the find index by reading a few rows through it (a few milliseconds,
// more on some rows), which the start then need not wait for.
class BookOpening final {
public:
    // Opens the book at path, where there is one.
    explicit BookOpening(const QString& path);
    ~BookOpening(); // waits for the open to end
    BookOpening(const BookOpening&) = delete;
    BookOpening& operator=(const BookOpening&) = delete;

    // The book opened at path, or nothing where another path was opened, the file at
    // path has been replaced since, or the open failed (the load step then opens it
    // itself and tells why). Once.
    std::shared_ptr<data::Book> take(const QString& path);

    // Tells one file from another at the same path.
    struct FileIdentity {
        quint64 device = 0;
        quint64 node = 0;
        bool operator==(const FileIdentity&) const = default;
    };

private:
    QString m_path;
    std::optional<FileIdentity> m_file;
    std::future<Result<std::shared_ptr<data::Book>>> m_opened;
};

} // namespace velmo::reader
