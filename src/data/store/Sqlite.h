// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The little of SQLite's C API the book needs: a connection and one statement
// type. Values only ever reach SQL as bound parameters.
namespace velmo::data::sqlite {

// A book file may come from anyone, so every connection is opened as for a file
// that is not trusted: no trigger of the file's own runs, the schema cannot call
// functions with side effects, SQL that would damage the file is refused, SQL,
// expressions and attached files are kept small, and a statement that does not
// end (a view that calls itself) is ended after kStatementTimeLimit with
// SQLITE_INTERRUPT. The find index keeps itself current through Velmo's own
// writes; its triggers are there for other programs.
class Database final {
public:
    // How long one step of a statement may run; the time spent waiting for another
    // program that held the book does not count.
    static constexpr std::chrono::milliseconds kStatementTimeLimit{4000};

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // flags are SQLite's SQLITE_OPEN_*; a file is created only when they say so.
    bool open(const QString& path, int flags);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }
    // SQLite's own words for the last failure, and its primary result code.
    QString lastError() const;
    int lastErrorCode() const;
    // The extended code (SQLITE_READONLY_ROLLBACK, SQLITE_READONLY_DBMOVED, ...).
    int lastExtendedErrorCode() const;
    // The operating system's errno behind the last failure of the disk, 0 if none.
    int lastSystemError() const;
    // Runs a statement that takes no values (schema, transactions); false on failure.
    bool exec(std::string_view sql);
    int changes() const;
    // How long a statement waits for another program that holds the file (1 s unless set).
    void setBusyTimeout(std::chrono::milliseconds timeout) { m_busyTimeout = timeout; }
    // Runs read without waiting for another program that holds the file: a statement
    // it keeps out fails at once (for work between the events, tried again later).
    template <class Read> auto withoutWaiting(Read read) {
        const std::chrono::milliseconds waits = std::exchange(m_busyTimeout, std::chrono::milliseconds(0));
        auto result = read();
        m_busyTimeout = waits;
        return result;
    }
    // How long one step may run on this connection (kStatementTimeLimit unless set).
    void setStatementTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    // Whether the last failure was a statement ended for running too long.
    bool timedOut() const;
    // Whether another connection of this process has waited for a file that a
    // connection held within the last `within`: a long run of short transactions
    // (the find index's background build) leaves the file alone meanwhile, as the
    // waiting one sleeps between its tries and would otherwise rarely find it free.
    bool othersWaitedWithin(std::chrono::milliseconds within) const;
    // While on, a step of this connection is ended (SQLITE_INTERRUPT) as soon as
    // another connection of this process waits for a file, so that one long
    // statement (an SQL index made over a whole table) does not keep the reader's
    // note write waiting; gaveWay() then tells that it was.
    void setGivesWay(bool on) { m_givesWay = on; }
    bool gaveWay() const;

    // Velmo's own work over a whole table of a book (building the find index: a
    // CREATE INDEX, merging the index into one segment) takes as long as the book
    // is large. While one of these lives, no step of the connection is ended for
    // its length; the statements it covers read tables, never a view.
    class LongWork final {
    public:
        explicit LongWork(Database& db) : m_db(db), m_wasLimited(db.m_timeLimited) { db.m_timeLimited = false; }
        ~LongWork() { m_db.m_timeLimited = m_wasLimited; }
        LongWork(const LongWork&) = delete;
        LongWork& operator=(const LongWork&) = delete;

    private:
        Database& m_db;
        bool m_wasLimited;
    };

private:
    friend class Statement;
    static int onProgress(void* database);
    static int onBusy(void* database, int count);
    void stepBegins();

    sqlite3* m_db = nullptr;
    QString m_openError;
    // When the step under way began, as its first look at the clock saw it (set
    // while m_stepClockRuns).
    std::chrono::steady_clock::time_point m_stepStarted;
    bool m_stepClockRuns = false;
    std::chrono::steady_clock::time_point m_busySince;
    std::chrono::milliseconds m_busyTimeout{1000};
    std::chrono::milliseconds m_timeLimit = kStatementTimeLimit;
    bool m_timeLimited = true;
    bool m_timedOut = false;
    bool m_givesWay = false;
    bool m_gaveWay = false;
};

// The text of UTF-8 bytes as they are, a U+FEFF at the start included (which
// QString::fromUtf8 takes for a byte order mark and drops).
QString textOf(std::string_view utf8);

class Statement final {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    // Parameters count from 1, as in SQLite.
    bool bind(int index, std::optional<qint64> value);
    bool bind(int index, const std::optional<QString>& value);
    // UTF-8 text as it is, copied by SQLite.
    bool bindText(int index, std::string_view utf8);
    // The value of from's column on its current row, of whatever type, copied.
    bool bindColumn(int index, const Statement& from, int column);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    bool reset();

    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    int type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The column's text as SQLite holds it, UTF-8, valid until the next step.
    std::string_view utf8(int column) const;

private:
    Database* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

// Rows of a statement copied as they were read, to be read as the statement read
// them after it has moved on (by another thread, say): each column's type, its
// number and its text as SQLite gave them.
class HeldRows final {
public:
    // Copies the current row of from.
    void hold(const Statement& from);
    std::size_t size() const { return m_rows; }

    bool isNull(std::size_t row, int column) const { return value(row, column).type == kNull; }
    int type(std::size_t row, int column) const { return value(row, column).type; }
    qint64 integer(std::size_t row, int column) const { return value(row, column).integer; }
    double real(std::size_t row, int column) const { return value(row, column).real; }
    QString text(std::size_t row, int column) const;
    std::string_view utf8(std::size_t row, int column) const;

private:
    static constexpr int kNull = 5; // SQLITE_NULL
    struct Value {
        int type = kNull;
        qint64 integer = 0;
        double real = 0;
        std::size_t offset = 0; // of its text in m_bytes
        std::size_t size = 0;
    };
    const Value& value(std::size_t row, int column) const {
        return m_values[row * std::size_t(m_columns) + std::size_t(column)];
    }

    int m_columns = 0;
    std::size_t m_rows = 0;
    std::vector<Value> m_values;
    std::string m_bytes;
};

} // namespace velmo::data::sqlite
