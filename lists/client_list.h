#pragma once

#include "core/codes.h"
#include "core/grid_query.h"
#include "lists/list_commands.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class FileLock;
class Storage;
struct Session;

// A whole list made from the client base: the clients of the list's direction are
// offered, the chosen ones are staged as items in Dept.Temp with one set of item
// parameters, and saving copies the staged items into Dept.Spo. The items are
// stored without postage; the list recalculation prices them.

// How the clients on offer are sorted.
enum class ClientOrder {
    ByAccount, // RB1 "По лицевому": by client number
    BySurname, // RB2 "По фамилии": by surname, first name, patronymic, client number
};

// What every client moved down gets in its item.
struct ClientItemParameters {
    int category = 0;                      // Otpr
    int notice = 0;                        // Uved; a VIP client's item gets the VIP notice instead
    double weight = 0;                     // Mas
    double declaredValue = 0;              // Cena
    double cashOnDelivery = 0;             // Np
    int mark = 0;                          // Pravit
    bool fragile = false;                  // Strana
    int senderKind = codes::kOrganisation; // Mkat
};

// Told how many of how many rows are done; returning false stops the step, and
// nothing of it stays.
using StepProgress = std::function<bool(int done, int total)>;

// The clients of a direction that are not chosen yet, in the order asked for. The
// row identity is the client number (ID_kl); the account column only when showAccount.
GridQuery KlientQuery(int direction, ClientOrder order, bool showAccount);
// The staged items, in the order they were chosen; the row identity is the staging row.
GridQuery chosenClientsQuery();

// One list creation from the client base. The staging table belongs to one list
// creation at a time, across the windows of this program and other programs on the
// same data folder: a lock on a file beside the work database is held for the
// creation's life. The operating system releases it when its program ends, a kill
// included, so a creation left behind by a killed program never blocks the next.
class ClientList {
public:
    // Claims the staging table, empties it and stores the new list header, all of it
    // or nothing. A UserError when another creation holds the staging table, when
    // the number is taken, or when the store refuses the header.
    static std::unique_ptr<ClientList> start(Storage& storage, const QString& dataPath,
                                             const ListHeader& header);
    ~ClientList();
    ClientList(const ClientList&) = delete;
    ClientList& operator=(const ClientList&) = delete;

    const ListHeader& header() const { return m_header; }
    qint64 listRow() const { return m_listRow; }

    // Whether any client of the list's direction is still on offer.
    bool anyOffered();
    // Sets NextNom to the number after the largest staged item number of the list,
    // "1" when none is staged, and returns it.
    int Nom_PO(Session& session);
    // The staging table's number of rows.
    int stagedCount();

    // Stages an item for each client (by ID_kl) in the order given, numbered from
    // firstNumber on; returns the number after the last one.
    int ZapSpis(const QList<qint64>& clients, int firstNumber, const ClientItemParameters& parameters);
    // Stages every client on offer in the order given, numbered from firstNumber on.
    // Returns the number after the last one, or nothing when stopped: then nothing
    // was staged.
    std::optional<int> moveAllDown(ClientOrder order, int firstNumber, const ClientItemParameters& parameters,
                                   const StepProgress& progress = {});
    // Takes staged items (by staging row) back; their clients are on offer again.
    void moveBack(const QList<qint64>& stagedRows);
    void moveAllBack();

    // Copies the staged items into the list in one transaction. False when stopped:
    // then the list has none of them. A UserError when the list is gone.
    bool save(const StepProgress& progress = {});
    // Empties the staging table and deletes the list header, unless items have been
    // added to the list meanwhile; then the list stays.
    void cancel();

private:
    ClientList(Storage& storage, std::unique_ptr<FileLock> lock);
    // Offered client numbers in order.
    QList<qint64> offeredClients(ClientOrder order);

    Storage& m_storage;
    std::unique_ptr<FileLock> m_lock;
    ListHeader m_header;
    qint64 m_listRow = -1;
};
