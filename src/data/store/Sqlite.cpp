// SPDX-License-Identifier: GPL-3.0-or-later
#include "data/store/Sqlite.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <sqlite3.h>

namespace velmo::data::sqlite {

namespace {

using Clock = std::chrono::steady_clock;

// Velmo's own SQL is short and shallow; a schema of a book's own is not allowed
// more, and may attach nothing.
constexpr int kMostSqlBytes = 1000000;
constexpr int kDeepestExpression = 250;
// Virtual machine steps between looks at the clock.
constexpr int kStepsBetweenLooks = 10000;

} // namespace

Database::~Database() {
    close();
}

bool Database::open(const QString& path, int flags) {
    // SQLite counts the memory it holds under one lock of the whole process, which
    // the connections of a find's threads then take in turn at every allocation;
    // nothing here reads the count. It can only be turned off before the first
    // connection (later it is refused, and counting goes on).
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    static_cast<void>(uncounted);
    close();
    const QByteArray name = path.toUtf8();
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        m_openError = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_openError.clear();
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(m_db, SQLITE_LIMIT_SQL_LENGTH, kMostSqlBytes);
    sqlite3_limit(m_db, SQLITE_LIMIT_EXPR_DEPTH, kDeepestExpression);
    sqlite3_limit(m_db, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_busy_handler(m_db, &Database::onBusy, this);
    sqlite3_progress_handler(m_db, kStepsBetweenLooks, &Database::onProgress, this);
    // A damaged page is told as damage rather than read past its end.
    if (!exec("PRAGMA trusted_schema = OFF") || !exec("PRAGMA cell_size_check = ON")) {
        m_openError = lastError();
        close();
        return false;
    }
    return true;
}

void Database::stepBegins() {
    // Most steps end long before the first look at the clock: a step is timed
    // from that look on, which leaves a row's step without a read of the clock.
    m_stepClockRuns = false;
    m_timedOut = false;
    m_gaveWay = false;
}

int Database::onProgress(void* database) {
    auto* self = static_cast<Database*>(database);
    const auto now = Clock::now();
    if (!self->m_stepClockRuns) {
        self->m_stepStarted = now;
        self->m_stepClockRuns = true;
        return 0;
    }
    // A wait that ended before the step began is no reason to end it.
    if (self->m_givesWay &&
        self->othersWaitedWithin(std::chrono::duration_cast<std::chrono::milliseconds>(now - self->m_stepStarted))) {
        self->m_gaveWay = true;
        return 1;
    }
    if (!self->m_timeLimited || now - self->m_stepStarted < self->m_timeLimit)
        return 0;
    self->m_timedOut = true;
    return 1;
}

namespace {
// The last wait of a connection of this process for a file another held: when, and which.
std::atomic<Clock::rep> lastWaitAt{0};
std::atomic<const void*> lastWaiter{nullptr};
} // namespace

bool Database::othersWaitedWithin(std::chrono::milliseconds within) const {
    const void* waiter = lastWaiter.load();
    return waiter && waiter != this && Clock::now() - Clock::time_point(Clock::duration(lastWaitAt.load())) < within;
}

int Database::onBusy(void* database, int count) {
    auto* self = static_cast<Database*>(database);
    const auto now = Clock::now();
    lastWaitAt = now.time_since_epoch().count();
    lastWaiter = self;
    if (count == 0)
        self->m_busySince = now;
    if (now - self->m_busySince >= self->m_busyTimeout)
        return 0;
    // A look every millisecond through the first frame (16 ms), which a short hold
    // (the find index's background build) ends within; longer ones, less often.
    std::this_thread::sleep_for(std::chrono::milliseconds(count < 16 ? 1 : std::min(count - 14, 20)));
    // The wait is the other program's time, not the statement's (a step whose
    // clock has not started yet starts it after the wait).
    if (self->m_stepClockRuns)
        self->m_stepStarted += Clock::now() - now;
    return 1;
}

bool Database::gaveWay() const {
    return m_gaveWay && lastErrorCode() == SQLITE_INTERRUPT;
}

bool Database::timedOut() const {
    return m_timedOut && lastErrorCode() == SQLITE_INTERRUPT;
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
    return m_db ? (sqlite3_extended_errcode(m_db) & 0xFF) : SQLITE_CANTOPEN;
}

int Database::lastExtendedErrorCode() const {
    return m_db ? sqlite3_extended_errcode(m_db) : SQLITE_CANTOPEN;
}

int Database::lastSystemError() const {
    return m_db ? sqlite3_system_errno(m_db) : 0;
}

int Database::changes() const {
    return m_db ? sqlite3_changes(m_db) : 0;
}

QString textOf(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (utf8.starts_with("\xEF\xBB\xBF"))
        text.prepend(QChar(0xFEFF));
    return text;
}

Statement::Statement(Database& db, std::string_view sql) : m_db(&db) {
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
    return sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                               SQLITE_UTF8) == SQLITE_OK;
}

bool Statement::bindText(int index, std::string_view utf8) {
    return m_stmt && sqlite3_bind_text64(m_stmt, index, utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                         SQLITE_UTF8) == SQLITE_OK;
}

bool Statement::bindColumn(int index, const Statement& from, int column) {
    return m_stmt && from.m_stmt &&
           sqlite3_bind_value(m_stmt, index, sqlite3_column_value(from.m_stmt, column)) == SQLITE_OK;
}

int Statement::step() {
    if (!m_stmt)
        return SQLITE_MISUSE;
    m_db->stepBegins();
    return sqlite3_step(m_stmt);
}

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
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return bytes ? textOf(std::string_view(bytes, std::size_t(size))) : QString();
}

std::string_view Statement::utf8(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return bytes ? std::string_view(bytes, std::size_t(size)) : std::string_view();
}

void HeldRows::hold(const Statement& from) {
    static_assert(kNull == SQLITE_NULL);
    m_columns = from.columnCount();
    for (int column = 0; column < m_columns; ++column) {
        Value& v = m_values.emplace_back();
        v.type = from.type(column);
        if (v.type == SQLITE_NULL)
            continue;
        v.integer = from.integer(column);
        v.real = from.real(column);
        const std::string_view text = from.utf8(column);
        v.offset = m_bytes.size();
        v.size = text.size();
        m_bytes.append(text);
    }
    ++m_rows;
}

QString HeldRows::text(std::size_t row, int column) const {
    return isNull(row, column) ? QString() : textOf(utf8(row, column));
}

std::string_view HeldRows::utf8(std::size_t row, int column) const {
    const Value& v = value(row, column);
    return v.type == kNull ? std::string_view() : std::string_view(m_bytes).substr(v.offset, v.size);
}

} // namespace velmo::data::sqlite
