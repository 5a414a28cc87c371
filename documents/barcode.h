#pragma once

#include <QList>
#include <QString>

// Code 128 bar codes of item identifiers, encoded by the zint library. The bars
// come from zint's vector output, so that a PDF or a printer draws them sharp at
// any resolution.

struct Bar {
    double start = 0; // from the left edge of the symbol, as a share of its width
    double width = 0; // as a share of the symbol's width
};

struct BarcodeBars {
    int modules = 0; // the symbol's width in narrowest elements
    QList<Bar> bars;
};

// The bars of text (printable ASCII) as Code 128; throws UserError when zint
// refuses it.
BarcodeBars code128Bars(const QString& text);

// The symbol as the widths of its elements in modules, bars and spaces by turns
// from the first bar, e.g. "211214..." for a symbol opening with Start B.
QString code128Pattern(const QString& text);
