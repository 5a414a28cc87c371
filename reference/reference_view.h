#pragma once

#include "app/main_window_rules.h"

#include <QPointer>

class Messenger;
class QWidget;
class Storage;
class TForm2;
class TForm5;
struct Session;

// "Добавить", "Редактировать" and "Удалить" of the single grid when it shows the
// clients or the organisation. Each returns true when the grid's rows changed.
class ReferenceCommands {
public:
    ReferenceCommands(Storage& storage, Session& session, Messenger& messenger, QWidget* window);

    // Whether the commands act on what the single grid shows.
    static bool handles(SingleGridContent shows);

    // currentRow: the row under the grid's cursor (ID_kl of a client, the row of
    // the organisation record), -1 when the grid has none.
    bool N13Click(SingleGridContent shows, qint64 currentRow);
    bool N14Click(SingleGridContent shows, qint64 currentRow);
    bool N15Click(SingleGridContent shows, qint64 currentRow);

    // The client card, created on first use.
    TForm2& clientCard();

private:
    TForm5& organisationCard();
    bool confirmDeletion();

    Storage& m_storage;
    Session& m_session;
    Messenger& m_messenger;
    QWidget* m_window;
    QPointer<TForm2> m_clientCard;
    QPointer<TForm5> m_organisationCard;
};
