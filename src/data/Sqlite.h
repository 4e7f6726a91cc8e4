#pragma once

#include <QString>

#include <optional>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// The little of SQLite's C API the book needs: a connection and one statement
// type. Values only ever reach SQL as bound parameters.
namespace velmo::data::sqlite {

class Database final {
public:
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
    // Runs a statement that takes no values (schema, transactions); false on failure.
    bool exec(std::string_view sql);
    int changes() const;

private:
    sqlite3* m_db = nullptr;
    QString m_openError;
};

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
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace velmo::data::sqlite
