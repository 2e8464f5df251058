// The program as a service runs it: what stops it at start, what the journal
// gets, and that no password of a connection string that fails reaches
// anything it writes (in a whole working run: tst_metrics_page).
#include <QtTest>

#include "../support/Loopback.h"
#include "HeadlessProcess.h"

#include <QDirIterator>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class TestServiceOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unattendedStopsUntilTheDialerIsNamed_data();
    void unattendedStopsUntilTheDialerIsNamed();
    void journalLinesCarryTheirPriority();
    void connectionFailuresAreClearAndHidePasswords_data();
    void connectionFailuresAreClearAndHidePasswords();
};

void TestServiceOutput::unattendedStopsUntilTheDialerIsNamed_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QByteArray>("connString");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QString ini = QStringLiteral(" (sezione [Settings] di %1/conn_quorin.ini)");
    const QString shared = QStringLiteral(", connstring (sezione [datiserver] di %1/dati/tm40.ini)");
    QTest::newRow("as shipped") << QByteArray("ServerIp=\r\nServerPort=\r\nAutoConnect=1\r\n") << QByteArray()
                                << QStringList() << QStringLiteral("impostare ServerIp e ServerPort") + ini + shared;
    QTest::newRow("no address") << QByteArray("ServerPort=12000\r\nAutoConnect=1\r\nnodb=1\r\n")
                                << QByteArray("dsn=x") << QStringList() << QStringLiteral("impostare ServerIp") + ini;
    QTest::newRow("port not a port") << QByteArray("ServerIp=10.1.1.1\r\nServerPort=0\r\nAutoConnect=1\r\nnodb=1\r\n")
                                     << QByteArray("dsn=x") << QStringList() << QStringLiteral("impostare ServerPort") + ini;
    // MINIMO reads no connection string: it is not asked for.
    QTest::newRow("minimo") << QByteArray("AutoConnect=1\r\n") << QByteArray() << QStringList{QStringLiteral("MINIMO")}
                            << QStringLiteral("impostare ServerIp e ServerPort") + ini;
    // (Without AutoConnect it waits for "Connetti": tst_headless starts it so.)
}

void TestServiceOutput::unattendedStopsUntilTheDialerIsNamed()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, connString);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    Install install(connString);
    install.settings(settings);
    QProcess p;
    p.start(QStringLiteral(QUORIN_BINARY), install.args(arguments));
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 1);
    // One line naming what to set, and where; nothing read, opened or written before it.
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()),
             QStringLiteral("Dati Server mancanti: ") + message.arg(QFileInfo(install.dir.path()).canonicalFilePath()) + QLatin1Char('\n'));
    QVERIFY(p.readAllStandardOutput().isEmpty());
    QVERIFY(!QFile::exists(install.dir.filePath(QStringLiteral("DEBUG.TXT"))));
}

void TestServiceOutput::journalLinesCarryTheirPriority()
{
#ifdef Q_OS_UNIX
    // Standard output and error on one file, as systemd gives them one
    // stream; JOURNAL_STREAM names it or nothing (one naming another file:
    // tst_platform).
    for (const bool journal : {true, false}) {
        Install install("Provider=SQLite;Data Source=missing.sqlite");
        const QString path = install.dir.filePath(QStringLiteral("journal"));
        writeFile(install.dir.path(), QStringLiteral("journal"), {});
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        const QByteArray self = QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("JOURNAL_STREAM"));
        if (journal)
            env.insert(QStringLiteral("JOURNAL_STREAM"), QString::fromLatin1(self));
        install.settings({});
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(path, QIODevice::Append);
        p.setStandardErrorFile(path, QIODevice::Append);
        p.start(QStringLiteral(QUORIN_BINARY), install.args());
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitCode(), 1);
        const QList<QByteArray> lines = readFile(path).split('\n');
        const QByteArray info = journal ? "<6>" : "", error = journal ? "<3>" : "";
        const auto has = [&](const QByteArray &start) {
            return std::any_of(lines.begin(), lines.end(), [&](const QByteArray &l) { return l.startsWith(start); });
        };
        QVERIFY2(has(info + "List2 | ") && has(error + "MsgBox | database file not found: ")
                     && has(error + "Database non disponibile: database file not found: "),
                 readFile(path).constData());
        if (journal) // every line carries one: nothing from outside can pass for a priority
            QVERIFY(std::all_of(lines.begin(), lines.end() - 1, [](const QByteArray &l) { return l.startsWith('<'); }));
        else
            QVERIFY(!readFile(path).contains("\n<"));
    }
