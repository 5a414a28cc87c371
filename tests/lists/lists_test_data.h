#pragma once

#include <QString>

class Storage;

// Reference rows the list tests rely on, whatever the installation data holds:
// kinds 1 (no contract row), 2 (contract price 1.70), 4 parcel (5.40), 5 express
// (contract price 0) and 7 (contract price stored as a blank text); directions 1
// to 3; one organisation with the taxpayer number kUnn.
void prepareListsData(Storage& storage);

inline const QString kUnn = "190000001";

// A stored list and a stored item, for arranging a case; each returns its row id.
qint64 insertList(Storage& storage, int list, int pr = 2, int direction = 1, int dog = 0, int oplata = 0);
qint64 insertItem(Storage& storage, int list, int nom, double summa = 0);
