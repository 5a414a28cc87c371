/*
 * Routes the single grid's add, edit and delete commands to the client card (TForm2), the
 * organisation card (TForm5), or the Clients and Organisations tables. Each card is created on
 * first use and held in a QPointer. Each command returns whether the grid's rows changed.
 */
#include "reference/reference_view.h"

#include "core/session.h"
#include "reference/client_card.h"
#include "reference/clients.h"
#include "reference/organisation.h"
#include "reference/organisation_card.h"
#include "reference/reference_messages.h"
#include "widgets/messenger.h"

ReferenceCommands::ReferenceCommands(Storage& storage, Session& session, Messenger& messenger,
                                     QWidget* window)
    : m_storage(storage), m_session(session), m_messenger(messenger), m_window(window) {}

bool ReferenceCommands::handles(SingleGridContent shows) {
    return shows == SingleGridContent::Clients || shows == SingleGridContent::Organisation;
}

// Once the card is deleted its QPointer reads as null, so the next call builds a new card instead
// of using a dangling one.
TForm2& ReferenceCommands::clientCard() {
    if (!m_clientCard)
        m_clientCard = new TForm2(m_storage, m_messenger, m_session, m_window);
    return *m_clientCard;
}

TForm5& ReferenceCommands::organisationCard() {
    if (!m_organisationCard)
        m_organisationCard = new TForm5(m_storage, m_messenger, m_session, m_window);
    return *m_organisationCard;
}

bool ReferenceCommands::N13Click(SingleGridContent shows, qint64 currentRow) {
    if (shows == SingleGridContent::Organisation)
        return organisationCard().addOrganisation();
    TForm2& card = clientCard();
    // NextL_sh advances only when addClient reports success.
    if (card.addClient(currentRow))
        m_session.NextL_sh.advance();
    // "Следующий" stores clients even when the card is cancelled afterwards.
    return card.storedAny();
}

bool ReferenceCommands::N14Click(SingleGridContent shows, qint64 currentRow) {
    // -1 means the grid has no row, so there is nothing to edit and the rows stay unchanged.
    if (currentRow < 0)
        return false;
    if (shows == SingleGridContent::Organisation)
        return organisationCard().editOrganisation(currentRow);
    return clientCard().editClient(currentRow);
}

bool ReferenceCommands::confirmDeletion() {
    return m_messenger.warningOkNo(m_window, reference_messages::kDeleteQuestion);
}

bool ReferenceCommands::N15Click(SingleGridContent shows, qint64 currentRow) {
    if (shows == SingleGridContent::Organisation) {
        Organisations organisations(m_storage);
        // This check runs before the confirmation, so with one record the user is told at once and
        // nothing is asked or deleted.
        if (organisations.count() < 2) {
            m_messenger.information(m_window, reference_messages::kLastOrganisation);
            return false;
        }
        if (!confirmDeletion())
            return false;
        organisations.remove(currentRow);
        return true;
    }
    // Clients need no count check: any client may be deleted after confirmation.
    if (!confirmDeletion())
        return false;
    // Items entered for the client keep the addressee copied into them.
    Clients(m_storage).remove(currentRow);
    return true;
}
