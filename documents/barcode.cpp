/*
 * Encodes text as a Code 128 symbol with zint and reads it back in one of two shapes: bars from
 * zint's vector output as shares of the symbol's width, or module widths as a run-length string
 * from the symbol's first row. Both go through encode, whose unique_ptr frees the symbol with
 * ZBarcode_Delete on every path, throws included.
 */
#include "documents/barcode.h"

#include "core/errors.h"
#include "documents/document_messages.h"

#include <memory>
#include <zint.h>

namespace {

using Symbol = std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)>;

Symbol encode(const QString& text) {
    Symbol symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol)
        throw UserError(document_messages::kBarcodeNoMemory);
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0; // the text below the bars is drawn in the envelope's own font
    const QByteArray data = text.toLatin1();
    // Empty text is refused, and so is text whose Latin-1 form does not turn back into the same
    // string, so no character outside Latin-1 reaches zint.
    if (text.isEmpty() || QString::fromLatin1(data) != text ||
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                        int(data.size())) >= ZINT_ERROR)
        throw UserError(document_messages::notBarcodable(text, QString::fromLatin1(symbol->errtxt)));
    return symbol;
}

bool moduleIsSet(const zint_symbol& symbol, int column) {
    // Reads bit column & 7 of byte column >> 3 of row 0; column 10 is bit 2 of byte 1.
    return (symbol.encoded_data[0][column >> 3] >> (column & 7)) & 1;
}

} // namespace

BarcodeBars code128Bars(const QString& text) {
    Symbol symbol = encode(text);
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector ||
        symbol->vector->width <= 0)
        throw UserError(document_messages::barcodeNotBuilt(text, QString::fromLatin1(symbol->errtxt)));
    BarcodeBars result;
    result.modules = symbol->width;
    const double width = symbol->vector->width;
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next)
        result.bars << Bar{r->x / width, r->width / width};
    return result;
}

QString code128Pattern(const QString& text) {
    Symbol symbol = encode(text);
    QString pattern;
    int run = 0;
    bool bar = true;
    for (int column = 0; column < symbol->width; ++column) {
        // Each change between set and unset closes a run: modules set, set, unset, set give "211".
        if (moduleIsSet(*symbol, column) != bar) {
            pattern += QString::number(run);
            run = 0;
            bar = !bar;
        }
        ++run;
    }
    return pattern + QString::number(run);
}
