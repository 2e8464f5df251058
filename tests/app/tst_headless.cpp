// The program as a process without windows: start lines, shutdown, faults.
#include <QtTest>

#include "../support/Loopback.h"
#include "HeadlessProcess.h"
#include "app/HeadlessFrontEnd.h"
#include "app/HeadlessOutput.h"
#include "campaign/CampaignDb.h"
#include "campaign/DemoDatabase.h"
#include "core/Logger.h"
#include "core/ObservableValue.h"

#include <QSqlError>
#include <QSqlQuery>

class TestHeadless : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingConnectionStringExitsNonZero();
    void minimalStartReadsNoTemplates();
    void listLinesArePrefixedByTheirList();
    void helpAndBadOptions();
    void commandsFromStandardInput();
    void monitorAndPbxWindowsFromStandardInput();
    void watchdogPingAndEsciFromStandardInput();
    void checkConfig_data();
    void checkConfig();
};

void TestHeadless::missingConnectionStringExitsNonZero()
{
    Install install("");
    QProcess p;
    p.start(QStringLiteral(QUORIN_BINARY), install.args());
    QVERIFY(p.waitForFinished(20000));
    QVERIFY(p.exitCode() != 0);
    QVERIFY(p.readAllStandardError().contains("Stringa di connessione al DB non presente"));
    const QByteArray out = p.readAllStandardOutput();
    QVERIFY(out.contains("MsgBox | Riavviare il programma"));
    QVERIFY(!out.contains("FINE LETTURA PREFERENZE"));
}

void TestHeadless::minimalStartReadsNoTemplates()
{
    Install install("");
    QProcess p;
    p.start(QStringLiteral(QUORIN_BINARY), install.args({QStringLiteral("minimo")}));
    QVERIFY(p.waitForStarted(20000));
    // Running with an empty connection string proves the shared file was not read.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(install.dir.filePath(QStringLiteral("DEBUG.TXT"))), 20000);
    QVERIFY(stoppedCleanly(p));
    QVERIFY(!p.readAllStandardOutput().contains("Leggo "));
}

void TestHeadless::listLinesArePrefixedByTheirList()
{
    // On the journal each line carries the priority its writer gave it;
    // elsewhere lines are as they always were. No password either way.
    for (const bool journal : {false, true}) {
        TextValue level;
        Logger log(level);
        log.setClock([] { return QTime(10, 31, 7); });
        QString printed;
        QTextStream stream(&printed);
        HeadlessOutput out(stream, journal);
        printListLines(log, out);
        log.aggiungiList2(QStringLiteral("LEGGO PREFERENZE"));
        log.scriviLog(QStringLiteral("Tento la connessione"), Logger::List1);
        log.addlist3(QStringLiteral("ID [1]"), 0);
        log.scriviLog(QStringLiteral("ERRORE DB: disk I/O error"), Logger::List1, Severity::Error);
        log.aggiungiList2(QStringLiteral("APRO DB Driver=FreeTDS;UID=sa;PWD=Lst-Pw-9"), Severity::Warning);
        log.scriviLog(QStringLiteral("<0>from the wire"), Logger::List1);
        HeadlessPrompts prompts(out);
        QVERIFY(!prompts.confirm(QStringLiteral("CONFERMI USCITA DA VASTEL_QUORIN?")));
        QCOMPARE(prompts.input(QStringLiteral("Inserisci il Gruppo da testare")), QString());
        QVERIFY(!prompts.confirm(QStringLiteral("login failed\n Vuoi verificare il file di CFG ?"), true));
        prompts.message(QStringLiteral("Stringa di connessione al DB non presente"), Severity::Error);
        const QString i = journal ? QStringLiteral("<6>") : QString();
        const QString w = journal ? QStringLiteral("<4>") : QString();
        const QString e = journal ? QStringLiteral("<3>") : QString();
        QCOMPARE(printed, i + QStringLiteral("List2 | 10:31:07 | LEGGO PREFERENZE\n") + i + QStringLiteral("List1 | Tento la connessione\n")
                              + i + QStringLiteral("List3(0) | 10:31:07 | ID [1]\n") + e
                              + QStringLiteral("List1 | ERRORE DB: disk I/O error\n") + w
                              + QStringLiteral("List2 | 10:31:07 | APRO DB Driver=FreeTDS;UID=sa;PWD=***\n") + i
                              + QStringLiteral("List1 | <0>from the wire\n") + i
                              + QStringLiteral("MsgBox | CONFERMI USCITA DA VASTEL_QUORIN? -> No\n") + i
                              + QStringLiteral("InputBox | Inserisci il Gruppo da testare -> \"\"\n") + e
                              + QStringLiteral("MsgBox | login failed\n") + e + QStringLiteral("MsgBox |  Vuoi verificare il file di CFG ? -> No\n")
                              + e + QStringLiteral("MsgBox | Stringa di connessione al DB non presente\n"));
        // Standard error and Qt's own warnings take the same form.
        QCOMPARE(HeadlessOutput::lines(QStringLiteral("Database non disponibile: postgresql://u:Lst-Pw-9@h/d"), Severity::Error, journal),
                 e + QStringLiteral("Database non disponibile: postgresql://u:***@h/d\n"));
    }
}

