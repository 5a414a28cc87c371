#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

class Storage;
struct Session;
struct ListHeader;

// One item of a list (a Dept.Spo record) as an item entry window edits it. A
// field without a value is stored as none (NULL), as the items table holds it.
// The entry window and its save step complete the fields that depend on the
// addressee, the tariff and the moment of saving.
struct ItemRecord {
    qint64 I_nom = -1; // the stored item, or -1 for one not stored yet

    std::optional<int> Nom;
    std::optional<QString> F_to, I_to, O_to;
    std::optional<int> List;
    std::optional<QString> Unn;
    std::optional<int> N_po, Pr, Tip;
    std::optional<QString> Data; // yyyy-mm-dd
    std::optional<int> Mkat, Otpr, Strana;
    std::optional<QString> Time; // hh:mm:ss
    std::optional<int> Uved;
    std::optional<QString> Iso, Ind, Ind_name, Gor_to, Obl_to, Raion_to, Ul_to, Dom_to, K_to, Kv_to;
    std::optional<double> Mas, Cena, Np;
    std::optional<int> Pravit;
    std::optional<double> Summa;
    std::optional<QString> To_str, Soato;
    std::optional<double> K_sum;
    std::optional<int> Vruch, N_tpo, Sluj;
    std::optional<QString> Sjarlik, Tip_N, Jarlik, Zjarlik, Comments, TEL_OTPR, TEL_POL, EL_ADR;

    bool isNew() const { return I_nom < 0; }

    // A text field of the record, for tables of fields.
    using Text = std::optional<QString> ItemRecord::*;

    // Every field by its name, I_nom included; a field without a value is a null QVariant.
    QVariantMap values() const;
};

// Calls visit(name, field) for every field of the items table but I_nom, in the
// table's order: the one place that names the item's columns.
template <class Record, class Visit> void forEachItemField(Record& r, Visit&& visit) {
    visit("Nom", r.Nom);
    visit("F_to", r.F_to);
    visit("I_to", r.I_to);
    visit("O_to", r.O_to);
    visit("List", r.List);
    visit("Unn", r.Unn);
    visit("N_po", r.N_po);
    visit("Pr", r.Pr);
    visit("Tip", r.Tip);
    visit("Data", r.Data);
    visit("Mkat", r.Mkat);
    visit("Otpr", r.Otpr);
    visit("Strana", r.Strana);
    visit("Time", r.Time);
    visit("Uved", r.Uved);
    visit("Iso", r.Iso);
    visit("Ind", r.Ind);
    visit("Ind_name", r.Ind_name);
    visit("Gor_to", r.Gor_to);
    visit("Obl_to", r.Obl_to);
    visit("Raion_to", r.Raion_to);
    visit("Ul_to", r.Ul_to);
    visit("Dom_to", r.Dom_to);
    visit("K_to", r.K_to);
    visit("Kv_to", r.Kv_to);
    visit("Mas", r.Mas);
    visit("Cena", r.Cena);
    visit("Np", r.Np);
    visit("Pravit", r.Pravit);
    visit("Summa", r.Summa);
    visit("To_str", r.To_str);
    visit("Soato", r.Soato);
    visit("K_sum", r.K_sum);
    visit("Vruch", r.Vruch);
    visit("N_tpo", r.N_tpo);
    visit("Sluj", r.Sluj);
    visit("Sjarlik", r.Sjarlik);
    visit("Tip_N", r.Tip_N);
    visit("Jarlik", r.Jarlik);
    visit("Zjarlik", r.Zjarlik);
    visit("Comments", r.Comments);
    visit("TEL_OTPR", r.TEL_OTPR);
    visit("TEL_POL", r.TEL_POL);
    visit("EL_ADR", r.EL_ADR);
}

// A new item of a list: the next item number of the list (NextNom, set here), the
// list's number and direction, and the organisation's taxpayer number.
ItemRecord newItemRecord(Storage& storage, Session& session, const ListHeader& list);

// The stored item with every field of its record; a UserError when it is gone.
ItemRecord loadItemRecord(Storage& storage, qint64 itemId);

// Stores the item: a new one (isNew) is inserted, a stored one written over by
// I_nom. Returns the item's I_nom; a UserError when a stored item is gone.
qint64 writeItemRecord(Storage& storage, const ItemRecord& item);
