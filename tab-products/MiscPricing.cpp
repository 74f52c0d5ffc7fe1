#include "MiscPricing.h"

KV::MiscInvoiceRow KV::price_misc_line(const MiscOrderRec& line, double multiplier)
{
    MiscInvoiceRow row;
    row.quantity = line.quantity;
    row.quantity_text = line.quantity_text;
    row.unit_text = line.unit_text;
    row.notes = line.comments;
    row.unit_price = line.unit_price * multiplier;
    row.cost = line.subtotal * multiplier;

    if (row.quantity > 0.0 && row.unit_price.is_non_zero())
        row.cost = row.unit_price * row.quantity;

    if (row.cost < Vtl::Money(0))
    {
        if (row.quantity == 0.0 || row.unit_price.is_zero())
        {
            row.adjustment = row.cost;
            row.quantity = 0.0;
        }
        else
            row.adjustment_per_unit = row.unit_price;
        if (row.notes.empty())
            row.notes = "discount";
        row.unit_price = Vtl::Money(0);
    }
    else if (row.quantity > 0.0 && row.unit_price.is_zero())
    {
        // The invoice holds a row with quantity to (unit price + adjustment per unit) × quantity +
        // adjustment: a cost typed without a unit price has to be the adjustment to stay on the row.
        row.adjustment = row.cost;
    }
    return row;
}
