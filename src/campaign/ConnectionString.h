#pragma once

#include <QString>
#include <functional>

// What the "connstring" setting asks for:
//   Provider=SQLite;Data Source=PATH          an embedded SQLite file
//   …Driver=…  or  …DSN=…                      ODBC, passed as it is
//   Provider=SQLOLEDB|SQLNCLI…|MSOLEDBSQL…;…   SQL Server through its ODBC driver
//   Provider=PostgreSQL;Host=…;Port=…;Database=…;User Id=…;Password=…
//   postgresql://user:password@host:port/database (or postgres://)
struct ConnectionParams {
    enum class Kind { Invalid, Sqlite, Odbc, Postgres };
    Kind kind = Kind::Invalid;
    bool sqlServer = false; // the production dialect: statements go unchanged
    QString database;       // SQLite file, the ODBC connection string, or PostgreSQL's database
    QString host;           // PostgreSQL: a name, an address, or a folder with its socket
    int port = 0;
    QString user;
    QString password;
    QString error;

    static constexpr int kDefaultPostgresPort = 5432;
    static inline const QString kDefaultSqlServerDriver = QStringLiteral("ODBC Driver 17 for SQL Server");
    // Debian's SQL Server driver (package tdsodbc).
    static inline const QString kFreeTds = QStringLiteral("FreeTDS");

    // `baseDir` anchors a relative SQLite path; `sqlServerDriver` names the
    // ODBC driver for ADO strings.
    static ConnectionParams parse(const QString &connString, const QString &baseDir,
                                const QString &sqlServerDriver = kDefaultSqlServerDriver);
    static QString acceptedForms();

    // The ODBC string with its "Driver" named by a library path, when
    // `libraryFor` gives one for the driver's name (a driver unixODBC was
    // never told about); otherwise unchanged.
    static QString withDriverLibrary(const QString &odbc, const std::function<QString(const QString &name)> &libraryFor);
};
