#pragma once

#include <QVariantMap>

class Storage;
struct Session;
struct ListHeader;

// One item of a list (a Dept.Spo record) as an item entry window edits it: its
// field values by field name. The entry window and its save step complete the
// fields that depend on the addressee, the tariff and the moment of saving.
struct ItemRecord {
    qint64 I_nom = -1;  // the stored item, or -1 for one not stored yet
    QVariantMap fields; // Spo field name -> value

    bool isNew() const { return I_nom < 0; }
};

// A new item of a list: the next item number of the list (NextNom, set here), the
// list's number and direction, and the organisation's taxpayer number.
ItemRecord newItemRecord(Storage& storage, Session& session, const ListHeader& list);

// The stored item with every field of its record; a UserError when it is gone.
ItemRecord loadItemRecord(Storage& storage, qint64 itemId);
