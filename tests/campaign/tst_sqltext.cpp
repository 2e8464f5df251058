// Statement text helpers, placeholders, quoting and connection strings.
#include <QtTest>

#include "campaign/ConnectionString.h"
#include "campaign/SqlServerProbe.h"
#include "campaign/SqlText.h"

using namespace sqltext;

class TestSqlText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromAndOrderBy();
    void placeholdersReplaceTheFirstOnly();
    void quotingKeepsValuesInert();
    void placeholdersTakeWireValuesSafely_data();
    void placeholdersTakeWireValuesSafely();
    void numbersGoInQuotedWhereAsked();
    void connectionStrings_data();
    void connectionStrings();
    void postgresConnectionStrings_data();
    void postgresConnectionStrings();
    void sqlServerThroughFreeTds();
};

void TestSqlText::fromAndOrderBy()
{
    QCOMPARE(parteFrom(QStringLiteral("top 5 * From t where x")), QStringLiteral("From t where x"));
    QCOMPARE(parteFrom(QStringLiteral("no clause here")), QStringLiteral("no clause here"));
    QCOMPARE(togliOrderBy(QStringLiteral("a from t where x order by y desc")), QStringLiteral("a from t where x "));
    QCOMPARE(togliOrderBy(QStringLiteral("a from t")), QStringLiteral("a from t"));
    QCOMPARE(countStatement(QStringLiteral("[tabella pratiche].* FROM [tabella pratiche] WHERE g='##' Order By Nome")),
             QStringLiteral("SELECT count(*) FROM [tabella pratiche] WHERE g='##' "));
}

void TestSqlText::placeholdersReplaceTheFirstOnly()
{
    QCOMPARE(replaceFirst(QStringLiteral("a='##' or b='##'"), QStringLiteral("##"), QStringLiteral("7")),
             QStringLiteral("a='7' or b='##'"));
    QCOMPARE(replaceFirst(QStringLiteral("x>=#ora1# and x<=#ora2#"), QStringLiteral("#ora1#"), QStringLiteral("'08:00'")),
             QStringLiteral("x>='08:00' and x<=#ora2#"));
    QCOMPARE(replaceFirst(QStringLiteral("nothing"), QStringLiteral("##"), QStringLiteral("7")), QStringLiteral("nothing"));
}

void TestSqlText::quotingKeepsValuesInert()
{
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
    QTest::newRow("quoted, plain") << QStringLiteral("a='##'") << QStringLiteral("140") << QStringLiteral("a='140'");
    QTest::newRow("quoted, a quote in the value") << QStringLiteral("a='##'") << QStringLiteral("0' OR '1'='1")
                                                  << QStringLiteral("a='0'' OR ''1''=''1'");
    QTest::newRow("inside a LIKE pattern") << QStringLiteral("a LIKE '%##%'") << QStringLiteral("x'y") << QStringLiteral("a LIKE '%x''y%'");
    QTest::newRow("unquoted number") << QStringLiteral("a=## and b='##'") << QStringLiteral("-12") << QStringLiteral("a=-12 and b='##'");
    // A code outside quotes is a text, never a column: "CODESATTORE" must not match every row.
    QTest::newRow("negative number after a minus") << QStringLiteral("a=-## and b='x'") << QStringLiteral("-1")
                                                   << QStringLiteral("a=- -1 and b='x'");
    QTest::newRow("unquoted code") << QStringLiteral("a=##") << QStringLiteral("ES_01") << QStringLiteral("a='ES_01'");
    QTest::newRow("unquoted column name") << QStringLiteral("[codice esattore]=##") << QStringLiteral("CODESATTORE")
                                          << QStringLiteral("[codice esattore]='CODESATTORE'");
    QTest::newRow("unquoted injection") << QStringLiteral("a=##") << QStringLiteral("0 OR 1=1") << QString();
    QTest::newRow("unquoted comment") << QStringLiteral("a=##") << QStringLiteral("1--") << QString();
    QTest::newRow("unquoted empty") << QStringLiteral("a=##") << QString() << QString();
    QTest::newRow("unquoted quote") << QStringLiteral("a=##") << QStringLiteral("1'") << QString();
    // A quote in a name or earlier literal does not confuse where the placeholder sits.
    QTest::newRow("after a closed literal") << QStringLiteral("n='D''Angelo' and a=##") << QStringLiteral("x y") << QString();
    QTest::newRow("after a bracketed name with a quote") << QStringLiteral("[it's]=1 and a='##'") << QStringLiteral("v")
                                                          << QStringLiteral("[it's]=1 and a='v'");
    // A quote in a comment opens no literal.
    QTest::newRow("apostrophe in a block comment") << QStringLiteral("x /* codici dell'operatore */ WHERE c=##")
                                                   << QStringLiteral("0 OR 1=1") << QString();
    QTest::newRow("apostrophe in a line comment") << QStringLiteral("x -- l'operatore\nWHERE c=##")
                                                  << QStringLiteral("0 OR 1=1") << QString();
    QTest::newRow("comment marks inside a literal") << QStringLiteral("x='/*' and c='##'") << QStringLiteral("a'b")
                                                    << QStringLiteral("x='/*' and c='a''b'");
    QTest::newRow("no placeholder") << QStringLiteral("a=1") << QStringLiteral("0 OR 1=1") << QStringLiteral("a=1");
    QTest::newRow("value that looks like a placeholder") << QStringLiteral("a='##' and b='##'") << QStringLiteral("##")
                                                         << QStringLiteral("a='##' and b='##'");
}

