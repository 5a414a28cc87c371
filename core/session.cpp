/*
 * Reads the organisation's switches and discount from its first record into the session. A missing
 * record leaves every switch at 0 and the discount factor at 1.
 */
#include "core/session.h"

#include "core/storage.h"

#include <QSqlQuery>

void loadOrganisationSettings(Storage& storage, Session& session) {
    QSqlQuery q = storage.exec(
        "SELECT L_sh, Prn_name, P_discount, S_Dogovor, OCC_TEL FROM Spo.FIRM_N ORDER BY rowid LIMIT 1");
    bool found = q.next();
    // An empty field reads 0, as a flag read through its text does.
    session.AutoL_sh = found ? q.value(0).toInt() : 0;
    session.NoAdrControl = found ? q.value(1).toInt() : 0;
    // A discount of 15 percent gives (100 - 15) / 100 = 0.85.
    session.discountFactor = (100 - (found ? q.value(2).toDouble() : 0)) / 100;
    session.vipContract = found && q.value(3).toInt() != 0;
    session.ShowL_sh = found ? q.value(4).toInt() : 0;
}
