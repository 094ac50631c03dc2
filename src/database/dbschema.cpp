#include "database/dbschema.h"

#include "common/filebounds.h"

#include <QStringList>
#include <SQLiteCpp/Transaction.h>
#include <new>
#include <sqlite3.h>

// clang-format off
const std::array<FieldDef, kFieldCount> kConnectionFields = {{
    {"ID", FieldType::Int32, 0},
    {"User", FieldType::Text, 50},
    {"Conexiune", FieldType::Text, 50},
    {"Viteza conectare", FieldType::Int64, 0},
    {"Moment conectare", FieldType::DateTime, 0},
    {"Moment deconectare", FieldType::DateTime, 0},
    {"Durata", FieldType::DateTime, 0},
    {"Fisier tarif", FieldType::Text, 50},
    {"Impulsuri", FieldType::Int32, 0},
    {"CostMC", FieldType::Double, 0},
    {"CostMA", FieldType::Double, 0},
    {"Moneda calcul", FieldType::Text, 50},
    {"Moneda afisare", FieldType::Text, 50},
    {"ZecimaleMC", FieldType::Int32, 0},
    {"ZecimaleMA", FieldType::Int32, 0},
    {"Viteza medie", FieldType::Int64, 0},
    {"Viteza maxima", FieldType::Int64, 0},
    {"Viteza medie send", FieldType::Int64, 0},
    {"Viteza maxima send", FieldType::Int64, 0},
    {"Viteza medie receive", FieldType::Int64, 0},
    {"Viteza maxima receive", FieldType::Int64, 0},
    {"Bytes primiti", FieldType::Int64, 0},
    {"Bytes transmisi", FieldType::Int64, 0},
    {"Trafic total", FieldType::Int64, 0},
    {"IP client", FieldType::Text, 25},
    {"IP server", FieldType::Text, 25},
    {"Motiv deconectare", FieldType::Int32, 0},
    {"Comentarii", FieldType::Text, 50},
    {"Tag", FieldType::Int32, 0},
    {"Timestamp", FieldType::DateTime, 0},
}};
// clang-format on

namespace dbschema {

namespace {

std::string quoted(const char *name)
{
    return std::string("\"") + name + "\"";
}

std::string columnType(const FieldDef &f)
{
    switch (f.type) {
    case FieldType::Int32:
        return "INTEGER";
    case FieldType::Int64:
        return "BIGINT";
    case FieldType::Double:
        return "DOUBLE";
    case FieldType::DateTime:
        // Days since 1899-12-30 as a double, so period sums are plain range queries.
        return "DATETIME";
    case FieldType::Text:
        return "VARCHAR(" + std::to_string(f.width) + ")";
    }
    return {};
}

std::string createTableSql()
{
    std::string sql = "CREATE TABLE \"WirepennyDB\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT";
    for (std::size_t i = 1; i < kConnectionFields.size(); ++i)
        sql += ", " + quoted(kConnectionFields[i].name) + " " + columnType(kConnectionFields[i]);
    return sql + ")";
}

// Case-insensitive prefix test for the list filter; the typed text is a parameter, never a
// pattern, so quotes, "%" and "*" are plain characters.
// Numbers as the readers of this file read them: 0 for anything that is not a number.
double realOf(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT ? sqlite3_value_double(v) : 0.0;
}

qint64 integerOf(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT ? qint64(sqlite3_value_int64(v))
                                                          : qint64(0);
}

thread_local ListKeySink *t_listKeySink = nullptr;

void listKeyFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ListKeySink *sink = t_listKeySink;
    if (!sink || argc != 8) {
        sqlite3_result_null(ctx);
        return;
    }
    // Nothing may be thrown through the engine's frames.
    try {
        qint64 number = 0;
        ListKey &k = sink->next(number);
        k.id = int(integerOf(argv[0]));
        k.moment = realOf(argv[1]);
        k.costMC = realOf(argv[2]);
        k.costMA = realOf(argv[3]);
        k.durata = realOf(argv[4]);
        k.traffic = integerOf(argv[5]);
        sink->currencyMC.read(argv[6], k.currencyMC);
        sink->currencyMA.read(argv[7], k.currencyMA);
        sqlite3_result_int64(ctx, number);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(ctx);
    }
}

void startsWithFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto *value = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const auto *prefix = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    if (!prefix) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    if (!value)
        value = "";
    // Plain ASCII (most names) is compared byte by byte, up to the first byte outside it: a
    // letter outside ASCII may fold to an ASCII one, so from there Unicode case folding decides.
    const auto lower = [](uchar c) { return c >= 'A' && c <= 'Z' ? uchar(c + 32) : c; };
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        const auto p = uchar(prefix[i]);
        const auto v = uchar(value[i]);
        if ((p | v) >= 0x80)
            break;
        if (v == 0 || lower(p) != lower(v)) {
            sqlite3_result_int(ctx, 0);
            return;
        }
    }
    if (!prefix[i]) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const QString v = QString::fromUtf8(value);
    sqlite3_result_int(ctx, v.startsWith(QString::fromUtf8(prefix), Qt::CaseInsensitive) ? 1 : 0);
}

