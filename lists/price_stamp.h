#pragma once

#include "tariffs/postage.h"

#include <optional>

// What the price of an item on an entry window is computed from: the fields the pricing reads, and the cash
// on delivery, special mark and sender kind, which belong to the item that the price is stored with.
struct PriceInputs {
    PostalItem item;
    std::optional<double> cashOnDelivery;
    int Pravit = 0;
    int senderKind = 0;
    bool operator==(const PriceInputs&) const = default;
};

// Which inputs the price an entry window shows was computed from, so that no price outlives its inputs: the
// window stamps the inputs when it prices the item (or loads a stored item with its stored price), drops the
// price shown as soon as its inputs no longer hold, and prices the item afresh before saving it when they do
// not.
class PriceStamp {
public:
    void stamp(const PriceInputs& inputs) { m_inputs = inputs; }
    void clear() { m_inputs.reset(); }
    // A price is stamped, and it was computed from exactly these inputs.
    bool holds(const PriceInputs& inputs) const { return m_inputs && *m_inputs == inputs; }

private:
    std::optional<PriceInputs> m_inputs;
};