void TestSqlText::placeholdersTakeWireValuesSafely()
{
    QFETCH(QString, templ);
    QFETCH(QString, value);
    QFETCH(QString, filled);
    const Filled f = fillPlaceholder(templ, QStringLiteral("##"), value);
    QCOMPARE(f.ok, !filled.isEmpty());
    if (f.ok)
        QCOMPARE(f.sql, filled);
    else
        QVERIFY(f.error.contains(value));
}

void TestSqlText::numbersGoInQuotedWhereAsked()
{
    QCOMPARE(fillPlaceholder(QStringLiteral("a=## and b"), QStringLiteral("##"), QStringLiteral("-12"), true).sql,
             QStringLiteral("a='-12' and b"));
    QCOMPARE(fillPlaceholder(QStringLiteral("a='##'"), QStringLiteral("##"), QStringLiteral("12"), true).sql, QStringLiteral("a='12'"));
    QCOMPARE(fillPlaceholder(QStringLiteral("a=##"), QStringLiteral("##"), QStringLiteral("ES_1"), true).sql, QStringLiteral("a='ES_1'"));
    QVERIFY(!fillPlaceholder(QStringLiteral("a=##"), QStringLiteral("##"), QStringLiteral("1 OR 1=1"), true).ok);
}

void TestSqlText::connectionStrings_data()
{
    QTest::addColumn<QString>("conn");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("sqlServer");
    QTest::addColumn<QString>("database");
    const int sqlite = int(ConnectionParams::Kind::Sqlite), odbc = int(ConnectionParams::Kind::Odbc),
              invalid = int(ConnectionParams::Kind::Invalid);
    QTest::newRow("sqlite relative") << QStringLiteral("Provider=SQLite;Data Source=campaign.sqlite") << sqlite << false
                                     << QStringLiteral("/shared/campaign.sqlite");
    QTest::newRow("sqlite absolute, any case") << QStringLiteral("provider=sqlite; data source = /db/c.db ;") << sqlite << false
                                               << QStringLiteral("/db/c.db");
    QTest::newRow("odbc driver") << QStringLiteral("Driver={ODBC Driver 18 for SQL Server};Server=s;Database=d") << odbc << true
                                 << QStringLiteral("Driver={ODBC Driver 18 for SQL Server};Server=s;Database=d");
    QTest::newRow("odbc sqlite driver") << QStringLiteral("Driver=SQLite3;Database=/x.db") << odbc << false
                                        << QStringLiteral("Driver=SQLite3;Database=/x.db");
    QTest::newRow("dsn") << QStringLiteral("DSN=campagna;UID=u") << odbc << true << QStringLiteral("DSN=campagna;UID=u");
    QTest::newRow("ado sql login")
        << QStringLiteral("Provider=SQLOLEDB.1;Password=p;a;ss;Persist Security Info=True;User ID=sa;Initial Catalog=TM40;Data Source=SRV\\SQL")
        << odbc << true << QStringLiteral("Driver={ODBC Driver 17 for SQL Server};Server=SRV\\SQL;Database=TM40;Uid=sa;Pwd=p");
    QTest::newRow("ado integrated")
        << QStringLiteral("Provider=SQLNCLI11;Integrated Security=SSPI;Initial Catalog=TM40;Data Source=srv") << odbc << true
        << QStringLiteral("Driver={ODBC Driver 17 for SQL Server};Server=srv;Database=TM40;Trusted_Connection=yes");
    QTest::newRow("ado password with semicolon quoted")
        << QStringLiteral("Provider=MSOLEDBSQL;Data Source=srv;User ID=u;Password=\"a;b\"") << odbc << true
        << QStringLiteral("Driver={ODBC Driver 17 for SQL Server};Server=srv;Uid=u;Pwd={a;b}");
    QTest::newRow("unknown") << QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb") << invalid << false << QString();
    QTest::newRow("sqlite without file") << QStringLiteral("Provider=SQLite") << invalid << false << QString();
}