bool hasTable(SQLite::Database &db, const char *name)
{
    SQLite::Statement st(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    st.bind(1, name);
    return st.executeStep();
}

} // namespace

SQLite::Database openFile(const QString &file, int flags)
{
    // A connection serves one thread (the background check opens its own), so the engine's lock
    // around every call on it is only overhead: a list of a million rows makes tens of millions.
    SQLite::Database db(file.toStdString(), flags | SQLite::OPEN_NOMUTEX, 5000);
    configure(db);
    return db;
}

void configure(SQLite::Database &db)
{
    if (!(sqlite3_db_readonly(db.getHandle(), "main") == 1)) {
        // In WAL mode every commit is in the file once it returns, so a crash of the program
        // loses nothing committed. NORMAL syncs the disk at checkpoints, not at each commit: a
        // sync costs several milliseconds, and a power cut can at worst drop the last commits,
        // never leave a damaged file.
        SQLite::Statement wal(db, "PRAGMA journal_mode = WAL");
        wal.executeStep();
        db.exec("PRAGMA synchronous = NORMAL");
        // Reading through a memory map halves the cost of the start-up check and of the sums.
        db.exec("PRAGMA mmap_size = 1073741824");
    }
    db.createFunction("wp_starts_with", 2, true, nullptr, &startsWithFunction);
    db.createFunction("wp_list_key", 8, false, nullptr, &listKeyFunction);
}

int storedVersion(SQLite::Database &db)
{
    if (!hasTable(db, "WirepennyMeta"))
        return 0;
    SQLite::Statement st(db, "SELECT \"Value\" FROM \"WirepennyMeta\" WHERE \"Name\" = ?");
    st.bind(1, "SchemaVersion");
    return st.executeStep() ? st.getColumn(0).getInt() : 0;
}

