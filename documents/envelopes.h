#pragma once

#include "documents/envelope_layout.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <optional>

class Storage;

// Address envelopes for the items of a list: the texts of each envelope, composed
// apart from their painting so that the window, the printer, the PDF and the
// command line print the same.

// Which envelopes to print.
struct EnvelopeRequest {
    qint64 listRowId = -1;
    // One envelope for the item with this row identity (the item selected in the grid).
    std::optional<qint64> itemRowId;
    // Or the envelopes of the items of the list with this number (the command line's choice).
    std::optional<int> Nom;
    bool sender = false; // "Печатать реквизиты": the sender's lines are printed
};

// The texts of one envelope, by EnvelopeText; the bar code's is the item identifier.
struct Envelope {
    int Nom = 0;
    std::array<QString, kEnvelopeTextCount> texts;

    const QString& text(EnvelopeText t) const { return texts[size_t(t)]; }
};

// Composes an envelope per item asked for, in the order of the items. Throws
// UserError when the list is gone or no item is found.
QList<Envelope> composeEnvelopes(Storage& storage, const EnvelopeRequest& request);

// The composed envelopes as text, one line per text with its place and font:
// Windows-1251, every line ended by CR LF.
QByteArray envelopesText(const EnvelopeFormat& format, const QString& fontFamily,
                         const QList<Envelope>& envelopes);
