#pragma once

#include <QString>

// The settings file beside the executable: the schema level reached and two
// path entries kept for compatibility.
class Settings {
public:
    // path: the settings file; see defaultPath().
    explicit Settings(QString path);

    // The executable's own file name with the extension ".ini", in its folder.
    static QString defaultPath();

    // Reads the file, or creates it with an empty "PathSS" and level 2 when it
    // does not exist. Throws UserError when "Update" is not a whole number.
    void ReadSettings();
    // Records a new schema level at once.
    void WriteUpdateLevel(const QString& level);

    // The stored hash of the administrator password: a rights row that stores this
    // very hash is the administrator's. Kept under [Security] AdminPasswordHash;
    // without it, the hash of the password the product ships with.
    QString adminPasswordHash() const;
    static const QString kDefaultAdminPasswordHash;

    const QString& path() const { return m_path; }
    int schemaLevel() const { return m_schemaLevel; }
    const QString& pathSS() const { return m_pathSS; }
    const QString& pathSDO() const { return m_pathSDO; }

private:
    QString m_path;
    int m_schemaLevel = 0;
    QString m_pathSS;
    QString m_pathSDO;
};