#else
    QSKIP("systemd's journal");
#endif
}

void TestServiceOutput::connectionFailuresAreClearAndHidePasswords_data()
{
    QTest::addColumn<QString>("connString");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("said"); // on standard error

    // No SQL Server runs here: FreeTDS, loaded through unixODBC from a
    // driver list that does not name it, is refused or finds no host.
    const QString port = QString::number(freePort());
    const QString refused = QStringLiteral("connessione rifiutata da 127.0.0.1:") + port;
    QTest::newRow("FreeTDS refused")
        << QStringLiteral("Driver=FreeTDS;Server=127.0.0.1;Port=%1;Database=TM40;UID=quorin;PWD=Tds-Pw-7731;TDS_Version=7.4").arg(port)
        << QString() << QStringLiteral("Tds-Pw-7731") << QStringList{refused, QStringLiteral("[FreeTDS]"), QStringLiteral("PWD=***;")};
    QTest::newRow("FreeTDS braced, no such host")
        << QStringLiteral("Driver={FreeTDS};Server=quorin-nohost.invalid;Port=1433;UID=sa;PWD={Tds;Pw}}82}")
        << QString() << QStringLiteral("Tds;Pw")
        << QStringList{QStringLiteral("host sconosciuto: quorin-nohost.invalid"), QStringLiteral("[FreeTDS]"), QStringLiteral("PWD=***")};
    // The ADO form of a Windows installation goes through FreeTDS, where
    // Microsoft's driver is not installed, or through the one named.
    QTest::newRow("ADO form")
        << QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;Initial Catalog=TM40;User ID=sa;Password=\"Ado;Pw-9\"").arg(port)
        << QString() << QStringLiteral("Ado;Pw-9") << QStringList{refused, QStringLiteral("[FreeTDS]"), QStringLiteral("Password=***")};
    QTest::newRow("ADO form, driver named")
        << QStringLiteral("Provider=SQLOLEDB;Data Source=127.0.0.1,%1;User ID=sa;Password=Ado-Pw-10").arg(port)
        << QStringLiteral("SqlServerOdbcDriver=FreeTDS\r\n") << QStringLiteral("Ado-Pw-10") << QStringList{refused};
    QTest::newRow("PostgreSQL keys")
        << QStringLiteral("Provider=PostgreSQL;Host=127.0.0.1;Port=%1;Database=tm40;User Id=quorin;pwd = 'Pg Pw;11'").arg(port)
        << QString() << QStringLiteral("Pg Pw;11") << QStringList{QStringLiteral("Connection refused"), QStringLiteral("pwd = ***")};
    QTest::newRow("PostgreSQL URL")
        << QStringLiteral("postgresql://quorin:Url-Pw-12@127.0.0.1:%1/tm40").arg(port) << QString()
        << QStringLiteral("Url-Pw-12") << QStringList{QStringLiteral("postgresql://quorin:***@127.0.0.1")};
    QTest::newRow("URL not valid") << QStringLiteral("postgres://quorin:Url-Pw-13@h:99999/tm40") << QString()
                                   << QStringLiteral("Url-Pw-13") << QStringList{QStringLiteral("PostgreSQL URL not valid")};
}

void TestServiceOutput::connectionFailuresAreClearAndHidePasswords()
{
    QFETCH(QString, connString);
    QFETCH(QString, settings);
    QFETCH(QString, password);
    QFETCH(QStringList, said);
    Install install(connString.toLatin1());
    install.settings(settings.toLatin1());
    QTemporaryDir odbc;
    writeFile(odbc.path(), QStringLiteral("odbcinst.ini"), "[SQLite3]\nDriver=libsqlite3odbc.so\n");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ODBCSYSINI"), odbc.path());
    env.insert(QStringLiteral("HOME"), odbc.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUORIN_BINARY), install.args());
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 1);
    const QByteArray out = p.readAllStandardOutput();
    const QString error = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(error.startsWith(QStringLiteral("Database non disponibile: ")), qPrintable(error));
    for (const QString &text : said)
        QVERIFY2(error.contains(text), qPrintable(error));
    QVERIFY2(!error.contains(password) && !out.contains(password.toLatin1()), out.constData());
    QDirIterator files(install.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (!path.endsWith(QStringLiteral("tm40.ini")))
            QVERIFY2(!readFile(path).contains(password.toLatin1()), qPrintable(path));
    }
}

QTEST_GUILESS_MAIN(TestServiceOutput)
#include "tst_service_output.moc"
