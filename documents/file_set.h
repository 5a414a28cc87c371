#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Several files that must change together, like a registry and the archive packed
// from it: after any failure or a kill at any moment, once finishReplacement has run
// (at the next start), they are either all the old ones or all the new ones.
//
// Each new file is written in full beside its place first. A journal listing those
// files and their places is then written (itself whole or not at all): from that
// moment the change counts as made, and the files are moved into their places. A
// journal that is found later is carried out to the end; without a journal the
// files written beside their places were never moved and the old files stand.
namespace file_set {

// Replaces the files (path and new bytes) together. journal is the journal's path;
// while the replacement runs, its folder is locked against another one.
void replaceTogether(const QString& journal, const QList<QPair<QString, QByteArray>>& files);

// Carries out a journal left by a replacement that was stopped; nothing when there is none.
void finishReplacement(const QString& journal);

} // namespace file_set
