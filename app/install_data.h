#pragma once

#include <QString>

// Lays out a new data folder from the installation data: a CSV file per table,
// data/install/<folder>/<table>.csv, UTF-8, a header line of field names, the
// decimal point in numbers, an empty value for an empty field.
namespace install_data {

// Creates targetDataPath and fills it from sourceDir. The folder must not exist;
// it is built beside its place and moved there only when complete. Passwords of
// the user tables are given in the clear in the CSV files and stored as hashes;
// the administrator password becomes exactly adminPasswordHash.
void install(const QString& sourceDir, const QString& targetDataPath, const QString& adminPasswordHash);

// Parses CSV text (RFC 4180: quoted fields may hold commas, quotes and line breaks).
QList<QStringList> parseCsv(const QString& text);

} // namespace install_data