void TestHeadless::helpAndBadOptions()
{
    QProcess p;
    p.start(QStringLiteral(QUORIN_BINARY), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().contains("--app-dir"));
    p.start(QStringLiteral(QUORIN_BINARY), {QStringLiteral("--nonsense")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 2);

    // The version and the commit the binary was built from (the tree's own, when it is a checkout).
    p.start(QStringLiteral(QUORIN_BINARY), {QStringLiteral("--version")});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    const QString version = QString::fromLatin1(p.readAllStandardOutput());
    const QString expected = QStringLiteral("quorin-db-server %1.%2.%3 (commit ")
                                 .arg(QUORIN_VERSION_MAJOR).arg(QUORIN_VERSION_MINOR).arg(QUORIN_VERSION_PATCH);
    QVERIFY2(QRegularExpression(QRegularExpression::escape(expected) + QStringLiteral("([0-9a-f]{12}(-dirty)?|unknown)\\)\n"))
                 .match(version).hasMatch(), qPrintable(version));
    QProcess git;
    git.start(QStringLiteral("git"), {QStringLiteral("-C"), QStringLiteral(QUORIN_SOURCE_DIR), QStringLiteral("rev-parse"),
                                      QStringLiteral("--short=12"), QStringLiteral("HEAD")});
    if (git.waitForFinished(20000) && git.exitCode() == 0)
        QVERIFY2(version.startsWith(expected + QString::fromLatin1(git.readAllStandardOutput().trimmed())), qPrintable(version));
}

void TestHeadless::commandsFromStandardInput()
{
    Install install;
    QProcess p;
    Output out;
    QVERIFY(startedOn(install, p, out));
    // The list, a check box, a text box, a question answered after the caption.
    p.write("?\nAutoConnect 1\nLv debug 2\nTest Query Gruppo 7\nDiagnosi Operatore AB 1\nnonsense here\n");
    QVERIFY(out.waitFor(p, "Comandi | Nuovo Stato <interno> <1-9>"));
    QVERIFY(out.waitFor(p, "InputBox | Inserisci il Gruppo da testare -> \"7\""));
    QVERIFY(out.waitFor(p, "InputBox | Inserisci l'Operatore da diagnosticare -> \"AB 1\""));
    QVERIFY(out.waitFor(p, "MsgBox | database non aperto"));
    QVERIFY(out.waitFor(p, "Comandi | sconosciuto: nonsense here"));
    // End of input is not an error: the program runs on (AutoConnect keeps
    // trying, and says so every second) until it is told to stop.
    p.closeWriteChannel();
    QVERIFY(out.waitFor(p, "MsgBox | Dati Server mancanti"));
    QVERIFY(out.waitFor(p, "MsgBox | Dati Server mancanti"));
    QCOMPARE(p.state(), QProcess::Running);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(install.dir.filePath(QStringLiteral("DEBUG.TXT"))), 20000);
    QVERIFY(stoppedCleanly(p)); // SIGTERM: shut down as "Esci" and Yes, without asking
    QVERIFY(!(out.all + p.readAllStandardOutput()).contains("CONFERMI"));
}

