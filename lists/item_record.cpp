#include "lists/item_record.h"

#include "core/errors.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/list_commands.h"

#include <QSqlQuery>
#include <QSqlRecord>

ItemRecord newItemRecord(Storage& storage, Session& session, const ListHeader& list) {
    Nom_PO(storage, session, list.List);
    ItemRecord record;
    record.fields = {{"Nom", storedCode(session.NextNom)},
                     {"List", list.List},
                     {"N_po", list.N_po},
                     {"Unn", organisationUnn(storage)}};
    return record;
}

ItemRecord loadItemRecord(Storage& storage, qint64 itemId) {
    QSqlQuery q = storage.exec("SELECT * FROM Dept.Spo WHERE I_nom = ?", {itemId});
    if (!q.next())
        throw UserError("Отправление не найдено: возможно, оно уже удалено.");
    ItemRecord record;
    record.I_nom = itemId;
    const QSqlRecord fields = q.record();
    for (int k = 0; k < fields.count(); ++k)
        record.fields.insert(fields.fieldName(k), q.value(k));
    return record;
}
