#pragma once

#include <QString>

// A connection string may hold the database's password: whatever shows or
// writes one (lists, captions, standard output and error, files, pages)
// passes its text through here first.
namespace redaction {

inline const QString kHidden = QStringLiteral("***");

// `text` with the value of every "Password" and "Pwd" key (any case, blanks
// around "=", plain up to ';' or the line's end, 'quoted', "quoted" or
// {braced}) and the password of every URL ("scheme://user:password@host")
// replaced by ***. An empty password stays empty: it hides nothing.
QString hidePasswords(const QString &text);

} // namespace redaction
