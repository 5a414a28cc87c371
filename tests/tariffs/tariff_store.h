#pragma once

#include "core/storage.h"
#include "support/test_data.h"

#include <QSqlQuery>

// A fresh store whose tariffs and organisation are the small set below instead of
// the shipped sample figures, with helpers to add lists and items.
//
// Organisation: 20 % discount, not a budget organisation, VAT charged.
// Kind 1, letters: population 1.00 + 0.25 per step, organisations 1.20 + 0.30 per
//   step of 20, per-item fee 0.05, value 3 %, fragile 50 %, VAT 20 %; contract price 3.333.
// Kind 2, CIS: ranges 20 and 50 at 1.00 / 1.50 and 2.00 / 2.50, registration 0.30,
//   value 1.50 + 0.02 a rouble; per-item fee 0.05, VAT 20 %.
// Kind 8, far abroad: ranges 20 and 50, group prices 1 … 6 and 11 … 16, registration 0.10.
// Kind 9, fixed price: population 5, organisations 10, per-item fee 0.005, VAT 20 %.
// Notices: 1 costs 0.40 / 0.51 / 0.60 / 0.70, 2 costs 0.80 / 1.02 / 1.20 / 1.40,
//   5 costs 0.20 / 0.24 / 0.30 / 0.35 (Belarus population / organisations, CIS, far abroad); 0 costs nothing.
struct TariffStore {
    TestData data;
    Storage storage;

    TariffStore() {
        storage.openAll(data.dataPath());
        for (const char* table : {"Vpo", "Vpo_d", "Sng", "Dz", "D_Sng", "D_Dz", "Ecom", "Notice"})
            storage.exec(QString("DELETE FROM Tarify.%1").arg(table));
        storage.exec("DELETE FROM Spo.FIRM_N");
        storage.exec("INSERT INTO Spo.FIRM_N (UNN, P_discount, B_Firm, NdsTar, S_Dogovor) VALUES "
                     "('100000001', 20, 0, 0, 0)");
        storage.exec(
            "INSERT INTO Tarify.Vpo (Npp_vpo, P_vpon, P_vponf, P_vponfb, P_order, P_step, M_po, Insurance, "
            "Glass, Nds, P_par, P_parF) VALUES "
            "(1, 1.00, 1.20, 0, 0.25, 0.30, 20, 3, 50, 20, 0.05, 0), "
            "(2, 0, 0, 0, 0, 0, 20, 0, 0, 20, 0.05, 0), "
            "(8, 0, 0, 0, 0, 0, 20, 0, 0, 20, 0, 0), "
            "(9, 5, 10, 0, 0, 0, 0, 0, 0, 20, 0.005, 0)");
        storage.exec("INSERT INTO Tarify.Vpo_d (Npp_vpo, P_vponf, Nds, M_po) VALUES (1, 3.333, 20, 20)");
        storage.exec("INSERT INTO Tarify.Sng (Po, M_diap, Sng, Sng_p) VALUES (2, 50, 2.00, 2.50), (2, 20, "
                     "1.00, 1.50)");
        storage.exec(R"(INSERT INTO Tarify.D_Sng (Po, "Order", Cena, P_cena, "Limit", P_Limit, P_Limitf) )"
                     "VALUES (2, 0.30, 1.50, 0.02, 0, 0, 0)");
        storage.exec("INSERT INTO Tarify.Dz (Po, M_diap, Dz, Dz_p, Dz2, Dz2_p, Dz3, Dz3_p) VALUES "
                     "(8, 20, 1, 2, 3, 4, 5, 6), (8, 50, 11, 12, 13, 14, 15, 16)");
        storage.exec(R"(INSERT INTO Tarify.D_Dz (Po, "Order", Cena, P_cena, "Limit", P_limit, P_limitf) )"
                     "VALUES (8, 0.10, 0, 0, 1000, 1, 2)");
        storage.exec("INSERT INTO Tarify.Notice (Notice, N_rbn, N_rbf, N_sng, N_dz, N_notice) VALUES "
                     "('Без уведомления', 0, 0, 0, 0, 0), ('Простое', 0.40, 0.51, 0.60, 0.70, 1), "
                     "('Заказное', 0.80, 1.02, 1.20, 1.40, 2), ('Электронное', 0.20, 0.24, 0.30, 0.35, 5)");
    }

    struct ListHeader {
        int list = 1;
        int kind = 1;
        int direction = 1;
        int oplata = 0;
        int dog = 0;
        double amount = 0;
    };

    // Adds a list and returns its rowid.
    qint64 addList(const ListHeader& h) {
        storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po, Oplata, Dog) "
                     "VALUES (?, '100000001', '2024-05-06', ?, ?, ?, ?, ?)",
                     {h.list, h.amount, h.kind, h.direction, h.oplata, h.dog});
        return storage.scalar("SELECT max(rowid) FROM Dept.List").toLongLong();
    }

    struct Item {
        int nom = 1;
        QString surname = "Иванов";
        int mkat = 2;
        double mas = 45;
        double cena = 0;
        int uved = 1;
        int otpr = 1;
        int strana = 0;
        int vruch = 0;
        int group = 1;
        double summa = 0;
    };

    void addItem(int list, const Item& i) {
        storage.exec("INSERT INTO Dept.Spo (Nom, F_to, List, Mkat, Mas, Cena, Uved, Otpr, Strana, Vruch, "
                     "N_tpo, Summa) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {i.nom, i.surname, list, i.mkat, i.mas, i.cena, i.uved, i.otpr, i.strana, i.vruch,
                      i.group, i.summa});
    }

    // Number and postage of the items of a list, in table order.
    std::vector<std::pair<int, double>> items(int list) {
        std::vector<std::pair<int, double>> out;
        QSqlQuery q = storage.exec("SELECT Nom, Summa FROM Dept.Spo WHERE List = ? ORDER BY I_nom", {list});
        while (q.next())
            out.emplace_back(q.value(0).toInt(), q.value(1).toDouble());
        return out;
    }

    double amount(int list) {
        return storage.scalar("SELECT Amount FROM Dept.List WHERE List = ?", {list}).toDouble();
    }
};