void TestHeadless::monitorAndPbxWindowsFromStandardInput()
{
    // The telephony simulator as a process of its own, on any free ports.
    QProcess sim;
    const QStringList rates{QStringLiteral("--extensions"), QStringLiteral("20"), QStringLiteral("--rate"),
                            QStringLiteral("5"), QStringLiteral("--pbx-rate"), QStringLiteral("5")};
    sim.start(QStringLiteral(QUORIN_TELEPHONY_SIM), rates);
    QVERIFY(sim.waitForStarted(20000));
    Output simOut;
    QVERIFY(simOut.waitFor(sim, "pbx on "));
    QVERIFY(simOut.waitFor(sim, "\n"));
    const QRegularExpressionMatch ports =
        QRegularExpression(QStringLiteral("monitor on (\\d+), operator server on (\\d+), pbx on (\\d+)"))
            .match(QString::fromLatin1(simOut.all));
    QVERIFY(ports.hasMatch());

    Install install;
    install.settings("nodb=1\r\nServerIp=127.0.0.1\r\nPortaUDPServer=1\r\nPortaMonitor=" + ports.captured(1).toLatin1()
                     + "\r\nPortaOprSvr=" + ports.captured(2).toLatin1() + "\r\nPortaPBX=" + ports.captured(3).toLatin1() + "\r\n");
    QProcess p;
    Output out;
    QVERIFY(startedOn(install, p, out));
    p.write("ACD\nPBX\nVisualizza Messaggi 1\n");
    QVERIFY(out.waitFor(p, "PBX | aperto"));
    QVERIFY(out.waitFor(p, "PBX | Linea 401 | [ 401 ] STATO = "));
    QVERIFY(out.waitFor(p, "ListaLinee | "));
    QVERIFY(out.waitFor(p, "InLinea | "));
    QVERIFY(out.waitFor(p, "CTMonitor | Interno 101 | "));

    // The telephony server restarts while the program runs: each link says
    // once that it is down, comes back by itself and says so; an operator
    // command then goes through.
    sim.kill();
    QVERIFY(sim.waitForFinished(20000));
    const auto eachOnce = [&out, &p](const QByteArray &what) {
        const qsizetype from = out.from;
        qsizetype last = from;
        for (const char *link : {"ListaMonitor | Collegamento Monitor ", "ListaMonitor | Collegamento OprSrv ",
                                 "ListaLinee | Collegamento PBX "}) {
            out.from = from;
            if (!out.waitFor(p, link + what))
                return false;
            last = std::max(last, out.from);
        }
        out.from = last;
        return true;
    };
    QVERIFY(eachOnce("non disponibile ("));
    sim.start(QStringLiteral(QUORIN_TELEPHONY_SIM), rates + QStringList{QStringLiteral("--monitor-port"), ports.captured(1),
                                                                        QStringLiteral("--operator-port"), ports.captured(2),
                                                                        QStringLiteral("--pbx-port"), ports.captured(3)});
    QVERIFY(sim.waitForStarted(20000));
    QVERIFY(eachOnce("ripristinato"));
    p.write("Login 105 777\n");
    QVERIFY(out.waitFor(p, "ListaMonitor | 56003 msg=OK 1"));
    for (const char *link : {"Monitor", "OprSrv", "PBX"})
        QCOMPARE(out.all.count(QByteArray("Collegamento ") + link + " non disponibile ("), 1);
    QVERIFY(!out.all.contains("Socket non connessa"));

    p.write("lista\ncerca oper. nessuno-si-chiama-cosi\nedit\nSposta 105 -10 300\nsave\nedit\n");
    QVERIFY(out.waitFor(p, "CTMonitor | lista aperta"));
    QVERIFY(out.waitFor(p, "Msg | [ nessuno-si-chiama-cosi ] non trovato"));
    QVERIFY(out.waitFor(p, "CTMonitor | edit attivo"));
    QVERIFY(out.waitFor(p, "CTMonitor | posizione x = 0 y = 300"));
    QVERIFY(out.waitFor(p, "ListaMonitor | Posizioni salvate in "));
    QVERIFY(out.waitFor(p, "CTMonitor | edit concluso"));
    QVERIFY(QFile::exists(install.dir.filePath(QStringLiteral("dati/Pos_CT.ini"))));
    QVERIFY(stoppedCleanly(p));
    sim.kill();
    sim.waitForFinished(20000);
}

