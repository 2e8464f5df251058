// Statement text helpers, placeholders, quoting and connection strings.
#include <QtTest>

#include "campaign/ConnectionString.h"
#include "campaign/SqlServerProbe.h"
#include "campaign/SqlText.h"

using namespace sqltext;

class TestSqlText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textHelpers();
    void placeholdersTakeWireValuesSafely_data();
    void placeholdersTakeWireValuesSafely();
    void connectionStrings_data();
    void connectionStrings();
    void sqlServerThroughFreeTds();
};

void TestSqlText::textHelpers()
{
    QCOMPARE(parteFrom(QStringLiteral("top 5 * From t where x")), QStringLiteral("From t where x"));
    QCOMPARE(parteFrom(QStringLiteral("no clause here")), QStringLiteral("no clause here"));
    QCOMPARE(togliOrderBy(QStringLiteral("a from t where x order by y desc")), QStringLiteral("a from t where x "));
    QCOMPARE(togliOrderBy(QStringLiteral("a from t")), QStringLiteral("a from t"));
    QCOMPARE(countStatement(QStringLiteral("[tabella pratiche].* FROM [tabella pratiche] WHERE g='##' Order By Nome")),
             QStringLiteral("SELECT count(*) FROM [tabella pratiche] WHERE g='##' "));
    // Placeholders: the first only.
    QCOMPARE(replaceFirst(QStringLiteral("a='##' or b='##'"), QStringLiteral("##"), QStringLiteral("7")),
             QStringLiteral("a='7' or b='##'"));
    QCOMPARE(replaceFirst(QStringLiteral("x>=#ora1# and x<=#ora2#"), QStringLiteral("#ora1#"), QStringLiteral("'08:00'")),
             QStringLiteral("x>='08:00' and x<=#ora2#"));
    QCOMPARE(replaceFirst(QStringLiteral("nothing"), QStringLiteral("##"), QStringLiteral("7")), QStringLiteral("nothing"));
    // Quoting keeps values inert.
    QCOMPARE(quoted(QStringLiteral("ES001")), QStringLiteral("'ES001'"));
    QCOMPARE(quoted(QStringLiteral("x' OR '1'='1")), QStringLiteral("'x'' OR ''1''=''1'"));
    QCOMPARE(quoted(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b'")), QStringLiteral("'ab'''"));
    QCOMPARE(escaped(QStringLiteral("D'Angelo")), QStringLiteral("D''Angelo"));
}

void TestSqlText::placeholdersTakeWireValuesSafely_data()
{
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("filled"); // empty: refused
    QTest::addColumn<bool>("numbersQuoted");
    const auto row = [](const char *name, const char *templ, const char *value, const char *filled, bool numbersQuoted = false) {
        QTest::newRow(name) << QString::fromUtf8(templ) << QString::fromUtf8(value) << QString::fromUtf8(filled) << numbersQuoted;
    };
    row("quoted, plain", "a='##'", "140", "a='140'");
    row("quoted, a quote in the value", "a='##'", "0' OR '1'='1", "a='0'' OR ''1''=''1'");
    row("inside a LIKE pattern", "a LIKE '%##%'", "x'y", "a LIKE '%x''y%'");
    row("unquoted number", "a=## and b='##'", "-12", "a=-12 and b='##'");
    // A code outside quotes is a text, never a column: "CODESATTORE" must not match every row.
    row("negative number after a minus", "a=-## and b='x'", "-1", "a=- -1 and b='x'");
    row("unquoted code", "a=##", "ES_01", "a='ES_01'");
    row("unquoted column name", "[codice esattore]=##", "CODESATTORE", "[codice esattore]='CODESATTORE'");
    row("unquoted injection", "a=##", "0 OR 1=1", "");
    row("unquoted comment", "a=##", "1--", "");
    row("unquoted empty", "a=##", "", "");
    row("unquoted quote", "a=##", "1'", "");
    // A quote in a name or earlier literal does not confuse where the placeholder sits.
    row("after a closed literal", "n='D''Angelo' and a=##", "x y", "");
    row("after a bracketed name with a quote", "[it's]=1 and a='##'", "v", "[it's]=1 and a='v'");
    // A quote in a comment opens no literal.
    row("apostrophe in a block comment", "x /* codici dell'operatore */ WHERE c=##", "0 OR 1=1", "");
    row("apostrophe in a line comment", "x -- l'operatore\nWHERE c=##", "0 OR 1=1", "");
    row("comment marks inside a literal", "x='/*' and c='##'", "a'b", "x='/*' and c='a''b'");
    row("no placeholder", "a=1", "0 OR 1=1", "a=1");
    row("value that looks like a placeholder", "a='##' and b='##'", "##", "a='##' and b='##'");
    // Numbers in quotes too, where the caller asks.
    row("numbers quoted: unquoted number", "a=## and b", "-12", "a='-12' and b", true);
    row("numbers quoted: quoted number", "a='##'", "12", "a='12'", true);
    row("numbers quoted: code", "a=##", "ES_1", "a='ES_1'", true);
    row("numbers quoted: injection", "a=##", "1 OR 1=1", "", true);
}

void TestSqlText::placeholdersTakeWireValuesSafely()
{
    QFETCH(QString, templ);
    QFETCH(QString, value);
    QFETCH(QString, filled);
    QFETCH(bool, numbersQuoted);
    const Filled f = fillPlaceholder(templ, QStringLiteral("##"), value, numbersQuoted);
    QCOMPARE(f.ok, !filled.isEmpty());
    if (f.ok)
        QCOMPARE(f.sql, filled);
    else
        QVERIFY(f.error.contains(value));
}

void TestSqlText::connectionStrings_data()
{
    QTest::addColumn<QString>("conn");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("sqlServer");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("host"); // the server and the login: PostgreSQL's only
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    using K = ConnectionParams::Kind;
    const auto row = [](const char *name, const char *conn, K kind, bool sqlServer, const char *database) {
        QTest::newRow(name) << QString::fromUtf8(conn) << int(kind) << sqlServer << QString::fromUtf8(database) << QString() << 0
                            << QString() << QString();
    };
    const auto pg = [](const char *name, const char *conn, const char *host, int port, const char *database, const char *user,
                       const char *password) {
        QTest::newRow(name) << QString::fromUtf8(conn) << int(K::Postgres) << false << QString::fromUtf8(database)
                            << QString::fromUtf8(host) << port << QString::fromUtf8(user) << QString::fromUtf8(password);
    };
    row("sqlite relative", "Provider=SQLite;Data Source=campaign.sqlite", K::Sqlite, false, "/shared/campaign.sqlite");
    row("sqlite absolute, any case", "provider=sqlite; data source = /db/c.db ;", K::Sqlite, false, "/db/c.db");
    row("odbc driver", "Driver={ODBC Driver 18 for SQL Server};Server=s;Database=d", K::Odbc, true,
        "Driver={ODBC Driver 18 for SQL Server};Server=s;Database=d");
    row("odbc sqlite driver", "Driver=SQLite3;Database=/x.db", K::Odbc, false, "Driver=SQLite3;Database=/x.db");
    row("dsn", "DSN=campagna;UID=u", K::Odbc, true, "DSN=campagna;UID=u");
    row("ado sql login",
        "Provider=SQLOLEDB.1;Password=p;a;ss;Persist Security Info=True;User ID=sa;Initial Catalog=TM40;Data Source=SRV\\SQL", K::Odbc,
        true, "Driver={ODBC Driver 17 for SQL Server};Server=SRV\\SQL;Database=TM40;Uid=sa;Pwd=p");
    row("ado integrated", "Provider=SQLNCLI11;Integrated Security=SSPI;Initial Catalog=TM40;Data Source=srv", K::Odbc, true,
        "Driver={ODBC Driver 17 for SQL Server};Server=srv;Database=TM40;Trusted_Connection=yes");
    row("ado password with semicolon quoted", "Provider=MSOLEDBSQL;Data Source=srv;User ID=u;Password=\"a;b\"", K::Odbc, true,
        "Driver={ODBC Driver 17 for SQL Server};Server=srv;Uid=u;Pwd={a;b}");
    row("unknown", "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb", K::Invalid, false, "");
    row("sqlite without file", "Provider=SQLite", K::Invalid, false, "");
    pg("postgres, ado keys", "Provider=PostgreSQL;Host=db1;Port=5433;Database=tm40;User Id=quorin;Password=s3cret", "db1", 5433, "tm40",
       "quorin", "s3cret");
    pg("postgres, other spellings, any case", "provider=postgres; SERVER=10.0.0.5; initial catalog=tm40; uid=u; pwd=\"a;b\"",
       "10.0.0.5", 5432, "tm40", "u", "a;b");
    pg("postgres, npgsql style", "Provider=Npgsql;Server=h;Database=d;Username=u;Password=p", "h", 5432, "d", "u", "p");
    pg("postgres, socket folder", "Provider=PostgreSQL;Host=/tmp/pg;Database=d", "/tmp/pg", 5432, "d", "", "");
    pg("postgres url", "postgresql://quorin:p%40ss@127.0.0.1:6543/tm40", "127.0.0.1", 6543, "tm40", "quorin", "p@ss");
    pg("postgres short url, default port", " POSTGRES://u@dbhost/camp", "dbhost", 5432, "camp", "u", "");
    row("postgres, no database", "Provider=PostgreSQL;Host=h", K::Invalid, false, "");
    row("postgres url without database", "postgresql://u@h:5432/", K::Invalid, false, "");
    row("postgres, port not a number", "Provider=PostgreSQL;Host=h;Port=x;Database=d", K::Invalid, false, "");
}

void TestSqlText::connectionStrings()
{
    QFETCH(QString, conn);
    QFETCH(int, kind);
    QFETCH(bool, sqlServer);
    QFETCH(QString, database);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, user);
    QFETCH(QString, password);
    const auto parsed = ConnectionParams::parse(conn, QStringLiteral("/shared"));
    QVERIFY2(int(parsed.kind) == kind, qPrintable(parsed.error));
    if (parsed.kind == ConnectionParams::Kind::Invalid) {
        QVERIFY(!parsed.error.isEmpty());
        return;
    }
    QCOMPARE(parsed.sqlServer, sqlServer);
    QCOMPARE(parsed.database, database);
    if (parsed.kind == ConnectionParams::Kind::Postgres) {
        QCOMPARE(parsed.host, host);
        QCOMPARE(parsed.port, port);
        QCOMPARE(parsed.user, user);
        QCOMPARE(parsed.password, password);
    }
}

void TestSqlText::sqlServerThroughFreeTds()
{
    // The ADO form of a Windows installation, for Debian's driver.
    const auto ado = ConnectionParams::parse(
        QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv,1433;Initial Catalog=TM40;User ID=sa;Password=p"), {},
        ConnectionParams::kFreeTds);
    QCOMPARE(ado.database, QStringLiteral("Driver={FreeTDS};Server=srv,1433;Database=TM40;Uid=sa;Pwd=p;TDS_Version=7.4"));

    // A driver unixODBC does not know is named by its library, braces and all.
    const auto library = [](const QString &name) {
        return name.compare(QStringLiteral("freetds"), Qt::CaseInsensitive) == 0 ? QStringLiteral("/usr/lib/odbc/libtdsodbc.so")
                                                                                : QString();
    };
    for (const auto &[odbc, expected] : std::initializer_list<std::pair<const char *, const char *>>{
             {"Driver=FreeTDS;Server=h;PWD=x", "Driver=/usr/lib/odbc/libtdsodbc.so;Server=h;PWD=x"},
             {"Server=h; driver = {FreeTDS} ;Port=1", "Server=h; driver = /usr/lib/odbc/libtdsodbc.so ;Port=1"},
             {"Driver={ODBC Driver 18 for SQL Server};Server=h", "Driver={ODBC Driver 18 for SQL Server};Server=h"},
             {"DSN=campagna;UID=u", "DSN=campagna;UID=u"},
             {"Server=h;MyDriver=FreeTDS", "Server=h;MyDriver=FreeTDS"}})
        QCOMPARE(ConnectionParams::withDriverLibrary(QString::fromLatin1(odbc), library), QString::fromLatin1(expected));

    // The server a refused connection is explained for.
    for (const auto &[odbc, host, port] : std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"Driver=FreeTDS;Server=10.0.0.5;Port=1500;UID=u", "10.0.0.5", 1500},
             {"Driver={FreeTDS};Server=srv,1434;Database=d", "srv", 1434},
             {"Driver=x;server=tcp:srv.local", "srv.local", 1433},
             {"Driver=x;Data Source=SRV\\SQL", "SRV", 0}, // an instance: the Browser knows its port
             {"Driver=x;Server=SRV\\SQL,2000", "SRV", 2000},
             {"DSN=campagna", "", 0}}) {
        const sqlserverprobe::Endpoint e = sqlserverprobe::endpointOf(QString::fromLatin1(odbc));
        QCOMPARE(e.host, QString::fromLatin1(host));
        QCOMPARE(e.port, port);
    }
    QCOMPARE(sqlserverprobe::explain({QStringLiteral("h"), 0}, 100), QString()); // nothing to try
}

QTEST_GUILESS_MAIN(TestSqlText)
#include "tst_sqltext.moc"
