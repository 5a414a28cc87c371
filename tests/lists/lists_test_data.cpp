/*
 * Resets the reference and list tables a list test reads, then offers two helpers that each insert
 * one list header or one item through Storage::exec with bound values. Each helper returns the new
 * row id from QSqlQuery::lastInsertId. prepareListsData must run first, because every stored row
 * carries kUnn and refers to the kinds and directions it sets up.
 */
#include "lists/lists_test_data.h"

#include "core/storage.h"

#include <QSqlQuery>

void prepareListsData(Storage& storage) {
    // Each reference table is emptied before it is filled, so the inserts below cannot collide
    // with rows the installation already holds.
    storage.exec("DELETE FROM Tarify.T_po");
    storage.exec("INSERT INTO Tarify.T_po (I_po, I_pb, I_pz, Tpo) VALUES (1, 1, 21, 'Письмо простое'), "
                 "(2, 2, 22, 'Письмо заказное'), (4, 4, 24, 'Посылка'), (5, 5, 25, 'Экспресс-отправление'), "
                 "(7, 7, 27, 'Бандероль')");
    storage.exec("DELETE FROM Tarify.Vpo_d");
    storage.exec("INSERT INTO Tarify.Vpo_d (Npp_vpo, P_vponf) VALUES (2, 1.7), (4, 5.4), (5, 0), (7, ' ')");
    storage.exec("DELETE FROM Spo.Direction");
    storage.exec("INSERT INTO Spo.Direction (N_direction, Direction) VALUES (1, 'Республика Беларусь'), "
                 "(2, 'СНГ'), (3, 'Дальнее зарубежье')");
    storage.exec("DELETE FROM Spo.FIRM_N");
    storage.exec("INSERT INTO Spo.FIRM_N (UNN, Firm_N, Prn_name) VALUES (?, 'Образец', 0)", {kUnn});
    // Both list tables are left empty, and each test adds the lists and items it needs through the
    // helpers below.
    storage.exec("DELETE FROM Dept.Spo");
    storage.exec("DELETE FROM Dept.List");
}

qint64 insertList(Storage& storage, int list, int pr, int direction, int dog, int oplata) {
    QSqlQuery q =
        storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po, Oplata, Dog, Npnoc) "
                     "VALUES (?, ?, '2026-03-02', 0, ?, ?, ?, ?, 0)",
                     {list, kUnn, pr, direction, oplata, dog});
    // The id comes from this insert, so the caller gets the row id without a second query; the
    // list number passed in is a separate column.
    return q.lastInsertId().toLongLong();
}

qint64 insertItem(Storage& storage, int list, int nom, double summa) {
    QSqlQuery q = storage.exec("INSERT INTO Dept.Spo (Nom, F_to, List, Unn, Summa) VALUES (?, ?, ?, ?, ?)",
                               {nom, QString("АДРЕСАТ %1-%2").arg(list).arg(nom), list, kUnn, summa});
    return q.lastInsertId().toLongLong();
}
