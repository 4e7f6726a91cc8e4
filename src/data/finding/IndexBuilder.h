// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

namespace velmo::data {

// Builds a book's find index in the background, on a thread and an SQLite
// connection of its own, a short transaction at a time (textindex::Build), while
// the reader goes on reading and writing notes through its own connection.
// progress and finished are delivered to receivers on their own threads.
// Destroyed before the end, it stops after the step under way, and the build is
// begun again from nothing by the next open.
class IndexBuilder final : public QObject {
    Q_OBJECT

public:
    enum class Outcome { Built, DiskFull, Failed };
    Q_ENUM(Outcome)

    // key is the SQL name of the rows' key in tblMain (Book::keyName()).
    IndexBuilder(QString path, QString key, QObject* parent = nullptr);
    ~IndexBuilder() override;
    IndexBuilder(const IndexBuilder&) = delete;
    IndexBuilder& operator=(const IndexBuilder&) = delete;

    void start();

signals:
    void progress(int percent);
    void finished(velmo::data::IndexBuilder::Outcome outcome, const QString& error);

private:
    void run();

    QString m_path;
    QString m_key;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace velmo::data