void TestHeadless::watchdogPingAndEsciFromStandardInput()
{
    // A free port for both ends of the watchdog: the program tells its own window.
    Install install;
    install.settings("nodb=1\r\nServerIp=127.0.0.1\r\nWatchDogIP0=127.0.0.1\r\nPortaWatchDog=" + QByteArray::number(freePort()) + "\r\n");
    QProcess p;
    Output out;
    QVERIFY(startedOn(install, p, out));
    p.write("wd\n");
    QVERIFY(out.waitFor(p, "frm_WDog | "));
    const qsizetype listening = out.from;
    // Once the window listens, the peer's next attempt (it was refused at
    // start) connects, and the report arrives at once.
    QVERIFY(out.waitFor(p, "WatchDog | WD Ready on "));
    QVERIFY(out.waitFor(p, "WatchDog | oper.log|in pausa|working |"));
    // The caption's next tick and the report race each other: either may print first.
    out.from = listening;
    QVERIFY(out.waitFor(p, " Stato: 7"));
    p.write("Ip tormix\nping\n");
    QVERIFY(out.waitFor(p, "Ping | tormix -1   [ inet_addr: bad IP forma 0 ms 0 bytes | #FF0000"));
    // The label's other caption; its texts and colours on loopback: tst_ping.
    p.write("Ip 127.0.0.1\nlblPing\n");
    QVERIFY(out.waitFor(p, "Ping | 127.0.0.1 "));
    // "Esci" typed on purpose: its question is answered Yes.
    p.write("Esci\n");
    QVERIFY(out.waitFor(p, "MsgBox | CONFERMI USCITA DA VASTEL_QUORIN? -> Si"));
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
}