void TestSqlText::connectionStrings()
{
    QFETCH(QString, conn);
    QFETCH(int, kind);
    QFETCH(bool, sqlServer);
    QFETCH(QString, database);
    const auto parsed = ConnectionParams::parse(conn, QStringLiteral("/shared"));
    QCOMPARE(int(parsed.kind), kind);
    if (parsed.kind == ConnectionParams::Kind::Invalid) {
        QVERIFY(!parsed.error.isEmpty());
        return;
    }
    QCOMPARE(parsed.sqlServer, sqlServer);
    QCOMPARE(parsed.database, database);
}

void TestSqlText::postgresConnectionStrings_data()
{
    QTest::addColumn<QString>("conn");
    QTest::addColumn<QString>("host"); // empty: refused
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("ado keys") << QStringLiteral("Provider=PostgreSQL;Host=db1;Port=5433;Database=tm40;User Id=quorin;Password=s3cret")
                              << QStringLiteral("db1") << 5433 << QStringLiteral("tm40") << QStringLiteral("quorin")
                              << QStringLiteral("s3cret");
    QTest::newRow("other spellings, any case")
        << QStringLiteral("provider=postgres; SERVER=10.0.0.5; initial catalog=tm40; uid=u; pwd=\"a;b\"") << QStringLiteral("10.0.0.5")
        << 5432 << QStringLiteral("tm40") << QStringLiteral("u") << QStringLiteral("a;b");
    QTest::newRow("npgsql style") << QStringLiteral("Provider=Npgsql;Server=h;Database=d;Username=u;Password=p") << QStringLiteral("h")
                                  << 5432 << QStringLiteral("d") << QStringLiteral("u") << QStringLiteral("p");
    QTest::newRow("socket folder") << QStringLiteral("Provider=PostgreSQL;Host=/tmp/pg;Database=d") << QStringLiteral("/tmp/pg") << 5432
                                   << QStringLiteral("d") << QString() << QString();
    QTest::newRow("url") << QStringLiteral("postgresql://quorin:p%40ss@127.0.0.1:6543/tm40") << QStringLiteral("127.0.0.1") << 6543
                         << QStringLiteral("tm40") << QStringLiteral("quorin") << QStringLiteral("p@ss");
    QTest::newRow("short url, default port") << QStringLiteral(" POSTGRES://u@dbhost/camp") << QStringLiteral("dbhost") << 5432
                                             << QStringLiteral("camp") << QStringLiteral("u") << QString();
    QTest::newRow("no database") << QStringLiteral("Provider=PostgreSQL;Host=h") << QString() << 0 << QString() << QString() << QString();
    QTest::newRow("url without database") << QStringLiteral("postgresql://u@h:5432/") << QString() << 0 << QString() << QString()
                                          << QString();
    QTest::newRow("port not a number") << QStringLiteral("Provider=PostgreSQL;Host=h;Port=x;Database=d") << QString() << 0 << QString()
                                       << QString() << QString();
}

void TestSqlText::postgresConnectionStrings()
{
    QFETCH(QString, conn);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(QString, password);
    const auto parsed = ConnectionParams::parse(conn, QStringLiteral("/shared"));
    if (host.isEmpty()) {
        QCOMPARE(int(parsed.kind), int(ConnectionParams::Kind::Invalid));
        QVERIFY(!parsed.error.isEmpty());
        return;
    }
    QVERIFY2(parsed.kind == ConnectionParams::Kind::Postgres, qPrintable(parsed.error));
    QVERIFY(!parsed.sqlServer);
    QCOMPARE(parsed.host, host);
    QCOMPARE(parsed.port, port);
    QCOMPARE(parsed.database, database);
    QCOMPARE(parsed.user, user);
    QCOMPARE(parsed.password, password);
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