Shape inspect(SQLite::Database &db)
{
    SQLite::Statement tables(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    tables.executeStep();
    if (tables.getColumn(0).getInt() == 0)
        return Shape::Empty;
    if (!hasTable(db, "WirepennyDB"))
        return Shape::Foreign;
    QStringList present;
    SQLite::Statement info(db, "SELECT name FROM pragma_table_info('WirepennyDB')");
    while (info.executeStep())
        present.append(QString::fromUtf8(info.getColumn(0).getText()));
    for (const FieldDef &f : kConnectionFields) {
        if (!present.contains(QString::fromUtf8(f.name)))
            return Shape::Foreign;
    }
    return storedVersion(db) > kSchemaVersion ? Shape::Newer : Shape::Ours;
}

void migrate(SQLite::Database &db)
{
    const int from = storedVersion(db);
    if (from == kSchemaVersion)
        return;
    SQLite::Transaction transaction(db);
    if (from < 1) {
        if (!hasTable(db, "WirepennyDB"))
            db.exec(createTableSql());
        // The period sums and the statistics read only this index, not the table.
        db.exec("CREATE INDEX IF NOT EXISTS \"WirepennyDB_Moment_conectare\" ON \"WirepennyDB\" "
                "(\"Moment conectare\", \"CostMA\", \"CostMC\", \"Durata\", \"Trafic total\")");
        db.exec("CREATE TABLE IF NOT EXISTS \"WirepennyMeta\" (\"Name\" TEXT PRIMARY KEY, "
                "\"Value\" INTEGER)");
    }
    // Later versions add their steps here: if (from < 2) { ... }
    SQLite::Statement version(
        db, "INSERT OR REPLACE INTO \"WirepennyMeta\" (\"Name\", \"Value\") VALUES (?, ?)");
    version.bind(1, "SchemaVersion");
    version.bind(2, kSchemaVersion);
    version.exec();
    transaction.commit();
}

QString checkIntegrity(SQLite::Database &db, bool quick)
{
    SQLite::Statement st(db, quick ? "PRAGMA quick_check(1)" : "PRAGMA integrity_check(1)");
    if (!st.executeStep())
        return QStringLiteral("integrity check gave no answer");
    const QString answer = QString::fromUtf8(st.getColumn(0).getText());
    return answer == QLatin1String("ok") ? QString() : answer;
}

const char *columnList()
{
    static const std::string list = [] {
        std::string s;
        for (const FieldDef &f : kConnectionFields)
            s += (s.empty() ? "" : ", ") + quoted(f.name);
        return s;
    }();
    return list.c_str();
}

std::string insertSql(bool withId)
{
    std::string names;
    std::string marks;
    for (std::size_t i = withId ? 0 : 1; i < kConnectionFields.size(); ++i) {
        names += (names.empty() ? "" : ", ") + quoted(kConnectionFields[i].name);
        marks += marks.empty() ? "?" : ", ?";
    }
    return "INSERT INTO \"WirepennyDB\" (" + names + ") VALUES (" + marks + ")";
}

std::string updateSql()
{
    std::string sets;
    for (std::size_t i = 1; i < kConnectionFields.size(); ++i)
        sets += (sets.empty() ? "\"" : ", \"") + std::string(kConnectionFields[i].name) + "\" = ?";
    return "UPDATE \"WirepennyDB\" SET " + sets + " WHERE \"ID\" = ?";
}

void bindRecord(SQLite::Statement &st, const TConnectionRecord &r, bool withId)
{
    int i = 1;
    auto text = [&](const QString &s, int width) { st.bind(i++, s.left(width).toStdString()); };
    auto i32 = [&](int v) { st.bind(i++, int32_t(v)); };
    auto i64 = [&](qint64 v) { st.bind(i++, int64_t(v)); };
    auto real = [&](double v) { st.bind(i++, v); };
    if (withId)
        i32(r.id);
    text(r.user, 50);
    text(r.conexiune, 50);
    i64(r.vitezaConectare);
    real(r.momentConectare);
    real(r.momentDeconectare);
    real(r.durata);
    text(r.fisierTarif, 50);
    i32(r.impulsuri);
    real(r.costMC);
    real(r.costMA);
    text(r.monedaCalcul, 50);
    text(r.monedaAfisare, 50);
    i32(r.zecimaleMC);
    i32(r.zecimaleMA);
    i64(r.vitezaMedie);
    i64(r.vitezaMaxima);
    i64(r.vitezaMedieSend);
    i64(r.vitezaMaximaSend);
    i64(r.vitezaMedieReceive);
    i64(r.vitezaMaximaReceive);
    i64(r.bytesPrimiti);
    i64(r.bytesTransmisi);
    i64(r.traficTotal);
    text(r.ipClient, 25);
    text(r.ipServer, 25);
    i32(r.motivDeconectare);
    text(r.comentarii, 50);
    i32(r.tag);
    real(r.timestamp);
}

namespace {
// Numbers stored as text that the engine could not convert (and blobs) read as 0.
bool isNumber(const SQLite::Column &c)
{
    return c.isInteger() || c.isFloat();
}

// The wrapper's statement seen through the same calls as RowReader.
class StatementSource {
public:
    explicit StatementSource(SQLite::Statement &st) : m_st(st) {}
    double real(int i) const
    {
        const SQLite::Column c = m_st.getColumn(i);
        return isNumber(c) ? c.getDouble() : 0.0;
    }
    qint64 integer(int i) const
    {
        const SQLite::Column c = m_st.getColumn(i);
        return isNumber(c) ? qint64(c.getInt64()) : qint64(0);
    }
    QString text(int i) const
    {
        const SQLite::Column c = m_st.getColumn(i);
        return c.isBlob() ? QString() : QString::fromUtf8(c.getText(""));
    }

private:
    SQLite::Statement &m_st;
};

template <typename Source> TConnectionRecord readFields(Source &src, int first)
{
    int i = first;
    TConnectionRecord r;
    auto text = [&] { return src.text(i++); };
    auto i32 = [&] { return int(src.integer(i++)); };
    auto i64 = [&] { return src.integer(i++); };
    auto real = [&] { return src.real(i++); };
    r.id = i32();
    r.user = text();
    r.conexiune = text();
    r.vitezaConectare = i64();
    r.momentConectare = real();
    r.momentDeconectare = real();
    r.durata = real();
    r.fisierTarif = text();
    r.impulsuri = i32();
    r.costMC = real();
    r.costMA = real();
    r.monedaCalcul = text();
    r.monedaAfisare = text();
    // Decimals are bounded where they are read: a record of an older build may hold any number.
    r.zecimaleMC = MoneyDecimals(i32());
    r.zecimaleMA = MoneyDecimals(i32());
    r.vitezaMedie = i64();
    r.vitezaMaxima = i64();
    r.vitezaMedieSend = i64();
    r.vitezaMaximaSend = i64();
    r.vitezaMedieReceive = i64();
    r.vitezaMaximaReceive = i64();
    r.bytesPrimiti = i64();
    r.bytesTransmisi = i64();
    r.traficTotal = i64();
    r.ipClient = text();
    r.ipServer = text();
    r.motivDeconectare = i32();
    r.comentarii = text();
    r.tag = i32();
    r.timestamp = real();
    return r;
}
} // namespace

TConnectionRecord readRecord(SQLite::Statement &st, int first)
{
    StatementSource source(st);
    return readFields(source, first);
}

TConnectionRecord readRecord(RowReader &row, int first)
{
    return readFields(row, first);
}

// One call to the engine per value: the value's own accessors do not take the connection's
// lock, which a connection of one thread (opened without one) does not need anyway.
bool RowReader::isNumber(int column) const
{
    const int type = sqlite3_value_type(sqlite3_column_value(m_st, column));
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

bool RowReader::isBlob(int column) const
{
    return sqlite3_column_type(m_st, column) == SQLITE_BLOB;
}

double RowReader::real(int column) const
{
    return realOf(sqlite3_column_value(m_st, column));
}

qint64 RowReader::integer(int column) const
{
    return integerOf(sqlite3_column_value(m_st, column));
}

ListKey &ListKeySink::next(qint64 &number)
{
    if (m_spent) {
        m_spent = false;
        number = ++m_first;
        return m_keys.front();
    }
    m_keys.emplace_back();
    number = m_first + qint64(m_keys.size()) - 1;
    return m_keys.back();
}

const ListKey *ListKeySink::take(qint64 number)
{
    const qint64 i = number - m_first;
    if (i < 0 || i >= qint64(m_keys.size()))
        return nullptr;
    // Rows made one at a time, each taken at once: the one key is written over by the next.
    if (m_keys.size() == 1)
        m_spent = true;
    return &m_keys[std::size_t(i)];
}

ListKeyScope::ListKeyScope(ListKeySink &sink) : m_previous(t_listKeySink)
{
    t_listKeySink = &sink;
}

ListKeyScope::~ListKeyScope()
{
    t_listKeySink = m_previous;
}

QString RowReader::text(int column)
{
    QString out;
    text(column, out);
    return out;
}

void RowReader::text(int column, QString &into)
{
    if (std::size_t(column) >= m_columns.size())
        m_columns.resize(std::size_t(column) + 1);
    // Through the value: each call on the column itself goes through the connection's checks.
    m_columns[std::size_t(column)].read(sqlite3_column_value(m_st, column), into);
}

void TextCache::read(sqlite3_value *v, QString &into)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB) {
        into = QString();
        return;
    }
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    if (!p) {
        into = QString::fromUtf8("");
        return;
    }
    const QByteArrayView bytes(p, sqlite3_value_bytes(v));
    const auto give = [&into](const QString &text) {
        if (into.constData() != text.constData() || into.size() != text.size() ||
            into.isNull() != text.isNull())
            into = text;
    };
    for (const LastText &t : m_texts) {
        if (!t.bytes.isNull() && t.bytes == bytes) {
            give(t.text);
            return;
        }
    }
    LastText &t = m_texts[m_next];
    m_next = (m_next + 1) % kRemembered;
    t.bytes = bytes.isEmpty() ? QByteArray("") : bytes.toByteArray();
    // Up to the first NUL, as a C string reads.
    t.text = QString::fromUtf8(p);
    into = t.text;
}

Scan::Scan(SQLite::Database &db, const std::string &sql) : m_db(db.getHandle())
{
    const int rc = sqlite3_prepare_v2(m_db, sql.c_str(), int(sql.size()), &m_st, nullptr);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
    m_row = RowReader(m_st);
}

Scan::~Scan()
{
    sqlite3_finalize(m_st);
}

void Scan::bind(int index, double value)
{
    if (const int rc = sqlite3_bind_double(m_st, index, value); rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
}

void Scan::bind(int index, qint64 value)
{
    if (const int rc = sqlite3_bind_int64(m_st, index, value); rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
}

void Scan::bind(int index, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (const int rc =
            sqlite3_bind_text(m_st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        throw SQLite::Exception(m_db, rc);
}

bool Scan::step()
{
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SQLite::Exception(m_db, rc);
}

bool isDamage(int errorCode)
{
    const int primary = errorCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

} // namespace dbschema