void TestHeadless::checkConfig_data()
{
    QTest::addColumn<QByteArray>("settings");  // more lines of [Settings]
    QTest::addColumn<QByteArray>("connString"); // empty: the demo database
    QTest::addColumn<QStringList>("sql");      // run on the demo database first
    QTest::addColumn<QByteArray>("templ");  // SQL_CONTA_EXT.TXT, when not empty
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("said");     // lines of the report, in this order
    QTest::newRow("clean") << QByteArray("MetricsPort=0\r\n") << QByteArray() << QStringList() << QByteArray() << 0
                           << QStringList{QStringLiteral("  ServerIp = 127.0.0.1  (conn_quorin.ini:2)"),
                                          QStringLiteral("  SQL_EXT.TXT: prepared"),
                                          QStringLiteral("  built-in statement for SQL_CONTA_EXT.TXT: prepared"),
                                          QStringLiteral("No problems found.")};
    QTest::newRow("misspelt key, missing table, missing column, bad template")
        << QByteArray("AutoConect=1\r\nMetricsPort=9x\r\n") << QByteArray()
        << QStringList{QStringLiteral("DROP TABLE PLA"), QStringLiteral("ALTER TABLE [tabella pratiche] DROP COLUMN memo")}
        << QByteArray("SELECT COUNT(contatore) FROM [tabella pratiche] WHERE Telefono9 IS NULL\r\n") << 1
        << QStringList{QStringLiteral("5 problems:"),
                       QStringLiteral("  conn_quorin.ini:4: unknown key \"AutoConect\" (did you mean \"AutoConnect\"?)"),
                       QStringLiteral("  conn_quorin.ini:5: MetricsPort \"9x\" is not a port (0 to 65535)"),
                       QStringLiteral("  table [tabella pratiche] has no column memo"), QStringLiteral("  table PLA not found ("),
                       QStringLiteral("  SQL_CONTA_EXT.TXT: no such column: Telefono9")};
    QTest::newRow("database out of reach, its password unsaid")
        << QByteArray() << QByteArray("postgresql://quorin:segreta@127.0.0.1:1/campagna") << QStringList() << QByteArray() << 1
        << QStringList{QStringLiteral("  connstring = postgresql://quorin:***@127.0.0.1:1/campagna  (tm40.ini:2)"),
                       QStringLiteral("1 problem:"), QStringLiteral("  the database cannot be opened: ")};
}

// "--check-config" on an installation: each problem named, the exit status says whether there was one.
void TestHeadless::checkConfig()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, connString);
    QFETCH(QStringList, sql);
    QFETCH(QByteArray, templ);
    QFETCH(int, exitCode);
    QFETCH(QStringList, said);
    QTemporaryDir dir;
    QString error;
    const QString database = dir.filePath(QStringLiteral("dati/campaign.sqlite"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("dati")));
    QVERIFY2(demodatabase::create(database, {50, 3}, error), qPrintable(error));
    {
        CampaignDb db;
        QVERIFY(db.open(ConnectionParams::parse(QStringLiteral("Provider=SQLite;Data Source=") + database, dir.path()), error));
        for (const QString &statement : sql) {
            QSqlQuery q(db.handle());
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        }
    }
    writeFile(dir.filePath(QStringLiteral("dati")), QStringLiteral("tm40.ini"),
              "[datiserver]\r\nconnstring=" + (connString.isEmpty() ? "Provider=SQLite;Data Source=campaign.sqlite" : connString) + "\r\n");
    writeFile(dir.path(), QStringLiteral("conn_quorin.ini"), "[Settings]\r\nServerIp=127.0.0.1\r\nPortaWeb=0\r\n" + settings);
    writeFile(dir.path(), QStringLiteral("SQL_EXT.TXT"),
              "SELECT [tabella pratiche].* FROM [tabella pratiche] INNER JOIN GRUPPI_ESATTORE\r\n"
              "ON [tabella pratiche].[codice esattore] = GRUPPI_ESATTORE.CODESATTORE WHERE GRUPPI_ESATTORE.GRUPPO = ##\r\n");
    if (!templ.isEmpty())
        writeFile(dir.path(), QStringLiteral("SQL_CONTA_EXT.TXT"), templ);
    QProcess p;
    p.start(QStringLiteral(QUORIN_BINARY), {QStringLiteral("--check-config"), QStringLiteral("--app-dir"), dir.path()});
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == exitCode, qPrintable(out));
    qsizetype from = 0;
    for (const QString &line : said) {
        const qsizetype at = out.indexOf(QLatin1Char('\n') + line, from);
        QVERIFY2(at >= 0, qPrintable(line + QStringLiteral("\n---\n") + out));
        from = at + 1;
    }
    QVERIFY(!(out + QString::fromUtf8(p.readAllStandardError())).contains(QStringLiteral("segreta")));
    // Nothing written: no file of the program's own appears.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("DEBUG.TXT"))));
}

QTEST_GUILESS_MAIN(TestHeadless)
#include "tst_headless.moc"
