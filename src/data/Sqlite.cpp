/*
 * Wraps an SQLite connection and its prepared statements so that both are released by their
 * destructors. A Statement is prepared on an open Database, bound, stepped until it stops giving
 * rows, and reset if it is to run again. Failures come back as false or a result code, with the
 * details read from the Database. Statements must be gone before their connection closes, because
 * sqlite3_close refuses while one is left.
 */
#include "data/Sqlite.h"

#include <sqlite3.h>

namespace velmo::data::sqlite {

Database::~Database() {
    close();
}

bool Database::open(const QString& path, int flags) {
    close();
    const QByteArray name = path.toUtf8();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // Even a failed open usually yields a handle, which holds the fuller message; it has to be
        // read before the handle is closed. Closing a null handle does nothing.
        m_openError = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_openError.clear();
    sqlite3_extended_result_codes(m_db, 1);
    // Another program holding the file for a moment should not fail a note.
    sqlite3_busy_timeout(m_db, 1000);
    return true;
}

void Database::close() {
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

QString Database::lastError() const {
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : m_openError;
}

// Rows are stepped over and dropped. Only the first statement in sql runs, as nothing after it is
// prepared.
bool Database::exec(std::string_view sql) {
    Statement statement(*this, sql);
    if (!statement.isValid())
        return false;
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

int Database::lastErrorCode() const {
    // The low byte of an extended code is the primary one: SQLITE_READONLY_ROLLBACK, 776, gives 8,
    // SQLITE_READONLY.
    return m_db ? (sqlite3_extended_errcode(m_db) & 0xFF) : SQLITE_CANTOPEN;
}

int Database::lastExtendedErrorCode() const {
    return m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN;
}

int Database::changes() const {
    return m_db ? sqlite3_changes(m_db) : 0;
}

Statement::Statement(Database& db, std::string_view sql) {
    // The length is passed along, so sql needs no terminating NUL. Without an open connection
    // m_stmt stays null, and bind and step then report failure.
    if (db.handle() && sqlite3_prepare_v2(db.handle(), sql.data(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

bool Statement::bind(int index, std::optional<qint64> value) {
    if (!m_stmt)
        return false;
    const int rc = value ? sqlite3_bind_int64(m_stmt, index, *value) : sqlite3_bind_null(m_stmt, index);
    return rc == SQLITE_OK;
}

bool Statement::bind(int index, const std::optional<QString>& value) {
    if (!m_stmt)
        return false;
    if (!value)
        return sqlite3_bind_null(m_stmt, index) == SQLITE_OK;
    const QByteArray utf8 = value->toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is gone when this returns.
    return sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
}

bool Statement::bindText(int index, std::string_view utf8) {
    return m_stmt && sqlite3_bind_text64(m_stmt, index, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8) == SQLITE_OK;
}

int Statement::step() {
    return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE;
}

// Clears the bindings too, so each run must bind its values again. The result is also false when
// the last step had failed.
bool Statement::reset() {
    if (!m_stmt)
        return false;
    sqlite3_clear_bindings(m_stmt);
    return sqlite3_reset(m_stmt) == SQLITE_OK;
}

int Statement::columnCount() const {
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

int Statement::type(int column) const {
    return sqlite3_column_type(m_stmt, column);
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

QString Statement::text(int column) const {
    // The text is fetched before its size, since this call may convert the value and the size must
    // be that of the UTF-8 form. NULL gives a null QString.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return bytes ? QString::fromUtf8(bytes, size) : QString();
}

std::string_view Statement::utf8(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return bytes ? std::string_view(bytes, std::size_t(size)) : std::string_view();
}

} // namespace velmo::data::sqlite
