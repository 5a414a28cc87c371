#pragma once

#include "core/storage.h"

#include <QSqlQuery>
#include <QString>

// A client of the client base for the list-from-the-client-base tests.
struct TestClient {
    QString surname = "ИВАНОВ";
    int direction = 1; // I_strana
    int vip = 0;
    int group = 0; // G_strana
    QString firstName = "ИВАН";
};

// Adds a client with a full address and returns its number (ID_kl).
inline qint64 addClient(Storage& storage, const TestClient& c) {
    QSqlQuery q = storage.exec(
        "INSERT INTO Spo.KLIENT (L_sh, F_to, I_to, O_to, Iso, Strana, Ind, Ind_name, Gor_to, Obl_to, "
        "Raion_to, "
        "Ul_to, Dom_to, K_to, Kv_to, Vip, I_strana, G_strana, Tip_N, TEL_POL, EL_ADR) "
        "VALUES (?, ?, ?, 'ИВАНОВИЧ', 'BY', 'БЕЛАРУСЬ', '220000', 'МИНСК-1', 'МИНСК', 'МИНСКАЯ', 'МИНСКИЙ', "
        "'ЛЕНИНА', '1', '2', '3', ?, ?, ?, 'г.', '375291234567', 'a@b.by')",
        {QVariant(), c.surname.isNull() ? QVariant() : QVariant(c.surname), c.firstName, c.vip, c.direction,
         c.group});
    return q.lastInsertId().toLongLong();
}

// The reference rows a list from the client base needs: kinds 1 and 2, the three
// directions, the field-enable rows of kind 1 at home (weight, category, value and
// cash on delivery offered), and no clients.
inline void prepareClientListData(Storage& storage) {
    storage.exec("DELETE FROM Tarify.T_po");
    storage.exec("INSERT INTO Tarify.T_po (I_po, I_pb, I_pz, Tpo) VALUES (1, 1, 21, 'Письмо простое'), "
                 "(2, 2, 22, 'Письмо заказное')");
    storage.exec("DELETE FROM Spo.Direction");
    storage.exec("INSERT INTO Spo.Direction (N_direction, Direction) VALUES (1, 'Республика Беларусь'), "
                 "(2, 'СНГ'), (3, 'Дальнее зарубежье')");
    storage.exec("DELETE FROM Tarify.Ke_ys");
    storage.exec(
        R"(INSERT INTO Tarify.Ke_ys (Po, Npo, "3L", "4L", "6L", "7L", "8L") VALUES (1, 1, 0, 1, 1, 1, 1))");
    storage.exec("DELETE FROM Spo.Category");
    storage.exec(
        "INSERT INTO Spo.Category (N_category, Category) VALUES (1, 'Простое'), (2, 'Приоритетное')");
    storage.exec("DELETE FROM Spo.KLIENT");
    storage.exec("DELETE FROM Dept.Temp");
}
